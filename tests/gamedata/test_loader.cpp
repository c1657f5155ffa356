// The loader on synthetic copies, built with constants our tool computed from
// the canonical synthetic copy.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "gamedata/candidates.h"
#include "gamedata/digest.h"
#include "gamedata/game_constants.h"
#include "gamedata/loader.h"
#include "gamedata/loader_internal.h"
#include "tests/support/files.h"
#include "tests/support/gamedata_fixture.h"

// Turns an image into text, so that it can be compared directly with the entries of expected.txt.
static std::string sha_hex(const uint8_t* d, uint32_t n)
{
    uint8_t md[32];
    char hex[65];
    sha256(d, n, md);
    hex_string(md, 32, hex);
    return hex;
}

// Compares the raw bytes of the whole structure, padding included, so a failed load passes only if
// it cleared the set as one block and left no pointer, size or flag behind.
static bool all_zero(const vx_rom_set& r)
{
    static const vx_rom_set zero = {};
    return memcmp(&r, &zero, sizeof r) == 0;
}

// Messages are compared in full, so the names must stand in the order in which the loader lists
// them.
static const char* const SYSTEM_NAMES = "sfix.sfix, 000-lo.lo, a KVX BIOS";
static const char* const MAME_NAMES =
    "kv4-p1.p1, kv4-p2.p2, kv4-m1.m1, kv4-v1.v1, kv4-v2.v2, kv4-c1.c1, kv4-c2.c2, kv4-c3.c3, "
    "kv4-c4.c4, kv4-c5.c5, kv4-c6.c6";

struct failure_case {
    const char* path;         // under cases/
    const char* system_path;  // under cases/, or null
    std::string message;      // "%PATH%" stands for the full path given
};

TEST(Loader, EveryMessageOnBrokenCopies)
{
    GD_REQUIRE_FIXTURE(dir, "all");
    const std::string no_files = "No Korvan 4 files found in %PATH%";
    const std::string gog = "GOG copy found, without the Vantor system files (";
    // A copy without system files gets different advice depending on vx_roms_system_path: with
    // none set the archive belongs next to the game, with one set it belongs in the "game" folder
    // next to the program. The two pc_nosys rows differ only in that. A path that does not exist
    // reads the same as an empty folder.
    const failure_case CASES[] = {
        {"empty", nullptr, no_files},
        {"does_not_exist", nullptr, no_files},
        {"pc_wrong1", nullptr, "Incomplete GOG copy (Olvenic): missing c1.bin"},
        {"pc_wrong2", nullptr, "Incomplete GOG copy (Olvenic): missing c1.bin, v1.bin"},
        {"pc_p1_wrong", nullptr, no_files},
        {"pc_split", nullptr, "Incomplete GOG copy (Olvenic): missing m1.bin, v1.bin"},
        {"pc_nosys", nullptr, gog + SYSTEM_NAMES + "). Copy vantor.zip, MAME's Vantor BIOS set, next to the game."},
        {"pc_nosys", "sysdir_empty",
         gog + SYSTEM_NAMES + "). Copy vantor.zip, MAME's Vantor BIOS set, to the \"game\" folder next to the program."},
        {"pc_nobios", nullptr, gog + "a KVX BIOS). Copy vantor.zip, MAME's Vantor BIOS set, next to the game."},
        {"only_vantor", nullptr, std::string("Incomplete MAME set: missing ") + MAME_NAMES},
        {"only_vantor/vantor.zip", nullptr, std::string("Incomplete MAME set: missing ") + MAME_NAMES},
        {"two_mame", nullptr, no_files},
        {"prefix_file", nullptr, no_files},
        {"pc_nosys_mame", nullptr, gog + SYSTEM_NAMES + "). Copy vantor.zip, MAME's Vantor BIOS set, next to the game."},
    };
    for (const failure_case& c : CASES) {
        std::string path = dir + "/cases/" + c.path;
        std::string sys = c.system_path ? dir + "/cases/" + c.system_path : "";
        SCOPED_TRACE(path);
        // The global holds a bare pointer into sys, which lives for this pass of the loop only. It
        // is set anew for each case and cleared after the loop, so that no later test follows a
        // dangling pointer.
        vx_roms_system_path = c.system_path ? sys.c_str() : nullptr;
        vx_rom_set roms;
        memset(&roms, 0x5A, sizeof roms);  // cleared without being freed
        char err[VX_ERROR_SIZE];
        EXPECT_EQ(vx_roms_load(&roms, path.c_str(), err, sizeof err), -1);
        std::string want = c.message;
        size_t at = want.find("%PATH%");
        // Only the "No Korvan 4 files" message names the path; in the others the search finds no
        // placeholder and the text stays as written.
        if (at != std::string::npos) want.replace(at, 6, path);
        EXPECT_EQ(std::string(err), want);
        EXPECT_TRUE(all_zero(roms));
    }
    vx_roms_system_path = nullptr;
}

