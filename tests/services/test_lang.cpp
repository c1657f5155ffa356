#include <gtest/gtest.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "services/lang.h"
#include "tests/support/files.h"
#include "tests/support/golden.h"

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

namespace {

// The table's rows as they first stood, one per line: the English key and
// the Spanish text, tab between, with backslash, tab and newline escaped.
std::string golden_path(void) { return std::string(KP_GOLDEN_DIR) + "/lang_es.txt"; }

std::string escaped(const char* s)
{
    std::string o;
    for (; *s; s++) {
        if (*s == '\\') o += "\\\\";
        else if (*s == '\n') o += "\\n";
        else if (*s == '\t') o += "\\t";
        else o += *s;
    }
    return o;
}

std::string unescaped(const std::string& s)
{
    std::string o;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            o += s[i];
            continue;
        }
        char c = s[++i];
        o += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return o;
}

}  // namespace

TEST(LangTable, EveryTranslationStandsAsItWas)
{
    if (golden_writing()) {
        std::string text;
        for (int i = 0; i < TR_ROWS; i++) text += escaped(TABLE[i].en) + "\t" + escaped(TABLE[i].es) + "\n";
        write_file(golden_path(), text);
        return;
    }
    std::istringstream in(read_file(golden_path()));
    std::string line;
    int rows = 0;
    lang_set(LANG_ES);
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        std::string en = unescaped(line.substr(0, tab)), es = unescaped(line.substr(tab + 1));
        EXPECT_GE(tr_row(en.c_str()), 0) << "no row holds \"" << en << "\"";
        EXPECT_EQ(std::string(tr(en.c_str())), es) << en;
        rows++;
    }
    lang_set(LANG_EN);
    // The rows the table first held, at least; rows added since stand anywhere.
    EXPECT_GE(rows, 347);
    EXPECT_GE(TR_ROWS, rows);
}

// Each row is found at its own place from a copy of its key, wherever it
// stands in the table: two rows with one key, or an order the lookup does
// not share, leave a row unfound.
TEST(LangTable, EveryRowIsFoundByItsKey)
{
    lang_set(LANG_ES);
    for (int i = 0; i < TR_ROWS; i++) {
        std::string key = TABLE[i].en;
        EXPECT_EQ(tr_row(key.c_str()), i) << key;
        EXPECT_EQ(tr(key.c_str()), TABLE[i].es) << key;
    }
    lang_set(LANG_EN);
}

TEST(LangTable, ATextNoRowHoldsIsReturnedUnchanged)
{
    lang_set(LANG_ES);
    // Before the first key and past the last, between two neighbours, and
    // the two texts the program shows as they are.
    static const char* const MISSES[] = {"", "\x01", " ", "no such text", "PAUS", "PAUSEX", "Quit ", "~~~",
                                         "\xC3\xBF", "\xFF\xFF", "?", "Normal"};
    for (const char* text : MISSES) {
        EXPECT_EQ(tr_row(text), -1) << text;
        EXPECT_EQ(tr(text), text) << text;
    }
    EXPECT_EQ(tr_row(nullptr), -1);
    lang_set(LANG_EN);
}

// The game finder's texts: its font is ASCII only.
static const char* const FINDER_TEXTS[] = {
    "Your copy of the game was not found.",
    "Drop its folder or zip on this window,",
    "or press ENTER to choose a folder.",
    "It works with the GOG or Steam release",
    "(the install folder) or a MAME set",
    "(the game's zip + vantor.zip, or files).",
    "It works with the MAME set",
    "(the game's zip + vantor.zip,",
    "or their files).",
    "Or copy it to the \"game\" folder",
    "next to the executable.",
    "ESC: quit",
    "Loading...",
    "No folder dialog is available here.\nDrop the folder or zip on this window.",
};

TEST(LangTable, EveryRowKeepsItsPlaceholdersAndCapitalsAndDrawsWithTheUiFonts)
{
    for (int i = 0; i < TR_ROWS; i++) {
        const tr_pair& r = TABLE[i];
        EXPECT_EQ(placeholders(r.en), placeholders(r.es)) << r.en;
        EXPECT_TRUE(drawable(r.es)) << r.en << ": " << r.es;
        EXPECT_LE(strlen(r.es), 166u) << r.en << ": " << r.es;
        bool capitals = true, letters = false;
        for (const char* p = r.en; *p; p++) {
            if (*p >= 'a' && *p <= 'z') capitals = false;
            if (*p >= 'A' && *p <= 'Z') letters = true;
        }
        if (capitals && letters) {
            for (const char* p = r.es; *p; p++) EXPECT_FALSE(*p >= 'a' && *p <= 'z') << r.en << ": " << r.es;
        }
    }
    for (const char* text : FINDER_TEXTS) {
        int row = tr_row(text);
        ASSERT_GE(row, 0) << text;
        for (const char* p = TABLE[row].es; *p; p++)
            EXPECT_LT((unsigned char)*p, 0x80) << text << ": " << TABLE[row].es;
    }
}
