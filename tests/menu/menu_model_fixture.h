// The menu model's tests: the stand-in game loaded for the profile's
// identification test, a profile whose every menu field is set (or
// zeroed), the settings at their defaults, the menu closed and the
// front-end operations recorded.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/game_profile.h"
#include "menu/menu.h"
#include "services/config.h"
#include "../extras/standin.h"
#include "tests/support/fe_double.h"

// Every field a menu row looks at, set.
void profile_full(game_profile_desc* p);
// The same fields zeroed.
void profile_zeroed(game_profile_desc* p);

// The menus' clock in these tests, in ns.
extern uint64_t model_now;

// The visible rows of a page now.
std::vector<int> rows_of(const menu_page* page);
// The place of an item among them, -1 when it is not shown.
int row_of(const menu_page* page, int item);
// How often the settings were saved since the last reset.
int saves(void);

class MenuModel : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