TEST(Loader, OverlongPathAndSmallBuffer)
{
    std::string path(1500, 'p');
    vx_rom_set roms;
    char err[VX_ERROR_SIZE];
    EXPECT_EQ(vx_roms_load(&roms, path.c_str(), err, sizeof err), -1);
    // The fixed text takes 27 characters and the terminator one, and the path gets what remains of
    // the buffer. A message that is too long is cut, not dropped.
    EXPECT_EQ(std::string(err), "No Korvan 4 files found in " + path.substr(0, VX_ERROR_SIZE - 1 - 27));
    char small[8];
    EXPECT_EQ(vx_roms_load(&roms, "/nowhere", small, sizeof small), -1);
    // Eight bytes hold seven characters and the terminator.
    EXPECT_STREQ(small, "No Korv");
    // roms was never initialised here, so the zeros can only come from the loader, which clears
    // the set even when it finds nothing.
    EXPECT_TRUE(all_zero(roms));
}

struct success_case {
    const char* path;
    const char* system_path;
    const char* prefix;       // "pc" or "mame": which expected images
    uint32_t source;
    uint32_t verified;
    const char* description;
};

TEST(Loader, LoadsCompleteCopies)
{
    GD_REQUIRE_FIXTURE(dir, "all");
    // Keys join the prefix and the image, as in "pc.tiles". A missing key yields an empty string,
    // which can never equal a 64-digit digest, so a gap in the list shows up as a failure.
    auto want = gd_read_pairs(dir + "/expected.txt");
    // An empty prefix means that there are no expected images: for mame_mod just the source,
    // flags, description and system files are checked. A copy that is not verified still loads
    // with result 0, and its description ends in "(unverified)".
    const success_case CASES[] = {
        {"pc_ok", nullptr, "pc", ROM_SOURCE_OLVENIC, 1, "PC release files (Olvenic), GOG program, BIOS vx-bios1"},
        {"pc_zip/korvan4.zip", nullptr, "pc", ROM_SOURCE_OLVENIC, 1,
         "PC release files (Olvenic), GOG program, BIOS vx-bios1"},
        {"pc_caps", nullptr, "pc", ROM_SOURCE_OLVENIC, 1, "PC release files (Olvenic), GOG program, BIOS vx-bios1"},
        {"pc_nosys", "sysdir", "pc", ROM_SOURCE_OLVENIC, 1, "PC release files (Olvenic), GOG program, BIOS vx-bios1"},
        {"pc_bios2", nullptr, "pc", ROM_SOURCE_OLVENIC, 1, "PC release files (Olvenic), GOG program, BIOS vx-bios2"},
        {"pc_unverified", nullptr, "pc", ROM_SOURCE_OLVENIC, 0,
         "PC release files (Olvenic), GOG program, BIOS vx-bios1 (unverified)"},
        {"mame_zip/korvan4.zip", nullptr, "mame", ROM_SOURCE_MAME, 1, "MAME set, GOG program, BIOS vx-bios1"},
        {"mame_loose", nullptr, "mame", ROM_SOURCE_MAME, 1, "MAME set, GOG program, BIOS vx-bios1"},
        {"mame_mod", nullptr, "", ROM_SOURCE_MAME, 0, "MAME set, unknown program, BIOS vx-bios1 (unverified)"},
    };
    for (const success_case& c : CASES) {
        std::string path = dir + "/cases/" + c.path;
        std::string sys = c.system_path ? dir + "/cases/" + c.system_path : "";
        SCOPED_TRACE(path);
        vx_roms_system_path = c.system_path ? sys.c_str() : nullptr;
        vx_rom_set roms;
        char err[VX_ERROR_SIZE] = "";
        ASSERT_EQ(vx_roms_load(&roms, path.c_str(), err, sizeof err), 0) << err;
        EXPECT_EQ(roms.source, c.source);
        EXPECT_EQ(roms.verified, c.verified);
        EXPECT_STREQ(roms.description, c.description);
        EXPECT_EQ(std::string(roms.path), path);
        EXPECT_EQ(roms.z80_size, 0x20000u);
        std::string p = c.prefix;
        if (!p.empty()) {
            EXPECT_EQ(sha_hex(roms.program, roms.program_size), want[p + ".program"]);
            // Tiles are counted in units of 128 bytes, unlike the other images, which carry a size
            // in bytes.
            EXPECT_EQ(sha_hex(roms.tiles, roms.tile_count * 128), want[p + ".tiles"]);
            EXPECT_EQ(sha_hex(roms.z80, roms.z80_size), want[p + ".z80"]);
            EXPECT_EQ(sha_hex(roms.adpcm, roms.adpcm_size), want[p + ".adpcm"]);
            EXPECT_EQ(roms.program_kind, (uint32_t)PROGRAM_KIND_GOG);
            char hex[65];
            hex_string(roms.program_sha256, 32, hex);
            // This key has no prefix, so the PC and MAME copies must both arrive at the same
            // program digest.
            EXPECT_EQ(std::string(hex), want["program_first_mib"]);
        }
        // For the unverified PC copy fix_game is left out, while its program, tiles, z80 and adpcm
        // images must still match.
        if (p == "pc" && c.verified) {
            EXPECT_EQ(sha_hex(roms.fix_game, roms.fix_game_size), want["pc.fix_game"]);
        }
        // A MAME set brings no fix_game image of its own, and the loader reports that as size 0.
        if (p == "mame") {
            EXPECT_EQ(roms.fix_game_size, 0u);
        }
        EXPECT_EQ(sha_hex(roms.fix_bios, 0x20000), want["fix_bios"]);
        EXPECT_EQ(sha_hex(roms.zoom, 0x20000), want["zoom"]);
        // The expected values exist for vx-bios1 alone, so the vx-bios2 case is skipped. The image
        // in memory and the recorded digest are held to separate entries, bios and bios_file.
        if (strstr(c.description, "vx-bios1")) {
            EXPECT_EQ(sha_hex(roms.bios, 0x20000), want["bios"]);
            char hex[65];
            hex_string(roms.bios_sha256, 32, hex);
            EXPECT_EQ(std::string(hex), want["bios_file"]);
        }
        vx_roms_free(&roms);
    }
    vx_roms_system_path = nullptr;
}

