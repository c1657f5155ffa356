// The cheats' rules on the stand-in game's work RAM and program tables:
// the in-game test, the setters and their refusals, the forms, the forced
// reads and the developer-menu script.
#include <gtest/gtest.h>

#include "cores/m68k/m68k.h"
#include "gamedata/rom_set.h"
#include "extras/cheats.h"
#include "machine/hooks.h"
#include "machine/vx.h"
#include "standin.h"

namespace {

const game_profile_desc& P = test_profile;

uint32_t block(int p) { return P.player_block + p * P.player_stride; }
uint32_t form_byte(int p) { return P.player_objects[p] + P.form_offset; }
uint32_t timer(int p) { return P.player_block + P.fat_timer_offset + p * P.player_word_stride; }

// Both players in a mission, player 2's object pointing back at its block.
void both_in_game()
{
    set_ram(SI_PLAYER_STATE + 1, 1);
    set_ram_l(P.player_objects[1] + P.owner_offset, block(1));
}

class Cheats : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(standin_boot()); }
};

TEST_F(Cheats, InGameTestTakesStateOwnerAndProfile)
{
    struct row {
        uint8_t state;
        bool owner;
        bool supported;
        int in_game;
    };
    const row rows[] = {
        {0, true, true, 0},  {1, true, true, 1},   {2, true, true, 0},
        {0, false, true, 0}, {1, false, true, 0},  {2, false, true, 0},
        {1, true, false, 0}, {0, true, false, 0},  {1, false, false, 0},
    };
    for (int p = 0; p < 2; p++) {
        for (const row& r : rows) {
            set_ram(SI_PLAYER_STATE + p, r.state);
            // The object must point at its own block, not at the other player's.
            set_ram_l(P.player_objects[p] + P.owner_offset, r.owner ? block(p) : block(p ^ 1));
            standin_supported(r.supported);
            EXPECT_EQ(cheats_in_game(p), r.in_game)
                << "player " << p << " state " << (int)r.state << " owner " << r.owner
                << " supported " << r.supported;
            EXPECT_EQ(cheats_in_game(p + 2), r.in_game) << "bit 0 names the player";
        }
    }
    // A profile with a byte of its own decides for both players.
    standin_supported(true);
    test_profile.in_game_addr = 0x100070;
    test_profile.in_game_value = 7;
    set_ram(0x100070, 7);
    EXPECT_EQ(cheats_in_game(1), 1);
    set_ram(0x100070, 1);
    EXPECT_EQ(cheats_in_game(0), 0);
}

TEST_F(Cheats, BombsAndLivesAreHeldToTheirRanges)
{
    both_in_game();
    struct row {
        int asked, bombs, lives;
    };
    const row rows[] = {{150, 99, 9}, {99, 99, 9}, {10, 10, 9}, {9, 9, 9},
                        {5, 5, 5},    {0, 0, 0},   {-3, 0, 0},  {-1000, 0, 0}};
    for (int p = 0; p < 2; p++)
        for (const row& r : rows) {
            EXPECT_EQ(cheats_set_bombs(p, r.asked), 1);
            EXPECT_EQ(cheats_set_lives(p, r.asked), 1);
            EXPECT_EQ(ram(block(p) + P.bombs_offset), r.bombs) << r.asked;
            EXPECT_EQ(ram(P.lives_addr[p]), r.lives) << r.asked;
        }
}

TEST_F(Cheats, SoldierCodesBothWays)
{
    both_in_game();
    const uint8_t internal[4] = {0, 3, 1, 2};   // this game's codes by menu choice
    for (int p = 0; p < 2; p++)
        for (int i = 0; i < 6; i++) {
            ASSERT_EQ(cheats_set_soldier(p, i), 1);
            EXPECT_EQ(ram(P.soldier_addr[p]), internal[i & 3]) << i;
            EXPECT_EQ(cheats_soldier(p), i & 3) << i;
        }
    // The byte's two low bits are the code; the rest is the game's.
    set_ram(P.soldier_addr[0], 0xF0 | 3);
    EXPECT_EQ(cheats_soldier(0), 1);
    // A code no choice has reads as the first choice.
    static const uint8_t codes[4] = {0, 1, 1, 2};
    test_profile.soldier_codes = codes;
    set_ram(P.soldier_addr[0], 3);
    EXPECT_EQ(cheats_soldier(0), 0);
    // Without mapping the byte is the choice; the code goes before it and
    // into the player object.
    test_profile.soldier_mapped = 0;
    test_profile.soldier_codes = nullptr;
    test_profile.soldier_object_offset = 0x98;
    ASSERT_EQ(cheats_set_soldier(1, 2), 1);
    EXPECT_EQ(ram(P.soldier_addr[1]), 2);
    EXPECT_EQ(ram(P.soldier_addr[1] - 1), 1);   // the built-in codes 0, 2, 1, 3
    EXPECT_EQ(ram(P.player_objects[1] + 0x98), 1);
    EXPECT_EQ(cheats_soldier(1), 2);
    test_profile.soldiers = nullptr;
    EXPECT_STREQ(cheats_soldier_name(6), CHEATS_SOLDIER_NAME[2]);
}

