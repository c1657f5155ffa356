/*
 * Changes weapons, bombs, lives, soldiers and forms at the current profile's addresses, and queues
 * what the game's own code has to do. A setter reduces the player to 0 or 1, asks may_change, then
 * pokes work RAM or fills the give and spawn queues for cheats_frame to take. The flags
 * cheats_dips, cheats_devmode and keep_fat reach the game's reads through cheats_apply, which must
 * run after they change. cheats_input separately plays a timed button script, one step a call.
 */
#include "extras/cheats.h"

#include "extras/cheats_internal.h"

uint16_t cheats_dips;
int cheats_devmode;
FILE* cheats_spawn_log;

int keep_fat[2];
// -1 marks an empty queue. Each kind of request has one place, so a second one made before
// cheats_frame takes the first replaces it.
int give_player = -1, give_weapon = -1;
// spawn_param tells two kinds of spawn apart: 0 or more is a pickup's parameter, -1 a spawn
// without one.
int spawn_type = -1, spawn_param = -1;
static int dev_frame = -1;

const char* const CHEATS_SOLDIER_NAME[4] = {"Soldier 1", "Soldier 2", "Soldier 3", "Soldier 4"};
// Indexed by the menu's soldier number and giving the game's code: soldier 1 has code 2, and
// cheats_soldier searches the table to turn 2 back into 1.
static const uint8_t DEFAULT_INTERNAL[4] = {0, 2, 1, 3};

void log_poke(uint32_t offset, uint8_t value)
{
    if (!cheats_spawn_log) return;
    fprintf(cheats_spawn_log, "%llu,%06X,%02X;", (unsigned long long)(vx.frame - 1),
            0x100000u | (offset & 0xFFFF), value);
}

void poke8(uint32_t offset, uint8_t value)
{
    vx.work_ram[offset & 0xFFFF] = value;
    if (!cheats_spawn_log) return;
    log_poke(offset, value);
    fflush(cheats_spawn_log);
}

void poke16(uint32_t offset, uint16_t value)
{
    // Two byte pokes keep the 68000's byte order on any host, and make two log records.
    poke8(offset, (uint8_t)(value >> 8));
    poke8(offset + 1, (uint8_t)value);
}

static void set_entry(int i, int on, uint32_t address, uint16_t mask, uint16_t value,
                      uint32_t pc_from, uint32_t pc_to)
{
    forced_read& e = vx_forced_read[i];
    // An address of 0 means the profile has none, so the entry stays off whatever the flag says.
    e.enabled = on && address != 0;
    e.address = address;
    e.mask = mask;
    e.value = value;
    e.pc_from = pc_from;
    e.pc_to = pc_to;
}

void cheats_apply(void)
{
    const game_profile_desc* p = prof();
    int sup = profile_supported();
    // Mask and value are the same bits, so the chosen switches read as 1 and the rest keep their
    // real state: 0x8001 forces bits 15 and 0.
    set_entry(1, sup && cheats_dips, p->dips_addr, cheats_dips, cheats_dips, 0, 0);
    set_entry(2, sup && cheats_devmode, p->devmode_addr_a, 0xFF00, 0x0100, 0, 0);
    set_entry(3, sup && cheats_devmode, p->devmode_addr_b, 0xFF00, 0x0100, 0, 0);
    // One entry serves both players, so it stays on while either of them keeps the form.
    set_entry(4, sup && p->keep_form_pc_from && (keep_fat[0] || keep_fat[1]), p->keep_form_addr,
              0xFFFF, p->keep_form_value, p->keep_form_pc_from, p->keep_form_pc_to);
}

int cheats_in_game(int player)
{
    const game_profile_desc* p = prof();
    player &= 1;
    if (!profile_supported()) return 0;
    // Where the profile has this address, one byte answers for both players.
    if (p->in_game_addr) return ram8(p->in_game_addr) == p->in_game_value;
    if (ram8(PLAYER_STATE + player) != 1) return 0;
    // State 1 alone is not enough: the object's owner longword must point back at the player's
    // block, or pokes meant for the player's object could land in another one.
    return ram32(p->player_objects[player] + p->owner_offset) == player_base(player);
}

// The test every setter makes first.
static int may_change(int player) { return profile_supported() && cheats_in_game(player); }

int cheats_weapons(void) { return prof()->weapon_count; }

const char* cheats_weapon_name(int i)
{
    const game_profile_desc* p = prof();
    return i >= 0 && i < p->weapon_count && p->weapons ? p->weapons[i] : nullptr;
}

uint8_t normal_form(int player)
{
    return rom8(prof()->normal_form_table, current_weapon(player & 1));
}

int cheats_form(int player)
{
    const game_profile_desc* p = prof();
    uint8_t f = ram8(form_at(player & 1));
    // Several form bytes can be of the fat kind; they are all reported as 2.
    if (p->form_gfx_table && rom8(p->form_kind_table, f) == p->fat_kind) return 2;
    return f;
}