// Fails the first allocation the loader makes for a set it builds.
static int alloc_calls;
static void* failing_first(size_t n)
{
    // The counter rises on every call and only call 0 fails, so a test must reset it to 0 before
    // each load that should run out of memory.
    if (alloc_calls++ == 0) return nullptr;
    // malloc(0) may return null, which the loader would take for a lack of memory; asking for at
    // least one byte avoids that.
    return malloc(n ? n : 1);
}

TEST(Loader, OutOfMemoryLeavesTheSystemFilesForTheNextAttempt)
{
    GD_REQUIRE_FIXTURE(dir, "all");
    std::string path = dir + "/cases/pc_twice";
    alloc_calls = 0;
    loader_alloc = failing_first;
    vx_rom_set roms;
    char err[VX_ERROR_SIZE];
    int r = vx_roms_load(&roms, path.c_str(), err, sizeof err);
    // The normal allocator goes back before any assertion can end the test, or later tests would
    // inherit the failing one.
    loader_alloc = [](size_t n) { return malloc(n ? n : 1); };
    ASSERT_EQ(r, 0) << err;
    // One call failed, so further calls show that the loader went on to build the set from the
    // other copy.
    EXPECT_GT(alloc_calls, 3);
    auto want = gd_read_pairs(dir + "/expected.txt");
    // The failed attempt had the same system files at hand; correct digests here show that it
    // neither used them up nor damaged them.
    EXPECT_EQ(sha_hex(roms.bios, 0x20000), want["bios"]);
    EXPECT_EQ(sha_hex(roms.zoom, 0x20000), want["zoom"]);
    vx_roms_free(&roms);

    // With one copy only, the failure is reported and nothing stays allocated.
    alloc_calls = 0;
    loader_alloc = failing_first;
    r = vx_roms_load(&roms, (dir + "/cases/pc_ok").c_str(), err, sizeof err);
    loader_alloc = [](size_t n) { return malloc(n ? n : 1); };
    EXPECT_EQ(r, -1);
    EXPECT_STREQ(err, "Out of memory");
    EXPECT_TRUE(all_zero(roms));
}

TEST(Loader, ConstantsCameFromTheTool)
{
    EXPECT_NE(vx_game->olvenic_files[0].sha256_hex, nullptr);
    // One for each of the eleven names in MAME_NAMES above.
    EXPECT_EQ(vx_game->mame_count, 11);
    EXPECT_STREQ(vx_store_registry_key, "Synthetic Store");
}

