// The game's own words that the profile's content tables carry: display
// names of the vehicles, forms, weapons and soldiers, and the Form cheat's
// help text. They come with the supported copy; until they are supplied the
// tables hold numbered placeholders (game_content.cpp).
#pragma once

#include "gamedata/game_profile.h"

extern const cheat_choice VEHICLES[6];   // codes: the object types to spawn
extern const cheat_choice FORMS[5];      // codes: form byte values, 0 normal
extern const char* const WEAPONS[19];
extern const char* const SOLDIERS[4];
extern const char FORM_HELP[];
