// The start-up shortcut hint's key names, and the sentences that say why a
// copy saves nothing.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>

#include "services/file_write.h"
#include "services/lang.h"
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

// Every answer of the folder lock but a lock held has a sentence of its own
// that ends saying this copy saves nothing, and a Spanish row.
TEST(PrefLockSentence, OneForEachLockNotHeldWithItsSpanishRow)
{
    EXPECT_EQ(pref_lock_sentence(HOST_LOCK_HELD), nullptr);
    std::set<std::string> seen;
    for (int r = HOST_LOCK_HELD + 1; r < HOST_LOCK_RESULTS; r++) {
        const char* en = pref_lock_sentence(r);
        ASSERT_NE(en, nullptr) << r;
        EXPECT_TRUE(seen.insert(en).second) << r << ": " << en;
        std::string s = en;
        EXPECT_EQ(s.rfind(": this copy saves nothing"), s.size() - 25) << en;
        lang_set(LANG_ES);
        const char* es = tr(en);
        lang_set(LANG_EN);
        EXPECT_STRNE(es, en) << "no Spanish row";
        EXPECT_NE(std::string(es).find(": esta copia no guarda nada"), std::string::npos) << es;
    }
}

}   // namespace
