// The README's tables of keys and shortcuts against the settings record's
// defaults, with the names the menus show (SDL's key names, the gamepad's as
// on an Xbox pad): a changed default or a changed row fails here.
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "menu/menu_draw.h"
#include "platform/sdl.h"
#include "services/config.h"

namespace {

const char* const NONE = "—";   // what the table and the menus show for no binding

// Reads in binary, so CRLF line ends survive until section() drops the carriage returns. A file
// that cannot be opened gives an empty string, which the first test checks for.
std::string readme_text()
{
    std::ifstream in(KP_README, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Cuts spaces and tabs at both ends and a carriage return at the back. For "  F5 " a is 2 and b is
// 3, so two characters are kept. A string of blanks gives an empty one.
std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// "| a | b |" -> {"a", "b"}.
std::vector<std::string> cells_of(const std::string& line)
{
    std::vector<std::string> cells;
    // Text before the first bar is ignored, and each closing bar also opens the next cell. "| a |
    // b |" has bars at 0, 4 and 8, so it gives two cells. A row without its last bar loses its
    // last cell, and the callers' count of cells then reports it.
    size_t at = line.find('|');
    while (at != std::string::npos) {
        size_t next = line.find('|', at + 1);
        if (next == std::string::npos) break;
        cells.push_back(trim(line.substr(at + 1, next - at - 1)));
        at = next;
    }
    return cells;
}

// True for the line under a table's heading, such as "| --- | :---: |". One empty cell or one
// other character makes it an ordinary row, and so does having no cells. The dash in NONE is not a
// hyphen, so a row of unbound cells does not pass for a rule.
bool is_rule(const std::vector<std::string>& cells)
{
    for (const std::string& c : cells)
        if (c.empty() || c.find_first_not_of("-:") != std::string::npos) return false;
    return !cells.empty();
}

// The lines of the section under `title`, up to the next heading of its level.
std::vector<std::string> section(const std::string& text, const std::string& title)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The space after the two signs matters: "### " does not match, so subsections stay part
        // of the section. The heading lines of this level are never added themselves, and the
        // title must match the whole line.
        if (line.rfind("## ", 0) == 0) {
            if (inside) break;
            inside = line == title;
            continue;
        }
        if (inside) lines.push_back(line);
    }
    return lines;
}

// Scancode 0 means no binding. SDL gives an empty name for a scancode it has no name for, and that
// shows as NONE too.
std::string key_text(int32_t scancode)
{
    const char* n = scancode ? SDL_GetScancodeName(SDL_Scancode(scancode)) : nullptr;
    return n && *n ? n : NONE;
}

// The pad type is fixed, so the names do not depend on a gamepad being connected. No label, or an
// empty one, shows as NONE.
std::string pad_text(int32_t input)
{
    const char* n = pad_label_for(SDL_GAMEPAD_TYPE_XBOXONE, input);
    return n && *n ? n : NONE;
}

// Compares the whole text exactly and adds a line only when it differs, for instance: Quick save:
// key "F6", the default is "F5".
void expect_cell(std::vector<std::string>& faults, const std::string& row, const char* column,
                 const std::string& shown, const std::string& wanted)
{
    if (shown != wanted) faults.push_back(row + ": " + column + " \"" + shown + "\", the default is \"" + wanted + "\"");
}

// Every difference between the README's "Keys" tables and the defaults, one line each.
std::vector<std::string> key_table_faults(const std::string& readme)
{
    config c;
    config_defaults(&c);
    std::vector<std::string> faults;
    std::vector<std::string> lines = section(readme, "## Keys");
    // Returns at once, because going on would only add a "0 rows" fault for each action and
    // shortcut.
    if (lines.empty()) return {"no \"## Keys\" section"};
    // Rows found for each action and shortcut. Counting them lets the loops at the end catch a row
    // that is missing as well as one that appears twice.
    int action_rows[ACT_COUNT] = {}, hotkey_rows[HK_COUNT] = {};
    enum { OUTSIDE, HEADER_SEEN, CONTROLS, SHORTCUTS, OTHER } table = OUTSIDE;
    for (const std::string& line : lines) {
        // A line that does not begin with a bar ends the table, so the next line that does is read
        // as a heading.
        if (line.rfind("|", 0) != 0) {
            table = OUTSIDE;
            continue;
        }
        std::vector<std::string> cells = cells_of(line);
        if (table == OUTSIDE) {
            if (cells == std::vector<std::string>{"Control", "Player 1", "Player 2", "Gamepad"}) table = CONTROLS;
            else if (cells == std::vector<std::string>{"Shortcut", "Key", "Gamepad"}) table = SHORTCUTS;
            else {
                // An unknown heading is reported once. OTHER then skips the rows below it, which
                // could not be matched to anything.
                faults.push_back("a table headed \"" + line + "\"");
                table = OTHER;
            }
            continue;
        }
        if (is_rule(cells) || table == OTHER) continue;
        // A line with a single bar has no cells. The whole line then serves as the name, so
        // cells[0] is not read and the line is reported as an unknown row.
        const std::string row = cells.empty() ? line : cells[0];
        if (table == CONTROLS) {
            int a = 0;
            while (a < ACT_COUNT && row != ACTION_LABEL[a]) a++;
            // The number of cells must be checked before cells[1] to cells[3] are read. A rejected
            // row is not counted either: "| Up | Up | I |" gives a control row fault here and "Up:
            // 0 rows" at the end.
            if (a == ACT_COUNT || cells.size() != 4) {
                faults.push_back("a control row \"" + line + "\"");
                continue;
            }
            action_rows[a]++;
            expect_cell(faults, row, "player 1", cells[1], key_text(c.keys[0][a]));
            expect_cell(faults, row, "player 2", cells[2], key_text(c.keys[1][a]));
            expect_cell(faults, row, "gamepad", cells[3], pad_text(c.pad[0][a]));
            // One gamepad column stands for both players' pads.
            expect_cell(faults, row, "player 2's gamepad", cells[3], pad_text(c.pad[1][a]));
        } else {
            // Works as for the controls, but a shortcut belongs to no player and has three cells.
            int h = 0;
            while (h < HK_COUNT && row != HOTKEY_LABEL[h]) h++;
            if (h == HK_COUNT || cells.size() != 3) {
                faults.push_back("a shortcut row \"" + line + "\"");
                continue;
            }
            hotkey_rows[h]++;
            expect_cell(faults, row, "key", cells[1], key_text(c.hotkey_keys[h]));
            expect_cell(faults, row, "gamepad", cells[2], pad_text(c.hotkey_pad[h]));
        }
    }
    for (int a = 0; a < ACT_COUNT; a++)
        if (action_rows[a] != 1)
            faults.push_back(std::string(ACTION_LABEL[a]) + ": " + std::to_string(action_rows[a]) + " rows");
    for (int h = 0; h < HK_COUNT; h++)
        if (hotkey_rows[h] != 1)
            faults.push_back(std::string(HOTKEY_LABEL[h]) + ": " + std::to_string(hotkey_rows[h]) + " rows");
    return faults;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines) all += "  " + l + "\n";
    return all;
}