// The direct way to change weapon: the fields that depend on it are copied from program tables, so
// they match the new weapon byte.
static void poke_weapon(int pl, int weapon)
{
    const game_profile_desc* p = prof();
    uint32_t b = player_base(pl);
    uint8_t old = ram8(b + p->weapon_offset);
    // The old weapon is read before its byte is overwritten. Giving the weapon already held leaves
    // the previous one as it was.
    if (p->previous_weapon_offset && old != weapon) poke8(b + p->previous_weapon_offset, old);
    poke8(b + p->weapon_offset, (uint8_t)weapon);
    poke8(b + p->weapon_byte_offset,
          rom8(p->weapon_byte_table, (uint32_t)weapon * p->weapon_byte_stride));
    poke8(b + p->weapon_clear_offset, 0);
    poke16(p->player_block + p->ammo_offset + (uint32_t)pl * p->player_word_stride,
           rom16(p->weapon_ammo_table, (uint32_t)weapon * p->weapon_ammo_stride));
    uint32_t o = p->player_objects[pl] + (p->weapon_object_offset ? p->weapon_object_offset : 0x94);
    poke8(o, p->weapon_object_table ? rom8(p->weapon_object_table, (uint32_t)weapon) : 0);
    if (p->weapon_object_table) poke8(o + 1, 0);
    uint8_t f = ram8(form_at(pl));
    bool normal = f < 2 && !(p->form_gfx_table && rom8(p->form_kind_table, f) == p->fat_kind);
    // normal_form reads the weapon back from work RAM, so this has to come after the weapon poke.
    // Form bytes from 2 up, and those of the fat kind, keep their second byte.
    if (p->normal_form_table && normal) poke8(form_at(pl) + 1, normal_form(pl));
}

int cheats_give_weapon(int player, int weapon)
{
    const game_profile_desc* p = prof();
    player &= 1;
    if (weapon < 0 || weapon >= p->weapon_count || !may_change(player)) return 0;
    // A weapon with a spawn parameter comes as a pickup, otherwise the game's routine is queued if
    // there is one, and direct pokes are the last resort. For the two queued ways, 1 means
    // accepted, not yet done.
    if (p->weapon_spawn_type && p->weapon_spawn_params && p->weapon_spawn_params[weapon]) {
        // The pickup appears next to player 1, who must be in the game even when the other player
        // asked.
        if (!cheats_in_game(0)) return 0;
        spawn_type = (int)p->weapon_spawn_type;
        spawn_param = p->weapon_spawn_params[weapon];
        return 1;
    }
    if (p->give_weapon_routine) {
        give_player = player;
        give_weapon = weapon;
        return 1;
    }
    poke_weapon(player, weapon);
    return 1;
}

int cheats_set_bombs(int player, int n)
{
    player &= 1;
    if (!may_change(player)) return 0;
    n = n < 0 ? 0 : n > 99 ? 99 : n;
    poke8(player_base(player) + prof()->bombs_offset, (uint8_t)n);
    return 1;
}

int cheats_set_lives(int player, int n)
{
    player &= 1;
    if (!may_change(player)) return 0;
    n = n < 0 ? 0 : n > 9 ? 9 : n;
    poke8(prof()->lives_addr[player], (uint8_t)n);
    return 1;
}

static const uint8_t* soldier_codes(void)
{
    return prof()->soldier_codes ? prof()->soldier_codes : DEFAULT_INTERNAL;
}

const char* cheats_soldier_name(int i)
{
    const char* const* names = prof()->soldiers ? prof()->soldiers : CHEATS_SOLDIER_NAME;
    return names[i & 3];
}

int cheats_soldier(int player)
{
    const game_profile_desc* p = prof();
    uint8_t b = ram8(p->soldier_addr[player & 1]) & 3;
    // Without a mapping the byte already holds the menu's number.
    if (!p->soldier_mapped) return b;
    for (int i = 0; i < 4; i++)
        if (soldier_codes()[i] == b) return i;
    return 0;
}

int cheats_set_soldier(int player, int i)
{
    const game_profile_desc* p = prof();
    player &= 1;
    if (!may_change(player)) return 0;
    uint32_t at = p->soldier_addr[player];
    uint8_t code = soldier_codes()[i & 3];
    if (p->soldier_mapped) {
        poke8(at, code);
        return 1;
    }
    // Here the menu number and the game's code are kept apart: the number at this address, the
    // code in the byte before it and in the player's object. All three are written together so
    // that they agree.
    poke8(at, (uint8_t)(i & 3));
    poke8(at - 1, code);
    poke8(p->player_objects[player] + p->soldier_object_offset, code);
    return 1;
}

