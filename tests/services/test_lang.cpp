#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "services/lang.h"

namespace {

struct LangTest : ::testing::Test {
    void TearDown() override { lang_set(LANG_EN); }
};

// The printf conversions of a text, in order ("%d", "%02d", "%s").
std::vector<std::string> placeholders(const char* s)
{
    std::vector<std::string> out;
    for (const char* p = s; *p; p++) {
        if (*p != '%') continue;
        const char* q = p + 1;
        while (*q >= '0' && *q <= '9') q++;
        if (*q == 'd' || *q == 's' || *q == 'u' || *q == 'x' || *q == 'c') {
            out.emplace_back(p, q + 1);
            p = q;
        } else if (*q == '%') {
            p = q;
        }
    }
    return out;
}

// Only ASCII and the accented characters the UI fonts are asked to draw.
bool drawable(const char* s)
{
    static const char* const ALLOWED[] = {"¡", "¿", "á", "é", "í", "ó", "ú", "ñ", "É", "Í", "Ó", "Ú", "·", "…"};
    for (const char* p = s; *p;) {
        if ((unsigned char)*p < 0x80) {
            p++;
            continue;
        }
        bool ok = false;
        for (const char* a : ALLOWED)
            if (strncmp(p, a, strlen(a)) == 0) {
                p += strlen(a);
                ok = true;
                break;
            }
        if (!ok) return false;
    }
    return true;
}

}  // namespace

TEST_F(LangTest, LanguageSetting)
{
    struct {
        uint32_t in;
        int want;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {5, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& k : cases) {
        EXPECT_EQ(lang_set(k.in), k.want) << k.in;
        EXPECT_EQ(lang, k.want);
    }
}

TEST_F(LangTest, EnglishReturnsTheVeryPointer)
{
    lang_set(LANG_EN);
    const char* quit = "Quit";
    EXPECT_EQ(tr(quit), quit);
    EXPECT_EQ(tr(nullptr), nullptr);
}

TEST_F(LangTest, SpanishLooksUpExactKeys)
{
    lang_set(LANG_ES);
    struct {
        const char* en;
        const char* want;
    } cases[] = {
        {"Quit", "Salir"},
        {"quit", "quit"},                  // another capitalisation is not a key
        {"Quit ", "Quit "},                // nor a trailing space
        {"Slot %d", "Ranura %d"},          // formats are translated before formatting
        {"Press a key…", "Pulsa una tecla…"},
        {"Language / Idioma", "Idioma / Language"},
        {"PAUSE", "PAUSA"},
        {"MUSIC AND SOUNDS", "MÚSICA Y SONIDOS"},
        {"Loading...", "Cargando..."},
        {"ESC: quit", "ESC: salir"},
        {"Back to the game", "Volver al juego"},
        {"?", "?"},
        {"Normal", "Normal"},
        {"", ""},
    };
    for (const auto& k : cases) EXPECT_STREQ(tr(k.en), k.want) << k.en;
    EXPECT_EQ(tr(nullptr), nullptr);
}

TEST(LangTable, RowsStandWhereTheyBelong)
{
    EXPECT_STREQ(TABLE[0].en, "PAUSE");
    EXPECT_STREQ(TABLE[19].en, "Music and sounds");
    EXPECT_STREQ(TABLE[220].en, "On fire");
    EXPECT_STREQ(TABLE[265].en, "Language / Idioma");
    EXPECT_STREQ(TABLE[342].en, "Voice");
    EXPECT_STREQ(TABLE[365].en, "State saved to slot %d");
    EXPECT_STREQ(TABLE[401].en, "Loading...");
    EXPECT_STREQ(TABLE[402].en, "No folder dialog is available here.\nDrop the folder or zip on this window.");
    EXPECT_STREQ(TABLE[406].en, "Could not save the backup RAM");
    EXPECT_STREQ(TABLE[407].en, "Could not save the settings");
    EXPECT_STREQ(TABLE[413].en, "The game is already open: this copy saves nothing");
    // The game's own names are left to the game's content: null rows.
    for (int i = 221; i <= 264; i++) EXPECT_TRUE(!TABLE[i].en && !TABLE[i].es) << i;
    for (int i = 343; i <= 364; i++) EXPECT_TRUE(!TABLE[i].en && !TABLE[i].es) << i;
}

TEST(LangTable, NullRowsAreNeverReadAsKeys)
{
    lang_set(LANG_ES);
    // A lookup for a text no row holds walks past every null row.
    EXPECT_STREQ(tr("no such text"), "no such text");
    lang_set(LANG_EN);
}

TEST(LangTable, EveryRowKeepsItsPlaceholdersAndCapitalsAndDrawsWithTheUiFonts)
{
    int rows = 0;
    for (int i = 0; i < TR_ROWS; i++) {
        const tr_pair& r = TABLE[i];
        if (!r.en) continue;
        rows++;
        ASSERT_NE(r.es, nullptr) << i;
        EXPECT_EQ(placeholders(r.en), placeholders(r.es)) << i << ": " << r.en;
        EXPECT_TRUE(drawable(r.es)) << i << ": " << r.es;
        EXPECT_LE(strlen(r.es), 166u) << i << ": " << r.es;
        bool capitals = true, letters = false;
        for (const char* p = r.en; *p; p++) {
            if (*p >= 'a' && *p <= 'z') capitals = false;
            if (*p >= 'A' && *p <= 'Z') letters = true;
        }
        if (capitals && letters) {
            for (const char* p = r.es; *p; p++) EXPECT_FALSE(*p >= 'a' && *p <= 'z') << i << ": " << r.es;
        }
        if (i >= 389 && i <= 402) {   // the game finder's rows: its font is ASCII only
            for (const char* p = r.es; *p; p++) EXPECT_LT((unsigned char)*p, 0x80) << i << ": " << r.es;
        }
    }
    EXPECT_EQ(rows, TR_ROWS - 44 - 22);
}

TEST(LangTable, TheFirstOfTwoEqualKeysWins)
{
    int first = -1;
    for (int i = 0; i < TR_ROWS; i++)
        if (TABLE[i].en && strcmp(TABLE[i].en, "Back to the game") == 0) {
            if (first < 0) {
                first = i;
            } else {
                EXPECT_STREQ(TABLE[i].es, TABLE[first].es);
            }
        }
    lang_set(LANG_ES);
    EXPECT_EQ(tr("Back to the game"), TABLE[first].es);
    lang_set(LANG_EN);
}
