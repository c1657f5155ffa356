// The item table against the switches it replaced (kept in reference_items/):
// the rows each page shows, and every item in every direction, on the stand-in game with the real extras,
// over the default settings, random settings and choices, and each game
// profile the items read: the same settings record and choices, the same
// front-end calls and game RAM, the same value, label and help texts.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "extras/cheats.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "host/debug_overlay.h"
#include "machine/hooks.h"
#include "machine/vx.h"
#include "menu/menu.h"
#include "menu/menu_item.h"
#include "menu_items_fixture.h"
#include "reference_items/reference_items.h"
#include "../extras/standin.h"

// The calls out of the items that the front end's double does not see, put
// in its log while a comparison runs (the linker wraps them for this test).
static bool logging = false;
static void log_call(const std::string& s)
{
    if (logging) fe_calls += s + ";";
}
// The wrapped names are the functions' C++ symbols.
extern "C" {
void __real__Z18records_invalidatev(void);
void __wrap__Z18records_invalidatev(void)
{
    log_call("records_invalidate");
    __real__Z18records_invalidatev();
}
void __real__Z15rumble_strengthi(int percent);
void __wrap__Z15rumble_strengthi(int percent)
{
    log_call("rumble_strength " + std::to_string(percent));
    __real__Z15rumble_strengthi(percent);
}
int __real__Z8lang_setj(uint32_t language);
int __wrap__Z8lang_setj(uint32_t language)
{
    log_call("lang_set " + std::to_string(language));
    return __real__Z8lang_setj(language);
}
void __real__Z12debug_enablei(int on);
void __wrap__Z12debug_enablei(int on)
{
    log_call("debug_enable " + std::to_string(on));
    __real__Z12debug_enablei(on);
}
void __real__Z12cheats_applyv(void);
void __wrap__Z12cheats_applyv(void)
{
    log_call("cheats_apply");
    __real__Z12cheats_applyv();
}
// The sound page is not opened: its opening is the call.
void __wrap__Z11sounds_showv(void) { log_call("sounds_show"); }
void __real__Z13bind_defaultsv(void);
void __wrap__Z13bind_defaultsv(void)
{
    log_call("bind_defaults");
    __real__Z13bind_defaultsv();
}
}

