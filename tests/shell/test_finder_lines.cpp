// The game finder's message, broken into the lines it draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/window.h"

namespace {

// Calls finder_line until the text is used up, as a caller drawing the message would.
std::vector<std::string> lines_of(const std::string& message)
{
    std::vector<std::string> out;
    // The limit of 20 lines ends the loop even if finder_line stops moving forward, so that the
    // test fails instead of hanging.
    for (const char* at = message.c_str(); *at && out.size() < 20;) {
        const char* next;
        // The length n and next are separate because the space or line break at a break belongs to
        // neither line: next points past it.
        size_t n = finder_line(at, 38, &next);
        out.emplace_back(at, n);
        at = next;
    }
    return out;
}

TEST(FinderLines, BreakAtSpacesAndInsideALongPathAfterASeparator)
{
    const std::string word40(40, 'w');
    // A path is split only if it is longer than a whole line. In the long one "/home/" ends at
    // column 33 and "player/" would reach 40, past 38, so the break falls between them.
    struct {
        const char* what;
        std::string message;
        std::vector<std::string> lines;
    } cases[] = {
        {"a short message", "No copy here", {"No copy here"}},
        {"thirty-eight exactly", "Drop the folder or zip on this window.", {"Drop the folder or zip on this window."}},
        {"a line break ends a line",
         "No folder dialog is available here.\nDrop the folder or zip on this window.",
         {"No folder dialog is available here.", "Drop the folder or zip on this window."}},
        {"words stay whole",
         "GOG copy found, without the Vantor system files (sfix.sfix). Copy vantor.zip, MAME's Vantor BIOS set, "
         "next to the game.",
         {"GOG copy found, without the Vantor", "system files (sfix.sfix). Copy", "vantor.zip, MAME's Vantor BIOS set,",
          "next to the game."}},
        {"a path that fits a line of its own goes to the next",
         "No Korvan 4 files found in /home/player/games/korvan4",
         {"No Korvan 4 files found in", "/home/player/games/korvan4"}},
        {"a longer path breaks after a separator",
         "No Korvan 4 files found in /home/player/games/a-very-long-folder-name/korvan4-set",
         {"No Korvan 4 files found in /home/", "player/games/a-very-long-folder-name/", "korvan4-set"}},
        {"Windows separators", "Missing C:\\Games\\Vantor\\Korvan4\\Release\\game\\korvan4.zip",
         {"Missing C:\\Games\\Vantor\\Korvan4\\", "Release\\game\\korvan4.zip"}},
        {"a word without a separator is cut at the edge", word40 + " end", {std::string(38, 'w'), "ww end"}},
        {"a cut at the edge keeps a character whole", std::string(37, 'a') + "\xC3\xA9" + "b",
         {std::string(37, 'a'), "\xC3\xA9" "b"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got = lines_of(c.message);
        EXPECT_EQ(got, c.lines) << c.what;
        // The limit counts bytes, not characters: 37 letters and a two-byte é make 39, so the é
        // moves down whole.
        for (const std::string& l : got) EXPECT_LE(l.size(), 38u) << c.what;
    }
}

}   // namespace
