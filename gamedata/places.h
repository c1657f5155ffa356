// Where an installed copy of the game may be: the folders "game" and "roms"
// next to the program, the store's install records, the Steam libraries and
// the usual install folders on the local drives. The search only looks.
#pragma once
#include <stdint.h>

enum : int32_t { PLACES_MAX = 16, PLACE_PATH_SIZE = 1024 };

struct place_list {
    char (*items)[PLACE_PATH_SIZE];
    int32_t count;
    int32_t capacity;
};

// Paths written to out, at most max, in the order found, none twice (case
// ignored). base is the program's folder with its trailing separator.
int32_t game_places(const char* base, char out[][PLACE_PATH_SIZE], int32_t max);

// Appends dir when the PC release's program file is in it and dir is new.
void try_install(place_list* list, const char* dir);

// try_install on every folder of a Steam library's steamapps/common.
void steam_library(place_list* list, const char* root);