namespace {

// Everything an item may read or change.
struct world {
    config settings;
    int bind_player, cheat_player, cheat_weapon, cheat_vehicle, cheat_lives, arc_choice, last_tab;
    menu_state menu;
    uint16_t dips;
    int32_t devmode, start_mission, turbo;
    int language, debug;
    forced_read forced[6];
    std::vector<uint8_t> ram;
};

world take(void)
{
    world w;
    w.settings = cfg;
    w.bind_player = bind_player;
    w.cheat_player = cheat_player;
    w.cheat_weapon = cheat_weapon;
    w.cheat_vehicle = cheat_vehicle;
    w.cheat_lives = cheat_lives;
    w.arc_choice = arc_choice;
    w.last_tab = last_tab;
    w.menu = m;
    w.dips = cheats_dips;
    w.devmode = cheats_devmode;
    w.start_mission = cheats_start_mission;
    w.turbo = cpu_turbo;
    w.language = lang;
    w.debug = debug_enabled();
    memcpy(w.forced, vx_forced_read, sizeof w.forced);
    w.ram = ram_copy();
    return w;
}

void put(const world& w)
{
    cfg = w.settings;
    bind_player = w.bind_player;
    cheat_player = w.cheat_player;
    cheat_weapon = w.cheat_weapon;
    cheat_vehicle = w.cheat_vehicle;
    cheat_lives = w.cheat_lives;
    arc_choice = w.arc_choice;
    last_tab = w.last_tab;
    m = w.menu;
    cheats_dips = w.dips;
    cheats_devmode = w.devmode;
    cheats_start_mission = w.start_mission;
    cpu_turbo = w.turbo;
    lang_set((uint32_t)w.language);
    debug_enable(w.debug);
    memcpy(vx_forced_read, w.forced, sizeof w.forced);
    memcpy(vx.work_ram, w.ram.data(), w.ram.size());
}

// The differences of two worlds, "" for none.
std::string differences(const world& a, const world& b)
{
    std::string d;
    auto field = [&](const char* name, bool same) {
        if (!same) d += std::string(name) + " ";
    };
    field("cfg", memcmp(&a.settings, &b.settings, sizeof a.settings) == 0);
    field("bind_player", a.bind_player == b.bind_player);
    field("cheat_player", a.cheat_player == b.cheat_player);
    field("cheat_weapon", a.cheat_weapon == b.cheat_weapon);
    field("cheat_vehicle", a.cheat_vehicle == b.cheat_vehicle);
    field("cheat_lives", a.cheat_lives == b.cheat_lives);
    field("arc_choice", a.arc_choice == b.arc_choice);
    field("last_tab", a.last_tab == b.last_tab);
    field("menu depth", a.menu.depth == b.menu.depth);
    for (int l = 0; l <= a.menu.depth && l < MENU_LEVELS; l++)
        field("menu page", a.menu.stack[l] == b.menu.stack[l] && a.menu.cursor[l] == b.menu.cursor[l]);
    field("capture", a.menu.capture == b.menu.capture && a.menu.capture_deadline == b.menu.capture_deadline);
    field("dips", a.dips == b.dips);
    field("devmode", a.devmode == b.devmode);
    field("start_mission", a.start_mission == b.start_mission);
    field("cpu_turbo", a.turbo == b.turbo);
    field("language", a.language == b.language);
    field("debug", a.debug == b.debug);
    field("forced reads", memcmp(a.forced, b.forced, sizeof a.forced) == 0);
    field("ram", a.ram == b.ram);
    return d;
}

// What one item shows and does from a world.
struct outcome {
    std::string value, label, help, calls, pokes;
    world after;
};

std::string poke_log;

outcome run(bool reference, const world& from, int item, int dir)
{
    put(from);
    fe_calls.clear();
    fe_last_notice.clear();
    char *log_text = nullptr;
    size_t log_size = 0;
    cheats_spawn_log = open_memstream(&log_text, &log_size);
    outcome o;
    char b[160];
    if (reference) ref::ref_value(item, b, sizeof b); else value(item, b, sizeof b);
    o.value = b;
    o.label = reference ? ref::ref_label(item) : label(item);
    o.help = reference ? ref::ref_help_en(item) : help_en(item);
    logging = true;
    if (reference) ref::ref_do_action(item, dir); else do_action(item, dir);
    logging = false;
    if (reference) ref::ref_value(item, b, sizeof b); else value(item, b, sizeof b);
    o.value += std::string(" -> ") + b;
    o.calls = fe_calls + "notice:" + fe_last_notice;
    fclose(cheats_spawn_log);
    cheats_spawn_log = nullptr;
    o.pokes.assign(log_text ? log_text : "", log_size);
    free(log_text);
    o.after = take();
    return o;
}

const menu_page* const PAGES[] = {&P_START, &P_PAUSE, &P_RESULTS, &P_RUSH_RESULTS, &P_MODES, &P_MISSIONS,
                                  &P_SAVES, &P_EXTRAS, &P_RECORDS, &P_CHEATS, &P_DEBUG, &P_VIDEO, &P_AUDIO,
                                  &P_GAME, &P_KEYBOARD, &P_GAMEPAD, &P_SYSTEM};

// Settings and choices at random, in range and a little outside it where a
// file or an earlier step could leave them.
void randomise(std::mt19937& rng)
{
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int id = 0; id < SET_COUNT; id++)
        if (SETTINGS[id].kind != SETTING_TEXT) *setting_field(&cfg, id) = any(SETTINGS[id].lo, SETTINGS[id].hi);
    if (any(0, 4) == 0) cfg.aspect = any(-1, 3);
    if (any(0, 4) == 0) cfg.style[any(0, 1)] = any(-1, 6);
    for (int p = 0; p < 2; p++) {
        cfg.style[p] = any(0, 4);
        cfg.profile_of[p] = any(0, CONFIG_PROFILES - 1);
        for (int a = 0; a < ACT_COUNT; a++) {
            cfg.keys[p][a] = any(0, 120);
            cfg.pad[p][a] = any(-1, 35);
        }
    }
    for (pad_profile& pr : cfg.profiles) pr.style = any(0, 4);
    cfg.scale = any(1, 5);
    bind_player = any(0, 1);
    cheat_player = any(0, 1);
    cheat_weapon = any(0, cheats_weapons() > 0 ? cheats_weapons() - 1 : 0);
    cheat_vehicle = any(0, 3);
    cheat_lives = any(0, 9);
    arc_choice = any(0, 4);
    last_tab = any(0, 5);
    cheats_dips = (uint16_t)any(0, 0xFFFF);
    cheats_devmode = cfg.devmode;
    cheats_start_mission = any(0, 3);
    cpu_turbo = cfg.turbo;
    lang_set((uint32_t)cfg.language);
    debug_enable(any(0, 1));
    m.depth = any(0, 2);
    for (int l = 0; l <= m.depth; l++) m.stack[l] = PAGES[any(0, 16)];
    fe_answers.arcade_active = any(0, 1);
    fe_answers.resume_available = any(0, 1);
    fe_answers.max_scale = any(1, 6);
    fe_answers.rush_mode = any(0, 1);
    fe_answers.resume = any(0, 1);
    fe_answers.arcade_score = any(0, 999999);
    fe_answers.arcade_frames = (uint64_t)any(0, 400000);
    fe_answers.continues_used = (uint32_t)any(0, 9);
    fe_answers.rush_defeated = any(0, 8);
    fe_answers.rush_total = 8;
    fe_answers.rush_cleared = (uint32_t)any(0, 1);
}

