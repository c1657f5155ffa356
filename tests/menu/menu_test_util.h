// Small helpers of the menu tests: a temporary folder, whole files, and a
// profile of the tests' own with the stand-in game's sound tables.
#pragma once
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "gamedata/game_profile.h"

inline std::string menu_temp_dir()
{
    char tmpl[] = "/tmp/kp_menu_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "";
}

inline std::string menu_read(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

inline void menu_write(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// The built-in profile with other sound tables: the stand-in's rows, and
// optionally no mode table or stop sequence of its own (the defaults).
struct test_sound_profile {
    game_profile_desc p;
    explicit test_sound_profile(bool own_tables = true);
};
