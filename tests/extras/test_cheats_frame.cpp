// The cheat frame driver on the running stand-in game: gifts and spawns at
// the idle point through the game's own routines, the poke log, the kept
// form and the start-mission requests.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "extras/cheats.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/hooks.h"
#include "machine/vx.h"
#include "standin.h"
#include "tests/support/streams.h"

namespace {

const game_profile_desc& P = test_profile;

uint32_t weapon_at(int p) { return P.player_block + p * P.player_stride + P.weapon_offset; }
bool at_idle() { return vx_cpu.pc >= P.idle_pc_from && vx_cpu.pc < P.idle_pc_to; }

#ifndef _WIN32
// The poke log into memory, counting the writes that reach the stream.
struct log_sink {
    std::string text;
    int writes = 0;
};
ssize_t sink_write(void* cookie, const char* buf, size_t n)
{
    auto* s = static_cast<log_sink*>(cookie);
    s->text.append(buf, n);
    s->writes++;
    return (ssize_t)n;
}
FILE* open_sink(log_sink* s)
{
    cookie_io_functions_t io = {};
    io.write = sink_write;
    FILE* f = fopencookie(s, "w", io);
    setvbuf(f, nullptr, _IOFBF, 1 << 16);
    return f;
}
#endif

// The bytes that differ, as "offset=value" words.
std::string changes(const std::vector<uint8_t>& before)
{
    std::string out;
    for (uint32_t i = 0; i < 65536; i++)
        if (vx.work_ram[i] != before[i]) {
            char w[16];
            snprintf(w, sizeof w, "%s%04X=%02X", out.empty() ? "" : " ", i, vx.work_ram[i]);
            out += w;
        }
    return out;
}

class CheatFrame : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(standin_boot()); }
    void TearDown() override
    {
        if (cheats_spawn_log) fclose(cheats_spawn_log);
        cheats_spawn_log = nullptr;
    }
    // One frame of the program's loop.
    void frame()
    {
        vx_run_frame();
        cheats_frame();
    }
};

TEST_F(CheatFrame, GiftWaitsForTheIdlePointAndRestoresTheStack)
{
    for (uint32_t routine : {P.give_weapon_routine, (uint32_t)SI_GIVE_SAVING}) {
        ASSERT_TRUE(standin_boot());
        test_profile.give_weapon_routine = routine;
        set_ram(SI_STALL, 1);
        standin_frames(1);
        ASSERT_FALSE(at_idle());
        ASSERT_EQ(cheats_give_weapon(0, 7), 1);
        EXPECT_EQ(ram(weapon_at(0)), 0) << "queued only";
        cheats_frame();
        EXPECT_EQ(ram(weapon_at(0)), 0) << "not at the idle point";
        set_ram(SI_STALL, 0);
        vx_run_frame();
        ASSERT_TRUE(at_idle());
        rc_cpu cpu = vx_cpu;
        std::vector<uint8_t> before = ram_copy();
        cheats_frame();
        // The weapon byte alone: the return address, the routine's pushes and
        // the area below SP are as they were.
        char want[16];
        snprintf(want, sizeof want, "%04X=07", weapon_at(0) & 0xFFFF);
        EXPECT_EQ(changes(before), want) << std::hex << routine;
        EXPECT_EQ(vx_cpu.pc, cpu.pc);
        EXPECT_EQ(vx_cpu.a[7], cpu.a[7]);
        EXPECT_EQ(vx_cpu.cycles, cpu.cycles);
        // The queue is empty and the game runs on.
        before = ram_copy();
        cheats_frame();
        EXPECT_EQ(changes(before), "");
        standin_frames(3);
        EXPECT_EQ(ram(weapon_at(0)), 7);
    }
}