class ItemsAgainstReference : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin_boot());
        reset_menu_items();
        records_reset();
        progress_reset();
        set_ram(SI_PLAYER_STATE, 1);
        set_ram_l(test_profile.player_objects[0] + test_profile.owner_offset, test_profile.player_block);
        m.depth = 0;
        m.stack[0] = &P_EXTRAS;
    }
    void TearDown() override
    {
        records_reset();
        progress_reset();
        cheats_dips = 0;
        cheats_devmode = 0;
        cheats_start_mission = 0;
        cpu_turbo = 0;
        cheats_reset();
        lang_set(LANG_EN);
        debug_enable(0);
        menu_clock = saved_clock;
    }
    // Every item in every direction from the present world; the clock moves
    // on by a random step between them, the same for both sides, so that
    // Restore defaults is met armed and not.
    void every_item(std::mt19937& rng, const char* what)
    {
        const world from = take();
        for (const menu_page* page : PAGES) {
            int want[MENU_ROWS], got[MENU_ROWS];
            int n = ref::ref_page_ops(page, want);
            ASSERT_EQ(page_ops(page, got), n) << what << ", page " << page->title;
            ASSERT_EQ(std::vector<int>(got, got + n), std::vector<int>(want, want + n)) << what;
        }
        for (int item = 0; item < ITEM_COUNT; item++) {
            for (int dir = -1; dir <= 1; dir++) {
                fixture_now_ns += (uint64_t)(rng() % 4000) * 1000000ull;
                outcome want = run(true, from, item, dir);
                outcome got = run(false, from, item, dir);
                SCOPED_TRACE(std::string(what) + ", item " + std::to_string(item) + ", direction " +
                             std::to_string(dir));
                ASSERT_EQ(got.value, want.value);
                ASSERT_EQ(got.label, want.label);
                ASSERT_EQ(got.help, want.help);
                ASSERT_EQ(got.calls, want.calls);
                ASSERT_EQ(got.pokes, want.pokes);
                ASSERT_EQ(differences(got.after, want.after), "");
                cases++;
                if (!want.pokes.empty() || want.after.ram != from.ram) game_changed++;
                if (want.calls.find("fe_") != std::string::npos) front_end_called++;
            }
        }
        put(from);
    }
    int cases = 0, game_changed = 0, front_end_called = 0;
    uint64_t (*saved_clock)(void) = menu_clock;
};

