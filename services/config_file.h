// The settings file: the settings record as a commented ini text.
#pragma once
#include "services/config.h"

// Reads the file over a record that already holds its defaults: a missing or
// unreadable value keeps what the record had. Reads the older Spanish names
// and SDL2's names of the keys SDL3 renamed too, and moves files without
// gamepad profiles to the profile scheme.
// -1 when the file cannot be opened (the record is then untouched), else 0.
int config_load(config* c, const char* path);
// Rewrites the whole file (through a temporary file, so a failed write keeps
// the old one). -1 when it cannot be written, else 0.
int config_save(const config* c, const char* path);

// Helpers of the reader.
// 1 when key equals name or legacy (NULL for none) exactly.
int is_key(const char* key, const char* name, const char* legacy);
// Index of the first entry equal to text ignoring case, in names, then in
// legacy (NULL for none); NULL entries never match. fallback when none does.
int lookup(const char* const* names, const char* const* legacy, int count, const char* text,
           int fallback);
// 0 or 1 when section is prefix followed by '1' or '2', else -1.
int player_section(const char* section, const char* prefix);
