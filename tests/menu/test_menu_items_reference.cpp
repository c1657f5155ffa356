// The item table against golden data written once from the table as it
// first stood (items_golden.txt): the rows each page shows, and every item in
// every direction, on the stand-in game with the real extras, over the
// default settings, random settings and choices, and each game profile the
// items read: the same settings record and choices, the same front-end calls
// and game RAM, the same value, label and help texts. An item or setting
// added later is left out (its own test covers it): the golden lines are by
// the items' names, each setting's random value comes from a generator of
// its key's own, and a page's rows are compared without the new items.
// Over the same worlds in Spanish, every text an item hands to tr (its
// label, value, help and notices) has a row of the translation table.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "extras/cheats.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "host/debug_overlay.h"
#include "machine/hooks.h"
#include "machine/vx.h"
#include "menu/menu.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "menu_items_fixture.h"
#include "tests/support/files.h"
#include "tests/support/golden.h"
#include "tests/support/streams.h"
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

// The texts handed to tr while a case looks at what an item shows.
static bool collecting = false;
static std::vector<std::string> handed;
extern "C" {
const char* __real__Z2trPKc(const char* text);
const char* __wrap__Z2trPKc(const char* text)
{
    if (collecting && text) handed.push_back(text);
    return __real__Z2trPKc(text);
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

// What one item shows and does from a world, as one text.
// An item's id name without blanks ("ITEM_ACTION_FIRST+3"), a golden line's first word.
std::string item_name(int item)
{
    std::string n;
    for (const char* c = ITEMS[item].name; *c; c++)
        if (*c != ' ') n += *c;
    return n;
}

// The changes from one world to the next, by name.
std::string changes(const world& a, const world& b)
{
    std::string d;
    auto field = [&](const char* name, bool same, const std::string& now) {
        if (!same) d += std::string(name) + "=" + now + " ";
    };
    auto bytes = [](const void* p, size_t n) { return golden_hex(golden_hash(std::string((const char*)p, n)), 8); };
    for (int id = 0; id < SET_COUNT; id++) {
        const setting_row& r = SETTINGS[id];
        size_t n = r.kind == SETTING_TEXT ? (size_t)r.hi : sizeof(int32_t);
        const void* pa = setting_field(&a.settings, id);
        const void* pb = setting_field(&b.settings, id);
        field(r.key, memcmp(pa, pb, n) == 0,
              r.kind == SETTING_TEXT ? bytes(pb, n) : std::to_string(*(const int32_t*)pb));
    }
    const config &x = a.settings, &y = b.settings;
    field("keys", memcmp(x.keys, y.keys, sizeof x.keys) == 0, bytes(y.keys, sizeof y.keys));
    field("pad", memcmp(x.pad, y.pad, sizeof x.pad) == 0, bytes(y.pad, sizeof y.pad));
    field("hotkey_keys", memcmp(x.hotkey_keys, y.hotkey_keys, sizeof x.hotkey_keys) == 0,
          bytes(y.hotkey_keys, sizeof y.hotkey_keys));
    field("hotkey_pad", memcmp(x.hotkey_pad, y.hotkey_pad, sizeof x.hotkey_pad) == 0,
          bytes(y.hotkey_pad, sizeof y.hotkey_pad));
    field("device", memcmp(x.device, y.device, sizeof x.device) == 0, bytes(y.device, sizeof y.device));
    field("style", memcmp(x.style, y.style, sizeof x.style) == 0, bytes(y.style, sizeof y.style));
    field("profiles", memcmp(x.profiles, y.profiles, sizeof x.profiles) == 0, bytes(y.profiles, sizeof y.profiles));
    field("profile_of", memcmp(x.profile_of, y.profile_of, sizeof x.profile_of) == 0,
          bytes(y.profile_of, sizeof y.profile_of));
    field("bind_player", a.bind_player == b.bind_player, std::to_string(b.bind_player));
    field("cheat_player", a.cheat_player == b.cheat_player, std::to_string(b.cheat_player));
    field("cheat_weapon", a.cheat_weapon == b.cheat_weapon, std::to_string(b.cheat_weapon));
    field("cheat_vehicle", a.cheat_vehicle == b.cheat_vehicle, std::to_string(b.cheat_vehicle));
    field("cheat_lives", a.cheat_lives == b.cheat_lives, std::to_string(b.cheat_lives));
    field("arc_choice", a.arc_choice == b.arc_choice, std::to_string(b.arc_choice));
    field("last_tab", a.last_tab == b.last_tab, std::to_string(b.last_tab));
    std::string pages = std::to_string(b.menu.depth);
    for (int l = 0; l <= b.menu.depth && l < MENU_LEVELS; l++)
        pages += std::string(",") + (b.menu.stack[l] ? b.menu.stack[l]->title : "-") + ":" +
                 std::to_string(b.menu.cursor[l]);
    bool same_pages = a.menu.depth == b.menu.depth;
    for (int l = 0; same_pages && l <= a.menu.depth && l < MENU_LEVELS; l++)
        same_pages = a.menu.stack[l] == b.menu.stack[l] && a.menu.cursor[l] == b.menu.cursor[l];
    field("menu", same_pages, pages);
    field("capture", a.menu.capture == b.menu.capture && a.menu.capture_deadline == b.menu.capture_deadline,
          (b.menu.capture >= 0 ? item_name(b.menu.capture) : std::string("-")) + "@" +
              std::to_string(b.menu.capture_deadline));
    field("dips", a.dips == b.dips, std::to_string(b.dips));
    field("devmode", a.devmode == b.devmode, std::to_string(b.devmode));
    field("start_mission", a.start_mission == b.start_mission, std::to_string(b.start_mission));
    field("cpu_turbo", a.turbo == b.turbo, std::to_string(b.turbo));
    field("language", a.language == b.language, std::to_string(b.language));
    field("debug", a.debug == b.debug, std::to_string(b.debug));
    field("forced", memcmp(a.forced, b.forced, sizeof a.forced) == 0, bytes(b.forced, sizeof b.forced));
    field("ram", a.ram == b.ram, bytes(b.ram.data(), b.ram.size()));
    return d;
}

struct counts {
    int cases = 0, game_changed = 0, front_end_called = 0;
};

std::string run(const world& from, int item, int dir, counts* n)
{
    put(from);
    fe_calls.clear();
    fe_last_notice.clear();
    text_writer log;
    cheats_spawn_log = log.stream();
    char b[160];
    value(item, b, sizeof b);
    std::string o = std::string("value ") + b;
    o += std::string("\nlabel ") + label(item) + "\nhelp " + help_en(item);
    logging = true;
    do_action(item, dir);
    logging = false;
    value(item, b, sizeof b);
    o += std::string("\nvalue after ") + b + "\ncalls " + fe_calls + "notice:" + fe_last_notice;
    cheats_spawn_log = nullptr;
    std::string pokes = log.close();
    world after = take();
    o += "\npokes " + pokes + "\nchanges " + changes(from, after) + "\n";
    n->cases++;
    if (!pokes.empty() || after.ram != from.ram) n->game_changed++;
    if (fe_calls.find("fe_") != std::string::npos) n->front_end_called++;
    return o;
}

struct named_page {
    const char* name;
    const menu_page* page;
};
const named_page PAGES[] = {
    {"P_START", &P_START},     {"P_PAUSE", &P_PAUSE},     {"P_RESULTS", &P_RESULTS},   {"P_RUSH_RESULTS", &P_RUSH_RESULTS},
    {"P_MODES", &P_MODES},     {"P_MISSIONS", &P_MISSIONS}, {"P_SAVES", &P_SAVES},     {"P_EXTRAS", &P_EXTRAS},
    {"P_RECORDS", &P_RECORDS}, {"P_CHEATS", &P_CHEATS},   {"P_DEBUG", &P_DEBUG},       {"P_VIDEO", &P_VIDEO},
    {"P_AUDIO", &P_AUDIO},     {"P_GAME", &P_GAME},       {"P_KEYBOARD", &P_KEYBOARD}, {"P_GAMEPAD", &P_GAMEPAD},
    {"P_SYSTEM", &P_SYSTEM},
};
constexpr int PAGE_COUNT = (int)(sizeof PAGES / sizeof PAGES[0]);

// Settings and choices at random, in range and a little outside it where a
// file or an earlier step could leave them.
void randomise(std::mt19937& rng)
{
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const uint32_t seed = (uint32_t)rng();
    for (int id = 0; id < SET_COUNT; id++) {
        const setting_row& r = SETTINGS[id];
        std::mt19937 own(seed ^ (uint32_t)golden_hash(r.key));
        if (r.kind != SETTING_TEXT) *setting_field(&cfg, id) = std::uniform_int_distribution<int>(r.lo, r.hi)(own);
    }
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
    for (int l = 0; l <= m.depth; l++) m.stack[l] = PAGES[any(0, PAGE_COUNT - 1)].page;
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

// The test's golden file: items_<test>.txt.
std::string golden_file(void)
{
    return std::string(KP_GOLDEN_DIR) + "/items_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
           ".txt";
}

// The stand-in game booted, a player in a mission, the extras page open.
class ItemWorlds : public testing::Test {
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
    uint64_t (*saved_clock)(void) = menu_clock;
};

class ItemsAgainstGolden : public ItemWorlds {
protected:
    void SetUp() override
    {
        ItemWorlds::SetUp();
        if (!golden_writing()) want = golden_lines(read_file(golden_file()));
    }
    bool known(const std::string& name) { return golden_writing() || want.count(name) != 0; }
    // Every page's rows and every item in every direction from the present
    // world, a digest per page and item added to its line. The clock stands
    // at a time of the world's and the case's own, so that Restore defaults
    // is met armed and not.
    void every_item(const char* what)
    {
        const world from = take();
        for (const named_page& p : PAGES) {
            int rows[MENU_ROWS];
            int n = page_ops(p.page, rows);
            std::string names;
            for (int i = 0; i < n; i++)
                if (known(item_name(rows[i]))) names += item_name(rows[i]) + ",";
            got[p.name] += " " + golden_hex(golden_hash(names), 8);
        }
        for (int item = 0; item < ITEM_COUNT; item++) {
            std::string name = item_name(item);
            if (!known(name)) continue;
            std::string outcome;
            for (int dir = -1; dir <= 1; dir++) {
                fixture_now_ns = ((uint64_t)worlds * 5000 + golden_hash(name + std::to_string(dir)) % 4000) * 1000000ull;
                outcome += run(from, item, dir, &n);
            }
            got[name] += " " + golden_hex(golden_hash(outcome), 8);
            if (!golden_writing() && first_miss.empty() &&
                (" " + want[name]).compare(0, got[name].size(), got[name]) != 0)
                first_miss = std::string(what) + ", " + name + ":\n" + outcome;
        }
        worlds++;
        put(from);
    }
    // The lines against the golden file, or the file written.
    void compare(void)
    {
        std::string text;
        for (const auto& [name, line] : got) text += name + line + "\n";
        if (golden_writing()) {
            write_file(golden_file(), text);
            return;
        }
        for (const auto& [name, line] : got) EXPECT_EQ(line, " " + want[name]) << name;
        for (const auto& [name, line] : want) EXPECT_TRUE(got.count(name)) << name << " of the golden data has no row";
        EXPECT_EQ(first_miss, "") << "the first case that differs, as this build gives it";
    }
    std::map<std::string, std::string> want, got;
    std::string first_miss;
    int worlds = 0;
    counts n;
};

TEST_F(ItemsAgainstGolden, TheDefaultSettings)
{
    every_item("defaults");
    lang_set(LANG_ES);
    every_item("defaults in Spanish");
    compare();
    // The comparison reaches the game's RAM and the front end.
    EXPECT_GT(n.game_changed, 10);
    EXPECT_GT(n.front_end_called, 40);
}

TEST_F(ItemsAgainstGolden, RandomSettingsAndChoices)
{
    std::mt19937 rng(2806);
    for (int i = 0; i < 24; i++) {
        randomise(rng);
        every_item(("record " + std::to_string(i)).c_str());
    }
    compare();
    EXPECT_GT(n.game_changed, 24);
}

// The profile fields the items read, changed one by one, and a game version
// the profile does not recognise.
struct variant {
    const char* what;
    void (*change)(game_profile_desc& p);
};
const variant VARIANTS[] = {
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

TEST_F(ItemsAgainstGolden, EachProfile)
{
    std::mt19937 rng(31);
    const game_profile_desc kept = test_profile;
    for (const variant& v : VARIANTS) {
        test_profile = kept;
        standin_supported(true);
        v.change(test_profile);
        reset_menu_items();
        every_item(v.what);
        randomise(rng);
        every_item((std::string(v.what) + ", random").c_str());
    }
    test_profile = kept;
    standin_supported(true);
    compare();
}

// The texts of the game's content, which come with the game and not with
// the translation table.
std::set<std::string> content_texts(void)
{
    std::set<std::string> c;
    const game_profile_desc* p = profile_current();
    for (int i = 0; i < cheats_weapons(); i++)
        if (const char* name = cheats_weapon_name(i)) c.insert(name);
    for (int i = 0; p->vehicles && i < p->vehicle_count; i++)
        if (p->vehicles[i].name) c.insert(p->vehicles[i].name);
    for (int i = 0; p->forms && i < p->form_count; i++)
        if (p->forms[i].name) c.insert(p->forms[i].name);
    if (p->form_help) c.insert(p->form_help);
    return c;
}

// Every text an item hands to tr, in Spanish, over the worlds the golden
// cases use: its label, value and help as the menus draw them, from the
// world and after each of seven steps in each direction (as far round as
// the longest word list), with the notices the steps give. A text that no
// row holds names the item; "?" and "Normal" show as they are, and "" is
// no text.
class ItemTexts : public ItemWorlds {
protected:
    void every_item(const std::string& what)
    {
        lang_set(LANG_ES);
        const world from = take();
        const std::set<std::string> content = content_texts();
        for (int item = 0; item < ITEM_COUNT; item++)
            for (int dir = -1; dir <= 1; dir++) {
                put(from);
                handed.clear();
                collecting = true;
                char b[160];
                for (int step = 0; step <= 7; step++) {
                    if (step) do_action(item, dir);
                    label(item);
                    value(item, b, sizeof b);
                    help_text(item);
                }
                collecting = false;
                for (const std::string& text : handed)
                    if (!text.empty() && tr_row(text.c_str()) < 0 && !content.count(text) && text != "?" &&
                        text != "Normal" &&
                        missing[ITEMS[item].name].insert(text).second)
                        ADD_FAILURE() << ITEMS[item].name << " shows \"" << text
                                      << "\", which no row of the translation table holds (" << what << ")";
                texts += (int)handed.size();
            }
        put(from);
    }
    std::map<std::string, std::set<std::string>> missing;
    int texts = 0;
};

TEST_F(ItemTexts, EveryTextAnItemShowsHasASpanishRow)
{
    every_item("defaults");
    std::mt19937 rng(2806);
    for (int i = 0; i < 24; i++) {
        randomise(rng);
        every_item("record " + std::to_string(i));
    }
    const game_profile_desc kept = test_profile;
    for (const variant& v : VARIANTS) {
        test_profile = kept;
        standin_supported(true);
        v.change(test_profile);
        reset_menu_items();
        every_item(v.what);
    }
    test_profile = kept;
    standin_supported(true);
    // The pages' titles, drawn through tr too.
    for (const named_page& p : PAGES) {
        if (p.page->title[0]) {
            EXPECT_GE(tr_row(p.page->title), 0) << p.name << ": \"" << p.page->title << "\"";
        }
    }
    EXPECT_GT(texts, 100000) << "the cases reach the items' texts";
}

// The table's own consistency: what each kind needs is there, the kinds
// agree with the row ranges, and every setting of the file but the path of
// the copy is edited by an item.
TEST(ItemTable, EachRowHoldsWhatItsKindNeeds)
{
    bool edited[SET_COUNT] = {};
    for (int item = 0; item < ITEM_COUNT; item++) {
        const item_row& r = ITEMS[item];
        SCOPED_TRACE(r.name);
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
