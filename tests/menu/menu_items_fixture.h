// What the items' tests share: a profile of their own in the built-in one's
// place, the settings at their defaults, the double cleared, the menu
// closed, the choices as at start-up and a clock the test sets.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>

#include "extras/cheats.h"
#include "gamedata/game_profile.h"
#include "gamedata/profile_seam.h"
#include "machine/runtime.h"
#include "menu/menu.h"
#include "menu/menu_clock.h"
#include "services/config.h"
#include "services/lang.h"
#include "tests/support/fe_double.h"

inline game_profile_desc fixture_profile;
inline uint64_t fixture_now_ns;
inline uint64_t fixture_clock(void) { return fixture_now_ns; }

// Everything but the profile as at start-up, the menu closed.
inline void reset_menu_items(void)
{
    config_defaults(&cfg);
    fe_double_reset();
    lang_set(LANG_EN);
    m.depth = -1;
    m.capture = -1;
    m.capture_deadline = 0;
    last_tab = 0;
    bind_player = 0;
    cheat_player = 0;
    cheat_weapon = 5;
    cheat_vehicle = 0;
    cheat_lives = 9;
    arc_choice = 2;
    cheats_dips = 0;
    cheats_devmode = 0;
    cheats_start_mission = 0;
    cpu_turbo = 0;
    fixture_now_ns = 1000000000ull;
    menu_clock = fixture_clock;
}

class ItemsFixture : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        lang_set(LANG_EN);
        profile_install(NULL);
        menu_clock = saved_clock;
        cheats_dips = 0;
        cheats_devmode = 0;
        cheats_start_mission = 0;
        cpu_turbo = 0;
    }
    // Everything back as SetUp leaves it; table rows call it between cases.
    void reset()
    {
        fixture_profile = game_profile;
        profile_install(&fixture_profile);
        reset_menu_items();
    }
    // The page as the only open level.
    static void open(const menu_page* page)
    {
        m.depth = 0;
        m.stack[0] = page;
        m.cursor[0] = 0;
    }
    uint64_t (*saved_clock)(void) = menu_clock;
};