TEST(ReadmeKeys, TheTablesShowTheDefaults)
{
    std::string readme = readme_text();
    // Checked first, so that an unreadable file is not reported as a missing section.
    ASSERT_FALSE(readme.empty()) << "cannot read " << KP_README;
    std::vector<std::string> faults = key_table_faults(readme);
    EXPECT_TRUE(faults.empty()) << "README.md's Keys section differs from the defaults:\n" << joined(faults);
}

// The README's own rows, each changed in one way, so the check is seen to
// catch what an edit of the README (or of a default) would do.
TEST(ReadmeKeys, AChangedRowIsReported)
{
    struct edit {
        const char* from;
        const char* to;
        const char* fault;   // a piece of the fault expected
    };
    // The from texts must match the README to the character, spacing included. An empty
    // replacement takes the row out, and a doubled one tests the count of rows.
    static const edit EDITS[] = {
        {"| Quick save | F5 | — |", "| Quick save | F6 | — |", "Quick save: key \"F6\", the default is \"F5\""},
        {"| Menu | Escape | Guide |", "| Menu | Escape | — |", "Menu: gamepad \"—\""},
        {"| Pause | P | — |", "| Pause | P | Start |", "Pause: gamepad \"Start\""},
        {"| A (fire) | Z | A | X |", "| A (fire) | Z | A | A |", "A (fire): gamepad \"A\""},
        {"| Coin | 5 | 6 | Back |", "| Coin | 6 | 5 | Back |", "Coin: player 1 \"6\""},
        {"| Up | Up | I | D-pad up |", "| Up | Up | I |", "a control row"},
        {"| Fast forward | Tab | RT |\n", "", "Fast forward: 0 rows"},
        {"| Screenshot | F12 | Share |\n", "| Screenshot | F12 | Share |\n| Screenshot | F12 | Share |\n",
         "Screenshot: 2 rows"},
        {"| Fullscreen | F11 | — |", "| Full screen | F11 | — |", "a shortcut row"},
        {"| Shortcut | Key | Gamepad |", "| Shortcut | Keyboard | Gamepad |", "a table headed"},
        {"## Keys", "## Controls", "no \"## Keys\" section"},
    };
    const std::string readme = readme_text();
    for (const edit& e : EDITS) {
        SCOPED_TRACE(e.from);
        // Only the first match is replaced. If there is none the test ends here, since an edit
        // that changes nothing would prove nothing.
        size_t at = readme.find(e.from);
        ASSERT_NE(at, std::string::npos) << "the README no longer has this row";
        // Each edit starts from the unchanged text, so faults do not add up from one edit to the
        // next.
        std::string changed = readme;
        changed.replace(at, strlen(e.from), e.to);
        std::vector<std::string> faults = key_table_faults(changed);
        bool found = false;
        // One edit may cause several faults, so it is enough that one holds the expected piece.
        // Giving A (fire) the pad button A, for example, is reported for both players' gamepads.
        for (const std::string& f : faults) found = found || f.find(e.fault) != std::string::npos;
        EXPECT_TRUE(found) << "expected \"" << e.fault << "\" among:\n" << joined(faults);
    }
}

}  // namespace
