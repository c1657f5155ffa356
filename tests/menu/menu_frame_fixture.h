// What the drawing's tests share: the settings at their defaults, a profile
// of the test's own, the double cleared, a clock the test sets, and the
// recording made the menus' sink.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>

#include "gamedata/game_profile.h"
#include "gamedata/profile_seam.h"
#include "machine/runtime.h"
#include "menu/menu.h"
#include "menu/menu_clock.h"
#include "menu/menu_draw.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/ui_text.h"
#include "menu_draw_record.h"
#include "tests/support/fe_double.h"

inline game_profile_desc frame_profile;
inline uint64_t frame_now_ns;
inline uint64_t frame_clock(void) { return frame_now_ns; }

class FrameFixture : public testing::Test {
protected:
    menu_record r;
    uint64_t (*saved_clock)(void) = menu_clock;

    void SetUp() override
    {
        frame_profile = game_profile;
        frame_profile.title = "Test Game";
        frame_profile.subtitle = "Sub title";
        profile_install(&frame_profile);
        config_defaults(&cfg);
        fe_double_reset();
        lang_set(LANG_EN);
        cpu_turbo = 0;
        m = {};
        m.depth = -1;
        m.capture = -1;
        last_tab = 0;
        gamepad_hints = 0;
        bind_player = 0;
        frame_now_ns = 1000000000ull;
        menu_clock = frame_clock;
        r.start();
    }
    void TearDown() override
    {
        m.depth = -1;
        m.capture = -1;
        lang_set(LANG_EN);
        profile_install(NULL);
        menu_clock = saved_clock;
    }
    static void open(const menu_page* page, int cursor = 0)
    {
        m.depth = 0;
        m.stack[0] = page;
        m.cursor[0] = cursor;
        m.scroll[0] = 0;
    }
    // One frame through the recording at w x h pixels.
    void frame(int w = 960, int h = 720)
    {
        r.start();
        menu_draw_sink(r.sink, w, h);
        EXPECT_EQ(r.rec.dropped, 0) << "the recording holds the whole frame";
    }
    std::vector<const menu_hit*> hits_of(int kind) const
    {
        std::vector<const menu_hit*> out;
        for (int i = 0; i < n_hits; i++)
            if (hits[i].kind == kind) out.push_back(&hits[i]);
        return out;
    }
};