TEST_F(Cheats, FormGraphicsByteFromThePlantedTables)
{
    // Kinds by form byte: 2 and 0x0A are form 2's kind, 3 -> 2, 7 -> 3, 8 -> 4.
    // Weapon class = weapon mod 3. Index = kind + (2 e + class) x 10, e the
    // enter byte of the chosen form's row or the leave byte of the current one.
    struct row {
        const char* what;
        uint8_t form_byte, weapon;
        int code;
        uint32_t index;
        int fat;
    };
    const row rows[] = {
        {"normal to form 2, weapon 5", 0, 5, 2, 0 + (2 * 0x01 + 2) * 10, 1},
        {"normal to form 3, weapon 0", 0, 0, 3, 0 + (2 * 0x03 + 0) * 10, 0},
        {"normal to form 8, weapon 4", 0, 4, 8, 0 + (2 * 0x13 + 1) * 10, 0},
        {"byte 1 to form 7, weapon 18", 1, 18, 7, 0 + (2 * 0x07 + 0) * 10, 0},
        {"form 2 back to normal", 2, 0, 0, 1 + (2 * 0x02 + 0) * 10, 0},
        {"a code without a row", 0, 1, 5, 0 + (2 * 2 + 1) * 10, 0},
        {"a weapon past the table counts as 0", 0, 25, 3, 0 + (2 * 0x03 + 0) * 10, 0},
        {"form 3 only goes back to normal", 3, 0, 2, 2 + (2 * 0x04 + 0) * 10, 0},
        {"form 7 only goes back to normal", 7, 2, 8, 3 + (2 * 0x08 + 2) * 10, 0},
        {"a form-2 kind byte leaves as form 2", 0x0A, 0, 0, 1 + (2 * 0x02 + 0) * 10, 0},
    };
    for (const row& r : rows) {
        set_ram(form_byte(0), r.form_byte);
        set_ram(block(0) + P.weapon_offset, r.weapon);
        set_ram_w(timer(0), 0x1234);
        ASSERT_EQ(cheats_set_form(0, r.code), 1) << r.what;
        EXPECT_EQ(ram(form_byte(0)), r.form_byte) << r.what << ": the form byte is the game's";
        EXPECT_EQ(ram(form_byte(0) + 1), form_gfx(r.index)) << r.what;
        EXPECT_EQ(ram_w(timer(0)), r.fat ? 0x0780 : 0) << r.what;
    }
    // A profile that lets forms change from any form: form 3 to form 2.
    test_profile.forms_from_normal_only = 0;
    set_ram(form_byte(0), 3);
    set_ram(block(0) + P.weapon_offset, 1);
    ASSERT_EQ(cheats_set_form(0, 2), 1);
    EXPECT_EQ(ram(form_byte(0) + 1), form_gfx(2 + (2 * 0x01 + 1) * 10));
    EXPECT_EQ(ram_w(timer(0)), 0x0780);
    // cheats_form shows form 2 for every byte of its kind.
    for (auto [b, shown] : {std::pair<int, int>{0, 0}, {2, 2}, {0x0A, 2}, {7, 7}, {3, 3}}) {
        set_ram(form_byte(1), (uint8_t)b);
        EXPECT_EQ(cheats_form(1), shown) << b;
    }
}