// The row of `forms` (from row 1) whose code is `code`; 0 when none.
static int form_row(uint32_t code)
{
    const game_profile_desc* p = prof();
    for (int r = 1; r < p->form_count; r++)
        if (p->forms[r].code == code) return r;
    return 0;
}

// The event byte of the graphics index for a change to `form` from form byte f.
static uint32_t form_event(int form, uint8_t f, uint8_t kind)
{
    // form_events holds a pair of bytes for each row from row 1, entering and then leaving, so row
    // 2 uses bytes 2 and 3. Form 0 means back to normal and takes the leaving byte of the present
    // form. With no matching row the answer is 2.
    const game_profile_desc* p = prof();
    if (!p->form_events) return form == 2 ? 1 : 2;
    if (p->form_count < 2 || !p->forms) return 2;
    if (form != 0) {
        int r = form_row((uint32_t)form);
        return r ? p->form_events[2 * (r - 1)] : 2;
    }
    int r = form_row(kind == p->fat_kind ? 2u : f);
    return r ? p->form_events[2 * (r - 1) + 1] : 2;
}

int cheats_set_form(int player, int code)
{
    const game_profile_desc* p = prof();
    player &= 1;
    if (!may_change(player)) return 0;
    uint32_t o = form_at(player);
    uint8_t f = ram8(o);
    // Where special forms can start from a normal one only, any request made at form byte 3 or
    // above turns into form 0.
    int form = p->forms_from_normal_only && f >= 3 ? 0 : code;
    keep_fat[player] = form == 2;
    poke16(p->player_block + p->fat_timer_offset + (uint32_t)player * p->player_word_stride,
           form == 2 ? p->fat_timer_value : 0);
    uint32_t w = current_weapon(player);
    if (!p->form_gfx_table) {
        // The simple rule. Without a normal-form table there is nothing to
        // put back for form 0, so the byte stays as it is.
        if (form != 0) poke8(o + 1, (uint8_t)form);
        else if (p->normal_form_table) poke8(o + 1, rom8(p->normal_form_table, w));
    } else {
        uint8_t k = rom8(p->form_kind_table, f);
        uint32_t c = rom8(p->form_weapon_table, w);
        uint32_t a = p->form_gfx_mul_a ? p->form_gfx_mul_a : 3;
        uint32_t b = p->form_gfx_mul_b ? p->form_gfx_mul_b : 4;
        uint32_t e = form_event(form, f, k);
        // With the default factors 3 and 4, event 2, weapon class 1 and kind 0 give index (3 * 2 +
        // 1) * 4 = 28. The result goes into the second byte; the form byte at o is read but not
        // written.
        poke8(o + 1, rom8(p->form_gfx_table, k + (a * e + c) * b));
    }
    // keep_fat may have changed above, and forced-read entry 4 does not follow it until this call.
    cheats_apply();
    return 1;
}

static int queue_spawn(int type)
{
    if (!profile_supported() || !cheats_in_game(0)) return 0;
    spawn_type = type;
    spawn_param = -1;
    return 1;
}

int cheats_spawn_type(int type) { return queue_spawn(type); }

int cheats_spawn_vehicle(int i)
{
    const game_profile_desc* p = prof();
    if (i < 0 || i >= p->vehicle_count) return 0;
    return queue_spawn((int)p->vehicles[i].code);
}

void cheats_dev_menu(void)
{
    if (cheats_devmode) dev_frame = 0;
}

void cheats_input(uint8_t* joy, uint8_t* sys)
{
    if (dev_frame < 0) return;
    int f = dev_frame++;
    // Two presses of 30 frames with 10 frames between them. In each, the second button joins after
    // 6 frames and stays down for 4, so step 6 sets both bits and step 10 the held one alone.
    bool held = (f >= 0 && f <= 29) || (f >= 40 && f <= 69);
    bool tap = (f >= 6 && f <= 9) || (f >= 46 && f <= 49);
    if (prof()->dev_menu_input == 2) {
        if (tap) *sys |= 0x02;
        if (held) *joy |= 0x80;
    } else {
        if (held) *sys |= 0x02;
        if (tap) *joy |= 0x80;
    }
    if (f >= 69) dev_frame = -1;
}

void cheats_reset(void)
{
    cheats_dips = 0;
    cheats_devmode = 0;
    keep_fat[0] = keep_fat[1] = 0;
    give_player = give_weapon = -1;
    spawn_type = spawn_param = -1;
    dev_frame = -1;
    cheats_start_mission = 0;
    cheats_start_mission_once = -1;
    cheats_start_section_once = -1;
    cheats_mission_from = 0;
    // Entry 5 belongs to the start-mission request and cheats_apply does not touch it, so it is
    // switched off here with the other four.
    for (int i = 1; i <= 5; i++) vx_forced_read[i].enabled = 0;
}
