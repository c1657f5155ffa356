// The real program, built with the constants of the synthetic copy, run on
// that copy: the command line, the headless run with its inputs and outputs,
// and the ROM tools, each with its exit codes.
#include "harness/out_files.h"
#include "machine/rtc.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "tests/support/program_run.h"
#include "tests/support/files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string BIN = KP_FIXTURE_BIN;
const std::string COPY = KP_COPY_DIR;

using env_list = std::vector<std::pair<std::string, std::string>>;

program_result headless(std::vector<std::string> args, const env_list& env = {})
{
    args.insert(args.begin(), {"--headless", "--roms", COPY});
    return run_program(BIN, args, env);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& head)
{
    std::vector<std::string> v;
    for (const std::string& l : lines_of(text))
        if (l.compare(0, head.size(), head) == 0) v.push_back(l);
    return v;
}

// The picture of a screenshot as the machine held it (opaque pixels).
std::vector<uint32_t> bmp_picture(const std::string& path)
{
    std::string d = read_file(path);
    std::vector<uint32_t> pic;
    if (d.size() != BMP_FILE_SIZE) return pic;
    pic.resize(PICTURE_W * PICTURE_H);
    for (int y = 0; y < PICTURE_H; y++)
        for (int x = 0; x < PICTURE_W; x++) {
            const uint8_t* p = (const uint8_t*)d.data() + 54 + (PICTURE_H - 1 - y) * 960 + 3 * x;
            pic[y * PICTURE_W + x] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
        }
    return pic;
}

enum backdrop { BLUE, RED, GREEN, YELLOW, OTHER };

// The cartridge's text (frame counter, input bytes) lies in the lines above.
const int TEXT_LINES = 24;

// What the cartridge drew: red bits for A, green bits for right, over blue;
// one colour below its text.
backdrop seen(const std::vector<uint32_t>& pic)
{
    if (pic.empty()) return OTHER;
    const uint32_t back = pic[TEXT_LINES * PICTURE_W];
    for (size_t i = TEXT_LINES * PICTURE_W; i < pic.size(); i++)
        if (pic[i] != back) return OTHER;
    bool r = (back >> 16 & 0xFF) > 0x80, g = (back >> 8 & 0xFF) > 0x80;
    bool b = (back & 0xFF) > 0x40;
    if (!b) return OTHER;
    return r && g ? YELLOW : r ? RED : g ? GREEN : BLUE;
}

backdrop seen_in(const std::string& dir, int frame)
{
    char name[32];
    snprintf(name, sizeof name, "/port_%06d.bmp", frame);
    return seen(bmp_picture(dir + name));
}

TEST(ProgramCommandLine, VersionUsageAndTheWindowProgram)
{
    program_result r = run_program(BIN, {"--scale", "2", "--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "korvan-port 1.0.0\n");

    r = run_program(BIN, {"--frames"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.rfind("Usage: korvan4 [GAME | --roms GAME]", 0), 0u) << r.err;
    EXPECT_EQ(run_program(BIN, {"--headless", "--frames", "0"}).code, 2);

    // Without --headless the window program runs: with no display it cannot
    // start; on SDL's dummy drivers the finder closes after its first frame
    // without a copy, and a copy runs until QM_QUIT_AFTER.
    std::string dir = fresh_dir("window") + "/";
    // An empty SDL_VIDEODRIVER names a driver of that name, so it goes.
    env_unset("SDL_VIDEODRIVER");
#ifndef _WIN32
    // Windows always has a display (Wine too, without DISPLAY).
    const env_list no_display = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QM_PREF", dir}};
    r = run_program(BIN, {}, no_display);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("SDL_Init: No available video device\n"), std::string::npos) << r.err;
#endif
    const env_list dummy = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"QM_PREF", dir},
                            {"QM_FIND_TEST", dir + "finder.png"}, {"QM_QUIT_AFTER", "0.3"}};
    r = run_program(BIN, {"--roms", "/nonexistent"}, dummy);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(fs::exists(dir + "finder.png"));
    r = run_program(BIN, {"--scale", "2", COPY}, dummy);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(read_file(dir + "korvan4.ini").find("scale=2\n"), std::string::npos);
}