// One archive of too many names like the game's files gives up only the
// rest of itself: the files walked after it are still found, and the copy in
// a folder beside it loads whatever order the folder lists them in.
TEST(Loader, AnArchiveOfTooManyNamesDoesNotEndTheSearch)
{
    std::string d = gd_fixture("hostile");
    ASSERT_FALSE(d.empty());
    GD_REQUIRE_FIXTURE(all, "all");
    const std::string pc = all + "/cases/pc_ok";
    candidate_list l = {};
    walk(&l, (d + "/empty.zip").c_str(), 0);
    // The limit for a single archive stops that archive alone. The capped flag stays 0, which
    // leaves the list open to the walk below.
    EXPECT_EQ(l.count, (int32_t)ZIP_ARCHIVE_MAX_CANDIDATES);
    EXPECT_EQ(l.capped, 0u);
    int32_t before = l.count;
    walk(&l, pc.c_str(), 0);
    EXPECT_GT(l.count, before);
    int p1 = 0;
    // Rows are appended, so starting at the old count looks only at what the second walk found and
    // skips the names from the archive.
    for (int32_t i = before; i < l.count; i++) p1 += strcmp(l.items[i].name, "p1.bin") == 0;
    EXPECT_EQ(p1, 1);
    candidates_free(&l);

    std::string both = gd_temp_dir() + "/many_names_beside";
    std::filesystem::create_directories(both);
    // In a sorted listing a.zip comes before the folder "copy" and the other two after it, so the
    // good copy is met between crowded archives.
    for (const char* name : {"a.zip", "m.zip", "z.zip"}) {
        // The temporary folder lasts as long as the program, so a repeated run of this test would
        // find the earlier entries still in place.
        std::filesystem::remove(both + "/" + name);
        ASSERT_TRUE(link_or_copy(d + "/empty.zip", both + "/" + name));
    }
    std::filesystem::remove(both + "/copy");
    ASSERT_TRUE(link_or_copy(pc, both + "/copy"));
    vx_roms_system_path = nullptr;
    vx_rom_set roms;
    char err[VX_ERROR_SIZE];
    EXPECT_EQ(vx_roms_load(&roms, both.c_str(), err, sizeof err), 0) << err;
    vx_roms_free(&roms);
}

// Archives made to keep a search busy: 30 links to one zip of 65,535 empty
// entries named like the game's files, and 65,535 entries that all point at
// one local header whose data has a system file's size and CRC-32 but not its
// SHA-1. The search stops adding at its cap and reads the shared header once;
// the loader ends with the message for what it found.
TEST(Loader, HostileArchivesAreCappedAndReadOnce)
{
    std::string d = gd_fixture("hostile");
    ASSERT_FALSE(d.empty());
    candidate_list l = {};
    walk(&l, (d + "/links").c_str(), 0);
    // Many archives together reach the larger limit for the whole list, and this time capped is
    // set, unlike after the single archive in the test before.
    EXPECT_EQ(l.count, (int32_t)ZIP_MAX_CANDIDATES);
    EXPECT_EQ(l.capped, 1u);
    candidates_free(&l);

    walk(&l, (d + "/forged").c_str(), 0);
    ASSERT_EQ(l.count, (int32_t)ZIP_ARCHIVE_MAX_CANDIDATES);
    // The entries share one local header, so the CRC-32 of the first row stands for all of them.
    const uint32_t crc = l.items[0].crc32;
    EXPECT_EQ(read_mame(&l, 0x20000, crc, "0000000000000000000000000000000000000000"), nullptr);
    // Every row fits by size and CRC-32, yet one failure is counted: the shared data is read and
    // hashed once, and the result holds for each row that points at it.
    EXPECT_EQ(l.failures, 1);
    for (int32_t i = 0; i < l.count; i++) ASSERT_EQ(l.items[i].spent, 1u) << i;
    // All rows are marked spent by now, so asking again reads nothing and the failure count stays
    // at 1.
    EXPECT_EQ(read_mame(&l, 0x20000, crc, "0000000000000000000000000000000000000000"), nullptr);
    EXPECT_EQ(l.failures, 1);
    candidates_free(&l);

    // The same folders through the whole loader: reaching a limit is no error of its own, and the
    // user sees the ordinary message with the path.
    for (const char* sub : {"/links", "/forged"}) {
        vx_rom_set roms;
        char err[VX_ERROR_SIZE];
        std::string path = d + sub;
        EXPECT_EQ(vx_roms_load(&roms, path.c_str(), err, sizeof err), -1);
        EXPECT_EQ(std::string(err), "No Korvan 4 files found in " + path) << sub;
    }
}
