// The test seam of the game profile. Every reader takes the profile through
// profile_current(), which is the built-in one in the program: the seam's
// library is linked by tests alone. A test puts a profile of its own in its
// place (NULL puts the built-in one back); the identification test then runs
// on that profile's windows and digest.
#pragma once

struct game_profile_desc;

void profile_install(const game_profile_desc* p);

// The profile profile_current() answers; set only through profile_install.
extern const game_profile_desc* profile_in_use;
