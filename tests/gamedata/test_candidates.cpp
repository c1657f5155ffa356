/*
 * Exercises the search that collects files which may belong to the game into a candidate_list, and
 * the lookup that reads one of them back by size, CRC-32 and SHA-1. Apart from the table of names
 * and sizes, the tests put files in place, run walk or add_zip on a zeroed list, check its rows
 * and release them with candidates_free. Several walks may fill one list: their rows follow each
 * other in call order and share one visit budget. read_mame then tries the rows and keeps on the
 * list what it learnt from reading.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gamedata/candidates.h"
#include "gamedata/digest.h"
#include "tests/support/gamedata_fixture.h"

namespace fs = std::filesystem;

// A file of the given size: a few leading bytes, then a hole.
static void make_file(const std::string& path, uint64_t size, uint8_t fill = 1)
{
    // Parent folders are made here, so a caller can name a nested path such as "/sub/eight.bin"
    // directly.
    fs::create_directories(fs::path(path).parent_path());
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    // A fatal assertion returns from this helper only, which must therefore return void; the
    // calling test carries on.
    ASSERT_GE(fd, 0) << path;
    uint8_t head[16];
    memset(head, fill, sizeof head);
    ASSERT_EQ(write(fd, head, size < 16 ? size : 16), (ssize_t)(size < 16 ? size : 16));
    // Growing the file this way leaves the rest reading as zeros without writing it, so the files
    // of 8 and 64 MiB stay cheap. Below 16 bytes the write already gave the full size.
    ASSERT_EQ(ftruncate(fd, (off_t)size), 0);
    close(fd);
}

// Compares the stored name exactly. The walk stores names in lower case, so callers ask for
// "p1.bin" even when the file on disk is P1.BIN.
static int count_named(const candidate_list& l, const char* name)
{
    int n = 0;
    for (int32_t i = 0; i < l.count; i++) n += strcmp(l.items[i].name, name) == 0;
    return n;
}

TEST(Candidates, InterestingByNameAndSize)
{
    // The rows pair up around each rule: p1.bin passes at 0x500000 bytes and fails one byte above,
    // an unlisted name passes at 128 KiB or 8 MiB but not at 3 MiB, and a 3-byte file passes with
    // "korvan4_" in front but not as plain korvan4.dat.
    struct {
        const char* name;
        uint32_t size;
        int want;
    } CASES[] = {
        {"korvan4_anything.dat", 3, 1},
        {"p1.bin", 0x500000, 1},
        {"p1.bin", 0x500001, 0},
        {"c1.bin", 0x3000000, 1},
        {"other.bin", 3u << 20, 0},
        {"other.bin", 8u << 20, 1},
        {"other.bin", 128u << 10, 1},
        {"korvan4.dat", 3, 0},
    };
    for (auto& c : CASES) EXPECT_EQ(interesting(c.name, c.size), c.want) << c.name << " " << c.size;
}

TEST(Candidates, WalkKeepsWhatMayBelongAndSkipsTheRest)
{
    std::string d = fresh_dir("walk");
    make_file(d + "/P1.BIN", 0x500000);
    // One byte over 64 MiB: the size rules the file out even though its name has the accepted
    // prefix.
    make_file(d + "/korvan4_big.bin", (64u << 20) + 1);
    make_file(d + "/korvan4_small.bin", 100);
    make_file(d + "/three.bin", 3u << 20);
    make_file(d + "/eight.bin", 8u << 20);
    make_file(d + "/sub/eight.bin", 8u << 20);
#ifndef _WIN32
    // Windows has no pipe at a name in a folder (its named pipes live in
    // \\.\pipe\ alone): there the walk runs without them.
    ASSERT_EQ(mkfifo((d + "/fifo.bin").c_str(), 0600), 0);
    // Opening a pipe for reading blocks until a writer appears, so a walk that opened either one
    // would hang here. The .zip name covers the branch that looks inside archives.
    ASSERT_EQ(mkfifo((d + "/fifo.zip").c_str(), 0600), 0);
#endif
    candidate_list l = {};
    walk(&l, d.c_str(), 0);
    EXPECT_EQ(count_named(l, "p1.bin"), 1);
    EXPECT_EQ(count_named(l, "korvan4_big.bin"), 0);
    EXPECT_EQ(count_named(l, "korvan4_small.bin"), 1);
    EXPECT_EQ(count_named(l, "three.bin"), 0);
    EXPECT_EQ(count_named(l, "eight.bin"), 2);
    EXPECT_EQ(count_named(l, "fifo.bin"), 0);
    // P1.BIN, korvan4_small.bin and the two eight.bin files; nothing else may have slipped in.
    EXPECT_EQ(l.count, 4);
    std::string g[2];
    int k = 0;
    for (int32_t i = 0; i < l.count; i++)
        if (strcmp(l.items[i].name, "eight.bin") == 0) g[k++] = l.items[i].group;
    // Equal names in different folders must get different groups, or files of two separate copies
    // could be taken for one.
    EXPECT_NE(g[0], g[1]);
    for (int32_t i = 0; i < l.count; i++) {
        if (strcmp(l.items[i].name, "p1.bin") == 0) {
            EXPECT_EQ(std::string(l.items[i].group), d + "/");
        }
    }
    candidates_free(&l);
}

TEST(Candidates, DepthLimit)
{
    std::string d = fresh_dir("deep");
    std::string p = d;
    for (int level = 1; level <= 6; level++) {
        p += "/d" + std::to_string(level);
        make_file(p + "/korvan4_level" + std::to_string(level), 10);
    }
    candidate_list l = {};
    walk(&l, d.c_str(), 0);
    // The root is depth 0; files inside the depth-4 folder (d4) are found.
    EXPECT_EQ(count_named(l, "korvan4_level3"), 1);
    EXPECT_EQ(count_named(l, "korvan4_level4"), 1);
    EXPECT_EQ(count_named(l, "korvan4_level5"), 0);
    EXPECT_EQ(count_named(l, "korvan4_level6"), 0);
    candidates_free(&l);
}

TEST(Candidates, VisitLimitCoversEveryWalkOfTheList)
{
#ifdef KP_MANY_FILES
    // korvan4_0 to korvan4_20099, made by the build (see CMakeLists.txt).
    std::string d = KP_MANY_FILES;
#else
    std::string d = fresh_dir("many");
    // One byte of content is enough, because the name prefix alone makes these files candidates.
    for (int i = 0; i < 20100; i++) {
        std::ofstream(d + "/korvan4_" + std::to_string(i)) << "x";
    }
#endif
    std::string other = fresh_dir("other");
    std::ofstream(other + "/korvan4_late") << "x";
    candidate_list l = {};
    walk(&l, d.c_str(), 0);
    // The folder itself is one of the 20,001 examined paths.
    EXPECT_EQ(l.count, 20000);
    // The budget belongs to the list and not to the call: the first walk used it up, so even a
    // folder with a single file adds nothing.
    walk(&l, other.c_str(), 0);
    EXPECT_EQ(count_named(l, "korvan4_late"), 0);
    candidates_free(&l);
}

TEST(Candidates, OverlongChildPathsAreSkipped)
{
    std::string d = fresh_dir("long");
    // Folders deep enough that the full path passes 1,023 characters.
    std::string p = d;
    // Each folder name is cut to 150 characters and the leaf has 208, both within the usual
    // 255-byte limit for one name, so only the length of the whole path can exclude the file.
    std::string seg(200, 'x');
    while (p.size() < 900) p += "/" + seg.substr(0, 150);
    fs::create_directories(p);
    std::string leaf = p + "/korvan4_" + std::string(200, 'y');
    ASSERT_GT(leaf.size(), 1023u);
    std::ofstream(leaf) << "x";
    candidate_list l = {};
    walk(&l, d.c_str(), 0);
    EXPECT_EQ(l.count, 0);
    candidates_free(&l);
}

TEST(Candidates, ZipEntriesGroupByFolderAndReadMamePicksTheFirstFullMatch)
{
    GD_REQUIRE_FIXTURE(dir, "all");
    candidate_list l = {};
    std::string zip = dir + "/cases/pc_zip/korvan4.zip";
    add_zip(&l, zip.c_str());
    ASSERT_EQ(l.count, 5);
    for (int32_t i = 0; i < l.count; i++) {
        EXPECT_EQ(std::string(l.items[i].group), zip + "|Data/rom/");
        EXPECT_EQ(l.items[i].in_zip, 1u);
        EXPECT_EQ(l.items[i].crc_known, 1u);
    }
    // The list is used again without being zeroed by hand, so candidates_free has to leave it
    // empty; the count of 2 below depends on that.
    candidates_free(&l);

    // mame_mod's p1 has the size of the good one and another digest.
    walk(&l, (dir + "/cases/mame_mod/kv4-p1.p1").c_str(), 0);
    // Walked second, so the good file is row 1 and the modified one, at row 0, is tried before it.
    // A walk may start at a file as well as at a folder.
    walk(&l, (dir + "/mame/kv4-p1.p1").c_str(), 0);
    ASSERT_EQ(l.count, 2);
    std::vector<uint8_t> good = gd_read_file(dir + "/mame/kv4-p1.p1");
    uint8_t md[20];
    char hex[41];
    sha1(good.data(), good.size(), md);
    hex_string(md, 20, hex);
    uint32_t crc = crc32_update(0, good.data(), good.size());
    // The first candidate claims the right CRC-32 but fails the SHA-1.
    l.items[0].crc32 = crc;
    l.items[0].crc_known = 1;
    uint8_t* got = read_mame(&l, good.size(), crc, hex);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(memcmp(got, good.data(), good.size()), 0);
    free(got);
    EXPECT_EQ(read_mame(&l, good.size(), crc, "0000000000000000000000000000000000000000"), nullptr);
    // Without a digest to check against, nothing is returned, even though size and CRC-32 fit.
    EXPECT_EQ(read_mame(&l, good.size(), crc, nullptr), nullptr);
    candidates_free(&l);
}

// A loose file read for its CRC while another row was looked up is handed
// to a later lookup without being read again.
TEST(Candidates, FileReadForTheCrcServesALaterLookup)
{
    std::string d = fresh_dir("kept");
    // Equal sizes with different fill bytes: size alone cannot tell the two files apart, so a
    // lookup has to read them for their CRC-32.
    make_file(d + "/a.rom", 128u << 10, 0xA1);
    make_file(d + "/b.rom", 128u << 10, 0xB2);
    candidate_list l = {};
    walk(&l, (d + "/a.rom").c_str(), 0);
    walk(&l, (d + "/b.rom").c_str(), 0);
    ASSERT_EQ(l.count, 2);
    auto digests = [](const std::string& path, uint32_t* crc, char hex[41]) {
        std::vector<uint8_t> data = gd_read_file(path);
        uint8_t md[20];
        sha1(data.data(), data.size(), md);
        hex_string(md, 20, hex);
        *crc = crc32_update(0, data.data(), data.size());
        return data;
    };
    uint32_t crc_a, crc_b;
    char hex_a[41], hex_b[41];
    std::vector<uint8_t> a = digests(d + "/a.rom", &crc_a, hex_a);
    digests(d + "/b.rom", &crc_b, hex_b);
    uint8_t* got = read_mame(&l, 128u << 10, crc_b, hex_b);
    ASSERT_NE(got, nullptr);
    free(got);
    // With the file gone, the next lookup can succeed only from the bytes kept while b.rom was
    // being looked for.
    fs::remove(d + "/a.rom");
    got = read_mame(&l, 128u << 10, crc_a, hex_a);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(memcmp(got, a.data(), a.size()), 0);
    free(got);
    EXPECT_EQ(read_mame(&l, 128u << 10, crc_a, hex_a), nullptr);  // handed over once
    candidates_free(&l);
}