TEST(ProgramCommandLine, GameThatDoesNotLoadEndsWithOne)
{
    program_result r = run_program(BIN, {"--headless", "--frames", "3", "--roms", "/nonexistent"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "No Korvan 4 files found in /nonexistent\n"
              "Pass your copy of the game (a folder or a zip) with --roms.\n");
}

TEST(ProgramCommandLine, WithoutRomsTheFoldersBesideTheProgram)
{
    // The program finds its folder through /proc/self/exe, so it is copied,
    // not linked, into a folder of its own.
    std::string dir = fresh_dir("beside");
    std::string bin = dir + "/korvan-port";
    fs::copy_file(BIN, bin);
    fs::create_directory(dir + "/game");
    program_result r = run_program(bin, {"--headless", "--frames", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(forward_slashes(r.err),
              "No Korvan 4 files found in " + dir + "/roms\n"
              "Pass your copy of the game (a folder or a zip) with --roms.\n");

    // "roms" after an empty "game"; "game" first, before an empty "roms".
    ASSERT_TRUE(link_or_copy(COPY, dir + "/roms"));
    r = run_program(bin, {"--headless", "--frames", "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("frames: 1 in ", 0), 0u) << r.out;
    fs::remove_all(dir + "/roms");   // a link, or its copy
    fs::remove(dir + "/game");
    fs::create_directory(dir + "/roms");
    ASSERT_TRUE(link_or_copy(COPY, dir + "/game"));
    r = run_program(bin, {"--headless", "--frames", "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("frames: 1 in ", 0), 0u) << r.out;
}

TEST(ProgramCommandLine, NegativeTurboRunsAtTheBoardsSpeed)
{
    // The registers at each frame's end (where the main loop waits, and how
    // far past the frame the last instruction ran) tell the CPU's speed.
    std::string dir = fresh_dir("turbo");
    auto fingerprints = [&](const char* turbo) {
        std::string fp = dir + "/fp" + turbo + ".txt";
        program_result r = headless({"--frames", "3", "--turbo", turbo, "--fingerprints", fp},
                                    {{"QM_REGISTERS", "1"}});
        EXPECT_EQ(r.code, 0) << turbo << r.err;
        return read_file(fp);
    };
    std::string board = fingerprints("0");
    ASSERT_FALSE(board.empty());
    EXPECT_EQ(fingerprints("-5"), board);
    EXPECT_NE(fingerprints("1"), board);
}

TEST(HeadlessRun, ScriptedInputShowsInTheScreenshots)
{
    std::string dir = fresh_dir("script");
    std::string script = write_file(dir + "/input.txt",
                                    "# A from 10 to 20, right from 15 to 30\n10 20 a\n15 30 right\n");
    program_result r = headless({"--frames", "40", "--script", script, "--screenshots",
                                 "5,12,18,25,35,99", "--output", dir});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(seen_in(dir, 5), BLUE);
    EXPECT_EQ(seen_in(dir, 12), RED);
    EXPECT_EQ(seen_in(dir, 18), YELLOW);
    EXPECT_EQ(seen_in(dir, 25), GREEN);
    EXPECT_EQ(seen_in(dir, 35), BLUE);
    EXPECT_FALSE(fs::exists(dir + "/port_000099.bmp"));
    std::regex summary("frames: 40 in [0-9.]+ s \\([0-9]+ frames/s\\)  recompiled steps: 0  "
                       "interpreted: [0-9]+\nunmapped reads: 0  unmapped writes: 0  "
                       "watchdog resets: 0\n");
    EXPECT_TRUE(std::regex_match(r.out, summary)) << r.out;
}

TEST(HeadlessRun, FingerprintsMatchThePictureAndTheRam)
{
    std::string dir = fresh_dir("fingerprints");
    std::string fp = dir + "/fp.txt";
    std::string script = write_file(dir + "/input.txt", "10 20 a\n");
    program_result r = headless({"--frames", "20", "--script", script, "--fingerprints", fp,
                                 "--screenshots", "12", "--dump", "12", "--output", dir},
                                {{"QM_REGISTERS", "1"}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string text = read_file(fp);

    std::vector<std::string> f = lines_starting(text, "F ");
    ASSERT_EQ(f.size(), 20u);
    char want[64];
    snprintf(want, sizeof want, "F 12 %016llX",
             (unsigned long long)picture_digest(bmp_picture(dir + "/port_000012.bmp").data()));
    EXPECT_EQ(f[12], want);

    std::string ram = read_file(dir + "/ram_port_000012.bin");
    ASSERT_EQ(ram.size(), 65536u);
    EXPECT_EQ((uint8_t)ram[4], 0x10);   // the joystick byte the cartridge read
    snprintf(want, sizeof want, "12 %08X ",
             fnv1a32(FNV_START, (const uint8_t*)ram.data(), ram.size()));
    std::vector<std::string> digests = lines_starting(text, "12 ");
    ASSERT_EQ(digests.size(), 1u);
    EXPECT_EQ(digests[0].substr(0, 12), want);

    std::regex r_line("R [0-9]+ [0-9A-F]{6} [0-9A-F]{4}( [0-9A-F]{8}){16} exceso=-?[0-9]+");
    std::vector<std::string> regs = lines_starting(text, "R ");
    ASSERT_EQ(regs.size(), 20u);
    for (const std::string& l : regs) EXPECT_TRUE(std::regex_match(l, r_line)) << l;

    // Vblank lines count acknowledges: the BIOS's, then one per frame after the first.
    std::regex v_line("V ([0-9]+) [0-9A-F]{8} [0-9A-F]{8} f=[0-9]+ pc=[0-9A-F]{6} int=[0-9A-F]{6} "
                      "a5=[0-9A-F]{6} l=[0-9A-F]{2}");
    std::vector<std::string> v = lines_starting(text, "V ");
    ASSERT_EQ(v.size(), 20u);
    for (size_t i = 0; i < v.size(); i++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(v[i], m, v_line)) << v[i];
        EXPECT_EQ(m[1], std::to_string(i + 1));
    }
    // Per frame: the F line, the digest line, the R line, in that order.
    std::vector<std::string> all = lines_of(text);
    auto at = [&](const std::string& l) { return std::find(all.begin(), all.end(), l) - all.begin(); };
    EXPECT_LT(at(f[5]), at(regs[5]));
    EXPECT_LT(at(regs[5]), at(f[6]));
}

TEST(HeadlessRun, TestButtonOnlyWhereTheScriptHoldsIt)
{
    // The cartridge keeps the test port's byte at 0x100011 and counts at
    // 0x100012 the vblanks that read anything but 0x80 there; 0x100000 counts
    // its vblanks, from frame 1 on.
    std::string dir = fresh_dir("test_button");
    program_result r = headless({"--frames", "10", "--dump", "9", "--output", dir});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string ram = read_file(dir + "/ram_port_000009.bin");
    ASSERT_EQ(ram.size(), 65536u);
    EXPECT_EQ(ram.substr(0, 4), std::string("\0\0\0\x09", 4));
    EXPECT_EQ((uint8_t)ram[0x11], 0x80);
    EXPECT_EQ((uint8_t)ram[0x12], 0);

    std::string script = write_file(dir + "/input.txt", "3 5 test\n");
    r = headless({"--frames", "10", "--script", script, "--dump", "2,4,9", "--output", dir});
    ASSERT_EQ(r.code, 0) << r.err;
    const uint8_t want[][3] = {{2, 0x80, 0}, {4, 0x00, 2}, {9, 0x80, 3}};
    for (const auto& [frame, port, held] : want) {
        char name[40];
        snprintf(name, sizeof name, "/ram_port_%06d.bin", frame);
        ram = read_file(dir + name);
        ASSERT_EQ(ram.size(), 65536u) << name;
        EXPECT_EQ((uint8_t)ram[0x11], port) << name;
        EXPECT_EQ((uint8_t)ram[0x12], held) << name;
    }
}

TEST(HeadlessRun, RecordedFrameLinesHoldUntilTheNext)
{
    std::string dir = fresh_dir("frames");
    std::string rec = write_file(dir + "/rec.txt",
                                 "E 0 ff ff ff 1f 80\nE 10 ef ff ff 1f 80\nE 20 f7 ff ff 1f 80\n");
    program_result r = headless({"--frames", "30", "--inputs", rec, "--screenshots", "5,15,25",
                                 "--output", dir});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(seen_in(dir, 5), BLUE);
    EXPECT_EQ(seen_in(dir, 15), RED);
    EXPECT_EQ(seen_in(dir, 25), GREEN);
}

TEST(HeadlessRun, RecordedChangesTakeEffectAtTheirTime)
{
    std::string dir = fresh_dir("changes");
    // Frames are 16,896 us; the change falls in the middle of frame 12. The
    // frame line is ignored beside change lines.
    std::string rec = write_file(dir + "/rec.txt",
                                 "E 0 f7 ff ff 1f 80\nC 211000 211400 P1 ef\nC 0 1 P3 00\n");
    program_result r = headless({"--frames", "20", "--inputs", rec, "--screenshots", "5,12,15",
                                 "--output", dir});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(seen_in(dir, 5), BLUE);
    EXPECT_EQ(seen_in(dir, 12), BLUE);
    EXPECT_EQ(seen_in(dir, 15), RED);
}

TEST(HeadlessRun, VblankDumpsAndPokes)
{
    std::string dir = fresh_dir("dumps");
    // The vblank dumps come with the fingerprint file's vblank hook. The
    // flag poked at 0x100010 after frame 3 and cleared after frame 5 makes
    // the cartridge leave the vblanks of frames 4 and 5 unacknowledged.
    program_result r = headless({"--frames", "8", "--dump", "5,6", "--output", dir,
                                 "--fingerprints", dir + "/fp.txt"},
                                {{"QM_DUMP_V", "3,5"}, {"QM_DUMP_DIR", dir}, {"QM_DUMP_VRAM", "1"},
                                 {"QM_POKE", "5,10F000,ff;5,200000,1;6,10F001,7f;3,100010,1;"
                                             "5,100010,0"}});
    ASSERT_EQ(r.code, 0) << r.err;
    // V lines count acknowledges: none in frames 4 and 5, numbered on.
    std::vector<std::string> v = lines_starting(read_file(dir + "/fp.txt"), "V ");
    std::regex v_line("V ([0-9]+) [0-9A-F]{8} [0-9A-F]{8} f=([0-9]+) .*");
    std::vector<std::string> frames;
    for (size_t i = 0; i < v.size(); i++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(v[i], m, v_line)) << v[i];
        EXPECT_EQ(m[1], std::to_string(i + 1));
        frames.push_back(m[2]);
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"0", "1", "2", "3", "6", "7"}));
    for (const char* v : {"3", "5"}) {
        EXPECT_EQ(fs::file_size(dir + "/ram_port_v00000" + v + ".bin"), 65536u);
        EXPECT_EQ(fs::file_size(dir + "/vram_port_v00000" + v + ".bin"), 69632u);
    }
    EXPECT_FALSE(fs::exists(dir + "/ram_port_v000004.bin"));
    std::string five = read_file(dir + "/ram_port_000005.bin");
    std::string six = read_file(dir + "/ram_port_000006.bin");
    ASSERT_EQ(five.size(), 65536u);
    ASSERT_EQ(six.size(), 65536u);
    EXPECT_EQ((uint8_t)five[0xF000], 0xFF);
    EXPECT_EQ((uint8_t)five[0], 0x00);   // not work RAM: the poke to 200000 lands nowhere
    EXPECT_EQ((uint8_t)five[0xF001], 0x00);
    EXPECT_EQ((uint8_t)six[0xF001], 0x7F);
}

TEST(HeadlessRun, SpriteListAndCaptureOfTheProgramsSprites)
{
    // The cartridge's two sprites, as it wrote them to VRAM: sprite 1 at x
    // 100 on lines 50-81, sprite 2 chained to it, eight columns wide. The
    // boxes start empty when the list is switched on after frame 0.
    std::string dir = fresh_dir("sprites");
    // The file names are one word each: leading blanks are skipped, and the
    // name ends at the next blank.
    std::string list = dir + "/sprites.txt", capture = dir + "/capture.bmp";
    program_result r = headless({"--frames", "6", "--screenshots", "5", "--output", dir},
                                {{"QM_DUMP_SPRITES", "1, " + list + " more words"},
                                 {"QM_CAPTURE_SPRITES", "5,-3,9999,\t" + capture + " x"}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_file(list),
              "  1 box  100,  50- 115,  81 scb2 0FFF scb3 DF02 scb4 3200 tile0 12345 attr FF11\n"
              "  2 box  116,  50- 123,  81 scb2 07FF scb3 0040 scb4 1234 tile0 00000 attr 0F00\n");
    EXPECT_FALSE(fs::exists(dir + "/sprites.txt more words"));

    // Sprite 1 is drawn in the backdrop's colour, so the picture shows only
    // the backdrop while the capture shows the sprite alone; sprite 2's tile
    // is transparent.
    std::vector<uint32_t> shot = bmp_picture(dir + "/port_000005.bmp");
    ASSERT_EQ(seen(shot), BLUE);
    std::vector<uint32_t> pic = bmp_picture(capture);
    ASSERT_EQ(pic.size(), (size_t)(PICTURE_W * PICTURE_H));
    for (int y = 0; y < PICTURE_H; y++)
        for (int x = 0; x < PICTURE_W; x++) {
            bool in = x >= 100 && x <= 115 && y >= 50 && y <= 81;
            ASSERT_EQ(pic[y * PICTURE_W + x], in ? shot[TEXT_LINES * PICTURE_W] : 0xFFFF00FFu) << x << "," << y;
        }

    // A list of frame 0 is empty: nothing was recorded while it ran.
    r = headless({"--frames", "2"}, {{"QM_DUMP_SPRITES", "0," + list}});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(list));
    EXPECT_EQ(fs::file_size(list), 0u);
}

TEST(HeadlessRun, TracesOfWritesReadsAndInstructions)
{
    std::string dir = fresh_dir("traces");
    std::string io = dir + "/io.txt", reads = dir + "/reads.txt", instr = dir + "/instr.txt";
    program_result r = run_program(
        BIN, {"--headless", "--frames", "4", "--roms", COPY, "--trace-io", io, "0", "100000"},
        {{"QM_TRACE_READS", reads}, {"QM_TRACE_INSTR", instr + ",0,40000"}, {"QM_TRACE_REGS", "1"}});
    ASSERT_EQ(r.code, 0) << r.err;

    std::string w = read_file(io);
    EXPECT_NE(w.find(" 3C000C 0004/FFFF\n"), std::string::npos);   // vblank acknowledge
    EXPECT_NE(w.find(" 401FFE 0007/FFFF\n"), std::string::npos);   // the backdrop
    std::regex w_line("[0-9]+\\.[0-9]{3} pc=[0-9A-F]{6} [0-9A-F]{6} [0-9A-F]{4}/[0-9A-F]{4}");
    for (const std::string& l : lines_of(w)) EXPECT_TRUE(std::regex_match(l, w_line)) << l;

    std::vector<std::string> rd = lines_of(read_file(reads));
    ASSERT_FALSE(rd.empty());
    EXPECT_NE(rd[0].find(" 300000 "), std::string::npos) << rd[0];

    std::regex i_line("C=([0-9]+) [0-9A-F]{6}:( D[0-7]=[0-9A-F]{8}){8}");
    std::vector<std::string> in = lines_of(read_file(instr));
    ASSERT_GT(in.size(), 10u);
    for (const std::string& l : in) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, i_line)) << l;
        EXPECT_LE(std::stoll(m[1]), 40000);
    }
}

TEST(HeadlessRun, CountAndWatchOfOneAddress)
{
    std::string dir = fresh_dir("count");
    std::string count = dir + "/count.txt";
    // The cartridge's vblank handler: once a frame from the second frame on.
    program_result r = headless({"--frames", "10"},
                                {{"QM_COUNT_PC", "480"}, {"QM_COUNT_FILE", count}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_file(count), "0111111111");
    std::vector<std::string> out = lines_of(r.out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2], "PC 000480: 9 times in 10 frames; frames without passing: 1 (10.0%)");
    // The main loop: passed far more than nine times a frame, from frame 0 on.
    r = headless({"--frames", "3"}, {{"QM_COUNT_PC", "440"}, {"QM_COUNT_FILE", count}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_file(count), "+++");

    // A watch without a frame prints from frame 0: the cartridge's entry,
    // passed once.
    r = headless({"--frames", "2"}, {{"QM_WATCH_PC", "400"}});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(lines_starting(r.out, "W ").size(), 1u) << r.out;
    EXPECT_EQ(lines_starting(r.out, "W f=0 ").size(), 1u) << r.out;

    // A trace whose file cannot be made arms nothing: the watch stays, and
    // the run names the file and ends with 1.
    r = headless({"--frames", "10"},
                 {{"QM_WATCH_PC", "480,9"}, {"QM_TRACE_INSTR", "/nonexistent/t.txt,0,100"}});
    ASSERT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Could not write /nonexistent/t.txt\n");
    EXPECT_EQ(lines_starting(r.out, "W f=9 ").size(), 1u);

    // A trace armed after it wins: nothing is counted.
    r = headless({"--frames", "10"},
                 {{"QM_COUNT_PC", "480"}, {"QM_TRACE_INSTR", dir + "/t.txt,0,0"}});
    ASSERT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("PC 000480: 0 times in 10 frames; frames without passing: 10 (100.0%)\n"),
              std::string::npos)
        << r.out;
}

TEST(HeadlessRun, EventLinesInTheirOrder)
{
    program_result r = headless({"--frames", "10"},
                                {{"QM_WATCH_PC", "480,8"}, {"QM_WATCH_W", "100005"}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> out = lines_of(r.out);
    std::regex watch_pc("W f=([0-9]+) c=[0-9]+ ret=[0-9A-F]{6,8}( D[0-7]=[0-9A-F]{8}){8}"
                        "( A[0-6]=[0-9A-F]{8}){7} \\[A0\\]=[0-9A-F]{48}");
    std::regex watch_w("W f=([0-9]+) pc=[0-9A-F]{6} a=100004 v=[0-9A-F]{4} mask=[0-9A-F]{4}");
    std::vector<std::string> kinds;
    for (const std::string& l : out) {
        std::smatch m;
        if (std::regex_match(l, m, watch_pc)) kinds.push_back("pc" + m[1].str());
        else if (std::regex_match(l, m, watch_w)) kinds.push_back("w" + m[1].str());
        else kinds.push_back(l.substr(0, l.find(':')));
    }
    // Frame 8 on: the handler's entry, then its write of the joystick byte.
    ASSERT_GE(kinds.size(), 4u);
    std::vector<std::string> tail(kinds.end() - 4, kinds.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"pc9", "w9", "frames", "unmapped reads"}));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "pc8"), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "pc7"), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "w7"), 1);
}

