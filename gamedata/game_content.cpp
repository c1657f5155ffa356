// The game's display names and help text, beside the constants of the
// supported copy (game_constants.cpp).
//
// Every name and text here is SUPPLIED with the supported copy and is not
// known to this source tree: numbered placeholders stand in for them, and
// nothing depends on their wording. The codes are the profile's own.
#include "gamedata/game_content.h"

const cheat_choice VEHICLES[6] = {
    {0x00, "Vehicle 1"}, {0x04, "Vehicle 2"}, {0x08, "Vehicle 3"},   // names SUPPLIED
    {0x0C, "Vehicle 4"}, {0x18, "Vehicle 5"}, {0x1C, "Vehicle 6"},
};

const cheat_choice FORMS[5] = {
    {0, "Normal"}, {2, "Form 2"}, {3, "Form 3"}, {7, "Form 7"}, {8, "Form 8"},   // names SUPPLIED
};

// SUPPLIED
const char* const WEAPONS[19] = {
    "Weapon 0",  "Weapon 1",  "Weapon 2",  "Weapon 3",  "Weapon 4",  "Weapon 5",  "Weapon 6",
    "Weapon 7",  "Weapon 8",  "Weapon 9",  "Weapon 10", "Weapon 11", "Weapon 12", "Weapon 13",
    "Weapon 14", "Weapon 15", "Weapon 16", "Weapon 17", "Weapon 18",
};

// SUPPLIED
const char* const SOLDIERS[4] = {"Soldier 1", "Soldier 2", "Soldier 3", "Soldier 4"};

// SUPPLIED: the game's wording. What it says: form 2 lasts until the player
// dies or changes it; the other forms end as the game ends them.
const char FORM_HELP[] =
    "Form 2 lasts until the player dies or changes it; the others end as the game ends them.";
