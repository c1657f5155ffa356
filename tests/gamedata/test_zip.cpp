/*
 * Lists archives with zip_list, reads their entries with zip_read, and feeds inflate_raw directly
 * with raw deflate streams. The good archives of the fixture must match its source files byte for
 * byte; the damaged ones must fail at a known stage, in the listing or in an entry. The stream
 * tests take zlib as the reference: it packs shared sample inputs, and inflate_raw must give them
 * back only when told the exact length. The caller frees both the entry array and each block
 * zip_read returns.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gamedata/zip.h"
#include "tests/support/files.h"
#include "tests/support/gamedata_fixture.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;

// Lists a zip and reads back every file entry; the entries' data by name.
static int32_t read_all(const std::string& zip, std::map<std::string, std::vector<uint8_t>>* out)
{
    zip_entry* entries;
    int32_t n = zip_list(zip.c_str(), &entries);
    for (int32_t i = 0; i < n; i++) {
        uint8_t* data = zip_read(zip.c_str(), &entries[i]);
        // A null counts as a failure even for an empty file. The extra "!unreadable" key matches
        // no source name, so the comparison of maps fails even where the lost file is empty.
        if (!data) {
            (*out)[entries[i].name] = {};
            (*out)[std::string("!unreadable ") + entries[i].name] = {};
            continue;
        }
        (*out)[entries[i].name] = std::vector<uint8_t>(data, data + entries[i].size);
        free(data);
    }
    free(entries);
    return n;
}

TEST(Zip, ReferenceArchivesReadBackExactly)
{
    GD_REQUIRE_FIXTURE(dir, "zips");
    std::map<std::string, std::vector<uint8_t>> sources;
    for (auto& e : fs::recursive_directory_iterator(dir + "/src"))
        if (e.is_regular_file())
            sources[fs::relative(e.path(), dir + "/src").generic_string()] = gd_read_file(e.path().string());
    // Counted so that an empty folder, which the loop would pass without a check, fails below.
    int archives = 0;
    for (auto& e : fs::directory_iterator(dir + "/good")) {
        SCOPED_TRACE(e.path().filename().string());
        std::map<std::string, std::vector<uint8_t>> got;
        int32_t n = read_all(e.path().string(), &got);
        // The count is checked apart from the map, where two entries of one name would merge into
        // one.
        EXPECT_EQ(n, (int32_t)sources.size());
        EXPECT_EQ(got, sources);
        archives++;
    }
    // Python's stored and ten levels, and Info-ZIP's ten levels when present.
    EXPECT_GE(archives, 11);
}

struct edge_case {
    const char* file;
    int32_t listed;         // zip_list result
    // An archive with 2 listed and 1 unreadable must still give its other entry.
    int32_t unreadable;     // entries zip_read refuses
};

TEST(Zip, EdgeAndCorruptArchives)
{
    GD_REQUIRE_FIXTURE(dir, "zips");
    const edge_case CASES[] = {
        {"base.zip", 2, 0},
        {"comment_max.zip", 1, 0},
        {"comment_far.zip", -1, 0},
        {"long_name.zip", 1, 0},
        {"count_high.zip", -1, 0},
        {"method12.zip", 2, 1},
        {"stored_sizes.zip", 2, 1},
        {"crc_bad.zip", 2, 1},
        {"truncated.zip", -1, 0},
        {"cd_beyond.zip", -1, 0},
        {"size_huge.zip", 2, 1},
        {"local_beyond.zip", 2, 1},
        {"no_entries.zip", 0, 0},
        {"short.zip", -1, 0},
        {"flipped.zip", 2, 1},
    };
    for (const edge_case& c : CASES) {
        SCOPED_TRACE(c.file);
        std::string path = dir + "/edge/" + c.file;
        // Starts as a non-null dummy, so the null expected after a failure must have been written
        // by zip_list.
        zip_entry* entries = (zip_entry*)1;
        int32_t n = zip_list(path.c_str(), &entries);
        EXPECT_EQ(n, c.listed);
        if (n < 0) {
            EXPECT_EQ(entries, nullptr);
            continue;
        }
        // An archive with no entries still gives an array, to be freed like any other, and its
        // first record has an empty name.
        ASSERT_NE(entries, nullptr);
        int bad = 0;
        for (int32_t i = 0; i < n; i++) {
            uint8_t* data = zip_read(path.c_str(), &entries[i]);
            bad += data == nullptr;
            free(data);
        }
        EXPECT_EQ(bad, c.unreadable);
        if (strcmp(c.file, "long_name.zip") == 0) {
            EXPECT_EQ(std::string(entries[0].name), std::string(255, 'n'));
        }
        if (n == 0) {
            EXPECT_EQ(entries[0].name[0], 0);
        }
        free(entries);
    }
}

TEST(Zip, MissingFileAndFifoFailCleanly)
{
    zip_entry* entries;
    EXPECT_EQ(zip_list("/nonexistent/x.zip", &entries), -1);
#ifdef _WIN32
    // A named pipe: Windows has no FIFO at a name in a folder.
    named_pipe pipe("zip", PIPE_SILENT);
    std::string fifo = pipe.path();
#else
    std::string fifo = gd_temp_dir() + "/pipe.zip";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
#endif
    // Nobody ever writes the pipe: an open that waited for a writer, or a
    // read, would never return, so the calls run in a child with a limit.
    std::string said;
    int code = run_in_child("zip_list and zip_read of a FIFO nobody writes", 20, [&](std::string* say) {
        zip_entry* listed = (zip_entry*)1;
        int32_t n = zip_list(fifo.c_str(), &listed);
        // The listing gives no entry to read, so one is made by hand, with sizes of 4 so that
        // zip_read has bytes to ask for.
        zip_entry e = {};
        e.size = e.compressed_size = 4;
        uint8_t* data = zip_read(fifo.c_str(), &e);
        *say = "zip_list " + std::to_string(n) + (listed ? ", entries" : ", no entries") +
               (data ? "; zip_read gave data" : "; zip_read gave none");
        return n == -1 && !listed && !data ? 0 : 1;
    }, &said);
    EXPECT_EQ(code, 0) << said;
#ifndef _WIN32
    unlink(fifo.c_str());
#endif
}

// zlib raw deflate, for the comparisons below.
static std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& in, int level, int strategy)
{
    z_stream z = {};
    // Negative window bits make zlib write bare deflate data, with a 32 KB window and no zlib
    // header or checksum, as inflate_raw expects.
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
    std::vector<uint8_t> out(deflateBound(&z, in.size()) + 64);
    z.next_in = (Bytef*)in.data();
    z.avail_in = in.size();
    z.next_out = out.data();
    z.avail_out = out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Inputs from empty to 1 MiB: one byte, random bytes that hardly compress, text full of repeats,
// runs of up to 599 equal bytes, and zeros. Other tests take the text by its index, 3, so the
// order matters. The constant seed lets a failure be repeated.
static std::vector<std::vector<uint8_t>> sample_inputs()
{
    std::mt19937 rng(5);
    std::vector<std::vector<uint8_t>> out;
    out.push_back({});
    out.push_back({42});
    std::vector<uint8_t> random(100000);
    for (auto& b : random) b = (uint8_t)rng();
    out.push_back(random);
    std::vector<uint8_t> text;
    for (int i = 0; text.size() < 200000; i++) {
        std::string line = "sprite " + std::to_string(i % 97) + " at " + std::to_string(i * 7 % 320) + "\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    out.push_back(text);
    std::vector<uint8_t> runs;
    for (int i = 0; i < 2000; i++) runs.insert(runs.end(), rng() % 600, (uint8_t)(rng() % 4));
    out.push_back(runs);
    out.push_back(std::vector<uint8_t>(1 << 20, 0));
    return out;
}

TEST(Inflate, MatchesZlibAtEveryLevelAndStrategy)
{
    const int STRATEGIES[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const auto& in : sample_inputs()) {
        for (int level = 0; level <= 9; level++) {
            for (int strategy : STRATEGIES) {
                SCOPED_TRACE(::testing::Message() << in.size() << " level " << level << " strategy " << strategy);
                std::vector<uint8_t> packed = deflate_raw(in, level, strategy);
                // One spare byte, for the call below that asks for one more than the stream holds.
                std::vector<uint8_t> out(in.size() + 1);
                ASSERT_EQ(inflate_raw(packed.data(), packed.size(), out.data(), in.size()), 0);
                ASSERT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
                // One byte more or less than the stream holds fails.
                if (!in.empty()) {
                    // An empty input is left out, since 0 - 1 would wrap to a huge length.
                    EXPECT_EQ(inflate_raw(packed.data(), packed.size(), out.data(), in.size() - 1), -1);
                }
                EXPECT_EQ(inflate_raw(packed.data(), packed.size(), out.data(), in.size() + 1), -1);
            }
        }
    }
}

TEST(Inflate, BlocksOfAllThreeKindsConcatenate)
{
    std::vector<uint8_t> in = sample_inputs()[3];
    z_stream z = {};
    deflateInit2(&z, 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> packed(in.size() * 2 + 1024);
    z.next_out = packed.data();
    z.avail_out = packed.size();
    size_t third = in.size() / 3;
    const int LEVELS[3] = {0, 6, 6};
    const int STRATS[3] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_DEFAULT_STRATEGY};
    for (int part = 0; part < 3; part++) {
        // Sets how the next part is packed: level 0 gives stored blocks, Z_FIXED gives fixed
        // codes, and the default strategy lets zlib use dynamic codes where they come out smaller.
        deflateParams(&z, LEVELS[part], STRATS[part]);
        z.next_in = in.data() + part * third;
        // The last part takes the remainder: 200003 bytes would split into 66667, 66667 and 66669.
        z.avail_in = part == 2 ? in.size() - 2 * third : third;
        // A full flush ends the current block at a byte boundary and keeps the stream open;
        // Z_FINISH marks the final block.
        deflate(&z, part == 2 ? Z_FINISH : Z_FULL_FLUSH);
    }
    packed.resize(z.total_out);
    deflateEnd(&z);
    std::vector<uint8_t> out(in.size());
    ASSERT_EQ(inflate_raw(packed.data(), packed.size(), out.data(), out.size()), 0);
    EXPECT_EQ(out, in);
}

TEST(Inflate, CorruptStreamsFailWithoutOverrun)
{
    std::vector<uint8_t> in = sample_inputs()[3];
    in.resize(20000);
    std::vector<uint8_t> packed = deflate_raw(in, 9, Z_DEFAULT_STRATEGY);
    // Exactly sized output, so ASan sees any write past it.
    std::vector<uint8_t> out(in.size());
    // Each proper prefix tried must fail. The steps grow with the length: every cut up to 8, then
    // 10, 12, 14, 16, 19.
    for (size_t cut = 0; cut < packed.size(); cut += 1 + cut / 8)
        EXPECT_EQ(inflate_raw(packed.data(), cut, out.data(), out.size()), -1) << cut;
    std::mt19937 rng(9);
    for (int i = 0; i < 2000; i++) {
        std::vector<uint8_t> bad = packed;
        // Flips one bit. Raw deflate has no checksum, so a changed literal may still decode to the
        // full length, and the result can't be asserted.
        bad[rng() % bad.size()] ^= (uint8_t)(1 << (rng() % 8));
        std::vector<uint8_t> o(in.size());
        inflate_raw(bad.data(), bad.size(), o.data(), o.size());  // any result, no fault
    }
    // Hand-made streams: each bit string is given least significant bit first.
    struct hand_case {
        const char* what;
        std::vector<uint8_t> stream;
        uint32_t out_len;
    };
    const hand_case CASES[] = {
        // stored, final: LEN 1, NLEN not its complement
        {"stored nlen", {0x01, 0x01, 0x00, 0x00, 0x00, 0x41}, 1},
        // stored block whose data runs past the input
        {"stored short", {0x01, 0x05, 0x00, 0xFA, 0xFF, 0x41}, 5},
        // type 3
        {"reserved type", {0x07}, 0},
        // fixed block: literal 'a', then length 3 at distance 2 with only one byte out
        {"distance too far", {0x4B, 0x04, 0x42, 0x00}, 4},
        // dynamic block whose code-length code lengths are all 7: over-subscribed
        {"over-subscribed", {0x05, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {"empty input", {}, 1},
    };
    for (const hand_case& c : CASES) {
        // At least one byte, so that data() points at real storage when out_len is 0.
        std::vector<uint8_t> o(c.out_len ? c.out_len : 1);
        EXPECT_EQ(inflate_raw(c.stream.data(), c.stream.size(), o.data(), c.out_len), -1) << c.what;
    }
}
