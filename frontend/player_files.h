// The player's files that this run will not keep: one that was there but
// could not be read (left as it is, never written), or one that cannot be
// written now (read-only, or something else in its place). The player is
// told at start and again on the save it affects: a desktop program has no
// standard error stream to read.
#pragma once
#include <stddef.h>

// The sentence for the file at path, in the player's language, into out;
// false when its saves go ahead as always.
bool player_file_sentence(const char* path, char* out, size_t size);
// At start: each such file of the preferences folder named on the standard
// error stream with its path, the first also as a notice. sram: whether the
// run reads and writes "sram.bin".
void player_files_notice(bool sram);