TEST_F(Cheats, KeptFormAndItsForcedRead)
{
    // This game keeps form 2 through its timer alone; a profile with a
    // keep-form word forces it while a player keeps the form.
    test_profile.keep_form_addr = 0x100072;
    test_profile.keep_form_pc_from = 0x440;
    test_profile.keep_form_pc_to = 0x470;
    test_profile.keep_form_value = 0x00AA;
    ASSERT_EQ(cheats_set_form(0, 2), 1);
    EXPECT_EQ(ram_w(timer(0)), 0x0780);
    const forced_read& e = vx_forced_read[4];
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.address, 0x100072u);
    EXPECT_EQ(e.mask, 0xFFFF);
    EXPECT_EQ(e.value, 0x00AA);
    EXPECT_EQ(e.pc_from, 0x440u);
    EXPECT_EQ(e.pc_to, 0x470u);
    ASSERT_EQ(cheats_set_form(0, 0), 1);
    EXPECT_EQ(ram_w(timer(0)), 0);
    EXPECT_FALSE(vx_forced_read[4].enabled);
}

TEST_F(Cheats, SimpleFormRule)
{
    test_profile.form_gfx_table = 0;
    set_ram(block(0) + P.weapon_offset, 5);
    set_ram(form_byte(0) + 1, 0x77);
    ASSERT_EQ(cheats_set_form(0, 3), 1);
    EXPECT_EQ(ram(form_byte(0) + 1), 3);
    // Back to normal without a normal-form table: the byte is left alone
    // (the table's field 0 would read the reset vector).
    set_ram(form_byte(0) + 1, 0x77);
    ASSERT_EQ(cheats_set_form(0, 0), 1);
    EXPECT_EQ(ram(form_byte(0) + 1), 0x77);
    EXPECT_EQ(ram_w(timer(0)), 0);
    test_profile.normal_form_table = SI_NORMAL_FORMS;
    ASSERT_EQ(cheats_set_form(0, 0), 1);
    EXPECT_EQ(ram(form_byte(0) + 1), 0x45);
    EXPECT_EQ(normal_form(0), 0x45);
}

TEST_F(Cheats, PokedWeaponGift)
{
    // Without a gift routine the weapon is poked with its table bytes.
    test_profile.give_weapon_routine = 0;
    test_profile.normal_form_table = SI_NORMAL_FORMS;
    both_in_game();
    set_ram(block(1) + P.weapon_offset, 2);
    set_ram(block(1) + P.weapon_clear_offset, 0x55);
    set_ram(form_byte(1), 0);
    ASSERT_EQ(cheats_give_weapon(1, 7), 1);
    EXPECT_EQ(ram(block(1) + P.weapon_offset), 7);
    EXPECT_EQ(ram(block(1) + P.previous_weapon_offset), 2);
    EXPECT_EQ(ram(block(1) + P.weapon_byte_offset), 0x87);
    EXPECT_EQ(ram(block(1) + P.weapon_clear_offset), 0);
    EXPECT_EQ(ram_w(P.player_block + P.ammo_offset + P.player_word_stride), 170);
    EXPECT_EQ(ram(P.player_objects[1] + 0x94), 0);
    EXPECT_EQ(ram(form_byte(1) + 1), 0x47);   // the normal form's byte for weapon 7
    EXPECT_EQ(cheats_give_weapon(1, -1), 0);
    EXPECT_EQ(cheats_give_weapon(1, P.weapon_count), 0);
    EXPECT_STREQ(cheats_weapon_name(P.weapon_count), nullptr);
}

TEST_F(Cheats, TableIndexesPastTheProgramReadZero)
{
    // Tables at the image's end: its last byte reads, indexes past it read 0.
    const uint32_t end = vx_roms.program_size;
    test_profile.give_weapon_routine = 0;
    test_profile.weapon_byte_table = end - 1;
    test_profile.weapon_ammo_table = end - 1;
    test_profile.normal_form_table = end - 1;
    test_profile.weapon_object_table = 0xFFFFFFF0u;
    vx_roms.program[end - 1] = 0x9C;
    ASSERT_EQ(cheats_give_weapon(0, 0), 1);
    EXPECT_EQ(ram(block(0) + P.weapon_byte_offset), 0x9C);
    EXPECT_EQ(ram_w(P.player_block + P.ammo_offset), 0x9C00);
    EXPECT_EQ(ram(form_byte(0) + 1), 0x9C);
    ASSERT_EQ(cheats_give_weapon(0, 18), 1);
    EXPECT_EQ(ram(block(0) + P.weapon_byte_offset), 0);
    EXPECT_EQ(ram_w(P.player_block + P.ammo_offset), 0);
    EXPECT_EQ(ram(P.player_objects[0] + 0x94), 0);
    EXPECT_EQ(ram(form_byte(0) + 1), 0);
    vx_roms.program[end - 1] = 0;
    test_profile.form_kind_table = end - 1;
    test_profile.form_weapon_table = end - 1;
    test_profile.form_gfx_table = end - 1;
    set_ram(form_byte(0), 0xFF);
    EXPECT_EQ(cheats_form(0), 0xFF);
    set_ram(form_byte(0) + 1, 0x66);
    ASSERT_EQ(cheats_set_form(0, 2), 1);
    EXPECT_EQ(ram(form_byte(0) + 1), 0);
}

