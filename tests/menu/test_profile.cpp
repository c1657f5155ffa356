#include "test_profile.h"

#include <stddef.h>

// A few rows in the profile's three modes, as the stand-in game plays them.
static const sound_row ROWS[] = {
    {0x08, 0x20, 12, "Track 20"},
    {0x08, 0x30, -1, "Theme"},
    {0x1A, 0x21, 20, "Blast"},
    {0x1A, 0x22, 18, "Effect 22"},
    {0x1A, 0x05, 5, "Effect 105"},
    {0x18, 0x23, 35, "Voice 23"},
    {0x00, 0x05, 3, "Classic five"},
};
static const int ROW_COUNT = 7;

test_sound_profile::test_sound_profile(bool own_tables) : p(game_profile)
{
    p.sounds = ROWS;
    p.sound_count = &ROW_COUNT;
    if (!own_tables) {
        p.sound_modes = NULL;
        p.sound_mode_count = 0;
        p.sound_stop = NULL;
        p.sound_stop_len = 0;
    }
}
