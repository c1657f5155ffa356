// Doubles of the modules the input module calls: each call is written into
// one log as "name" or "name(arg)", and the pages' states are plain flags.
#pragma once
#include <string>
#include <vector>

struct double_state {
    int menu_open = 0, capturing = 0, sounds_open = 0, editing = 0;
    std::vector<std::string> calls;
    std::vector<std::string> notices;
};

extern double_state dbl;
void doubles_reset(void);
std::string calls_text(void);   // the log joined by spaces