TEST_F(ItemsAgainstReference, TheDefaultSettings)
{
    std::mt19937 rng(1);
    every_item(rng, "defaults");
    lang_set(LANG_ES);
    every_item(rng, "defaults in Spanish");
    EXPECT_EQ(cases, 2 * 3 * ITEM_COUNT);
    // The comparison reaches the game's RAM and the front end.
    EXPECT_GT(game_changed, 10);
    EXPECT_GT(front_end_called, 40);
}

TEST_F(ItemsAgainstReference, RandomSettingsAndChoices)
{
    std::mt19937 rng(2806);
    for (int i = 0; i < 24; i++) {
        randomise(rng);
        every_item(rng, ("record " + std::to_string(i)).c_str());
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(cases, 24 * 3 * ITEM_COUNT);
    EXPECT_GT(game_changed, 24);
}

// The profile fields the items read, changed one by one, and a game version
// the profile does not recognise.
TEST_F(ItemsAgainstReference, EachProfile)
{
    struct variant {
        const char* what;
        void (*change)(game_profile_desc& p);
    };
    static const variant VARIANTS[] = {
        {"the stand-in", [](game_profile_desc&) {}},
        {"unrecognised", [](game_profile_desc&) { standin_supported(false); }},
        {"one mission", [](game_profile_desc& p) { p.mission_count = 1; }},
        {"no player block", [](game_profile_desc& p) { p.player_block = 0; }},
        {"weapons spawn", [](game_profile_desc& p) { p.weapon_spawn_type = 1; }},
        {"no weapons", [](game_profile_desc& p) { p.weapon_count = 0; }},
        {"no vehicles", [](game_profile_desc& p) { p.vehicle_count = 0, p.vehicles = nullptr; }},
        {"no forms", [](game_profile_desc& p) { p.form_count = 0, p.forms = nullptr, p.form_help = nullptr; }},
        {"no DIPs", [](game_profile_desc& p) { p.dips_addr = 0; }},
        {"no developer mode", [](game_profile_desc& p) { p.devmode_addr_a = 0; }},
        {"no blood", [](game_profile_desc& p) { p.blood_addr = 0; }},
    };
    std::mt19937 rng(31);
    const game_profile_desc kept = test_profile;
    for (const variant& v : VARIANTS) {
        test_profile = kept;
        standin_supported(true);
        v.change(test_profile);
        reset_menu_items();
        every_item(rng, v.what);
        randomise(rng);
        every_item(rng, (std::string(v.what) + ", random").c_str());
        if (HasFatalFailure()) break;
    }
    test_profile = kept;
    standin_supported(true);
}

// The table's own consistency: what each kind needs is there, the kinds
// agree with the row ranges, and every setting of the file but the path of
// the copy is edited by an item.
TEST(ItemTable, EachRowHoldsWhatItsKindNeeds)
{
    bool edited[SET_COUNT] = {};
    for (int item = 0; item < ITEM_COUNT; item++) {
        const item_row& r = ITEMS[item];
        SCOPED_TRACE(item);
        ASSERT_NE(r.label, nullptr);
        EXPECT_EQ(r.kind == KIND_CONTROL, control_row(item));
        EXPECT_EQ(r.kind == KIND_HEADER, header_row(item));
        if (r.kind == KIND_PAGE) {
            EXPECT_NE(r.page, nullptr);
        }
        if (r.kind == KIND_TOGGLE || r.kind == KIND_CYCLE || r.kind == KIND_PERCENT) {
            ASSERT_GE(r.setting, 0);
            ASSERT_LT(r.setting, SET_COUNT);
        }
        if (r.kind == KIND_TOGGLE) {
            EXPECT_EQ(SETTINGS[r.setting].kind, SETTING_FLAG);
        }
        if (r.kind == KIND_PERCENT) {
            EXPECT_EQ(SETTINGS[r.setting].hi, 100);
        }
        if (r.setting >= 0) edited[r.setting] = true;
    }
    for (int id = 0; id < SET_COUNT; id++)
        EXPECT_EQ(edited[id], id != SET_ROMS) << SETTINGS[id].key;
}

}  // namespace