TEST(HeadlessRun, InputsThatCannotBeUsedEndTheRunWithTwo)
{
    std::string dir = fresh_dir("bad_inputs");
    program_result r = headless({"--frames", "5", "--script", dir + "/none.txt"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "Could not open script " + dir + "/none.txt\n");
    EXPECT_EQ(r.out, "");

    r = headless({"--frames", "5", "--script", write_file(dir + "/s.txt", "0 3 a jump\n")});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "Unknown input in script: jump\n");

    r = headless({"--frames", "5", "--inputs", dir + "/none.txt"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "Could not open " + dir + "/none.txt\n");
}

TEST(HeadlessRun, ScreenshotThatCannotBeWrittenIsReported)
{
    program_result r = headless({"--frames", "2", "--screenshots", "0", "--output", "/nonexistent"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Could not write /nonexistent/port_000000.bmp\n");
    // A path the system cannot open is not cut short: it is not written.
    std::string deep = fresh_dir("deep") + "/" + std::string(1200, 'd');
    r = headless({"--frames", "1", "--screenshots", "0", "--output", deep});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Could not write " + deep + "/port_000000.bmp\n");
}

// Peak level of the left channel over frames [from, to) of a 59.1856 Hz run.
int peak(const std::string& samples, int from, int to)
{
    const double per_frame = 55555 / 59.1856;
    size_t a = 4 * (size_t)(from * per_frame), b = 4 * (size_t)(to * per_frame);
    int m = 0;
    for (size_t i = a; i + 4 <= b && i + 4 <= samples.size(); i += 4) {
        int v = (int16_t)((uint8_t)samples[i] | (uint8_t)samples[i + 1] << 8);
        m = std::max(m, std::abs(v));
    }
    return m;
}

TEST(HeadlessRun, WavAndTraceOfTheSound)
{
    // The cartridge starts a tone when A is pressed and stops it on release.
    std::string dir = fresh_dir("wav");
    std::string wav = dir + "/a.wav", trace = dir + "/trace.txt";
    std::string script = write_file(dir + "/input.txt", "10 30 a\n");
    program_result r = headless({"--frames", "60", "--script", script, "--wav", wav, "--trace",
                                 trace});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // One second of frames at 59.1856 Hz gives about 55,555 x 60 / 59.1856 samples.
    int ch = 0, width = 0, rate = 0, n = 0;
#ifndef _WIN32
    program_result py = run_program(
        "/usr/bin/python3",
        {"-c", "import sys, wave; w = wave.open(sys.argv[1]); "
               "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())",
         wav});
    ASSERT_EQ(py.code, 0) << py.err;
    ASSERT_EQ(sscanf(py.out.c_str(), "%d %d %d %d", &ch, &width, &rate, &n), 4);
#else
    // No Python on Windows: the fields read from the header, which is
    // compared byte for byte below.
    std::vector<uint8_t> w = read_bytes(wav);
    ASSERT_GE(w.size(), 44u);
    auto le = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; i--) v = v << 8 | w[at + (size_t)i];
        return (int)v;
    };
    ch = le(22, 2);
    width = le(34, 2) / 8;
    rate = le(24, 4);
    n = ch > 0 && width > 0 ? le(40, 4) / (ch * width) : 0;
#endif
    EXPECT_EQ(ch, 2);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(rate, 55555);
    EXPECT_NEAR(n, 55555.0 * 60 / 59.1856, 600);

    std::string file = read_file(wav);
    ASSERT_EQ(file.size(), 44u + 4u * n);
    uint32_t data = 4u * n, riff = 36 + data;
    const uint8_t head[44] = {'R', 'I', 'F', 'F', (uint8_t)riff, (uint8_t)(riff >> 8),
                              (uint8_t)(riff >> 16), (uint8_t)(riff >> 24), 'W', 'A', 'V', 'E',
                              'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x03, 0xD9, 0, 0,
                              0x0C, 0x64, 0x03, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a',
                              (uint8_t)data, (uint8_t)(data >> 8), (uint8_t)(data >> 16),
                              (uint8_t)(data >> 24)};
    EXPECT_EQ(file.substr(0, 44), std::string((const char*)head, 44));
    std::string samples = file.substr(44);
    EXPECT_EQ(peak(samples, 0, 10), 0);
    EXPECT_GT(peak(samples, 12, 30), 4000);
    EXPECT_EQ(peak(samples, 33, 60), 0);

    // The commands the 68000 sent and the Z80's answers, in time order.
    // The cartridge reads the coin bits beside the reply every frame, so the
    // trace also shows each reply seen; those lines are left out here.
    std::vector<std::string> lines;
    for (const std::string& l : lines_of(read_file(trace)))
        if (l.find(" VISTO ") == std::string::npos) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    std::regex cmd("([0-9]+\\.[0-9]{3}) f=([0-9]+) line=240 pc=[0-9A-F]{6} CMD ([0-9A-F]{2})");
    std::regex resp("([0-9]+\\.[0-9]{3}) RESP ([0-9A-F]{2})");
    std::smatch m;
    const char* want[][2] = {{"10", "30"}, {"31", "32"}};
    double last = 0;
    for (int k = 0; k < 2; k++) {
        ASSERT_TRUE(std::regex_match(lines[2 * k], m, cmd)) << lines[2 * k];
        EXPECT_EQ(m[2], want[k][0]);
        EXPECT_EQ(m[3], want[k][1]);
        EXPECT_GT(std::stod(m[1]), last);
        last = std::stod(m[1]);
        ASSERT_TRUE(std::regex_match(lines[2 * k + 1], m, resp)) << lines[2 * k + 1];
        EXPECT_EQ(std::stoi(m[2], nullptr, 16), std::stoi(want[k][1], nullptr, 16) ^ 0x80);
        EXPECT_GT(std::stod(m[1]), last);
        last = std::stod(m[1]);
    }

    r = headless({"--frames", "2", "--wav", "/nonexistent/a.wav"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Could not create /nonexistent/a.wav\n");
    EXPECT_EQ(r.out, "");
}

TEST(HeadlessRun, SavedStateIsTheMachineAfterItsFrame)
{
    std::string dir = fresh_dir("state");
    std::string state = dir + "/after 12.state";
    std::string script = write_file(dir + "/input.txt", "10 20 a\n");
    program_result r = headless({"--frames", "20", "--script", script, "--dump", "12", "--output",
                                 dir, "--date", "2024-02-29-23-59-58-4"},
                                {{"QM_SAVE_STATE", "12," + state}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string blob = read_file(state);
    std::string ram = read_file(dir + "/ram_port_000012.bin");
    ASSERT_EQ(ram.size(), 65536u);
    ASSERT_EQ(vx_state_load((const uint8_t*)blob.data(), blob.size()), 0) << blob.size();
    EXPECT_EQ(vx.frame, 13u);
    EXPECT_EQ(std::string((const char*)vx.work_ram, sizeof vx.work_ram), ram);
    // The calendar holds the date of the command line (seconds first, BCD;
    // month 2 with weekday 4), not the host's time.
    EXPECT_EQ(vx_rtc.fixed, 1u);
    const uint8_t when[6] = {0x58, 0x59, 0x23, 0x29, 0x24, 0x24};
    EXPECT_EQ(std::string((const char*)vx_rtc.time, 6), std::string((const char*)when, 6));
    // Without --wav no sample entered the ring; with it they did.
    EXPECT_EQ(vx_sound.ring_write, 0u);
    r = headless({"--frames", "3", "--wav", dir + "/s.wav"}, {{"QM_SAVE_STATE", "1," + state}});
    ASSERT_EQ(r.code, 0) << r.err;
    blob = read_file(state);
    ASSERT_EQ(vx_state_load((const uint8_t*)blob.data(), blob.size()), 0);
    EXPECT_GT(vx_sound.ring_write, 0u);

    // Without --date the calendar runs from the host's clock.
    r = headless({"--frames", "2"}, {{"QM_SAVE_STATE", "0," + state}});
    ASSERT_EQ(r.code, 0) << r.err;
    blob = read_file(state);
    ASSERT_EQ(vx_state_load((const uint8_t*)blob.data(), blob.size()), 0);
    EXPECT_EQ(vx.frame, 1u);
    EXPECT_EQ(vx_rtc.fixed, 0u);

    // A file that cannot be made is named, and the run ends with 1.
    r = headless({"--frames", "2"}, {{"QM_SAVE_STATE", "1,/nonexistent/s.state"}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Could not write /nonexistent/s.state\n");
}

// A second copy that differs from the synthetic one in one program byte.
std::string changed_copy()
{
    std::string dir = fresh_dir("changed_copy");
    for (const auto& e : fs::recursive_directory_iterator(COPY)) {
        fs::path rel = fs::relative(e.path(), COPY), to = fs::path(dir) / rel;
        if (e.is_directory()) fs::create_directories(to);
        else if (rel.filename() != "p1.bin") {
            EXPECT_TRUE(link_or_copy(e.path().string(), to.string())) << to;
        }
    }
    std::string p1 = read_file(COPY + "/Data/rom/p1.bin");
    p1[0x10000] ^= 0x5A;
    write_file(dir + "/Data/rom/p1.bin", p1);
    return dir;
}

// The cheats on the stand-in game (tools/input_cart): its work RAM at the
// profile's addresses, and at 0x100044 the settings words as it reads them.
std::string dump_of(const std::string& dir, int frame)
{
    char name[40];
    snprintf(name, sizeof name, "/ram_port_%06d.bin", frame);
    std::string d = read_file(dir + name);
    EXPECT_EQ(d.size(), 65536u) << name;
    d.resize(65536);
    return d;
}
unsigned byte_at(const std::string& ram, uint32_t address) { return (uint8_t)ram[address & 0xFFFF]; }
unsigned word_at(const std::string& ram, uint32_t address)
{
    return byte_at(ram, address) << 8 | byte_at(ram, address + 1);
}

const char* const CHEAT_LIST = "0,lives,0,9;2,lives,0,7;2,bombs,0,150;2,weapon,0,5;3,soldier,0,1;"
                               "3,form,0,2;4,vehicle,0,1;9,nothing,0,0";

TEST(HeadlessCheats, EffectsInTheRamDumpAndThePokeLog)
{
    std::string dir = fresh_dir("cheats");
    std::string log = dir + "/pokes.txt";
    std::string script = write_file(dir + "/start.txt", "0 1 start1\n");
    program_result r = headless({"--frames", "8", "--blood", "--dump", "5,7", "--output", dir,
                                 "--script", script},
                                {{"QM_CHEAT", std::string(CHEAT_LIST) + ";1,devmenu,0,0;5,poke,0,4660"},
                                 {"QM_DIPS", "8001"}, {"QM_DEVMODE", ""}, {"QM_SPAWN_POKES", log}});
    ASSERT_EQ(r.code, 0) << r.err;
    // Player 1 joins in frame 1: before frame 0 the game has not begun.
    EXPECT_EQ(r.err, "QM_CHEAT: lives not applied at frame 0 (not in game)\n");
    std::string ram = dump_of(dir, 7);
    EXPECT_EQ(byte_at(ram, 0x100A89), 7u);                 // lives
    EXPECT_EQ(byte_at(ram, 0x10EDF1), 99u);                // bombs
    EXPECT_EQ(byte_at(ram, 0x10EDEE), 5u);                 // weapon, by the game's routine
    EXPECT_EQ(byte_at(ram, 0x100A88), 3u);                 // soldier choice 1 = code 3
    EXPECT_EQ(word_at(ram, 0x10EDF2), 0x0780u);            // form 2's timer
    EXPECT_EQ(byte_at(ram, 0x100D4F), 0xCBu);              // its graphics byte
    EXPECT_EQ(byte_at(ram, 0x100CBC + 0x12), 0x34u);       // the poke into the object
    EXPECT_EQ(byte_at(ram, 0x100042), 1u);                 // one spawn, its block:
    EXPECT_EQ(ram.substr(0x50, 10), std::string("\x08\x0A\xFF\x00\x00\xB0\x00\x90\x00\x04", 10));
    // Forced reads: the words read set, the words themselves as written.
    EXPECT_EQ(word_at(ram, 0x100044), 0x8001u);
    EXPECT_EQ(word_at(ram, 0x100046), 0x0100u);
    EXPECT_EQ(word_at(ram, 0x100048), 0x0100u);
    EXPECT_EQ(word_at(ram, 0x10004A), 0x0100u);
    EXPECT_EQ(word_at(ram, 0x10F000), 0u);
    EXPECT_EQ(word_at(ram, 0x10FE80), 0u);
    EXPECT_EQ(word_at(ram, 0x10FD92), 0u);
    // The developer-menu script taps D on its frames 6-9 (frames 7-10 here).
    EXPECT_EQ(byte_at(dump_of(dir, 5), 0x100004), 0u);
    EXPECT_EQ(byte_at(ram, 0x100004), 0x80u);
    EXPECT_EQ(read_file(log),
              "1,100A89,07;1,10EDF1,63;2,10EDEE,05;2,100A88,03;2,10EDF2,07;2,10EDF3,80;"
              "2,100D4F,CB;4,100042,01;4,100050,08;4,100051,0A;4,100052,FF;4,100055,B0;"
              "4,100057,90;4,100059,04;");
}

TEST(HeadlessCheats, MissionRequests)
{
    std::string dir = fresh_dir("mission_once");
    // Mission 3 once, armed from the boot's end (frame 301); the poke after
    // frame 302 stands for the game reaching the gap between sections.
    program_result r = headless({"--frames", "304", "--dump", "300,301,303", "--output", dir},
                                {{"QM_MISSION_ONCE", "3"}, {"QM_POKE", "302,10ED63,ff"}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines_starting(r.out, "start mission"),
              std::vector<std::string>{"start mission 3 written at frame 302"});
    // The start flag reads 0 while the request is armed, its word unchanged:
    // the game starts in the mission written.
    const int frames[] = {300, 301, 303};
    for (int f : frames) {
        std::string ram = dump_of(dir, f);
        EXPECT_EQ(byte_at(ram, 0x10FDB6), f == 300 ? 0u : 1u) << f;
        EXPECT_EQ(word_at(ram, 0x10FD8E), 0x0100u) << f;
        EXPECT_EQ(word_at(ram, 0x10004C), f == 301 ? 0u : 0x0100u) << f;
        EXPECT_EQ(word_at(ram, 0x10ED62), f < 303 ? 0x0200u : 0x02FFu) << f;
    }
    // The menu's start mission: written as soon as a player plays.
    std::string script = write_file(dir + "/start.txt", "0 1 start1\n");
    r = headless({"--frames", "3", "--dump", "0,1", "--output", dir, "--script", script},
                 {{"QM_START_MISSION", "4"}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(word_at(dump_of(dir, 0), 0x10ED62), 0x0000u);
    EXPECT_EQ(word_at(dump_of(dir, 1), 0x10ED62), 0x0300u);
    EXPECT_TRUE(lines_starting(r.out, "start mission").empty());
}

// A mission outside the profile's six, or a number past an int, refuses the
// run before anything is written, as the command line's numbers do.
TEST(HeadlessCheats, MissionsOutsideTheProfileAreRefused)
{
    std::string dir = fresh_dir("mission_refused");
    for (const char* name : {"QM_START_MISSION", "QM_MISSION_ONCE"})
        for (const char* v : {"0", "7", "-1", "2147483648", "-2147483648", "4294967298", "", "3x", " ", "1 2", "- 1"}) {
            program_result r = headless({"--frames", "2", "--dump", "1", "--output", dir}, {{name, v}});
            EXPECT_EQ(r.code, 2) << name << "=" << v << r.err;
            EXPECT_EQ(r.err, std::string(name) + ": " + v + " is not a mission of the game (1 to 6)\n");
            EXPECT_FALSE(file_exists(dir + "/ram_port_000001.bin")) << name << "=" << v;
        }
    program_result r = headless({"--frames", "2"}, {{"QM_START_MISSION", "6"}, {"QM_MISSION_ONCE", "1"}});
    EXPECT_EQ(r.code, 0) << r.err;
    // One rule for a number: blanks before it and after it alike, a sign,
    // leading zeros.
    for (const char* v : {" 1", "1 ", " 2\t", "+3", "04"}) {
        r = headless({"--frames", "2"}, {{"QM_START_MISSION", v}, {"QM_MISSION_ONCE", v}});
        EXPECT_EQ(r.code, 0) << "\"" << v << "\"" << r.err;
    }
}

// A copy whose program differs from the synthetic one inside a window of the
// profile: it runs, but the profile does not know it.
std::string unknown_copy()
{
    std::string dir = fresh_dir("unknown_copy");
    for (const auto& e : fs::recursive_directory_iterator(COPY)) {
        fs::path rel = fs::relative(e.path(), COPY), to = fs::path(dir) / rel;
        if (e.is_directory()) fs::create_directories(to);
        else if (rel.filename() != "p1.bin") {
            EXPECT_TRUE(link_or_copy(e.path().string(), to.string())) << to;
        }
    }
    std::string p1 = read_file(COPY + "/Data/rom/p1.bin");
    p1[0xA8444 ^ 1] ^= 0x01;   // the file keeps each word low byte first
    write_file(dir + "/Data/rom/p1.bin", p1);
    return dir;
}

TEST(HeadlessCheats, UnknownProgramRunsOnWithTheBloodEntryAlone)
{
    std::string copy = unknown_copy(), dir = fresh_dir("cheats_unknown");
    std::string log = dir + "/pokes.txt";
    std::string script = write_file(dir + "/start.txt", "0 1 start1\n");
    program_result r = run_program(BIN, {"--headless", "--roms", copy, "--frames", "8", "--blood",
                                         "--dump", "7", "--output", dir, "--script", script},
        {{"QM_CHEAT", CHEAT_LIST}, {"QM_DIPS", "8001"}, {"QM_DEVMODE", ""},
         {"QM_SPAWN_POKES", log}, {"QM_MISSION_ONCE", "2"}, {"QM_START_MISSION", "3"}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("frames: 8 in "), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "QM_CHEAT: lives not applied at frame 0 (not in game)\n"
              "QM_CHEAT: lives not applied at frame 2 (not in game)\n"
              "QM_CHEAT: bombs not applied at frame 2 (not in game)\n"
              "QM_CHEAT: weapon not applied at frame 2 (not in game)\n"
              "QM_CHEAT: soldier not applied at frame 3 (not in game)\n"
              "QM_CHEAT: form not applied at frame 3 (not in game)\n"
              "QM_CHEAT: vehicle not applied at frame 4 (not in game)\n");
    std::string ram = dump_of(dir, 7);
    EXPECT_EQ(byte_at(ram, 0x100A89), 3u);
    EXPECT_EQ(byte_at(ram, 0x10EDF1), 2u);
    EXPECT_EQ(byte_at(ram, 0x10EDEE), 0u);
    EXPECT_EQ(byte_at(ram, 0x100A88), 0u);
    EXPECT_EQ(word_at(ram, 0x10EDF2), 0u);
    EXPECT_EQ(byte_at(ram, 0x100042), 0u);
    EXPECT_EQ(word_at(ram, 0x10ED62), 0u);
    EXPECT_EQ(word_at(ram, 0x100044), 0u);
    EXPECT_EQ(word_at(ram, 0x100046), 0u);
    EXPECT_EQ(word_at(ram, 0x10004A), 0x0100u);   // blood, set without the test
    EXPECT_EQ(read_file(log), "");
    EXPECT_TRUE(lines_starting(r.out, "start mission").empty());
}

TEST(RomTools, FindPlacesWithASteamRoot)
{
    std::string root = fresh_dir("steam");
    fs::create_directories(root + "/steamapps/common/Korvan4/Data/rom");
    fs::create_directories(root + "/steamapps/common/Other");
    fs::copy_file(COPY + "/Data/rom/p1.bin", root + "/steamapps/common/Korvan4/Data/rom/p1.bin");
    program_result r = run_program(BIN, {"--headless", "--frames", "1"},
                                   {{"QM_FIND_PLACES", "1"}, {"QM_STEAM_ROOT", root}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(forward_slashes(r.out), "place: " + root + "/steamapps/common/Korvan4\n");

    r = run_program(BIN, {"--headless", "--frames", "1"},
                    {{"QM_FIND_PLACES", "1"}, {"QM_STEAM_ROOT", fresh_dir("empty_steam")}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
}

TEST(RomTools, InformationThenTheRunGoesOn)
{
    program_result r = headless({"--frames", "2"}, {{"QM_ROMS_INFO", "1"}});
    EXPECT_EQ(r.code, 0);
    std::vector<std::string> out = lines_of(r.out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], "PC release files (Olvenic), GOG program, BIOS synthetic");
    EXPECT_EQ(out[1], "interpreter");
    EXPECT_EQ(out[2], "profile supported");
    EXPECT_EQ(out[3].rfind("frames: 2 in ", 0), 0u);
}

TEST(RomTools, CompareTwoCopies)
{
    program_result r = headless({"--frames", "1"}, {{"QM_COMPARE_ROMS", COPY}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "PC release files (Olvenic), GOG program, BIOS synthetic\n"
              "p         identical\nbios      identical\nfix_game  identical\n"
              "fix_bios  identical\ntiles     identical\nzoom      identical\n"
              "z80       identical\nadpcm     identical\n");

    r = headless({"--frames", "1"}, {{"QM_COMPARE_ROMS", COPY}, {"QM_COMPARE_KNOWN", "bios,zoom"}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              "PC release files (Olvenic), GOG program, BIOS synthetic\n"
              "p         identical\nbios      identical (known difference)\n");

    std::string other = changed_copy();
    r = headless({"--frames", "1"}, {{"QM_COMPARE_ROMS", other}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              "PC release files (Olvenic), unknown program, BIOS synthetic (unverified)\n"
              "p         DIFFERENT\n");

    r = headless({"--frames", "1"}, {{"QM_COMPARE_ROMS", other}, {"QM_COMPARE_KNOWN", "zz,p"}});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(lines_of(r.out).size(), 9u);
    EXPECT_EQ(lines_of(r.out)[1], "p         DIFFERENT (known difference)");

    r = headless({"--frames", "1"}, {{"QM_COMPARE_ROMS", "/nonexistent"}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "No Korvan 4 files found in /nonexistent\n");
}

TEST(RomTools, DumpTheRoms)
{
    std::string dir = fresh_dir("dump");
    program_result r = headless({"--frames", "1"}, {{"QM_ROMS_INFO", "1"}, {"QM_DUMP_ROMS", dir}});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::pair<const char*, uintmax_t> files[] = {
        {"p", 0x500000}, {"bios", 0x20000}, {"fix_game", 0x80000}, {"fix_bios", 0x20000},
        {"tiles", 0x3000000}, {"zoom", 0x20000}, {"z80", 0x20000}, {"adpcm", 0x1000000}};
    std::string want = "PC release files (Olvenic), GOG program, BIOS synthetic\ninterpreter\n"
                       "profile supported\n";
    for (const auto& [name, size] : files) {
        std::string path = dir + "/" + name + ".bin";
        EXPECT_EQ(fs::file_size(path), size) << name;
        want += path + " " + std::to_string(size) + " bytes\n";
    }
    EXPECT_EQ(r.out, want);
    // The program region in the machine's byte order: the cartridge's first long is its SSP.
    std::string p = read_file(dir + "/p.bin");
    EXPECT_EQ(p.substr(0, 4), std::string("\x00\x10\xF3\x00", 4));

    r = headless({"--frames", "1"}, {{"QM_DUMP_ROMS", dir + "/missing"}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "could not write " + dir + "/missing/p.bin\n");
    EXPECT_EQ(r.out, "");
}

}  // namespace