TEST_F(CheatFrame, GiftForAPlayerWhoLeftIsDropped)
{
    set_ram(SI_STALL, 1);
    standin_frames(1);
    ASSERT_EQ(cheats_give_weapon(0, 4), 1);
    set_ram(SI_PLAYER_STATE, 2);
    set_ram(SI_STALL, 0);
    frame();
    ASSERT_TRUE(at_idle());
    EXPECT_EQ(ram(weapon_at(0)), 0);
    set_ram(SI_PLAYER_STATE, 1);   // back: the dropped gift does not come
    frame();
    frame();
    EXPECT_EQ(ram(weapon_at(0)), 0);
}

TEST_F(CheatFrame, SpawnGetsItsBlockNextToThePlayer)
{
    // Two requests while the game is busy: the later one is made, once.
    set_ram(SI_STALL, 1);
    standin_frames(1);
    ASSERT_EQ(cheats_spawn_vehicle(1), 1);
    ASSERT_EQ(cheats_spawn_vehicle(4), 1);
    cheats_frame();
    EXPECT_EQ(ram(SI_SPAWNS), 0);
    set_ram(SI_STALL, 0);
    // The player at (0x200, 0x100) under the camera at (0x180, 0x40).
    set_ram_w(P.player_objects[0] + P.object_pos_offset, 0x200);
    set_ram_w(P.player_objects[0] + P.object_pos_offset + 4, 0x100);
    set_ram_w(P.camera_addr, 0x180);
    set_ram_w(P.camera_addr + 4, 0x40);
    frame();
    EXPECT_EQ(ram(SI_SPAWNS), 1);
    const uint8_t want[10] = {0x08, 0x0A, 0xFF, 0x00, 0x00, 0x80 + 112, 0x00, 0xC0, 0x00, 0x18};
    for (int i = 0; i < 10; i++) EXPECT_EQ(ram(SI_SPAWNED + i), want[i]) << i;
    frame();
    EXPECT_EQ(ram(SI_SPAWNS), 1);

    // A pickup: a weapon dropped as a 20-byte block with its parameter.
    static const uint8_t params[19] = {0, 0, 0, 0x21};
    test_profile.weapon_spawn_type = 0x30;
    test_profile.weapon_spawn_params = params;
    test_profile.item_spawn_dx = -16;
    test_profile.spawn_dy = 8;
    ASSERT_EQ(cheats_give_weapon(0, 3), 1);
    frame();
    EXPECT_EQ(ram(SI_SPAWNS), 2);
    const uint8_t pickup[20] = {0x08, 0x14, 0xFF, 0x00, 0x00, 0x70, 0x00, 0xC8, 0x00, 0x30,
                                0x00, 0x21, 0xFF, 0xFF};
    for (int i = 0; i < 20; i++) EXPECT_EQ(ram(SI_SPAWNED + i), pickup[i]) << i;
    EXPECT_EQ(ram(weapon_at(0)), 0) << "dropped, not given";
}

TEST_F(CheatFrame, PokeLogHoldsWhatTheRoutineChangedFlushedOnce)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no stream over a program's own writes (fopencookie) to count them";
#else
    log_sink sink;
    cheats_spawn_log = open_sink(&sink);
    uint64_t n = vx.frame - 1;
    ASSERT_EQ(cheats_give_weapon(0, 9), 1);
    EXPECT_EQ(sink.writes, 0);
    cheats_frame();
    EXPECT_EQ(sink.text, std::to_string(n) + ",10EDEE,09;");
    EXPECT_EQ(sink.writes, 1);
    // A spawn: the counter and the block's nonzero bytes, in address order.
    sink = {};
    ASSERT_EQ(cheats_spawn_vehicle(2), 1);
    cheats_frame();
    EXPECT_EQ(sink.text, std::to_string(n) +
                             ",100042,01;" + std::to_string(n) + ",100050,08;" +
                             std::to_string(n) + ",100051,0A;" + std::to_string(n) +
                             ",100052,FF;" + std::to_string(n) + ",100055,B0;" +
                             std::to_string(n) + ",100057,90;" + std::to_string(n) + ",100059,08;");
    EXPECT_EQ(sink.writes, 1);
    // Pokes by the setters: one record each, flushed each; a word high byte first.
    sink = {};
    poke16(0xF004, 0xBEEF);
    EXPECT_EQ(sink.text, std::to_string(n) + ",10F004,BE;" + std::to_string(n) + ",10F005,EF;");
    EXPECT_EQ(sink.writes, 2);
