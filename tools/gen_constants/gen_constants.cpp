// gen_constants: computes the constants that come with the supported copy of
// the game (the PC release's digests, the MAME rows, the system-file rows,
// the profile's windows digest) from a copy the builder owns, and writes
// them as a source file to build in place of gamedata/game_constants.cpp.
//
//   gen_constants --out FILE [--pc PATH] [--mame PATH] [--system PATH]
//                 [--store-key NAME] [--program-tag TAG] [--sounds FILE]
//
// Each PATH is a folder or a zip. MAME files are placed by the part of their
// name that says which chip they are (p1, p2, m1, v1, v2, c1..c6, s1...).
// System files: "sfix.sfix", "000-lo.lo", every other 128 KiB file a BIOS
// whose tag is its name without the extension. The sound table's rows
// (the game's content) come from a tab-separated FILE of lines
// "MODE<TAB>COMMAND<TAB>LENGTH<TAB>NAME" (hexadecimal mode and command,
// length in tenths of a second, -1 for a loop); '#' starts a comment.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamedata/candidates.h"
#include "gamedata/convert.h"
#include "gamedata/digest.h"
#include "gamedata/game_constants.h"
#include "gamedata/game_profile.h"

namespace {

// Carries what is learnt of one MAME or system file from the hashing to the printing. main walks
// each given path, fills one record per accepted file, drops duplicates, sorts the records and
// prints each as an initializer row. Text that stays empty means "not found" until the output
// stage, which turns it into NULL or SUPPLIED. The PC release needs no such record, since its
// names and sizes are taken from the built-in table and just its digests are computed.
struct found_file {
    std::string name;
    uint32_t region = 0, slot = 0, size = 0, crc = 0;
    std::string sha1, tag;
};

// 32 digest bytes make 64 hex digits, and the 65th char holds the terminator. The result is copied
// into a std::string, so the local buffer may go.
std::string hex_sha256(const uint8_t* d, uint32_t n)
{
    uint8_t md[32];
    char hex[65];
    sha256(d, n, md);
    hex_string(md, 32, hex);
    return hex;
}

// As above with 20 bytes, hence 40 digits and the terminator.
std::string hex_sha1(const uint8_t* d, uint32_t n)
{
    uint8_t md[20];
    char hex[41];
    sha1(d, n, md);
    hex_string(md, 20, hex);
    return hex;
}

// Turns s into a C string literal, outer quotes included: a"b becomes "a\"b". File names and sound
// names pass through here before they reach the generated source.
std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // Control characters are dropped, as a raw line break would end the literal early. The
        // cast matters: with a signed char, bytes from 0x80 up would be negative and be dropped
        // too.
        if ((unsigned char)c < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

// An empty string gives the bare word SUPPLIED, without quotes. The generated file defines that
// word as NULL, so the row still compiles and the gap can be searched for.
std::string quoted_or_supplied(const std::string& s) { return s.empty() ? "SUPPLIED" : quoted(s); }

// Returns the exit status 1, so that main can report and leave in one statement.
int fail(const char* msg, const char* arg = "")
{
    fprintf(stderr, "gen_constants: %s%s\n", msg, arg);
    return 1;
}

// Which chip a MAME file is, from its extension or the last token of its stem.
bool classify(const std::string& name, uint32_t* region, uint32_t* slot)
{
    // The extension is tried before the stem's last token. "x-p1.bin" gives "bin" and "p1": the
    // first is refused for its letter, the second gives region 0, slot 0. "x.c3" is settled by its
    // extension as region 4, slot 2.
    std::vector<std::string> tokens;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) tokens.push_back(name.substr(dot + 1));
    // Without a dot rfind returns npos, and substr then takes the whole name as the stem.
    std::string stem = name.substr(0, dot);
    size_t cut = stem.find_last_of("-_");
    tokens.push_back(cut == std::string::npos ? stem : stem.substr(cut + 1));
    for (const std::string& t : tokens) {
        // The match is case-sensitive, so "P1" is not recognised.
        if (t.size() < 2 || !strchr("psmvc", t[0])) continue;
        // What follows the letter must be digits to the end, which keeps words such as "sfix" from
        // passing as an S chip.
        if (t.find_first_not_of("0123456789", 1) != std::string::npos) continue;
        int n = atoi(t.c_str() + 1);
        // Chip numbers count from 1 and slots from 0, so 1..16 become slots 0..15.
        if (n < 1 || n > 16) continue;
        static const char KINDS[] = "psmvc";  // regions 0..4
        *region = (uint32_t)(strchr(KINDS, t[0]) - KINDS);
        *slot = (uint32_t)(n - 1);
        return true;
    }
    // The two outputs are untouched here, so the caller must not use them after a false return.
    return false;
}

// The sound table, from the rows file or, without one, empty and marked.
static int write_sounds(FILE* out, const char* path)
{
    // The rows are gathered before any is printed, because the array's size stands in its opening
    // line. A bad row thus also returns before this function has written anything.
    std::vector<std::string> rows;
    if (path) {
        FILE* f = fopen(path, "r");
        if (!f) return -1;
        char line[512];
        while (fgets(line, sizeof line, f)) {
            if (line[0] == '#' || line[0] == '\n') continue;
            // Cuts the line at its first CR or LF, so files with either line ending give the same
            // names.
            line[strcspn(line, "\r\n")] = 0;
            unsigned mode, command;
            int length, at = 0;
            // %n does not count towards sscanf's result, so 3 stands for the three numbers, and at
            // receives the offset of the name. For "1<TAB>2A<TAB>-1<TAB>Jump" at is 8 and the row
            // becomes {0x01, 0x2A, -1, "Jump"}.
            if (sscanf(line, "%x\t%x\t%d\t%n", &mode, &command, &length, &at) != 3 || !at) {
                fclose(f);
                return -1;
            }
            char row[600];
            snprintf(row, sizeof row, "    {0x%02X, 0x%02X, %d, %s},\n", mode & 0xFF, command & 0xFF,
                     length, quoted(line + at).c_str());
            rows.push_back(row);
        }
        fclose(f);
    }
    // Reached with no path and also with a file that holds just comments or blank lines. C++ has
    // no arrays of length zero, so one dummy row is written and the count of 0 keeps it from being
    // read as data.
    if (rows.empty()) {
        fprintf(out, "\n// The game's sound rows: SUPPLIED.\n"
                     "const sound_row KORVAN4_SOUNDS[1] = {{0, 0, 0, NULL}};\n"
                     "const int KORVAN4_SOUND_COUNT = 0;\n");
        return 0;
    }
    fprintf(out, "\nconst sound_row KORVAN4_SOUNDS[%zu] = {\n", rows.size());
    for (const std::string& r : rows) fputs(r.c_str(), out);
    fprintf(out, "};\nconst int KORVAN4_SOUND_COUNT = %zu;\n", rows.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char *out_path = NULL, *pc = NULL, *mame = NULL, *system = NULL, *store_key = NULL;
    const char* sounds = NULL;
    std::string program_tag = "gog";
    // Options are taken in pairs of name and value; a repeated option keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        if (opt == "--out") out_path = argv[i + 1];
        else if (opt == "--pc") pc = argv[i + 1];
        else if (opt == "--mame") mame = argv[i + 1];
        else if (opt == "--system") system = argv[i + 1];
        else if (opt == "--store-key") store_key = argv[i + 1];
        else if (opt == "--program-tag") program_tag = argv[i + 1];
        else if (opt == "--sounds") sounds = argv[i + 1];
        else return fail("unknown option ", argv[i]);
    }
    // The program name plus whole pairs makes argc odd, so an even argc means an option was left
    // without its value.
    if (!out_path || argc % 2 == 0) return fail("usage: gen_constants --out FILE [--pc PATH] [--mame PATH] [--system PATH] [--store-key NAME] [--program-tag TAG]");

    // The table built into this tool is the template: its names, sizes and bank types are copied
    // to the output, and its file list says what to look for in the PC release.
    const game_desc* g = vx_game;
    // Each of these stays empty when its source is not given, which the output stage prints as a
    // gap.
    std::string pc_sha[5], gog_sha, windows_sha;
    if (pc) {
        candidate_list list = {};
        walk(&list, pc, 0);
        // With --pc all five files must be found, by exact name and size, or the run ends. The
        // MAME and system paths are looser: what is not found there just leaves a gap.
        for (int r = 0; r < 5; r++) {
            const pc_file* row = &g->olvenic_files[r];
            // Points into list.items, so the list must live until the file has been read. The
            // loop's !c condition stops at the first match.
            candidate* c = NULL;
            for (int32_t i = 0; i < list.count && !c; i++)
                if (strcmp(list.items[i].name, row->name) == 0 && list.items[i].size == row->size)
                    c = &list.items[i];
            if (!c) return fail("PC release file not found: ", row->name);
            uint8_t* d = read_candidate(c);
            if (!d) return fail("cannot read ", c->path);
            pc_sha[r] = hex_sha256(d, row->size);
            // The first file is the program. Both digests of it are taken before word_swap changes
            // the buffer in place; the windows digest is taken after it.
            if (r == 0) {
                gog_sha = hex_sha256(d, 1u << 20);
                word_swap(d, row->size);
                char hex[65];
                // On failure windows_sha stays empty, and the MAME program, if given, is tried
                // instead.
                if (profile_windows_digest(profile_current(), d, row->size, hex) == 0) windows_sha = hex;
            }
            free(d);
        }
        candidates_free(&list);
    }

    std::vector<found_file> mame_rows;
    if (mame) {
        candidate_list list = {};
        walk(&list, mame, 0);
        for (int32_t i = 0; i < list.count; i++) {
            candidate* c = &list.items[i];
            found_file f;
            if (!classify(c->name, &f.region, &f.slot)) continue;
            // The first file met for a region and slot wins. This is tested before reading, so a
            // second copy costs no read or hashing.
            bool dup = false;
            for (const found_file& o : mame_rows) dup |= o.region == f.region && o.slot == f.slot;
            if (dup) continue;
            uint8_t* d = read_candidate(c);
            if (!d) return fail("cannot read ", c->path);
            f.name = c->name;
            f.size = c->size;
            f.crc = crc32_update(0, d, c->size);
            f.sha1 = hex_sha1(d, c->size);
            // Just the first program chip carries the program tag; the other rows keep an empty
            // tag, printed as NULL.
            if (f.region == 0 && f.slot == 0) f.tag = program_tag;
            mame_rows.push_back(f);
            free(d);
        }
        // No two rows share both region and slot, so this order is complete and does not depend on
        // the order of the walk. The joining of the program files below also relies on it.
        std::sort(mame_rows.begin(), mame_rows.end(), [](const found_file& a, const found_file& b) {
            return a.region != b.region ? a.region < b.region : a.slot < b.slot;
        });
        // Without a PC release the profile's windows come from the MAME program.
        if (windows_sha.empty()) {
            // Joins the P files in slot order, p1 before p2, to get one program image like the one
            // the PC release holds in a single file.
            std::vector<uint8_t> program;
            for (const found_file& f : mame_rows) {
                if (f.region != 0) continue;
                // A row keeps the file's name but not its bytes, so the candidate is looked up and
                // read again. That is why the list is freed after this block.
                for (int32_t i = 0; i < list.count; i++) {
                    if (list.items[i].name != f.name) continue;
                    uint8_t* d = read_candidate(&list.items[i]);
                    if (d) program.insert(program.end(), d, d + f.size);
                    // free accepts the null pointer of a failed read, so no test is needed here.
                    free(d);
                    break;
                }
            }
            word_swap(program.data(), (uint32_t)program.size());
            char hex[65];
            if (profile_windows_digest(profile_current(), program.data(), (uint32_t)program.size(), hex) == 0)
                windows_sha = hex;
        }
        candidates_free(&list);
    }

    // Indexed by region: 0 for the fix layer, 1 for the zoom table, 2 for the BIOS files.
    std::vector<found_file> system_rows[3];
    if (system) {
        candidate_list list = {};
        walk(&list, system, 0);
        for (int32_t i = 0; i < list.count; i++) {
            candidate* c = &list.items[i];
            // Size is the first filter, and the output relies on it: each system row is printed
            // with the fixed size 0x20000.
            if (c->size != SYSTEM_FILE_SIZE) continue;
            found_file f;
            f.name = c->name;
            std::string n = c->name;
            f.region = n == "sfix.sfix" ? 0 : n == "000-lo.lo" ? 1 : 2;
            // The tag is the name up to its last dot, cut to 23 characters: "bios-a.rom" gives
            // "bios-a". Without a dot rfind returns npos, the minimum is 23, and the name itself
            // is used up to that length.
            if (f.region == 2) f.tag = n.substr(0, std::min(n.rfind('.'), (size_t)23));
            uint8_t* d = read_candidate(c);
            if (!d) return fail("cannot read ", c->path);
            f.size = c->size;
            f.crc = crc32_update(0, d, c->size);
            f.sha1 = hex_sha1(d, c->size);
            free(d);
            // Duplicates are judged by content here, not by name, so the file has to be hashed
            // first. The same image under two names gives one row, with the name met first.
            bool dup = false;
            for (const found_file& o : system_rows[f.region]) dup |= o.sha1 == f.sha1;
            if (!dup) system_rows[f.region].push_back(f);
        }
        for (auto& rows : system_rows)
            std::sort(rows.begin(), rows.end(),
                      [](const found_file& a, const found_file& b) { return a.name < b.name; });
        candidates_free(&list);
    }

    // Opened after the PC, MAME and system files have been read, so a failure among those leaves
    // an existing output file as it was.
    FILE* out = fopen(out_path, "w");
    if (!out) return fail("cannot write ", out_path);
    fprintf(out,
            "// The constants of the build that come with the supported copy of the game,\n"
            "// written by tools/gen_constants from a copy of the game. Values that copy\n"
            "// did not hold stay SUPPLIED.\n"
            "#include \"gamedata/game_constants.h\"\n\n#include <stddef.h>\n\n#define SUPPLIED NULL\n\n");
    // Without rows the array is left out altogether, and GAME gets NULL and a count of 0 in its
    // place.
    if (!mame_rows.empty()) {
        fprintf(out, "static const rom_file MAME[%zu] = {\n", mame_rows.size());
        for (const found_file& f : mame_rows)
            fprintf(out, "    {%u, %u, %s, 0x%X, 0x%08X, %s, %s},\n", f.region, f.slot,
                    quoted(f.name).c_str(), f.size, f.crc, quoted(f.sha1).c_str(),
                    f.tag.empty() ? "NULL" : quoted(f.tag).c_str());
        fprintf(out, "};\n\n");
    }
    // The values are positional: their order here must follow the members of game_desc. A member
    // added there needs a line here as well.
    fprintf(out, "static const game_desc GAME = {\n    %s,\n    %s,\n    %s,\n    %s,\n    {},\n    {\n",
            quoted(g->name).c_str(), quoted(g->title).c_str(), quoted(g->project).c_str(),
            g->store_id ? quoted(g->store_id).c_str() : "NULL");
    for (int r = 0; r < 5; r++)
        fprintf(out, "        {%s, 0x%X, %s},\n", quoted(g->olvenic_files[r].name).c_str(),
                g->olvenic_files[r].size, quoted_or_supplied(pc_sha[r]).c_str());
    fprintf(out, "    },\n    %s,  // gog_program_sha256\n", quoted_or_supplied(gog_sha).c_str());
    if (mame_rows.empty()) fprintf(out, "    NULL,  // MAME rows: SUPPLIED\n    0,\n");
    else fprintf(out, "    MAME,\n    %zu,\n", mame_rows.size());
    fprintf(out, "    %u,\n    %u,\n};\n\nconst game_desc* const vx_game = &GAME;\n\n", g->p2_bank_kind,
            g->fix_bank_type);

    // 2 fix rows, 1 zoom row, 29 BIOS rows, as the table has them.
    static const uint32_t ROWS_PER_REGION[3] = {2, 1, 29};
    // These are pieces of source text, so the two fixed names carry their own quotes while the
    // BIOS entry is the bare macro.
    static const char* const DEFAULT_NAME[3] = {"\"sfix.sfix\"", "\"000-lo.lo\"", "SUPPLIED"};
    fprintf(out, "static const rom_file SYSTEM[32] = {\n");
    for (uint32_t r = 0; r < 3; r++) {
        // The row count is fixed whatever was found. Surplus files are dropped from the end of the
        // name order: of 31 BIOS files the first 29 are written.
        for (uint32_t i = 0; i < ROWS_PER_REGION[r]; i++) {
            if (i < system_rows[r].size()) {
                const found_file& f = system_rows[r][i];
                fprintf(out, "    {%u, 0, %s, 0x20000, 0x%08X, %s, %s},\n", r, quoted(f.name).c_str(),
                        f.crc, quoted(f.sha1).c_str(), r == 2 ? quoted(f.tag).c_str() : "NULL");
            } else {
                // Fills the unused rows, so that the table keeps its 2 + 1 + 29 = 32 entries, the
                // number also written as vx_system_count. Their checksum is 0 and their digest
                // NULL.
                fprintf(out, "    {%u, 0, %s, 0x20000, 0, SUPPLIED, %s},\n", r, DEFAULT_NAME[r],
                        r == 2 ? "SUPPLIED" : "NULL");
            }
        }
    }
    fprintf(out, "};\n\nconst rom_file* const vx_system_files = SYSTEM;\nconst int32_t vx_system_count = 32;\n\n");
    // This constant is a char array and cannot be initialised from NULL, so a missing digest is
    // written as an empty literal with the marker in a comment behind it.
    fprintf(out, "const char VX_PROFILE_WINDOWS_SHA256[65] = %s;%s\n\n",
            windows_sha.empty() ? "\"\"" : quoted(windows_sha).c_str(),
            windows_sha.empty() ? "  // SUPPLIED" : "");
    fprintf(out, "const char* const vx_store_registry_key = %s;\n",
            store_key ? quoted(store_key).c_str() : "SUPPLIED");
    // The copy's files do not hold the bosses' names: numbered stand-ins.
    fprintf(out, "\nconst char* const vx_boss_names[VX_BOSS_NAME_COUNT] = {\n   ");
    // The array's length comes from VX_BOSS_NAME_COUNT while nine names are written here. More
    // names than that constant allows would not compile, fewer would leave null pointers at the
    // end.
    for (int i = 1; i <= 9; i++) fprintf(out, " \"BOSS %d\",", i);
    fprintf(out, "\n};\n");
    // The sound rows come last, when the rest has been written; on an error the exit status tells
    // that the output is incomplete.
    if (write_sounds(out, sounds) != 0) {
        fclose(out);
        return fail("cannot read the sound rows of ", sounds);
    }
    // Output is buffered, so a full disk may show up no earlier than at this close. The results of
    // the single prints are not checked.
    if (fclose(out) != 0) return fail("cannot write ", out_path);
    return 0;
}
