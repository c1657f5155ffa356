// The start-up shortcut hint's key names.
#include <gtest/gtest.h>

#include <string.h>

#include "shell/window.h"

namespace {

TEST(ShortcutKeyName, DashOnlyForAnUnboundKey)
{
    struct {
        const char* what;
        int scancode;
        const char* name;
    } cases[] = {
        {"unbound", 0, "-"},
        {"a letter", SDL_SCANCODE_A, "A"},
        {"a named key", SDL_SCANCODE_F5, "F5"},
        {"bound, but SDL has no name for it", 1, ""},
    };
    for (const auto& c : cases) {
        char out[32];
        memset(out, 'x', sizeof out);
        shortcut_key_name(out, c.scancode);
        EXPECT_STREQ(out, c.name) << c.what;
    }
}

}   // namespace