#endif
}

TEST_F(CheatFrame, CallWithTheStackOutsideWorkRamIsDropped)
{
    text_writer sink;
    cheats_spawn_log = sink.stream();
    const uint8_t data[10] = {0x08, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t saved_sp = vx_cpu.a[7];
    for (uint32_t sp : {0x100000u, 0x1003FEu, 0x110002u, 0x200000u, 0x00F300u}) {
        vx_cpu.a[7] = sp;
        std::vector<uint8_t> before = ram_copy();
        uint32_t d[8] = {}, a[8] = {};
        EXPECT_EQ(call_game(P.spawn_routine, d, a, data, sizeof data), 0) << std::hex << sp;
        EXPECT_EQ(changes(before), "") << std::hex << sp;
    }
    EXPECT_EQ(sink.text(), "");
    // The lowest SP with its 1,024 bytes in work RAM still calls; the block
    // at the start of work RAM is gone again afterwards.
    vx_cpu.a[7] = 0x100400;
    std::vector<uint8_t> before = ram_copy();
    uint32_t d[8] = {0, 9}, a[8] = {};
    EXPECT_EQ(call_game(P.give_weapon_routine, d, a, data, sizeof data), 1);
    EXPECT_EQ(a[0], 0x100000u);
    EXPECT_EQ(a[7], 0x100300u);
    EXPECT_EQ(changes(before), "EDEE=09");
    vx_cpu.a[7] = saved_sp;
    cheats_spawn_log = nullptr;   // the writer closes its stream
}

TEST_F(CheatFrame, ACallsDataEndsWhereTheRoutinesStackBegins)
{
    // The block starts 1,024 bytes below SP and the routine's stack 256
    // below it: 768 bytes fit, one more would lie under the routine's pushes.
    std::vector<uint8_t> data(769, 0x5A);
    uint32_t d[8] = {0, 9}, a[8] = {};
    std::vector<uint8_t> before = ram_copy();
    EXPECT_EQ(call_game(P.give_weapon_routine, d, a, data.data(), 769), 0);
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(changes(before), "");
    uint32_t d2[8] = {0, 9}, a2[8] = {};
    EXPECT_EQ(call_game(P.give_weapon_routine, d2, a2, data.data(), 768), 1);
    EXPECT_EQ(a2[0], (vx_cpu.a[7] & ~1u) - 1024);
    EXPECT_EQ(changes(before), "EDEE=09") << "the block is gone again, the gift made";
}

TEST_F(CheatFrame, KeptFormLastsWhileThePlayerPlays)
{
    uint32_t form = P.player_objects[0] + P.form_offset;
    uint32_t timer = P.player_block + P.fat_timer_offset;
    ASSERT_EQ(cheats_set_form(0, 2), 1);
    set_ram(form, 2);   // the game took the form; its timer runs down
    for (int i = 0; i < 3; i++) {
        set_ram_w(timer, 0x0100);
        frame();
        EXPECT_EQ(ram_w(timer), 0x0780);
    }
    // A byte of form 2's kind counts as form 2.
    set_ram(form, 0x0A);
    set_ram_w(timer, 0x0100);
    frame();
    EXPECT_EQ(ram_w(timer), 0x0780);
    // The player dies: the flag goes in that frame, the timer is left alone.
    set_ram(SI_PLAYER_STATE, 0);
    set_ram_w(timer, 0x0100);
    frame();
    EXPECT_EQ(ram_w(timer), 0x0100);
    set_ram(SI_PLAYER_STATE, 1);
    frame();
    EXPECT_EQ(ram_w(timer), 0x0100);
}

TEST_F(CheatFrame, StartMissionRequests)
{
    const uint32_t word = P.section_word;
    struct row {
        const char* what;
        int once, section, menu;
        uint64_t from;           // cheats_mission_from; 1 arms at once
        uint16_t before;
        bool playing;
        uint16_t after;
        int once_after;
        bool entry5;
    };
    const row rows[] = {
        {"not armed, at the start", 2, 0, 0, 0, 0x0000, true, 0x0200, 2, false},
        {"not armed, between sections", 2, 0, 0, 0, 0x02FF, true, 0x02FF, -1, false},
        {"not armed, in the section", 2, 0, 0, 0, 0x0200, true, 0x0200, 2, false},
        {"not armed, no section", 2, -1, 0, 0, 0x0000, true, 0x0200, -1, false},
        {"not armed, nobody plays", 2, 0, 0, 0, 0x0000, false, 0x0000, 2, false},
        {"armed, at the start: the mission only", 2, 0, 0, 1, 0x0000, true, 0x0200, 2, true},
        {"armed, nobody plays", 2, 0, 0, 1, 0x0000, false, 0x0200, 2, true},
        {"armed, another mission", 2, 0, 0, 1, 0x0105, true, 0x0105, 2, true},
        {"armed, done", 2, 0, 0, 1, 0x02FF, true, 0x02FF, -1, false},
        {"armed later", 2, 0, 0, 1000, 0x0000, true, 0x0200, 2, false},
        {"the menu's mission", -1, -1, 3, 0, 0x0000, true, 0x0300, -1, false},
        {"the menu's first mission writes nothing", -1, -1, 0, 0, 0x0000, true, 0x0000, -1, false},
    };
    for (const row& r : rows) {
        cheats_start_mission_once = r.once;
        cheats_start_section_once = r.section;
        cheats_start_mission = r.menu;
        cheats_mission_from = r.from;
        set_ram_w(word, r.before);
        set_ram(SI_PLAYER_STATE, r.playing);
        cheats_frame();
        EXPECT_EQ(ram_w(word), r.after) << r.what;
        EXPECT_EQ(cheats_start_mission_once, r.once_after) << r.what;
        EXPECT_EQ(vx_forced_read[5].enabled != 0, r.entry5) << r.what;
        if (r.entry5) {
            EXPECT_EQ(vx_forced_read[5].address, P.start_mission_addr);
            EXPECT_EQ(vx_forced_read[5].mask, P.start_mission_mask);
            EXPECT_EQ(vx_forced_read[5].value, 0);
        }
        if (r.from == 1 && r.once_after < 0) {
            EXPECT_EQ(cheats_mission_from, 0u) << r.what;
        }
    }
    // Without missions, or unsupported, nothing is written and entry 5 stays off.
    for (int c = 0; c < 2; c++) {
        test_profile.mission_count = c ? 6 : 0;
        standin_supported(c == 0);
        cheats_start_mission_once = 2;
        cheats_start_section_once = 0;
        cheats_mission_from = 1;
        set_ram_w(word, 0);
        set_ram(SI_PLAYER_STATE, 1);
        cheats_frame();
        EXPECT_EQ(ram_w(word), 0) << c;
        EXPECT_FALSE(vx_forced_read[5].enabled) << c;
    }
    // Without a start address a request is never armed: entry 5 stays off,
    // and the section word is written as for a request that is not armed.
    test_profile.mission_count = 6;
    standin_supported(true);
    test_profile.start_mission_addr = 0;
    cheats_start_mission_once = 2;
    cheats_start_section_once = 0;
    cheats_mission_from = 1;
    set_ram_w(word, 0);
    set_ram(SI_PLAYER_STATE, 1);
    cheats_frame();
    EXPECT_FALSE(vx_forced_read[5].enabled);
    EXPECT_EQ(ram_w(word), 0x0200);
    EXPECT_EQ(cheats_start_mission_once, 2) << "done once the word shows the mission between sections";
    set_ram_w(word, 0x02FF);
    cheats_frame();
    EXPECT_EQ(cheats_start_mission_once, -1);
}

}  // namespace