TEST_F(Cheats, RefusedSettersLeaveWorkRamAlone)
{
    both_in_game();
    for (int supported = 0; supported < 2; supported++) {
        standin_supported(supported);
        if (supported) set_ram(SI_PLAYER_STATE, 0);   // player 1 left
        std::vector<uint8_t> before = ram_copy();
        EXPECT_EQ(cheats_give_weapon(0, 3), 0);
        EXPECT_EQ(cheats_set_bombs(0, 50), 0);
        EXPECT_EQ(cheats_set_lives(0, 5), 0);
        EXPECT_EQ(cheats_set_soldier(0, 2), 0);
        EXPECT_EQ(cheats_set_form(0, 2), 0);
        EXPECT_EQ(cheats_spawn_type(8), 0);
        EXPECT_EQ(cheats_spawn_vehicle(1), 0);
        EXPECT_EQ(cheats_spawn_vehicle(P.vehicle_count), 0);
        EXPECT_TRUE(ram_copy() == before) << "supported " << supported;
        // Nothing was queued either: a frame ending at the idle point changes nothing.
        standin_frames(1);
        before = ram_copy();
        cheats_frame();
        EXPECT_TRUE(ram_copy() == before) << "supported " << supported;
    }
    // Unsupported, the forced reads are off whatever is asked.
    standin_supported(false);
    cheats_dips = 0x8001;
    cheats_devmode = 1;
    cheats_apply();
    for (int i = 1; i <= 4; i++) EXPECT_FALSE(vx_forced_read[i].enabled) << i;
}

TEST_F(Cheats, ForcedReadsThroughTheBus)
{
    set_ram_w(P.dips_addr, 0x1230);
    set_ram_w(P.devmode_addr_a, 0x0055);
    set_ram_w(P.devmode_addr_b, 0xFF66);
    cheats_dips = 0x8004;
    cheats_devmode = 1;
    cheats_apply();
    EXPECT_EQ(m68k_read_memory_16(P.dips_addr), 0x9234u);
    EXPECT_EQ(m68k_read_memory_16(P.devmode_addr_a), 0x0155u);
    EXPECT_EQ(m68k_read_memory_16(P.devmode_addr_b), 0x0166u);
    EXPECT_EQ(ram_w(P.dips_addr), 0x1230);
    EXPECT_EQ(ram_w(P.devmode_addr_a), 0x0055);
    EXPECT_EQ(ram_w(P.devmode_addr_b), 0xFF66);
    // The game reads them so too: the stand-in copies what it reads.
    standin_frames(1);
    EXPECT_EQ(ram_w(SI_SEEN), 0x9234);
    EXPECT_EQ(ram_w(SI_SEEN + 2), 0x0155);
    cheats_dips = 0;
    cheats_devmode = 0;
    cheats_apply();
    EXPECT_EQ(m68k_read_memory_16(P.dips_addr), 0x1230u);
    EXPECT_EQ(m68k_read_memory_16(P.devmode_addr_b), 0xFF66u);
}

TEST_F(Cheats, DeveloperMenuScriptOverSeventyFiveFrames)
{
    for (int input : {1, 2}) {
        test_profile.dev_menu_input = input;
        cheats_devmode = 0;
        cheats_dev_menu();   // developer mode off: nothing starts
        uint8_t joy = 0, sys = 0;
        cheats_input(&joy, &sys);
        EXPECT_EQ(joy | sys, 0);
        cheats_devmode = 1;
        cheats_dev_menu();
        for (int f = 0; f < 75; f++) {
            uint8_t joy = 0x01, sys = 0x04;   // the players' own bits stay
            cheats_input(&joy, &sys);
            bool held = f < 30 || (f >= 40 && f < 70);
            bool tap = (f >= 6 && f < 10) || (f >= 46 && f < 50);
            bool d = input == 1 ? tap : held, select = input == 1 ? held : tap;
            EXPECT_EQ(joy, 0x01 | (d ? 0x80 : 0)) << "input " << input << " frame " << f;
            EXPECT_EQ(sys, 0x04 | (select ? 0x02 : 0)) << "input " << input << " frame " << f;
        }
    }
}

}  // namespace
