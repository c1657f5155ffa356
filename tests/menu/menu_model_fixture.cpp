#include "menu_model_fixture.h"

#include "menu/menu_clock.h"
#include "menu/menu_draw.h"
#include "services/lang.h"

uint64_t model_now = 1000000000000ull;
static uint64_t model_clock(void) { return model_now; }

void profile_full(game_profile_desc* p)
{
    p->mission_count = 6;
    p->mission_byte = 0x100100;
    p->score_bcd = 0x100110;
    p->rush_step_count = 2;
    p->section_word = 0x100120;
    p->object_list = 0x100200;
    p->blood_addr = 0x100130;
    p->player_block = 0x100400;
    p->weapon_count = 8;
    p->vehicle_count = 3;
    p->form_count = 3;
    p->dips_addr = 0x100140;
    // Ten different single bits, 0x0001 to 0x0200, so that a test can tell which DIP entry was
    // switched.
    for (int i = 0; i < 10; i++) p->dip_masks[i] = (uint16_t)(1u << i);
    p->devmode_addr_a = 0x100150;
    p->dev_menu_input = 0x55;
}

void profile_zeroed(game_profile_desc* p)
{
    p->mission_count = 0;
    p->mission_byte = 0;
    p->score_bcd = 0;
    p->rush_step_count = 0;
    p->section_word = 0;
    p->object_list = 0;
    p->blood_addr = 0;
    p->player_block = 0;
    p->weapon_count = 0;
    p->vehicle_count = 0;
    p->form_count = 0;
    p->dips_addr = 0;
    for (uint16_t& d : p->dip_masks) d = 0;
    p->devmode_addr_a = 0;
    p->dev_menu_input = 0;
}

std::vector<int> rows_of(const menu_page* page)
{
    int rows[MENU_ROWS];
    // page_ops fills the front of the array and returns the count; what lies behind it is not set.
    int n = page_ops(page, rows);
    return std::vector<int>(rows, rows + n);
}

int row_of(const menu_page* page, int item)
{
    std::vector<int> rows = rows_of(page);
    for (size_t i = 0; i < rows.size(); i++)
        if (rows[i] == item) return (int)i;
    return -1;
}

int saves(void)
{
    int n = 0;
    // Counts the name in the text log of calls; starting one character after a hit finds the next.
    for (size_t at = fe_calls.find("fe_save_config;"); at != std::string::npos;
         at = fe_calls.find("fe_save_config;", at + 1))
        n++;
    return n;
}

void MenuModel::SetUp()
{
    // A failed boot ends SetUp here, before the profile is touched.
    ASSERT_TRUE(standin_boot());
    profile_full(&test_profile);
    fe_double_reset();
    config_defaults(&cfg);
    lang_set(LANG_EN);
    menu_clock = model_clock;
    m = menu_state{{}, {}, {}, -1, -1, 0};
    last_tab = 0;
    bind_player = 0;
    n_hits = 0;
    K = 1.0f;
}

void MenuModel::TearDown()
{
    // Undoes a test that made the game unsupported, so the next one can boot it.
    standin_supported(true);
}
