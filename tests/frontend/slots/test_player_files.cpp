// The player's files with something else in their places: folders, pipes,
// devices, another user's file that cannot be read, pictures of the wrong
// size. Every case runs in a child process with a time limit, so a read that
// blocks or crashes fails its row instead of the whole program. Windows has
// no FIFOs, no /dev, no switch of user and no limits on a process's files
// or memory: there the cases and kinds that need them are skipped.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "extras/progress.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "frontend/window_handles.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "menu/logo.h"
#include "menu/sound_tables.h"
#include "services/config.h"
#include "services/config_file.h"
#include "services/file_read.h"
#include "services/file_write.h"
#include "services/lang.h"
#include "services/notice.h"
#include "services/png_file.h"
#include "shell/window.h"
#include "standin.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
enum : uid_t { NOBODY = 65534 };
#endif

struct child_result {
    int code = -1;    // the body's result; -1 when it hung (killed at its limit) or died
    int died = 0;     // 128 + the signal that ended it (on Windows its exception's code)
    std::string err;  // what it said on stderr
};

std::string ended(const child_result& r)
{
    return r.died ? "ended by " + std::to_string(r.died) + " (128 + a signal)" : r.code == -1 ? "it hung" : "";
}

// Runs body in a child process, as another user when as_other (the tests
// run as root: the user nobody; otherwise the file is made unreadable to
// its own user), for at most `seconds`.
child_result in_child(bool as_other, const std::function<int()>& body, int seconds = 10)
{
    child_result r;
    int code = ::in_child(
        [&] {
#ifndef _WIN32
            if (as_other && geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) return 121;
#endif
            return body();
        },
        seconds, &r.err);
    if (code >= 0 && code < 128) r.code = code;
    else if (code != -1) r.died = code;
    return r;
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// A folder another user may write in: the other user could replace any
// file in it, so only the program's own refusal keeps one.
std::string shared_dir(const std::string& name)
{
    chmod(scratch_root().c_str(), 0755);
    std::string d = fresh_dir(name);
    chmod(d.c_str(), 0777);
    return d + "/";
}

// What stands at the file's place.
enum kind { FOLDER, FIFO, DEV_ZERO, DEV_FULL, UNREADABLE };
const char* kind_name(kind k)
{
    static const char* NAMES[] = {"a folder", "a FIFO", "a link to /dev/zero", "a link to /dev/full",
                                  "another user's file"};
    return NAMES[k];
}

// Why a kind of place cannot be made here; "" when it can. Windows has
// folders alone: no FIFOs, no /dev, and under Wine every file is readable
// to every user.
const char* absent(kind k)
{
#ifdef _WIN32
    if (k != FOLDER)
        return "Windows has no pipe or device at a file's name in a folder, and (under Wine) no file another "
               "user cannot read";
#endif
    return "";
}

void put(kind k, const std::string& path, const std::string& text)
{
    switch (k) {
    case FOLDER: fs::create_directory(path); break;
#ifndef _WIN32
    case FIFO: ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << strerror(errno); break;
    case DEV_ZERO: fs::create_symlink("/dev/zero", path); break;
    case DEV_FULL: fs::create_symlink("/dev/full", path); break;
    case UNREADABLE:
        write_file(path, text);
        chmod(path.c_str(), geteuid() == 0 ? 0600 : 0);
        break;
#else
    default: FAIL() << "no such place on Windows";
#endif
    }
}

// Whether the place holds what put() left there.
bool unchanged(kind k, const std::string& path, const std::string& text)
{
    std::error_code ec;
    fs::file_status s = fs::symlink_status(path, ec);
    switch (k) {
    case FOLDER: return s.type() == fs::file_type::directory;
    case FIFO: return s.type() == fs::file_type::fifo;
    case DEV_ZERO: return s.type() == fs::file_type::symlink && fs::read_symlink(path) == "/dev/zero";
    case DEV_FULL: return s.type() == fs::file_type::symlink && fs::read_symlink(path) == "/dev/full";
    case UNREADABLE: chmod(path.c_str(), 0600); return read_file(path) == text;
    }
    return false;
}

class PlayerFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin_boot(4));
        config_defaults(&cfg);
        lang_set(LANG_EN);
        arc = {};
        notice[0] = 0;
    }
    void TearDown() override { pref_dir[0] = 0; }
};

// Each file the window program reads at start-up and writes later, read
// and written as the program does.
struct user_file {
    const char* name;
    std::function<void(const std::string&)> read_and_write;
};

const user_file FILES[] = {
    {"korvan4.ini",
     [](const std::string& p) {
         config_load(&cfg, p.c_str());
         config_save(&cfg, p.c_str());
     }},
    {"sram.bin",
     [](const std::string& p) {
         snprintf(pref_dir, sizeof pref_dir, "%s", fs::path(p).parent_path().string().append("/").c_str());
         sram_read();
         sram_write();
     }},
    {"progress.ini",
     [](const std::string& p) {
         progress_reset();
         progress_load(p.c_str());
         progress_unlock_rush();
     }},
    {"records.ini",
     [](const std::string& p) {
         records_reset();
         records_load(p.c_str());
         records_arcade(1000, 1);
     }},
    {"sounds.ini",
     [](const std::string& p) {
         sounds_init(nullptr, p.c_str());
         user_save();
     }},
};

// Unreadable, or no regular file: the read ends at once, says so once, and
// the later write leaves the place as it was.
TEST_F(PlayerFiles, WhatCannotBeReadIsNamedOnceAndNeverReplaced)
{
    const std::string TEXT = "; the player's own\n";
    std::string skipped;
    for (kind k : {FOLDER, FIFO, DEV_ZERO, DEV_FULL, UNREADABLE})
        for (const user_file& f : FILES) {
            SCOPED_TRACE(std::string(f.name) + " as " + kind_name(k));
            if (*absent(k)) {
                skipped = absent(k);
                continue;
            }
            std::string dir = shared_dir(std::string("files_") + std::to_string(k));
            std::string path = dir + f.name;
            put(k, path, TEXT);
            child_result r = in_child(k == UNREADABLE, [&] {
                f.read_and_write(path);
                return 0;
            });
            EXPECT_EQ(r.code, 0) << ended(r);
            EXPECT_EQ(count(r.err, path + " cannot be read"), 1) << r.err;
            EXPECT_TRUE(unchanged(k, path, TEXT));
            EXPECT_TRUE(temporaries_beside(path).empty());
        }
    if (!skipped.empty()) GTEST_SKIP() << skipped << "; the folders ran";
}

// The text files, each with a first line its reader takes, then grown
// sparse to 1 TiB (no disk used): a read to the end would hold start-up for
// hours. Each is refused at once, set nothing, and stays as it was.
TEST_F(PlayerFiles, ATextFileFarLongerThanTheProgramWritesCannotBeRead)
{
    struct row {
        const char* name;
        const char* first;
        std::function<int(const std::string&)> read_and_write;   // 0 when nothing was set
    } rows[] = {
        {"korvan4.ini", "[video]\nscale=5\n",
         [](const std::string& p) {
             config_defaults(&cfg);
             config_load(&cfg, p.c_str());
             config_save(&cfg, p.c_str());
             return cfg.scale == 5;
         }},
        {"progress.ini", "unlocked=3\n",
         [](const std::string& p) {
             progress_reset();
             progress_load(p.c_str());
             progress_unlock_rush();
             return progress_unlocked() != 1;
         }},
        {"records.ini", "arcade=77,2\n",
         [](const std::string& p) {
             records_reset();
             records_load(p.c_str());
             bool set = records_arcade_score() != 0;
             records_arcade(1000, 1);
             return (int)set;
         }},
        {"sounds.ini", "[names]\n0101=Long\n",
         [](const std::string& p) {
             sounds_init(nullptr, p.c_str());
             user_save();
             return 0;
         }},
        {"resume.ini", "score=9\n",
         [](const std::string& p) {
             snprintf(pref_dir, sizeof pref_dir, "%s", fs::path(p).parent_path().string().append("/").c_str());
             resume_info info;
             return fe_resume_info(&info);
         }},
    };
    const uint64_t SIZE = (uint64_t)1 << 40;
    for (const row& f : rows) {
        SCOPED_TRACE(f.name);
        std::string path = fresh_dir("sparse") + "/" + f.name;
        write_file(path, f.first);
        ASSERT_TRUE(resize_file(path, SIZE)) << strerror(errno);
        child_result r = in_child(false, [&] { return f.read_and_write(path); });
        EXPECT_EQ(r.code, 0) << ended(r);
        EXPECT_EQ(count(r.err, path + " cannot be read (longer than 1 MiB)"), 1) << r.err;
        std::error_code ec;
        EXPECT_EQ(fs::file_size(path, ec), SIZE) << "replaced";
        EXPECT_FALSE(file_exists(path + ".tmp"));
    }
}

// A write that fails is reported once, for the window to say; one that
// works reports nothing.
TEST_F(PlayerFiles, FailedSavesAreReportedOnce)
{
    struct row {
        const char* what;
        std::function<void(const char*)> load_and_save;
        std::function<int()> take;
    } rows[] = {
        {"progress", [](const char* p) { progress_reset(); progress_load(p); progress_unlock_rush(); },
         progress_take_write_failed},
        {"records", [](const char* p) { records_reset(); records_load(p); records_arcade(500, 1); },
         records_take_write_failed},
        {"sound names", [](const char* p) { sounds_init(nullptr, p); user_save(); }, sounds_take_write_failed},
        {"settings", [](const char* p) { snprintf(cfg_path, sizeof cfg_path, "%s", p); fe_save_config(); },
         fe_take_settings_write_failed},
    };
    std::string dir = fresh_dir("failed_saves") + "/";
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        r.load_and_save((dir + r.what).c_str());
        EXPECT_EQ(r.take(), 0) << "written";
        r.load_and_save((dir + "no such folder/" + r.what).c_str());
        EXPECT_EQ(r.take(), 1);
        EXPECT_EQ(r.take(), 0) << "once";
    }
    progress_reset();
    records_reset();
    cfg_path[0] = 0;
}

// The slot keys and Continue: what is not a regular file holds no game, and
// the machine is left alone.
TEST_F(PlayerFiles, ASlotThatIsNoFileIsEmpty)
{
    std::string dir = shared_dir("slots");
    snprintf(pref_dir, sizeof pref_dir, "%s", dir.c_str());
    int slot = 1;
    std::string skipped;
    for (kind k : {FOLDER, FIFO, DEV_ZERO, DEV_FULL, UNREADABLE}) {
        SCOPED_TRACE(kind_name(k));
        if (*absent(k)) {
            skipped = absent(k);
            continue;
        }
        std::string path = dir + "state_" + std::to_string(slot) + ".bin";
        put(k, path, "state");
        cfg.slot = slot;
        child_result r = in_child(k == UNREADABLE, [&] {
            std::vector<uint8_t> before(sizeof vx);
            memcpy(before.data(), &vx, sizeof vx);
            fe_state_load();
            bool same = memcmp(before.data(), &vx, sizeof vx) == 0;
            std::string expected = "Slot " + std::to_string(slot) + " is empty";
            return same && expected == notice ? 0 : 1;
        });
        EXPECT_EQ(r.code, 0) << (r.code == -1 ? ended(r) : "another notice or a change");
        slot++;
    }
    // The same for Continue, whatever the start page was told, and for the
    // start page's text of the last game.
#ifdef _WIN32
    // Folders: Windows has no FIFOs or /dev.
    put(FOLDER, dir + "resume.bin", "");
    put(FOLDER, dir + "resume.ini", "");
#else
    put(FIFO, dir + "resume.bin", "");
    put(DEV_ZERO, dir + "resume.ini", "");
#endif
    child_result r = in_child(false, [&] {
        resume_info info;
        bool refused = fe_resume() == 0 && strcmp(notice, "Could not continue the last game") == 0;
        return refused && fe_resume_info(&info) == 0 ? 0 : 1;
    });
    EXPECT_EQ(r.code, 0) << ended(r);
    if (!skipped.empty()) GTEST_SKIP() << skipped << "; the folders ran";
}

// State first: when it cannot be written, the picture and the text still
// describe the state that Continue would restore.
TEST_F(PlayerFiles, AResumeStateThatCannotBeWrittenLeavesItsPictureAndText)
{
    std::string dir = fresh_dir("resume_order") + "/";
    snprintf(pref_dir, sizeof pref_dir, "%s", dir.c_str());
    resume_save();
    std::string ini = read_file(dir + "resume.ini");
    std::vector<uint8_t> png = read_bytes(dir + "resume.png"), state = read_bytes(dir + "resume.bin");
    ASSERT_FALSE(png.empty());
    ASSERT_GT(state.size(), png.size() * 2);
    standin_frames(30);
#ifdef _WIN32
    {
        // The state held open: Windows has no limit on a file's size.
        held_open held({dir + "resume.bin"});
        SDL_Delay(5);   // a later time in the text
        resume_save();
    }
#else
    child_result r = in_child(false, [&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit small = {(rlim_t)state.size() / 2, (rlim_t)state.size() / 2};
        setrlimit(RLIMIT_FSIZE, &small);
        SDL_Delay(5);   // a later time in the text
        resume_save();
        return 0;
    });
    EXPECT_EQ(r.code, 0);
#endif
    EXPECT_EQ(read_bytes(dir + "resume.bin"), state);
    EXPECT_EQ(read_file(dir + "resume.ini"), ini);
    EXPECT_EQ(read_bytes(dir + "resume.png"), png);
}

// A picture made at a size, saved as PNG.
void save_picture(const std::string& path, int w, int h)
{
    SDL_Surface* s = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    memset(s->pixels, 0x80, (size_t)s->pitch * (size_t)h);
    ASSERT_TRUE(platform_save_png(s, path.c_str()));
    SDL_DestroySurface(s);
}


// The picture is encoded into the temporary file already made: a racing
// process that puts a link to a file outside in place of each new
// temporary file never gets the picture written there, and the picture
// at the final name is always a whole one (or the earlier one).
TEST_F(PlayerFiles, APictureIsNeverWrittenThroughALinkRacingIn)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no inotify for the racer to follow the writer's files";
#else
    std::string dir = fresh_dir("png_race"), outside = fresh_dir("png_race_outside");
    std::string path = dir + "/resume.png", victim = outside + "/victim";
    write_file(victim, "keep me");
    child_result r = in_child(false, [&] {
        int saved = 0, failed = 0;
        {
            link_racer racer(dir, "resume.png.", victim);
            // On a busy machine the racer may need more tries to get in.
            for (int i = 0; (i < 30 || racer.swaps == 0) && i < 2000; i++) {
                if (picture_save_png(path.c_str()) == 0) saved++;
                else failed++;
                if (fs::is_symlink(path)) return 3;
            }
            int swaps = racer.stop();
            // A swap that comes once the picture is in place costs no save.
            if (swaps == 0 || failed > swaps) return 4;
        }
        // Each save either lands whole or leaves the earlier picture; with
        // the racer gone the next one lands.
        if (saved > 0 && read_file(path).substr(1, 3) != "PNG") return 5;
        return picture_save_png(path.c_str()) == 0 && read_file(path).substr(1, 3) == "PNG" ? 0 : 6;
    }, 30);
    EXPECT_EQ(r.code, 0) << ended(r) << " " << r.err;
    EXPECT_EQ(read_file(victim), "keep me");
#endif
}

// A PNG whose header asks for 16384 x 16384 pixels, in a few bytes.
std::vector<uint8_t> huge_header(void)
{
    std::string path = scratch_path("tiny.png");
    save_picture(path, 1, 1);
    std::vector<uint8_t> b = read_bytes(path);
    const uint8_t SIZE[8] = {0, 0, 0x40, 0, 0, 0, 0x40, 0};
    memcpy(b.data() + 16, SIZE, 8);
    return b;
}

void put_chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    uint32_t n = (uint32_t)data.size();
    const uint8_t len[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    png.insert(png.end(), len, len + 4);
    size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uint32_t crc = (uint32_t)crc32(0, png.data() + at, (uInt)(data.size() + 4));
    const uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    png.insert(png.end(), c, c + 4);
}

// The deflated form of `size` zero bytes that stands on its own (a full
// flush): copies of it in a row unpack to that many zeros each.
std::vector<uint8_t> deflated_zeros(z_stream* z, size_t size)
{
    std::vector<uint8_t> zeros(size), out(size + 1024);
    z->next_in = zeros.data();
    z->avail_in = (uInt)size;
    z->next_out = out.data();
    z->avail_out = (uInt)out.size();
    EXPECT_EQ(deflate(z, Z_FULL_FLUSH), Z_OK);
    out.erase(out.end() - z->avail_out, out.end());   // what deflate left unused
    return out;
}

// A black w x h RGB picture as PNG, its zero rows deflated; then `run_on`
// more MiB of zeros in the same stream, past the rows. Built from copies,
// so that gigabytes of image data take a few megabytes and no time.
std::vector<uint8_t> black_png(uint32_t w, uint32_t h, int run_on = 0)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    std::vector<uint8_t> ihdr = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                 uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h),
                                 8, 2, 0, 0, 0};
    put_chunk(png, "IHDR", ihdr);
    z_stream z = {};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    std::vector<uint8_t> idat = deflated_zeros(&z, 0);   // the stream's header
    const size_t row = 1 + (size_t)w * 3, mib = 1 << 20;
    std::vector<uint8_t> one_row = deflated_zeros(&z, row), one_mib = deflated_zeros(&z, mib);
    uLong sum = adler32(0, nullptr, 0), row_sum = adler32_z(1, std::vector<uint8_t>(row).data(), row);
    uLong mib_sum = adler32_z(1, std::vector<uint8_t>(mib).data(), mib);
    for (uint32_t y = 0; y < h; y++) {
        idat.insert(idat.end(), one_row.begin(), one_row.end());
        sum = adler32_combine(sum, row_sum, (z_off_t)row);
    }
    for (int i = 0; i < run_on; i++) {
        idat.insert(idat.end(), one_mib.begin(), one_mib.end());
        sum = adler32_combine(sum, mib_sum, (z_off_t)mib);
    }
    uint8_t end[64];
    z.next_in = nullptr;
    z.avail_in = 0;
    z.next_out = end;
    z.avail_out = sizeof end;
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    size_t n = sizeof end - z.avail_out;
    deflateEnd(&z);
    // The last block, then the sum of all that the copies unpack to.
    idat.insert(idat.end(), end, end + n - 4);
    const uint8_t s4[4] = {uint8_t(sum >> 24), uint8_t(sum >> 16), uint8_t(sum >> 8), uint8_t(sum)};
    idat.insert(idat.end(), s4, s4 + 4);
    put_chunk(png, "IDAT", idat);
    put_chunk(png, "IEND", {});
    return png;
}

#ifndef _WIN32
// The data this process has mapped, in bytes, as RLIMIT_DATA counts it.
long data_bytes(void)
{
    std::string status = read_file("/proc/self/status");
    size_t at = status.find("VmData:");
    return at == std::string::npos ? 0 : atol(status.c_str() + at + 7) * 1024L;
}
#endif

TEST_F(PlayerFiles, PicturesAreMeasuredBeforeTheyAreDecoded)
{
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> huge = huge_header();
    EXPECT_EQ(host_png_size(huge.data(), huge.size(), &w, &h), 1);
    EXPECT_EQ(w, 16384u);
    EXPECT_EQ(h, 16384u);
    EXPECT_EQ(host_png_size(huge.data(), 23, &w, &h), 0) << "cut short";
    EXPECT_EQ(host_png_size("GIF89a, not a PNG at all", 24, &w, &h), 0);

    SDL_Surface* target = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    render = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(render, nullptr) << SDL_GetError();
    std::string dir = fresh_dir("thumbs") + "/";
    snprintf(pref_dir, sizeof pref_dir, "%s", dir.c_str());
    struct row {
        const char* what;
        int w, h;        // 0: the huge header; negative: a real picture of that size, all black
        bool shown;
    } rows[] = {
        {"the board's size", 320, 224, true},
        {"smaller", 160, 112, false},
        {"wider", 640, 224, false},
        {"huge", 0, 0, false},
        {"black, the board's size", -320, -224, true},
        {"a real 8192 x 8192 picture", -8192, -8192, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        resume_save();   // starts the thumbnail over
        if (r.w > 0) save_picture(dir + "resume.png", r.w, r.h);
        else if (r.w == 0) write_file(dir + "resume.png", std::string(huge.begin(), huge.end()));
        else {
            std::vector<uint8_t> png = black_png((uint32_t)-r.w, (uint32_t)-r.h);
            write_file(dir + "resume.png", std::string(png.begin(), png.end()));
        }
        // Decoding the large one would take 256 MiB: in a child whose
        // memory is bounded, and whose peak use is measured.
        child_result c = in_child(false, [&] {
            long long before = peak_memory();
#ifndef _WIN32
            // Windows has no such bound: there the peak alone tells.
            rlim_t most = (rlim_t)data_bytes() + (512UL << 20);
            rlimit bound = {most, most};
            setrlimit(RLIMIT_DATA, &bound);
#endif
            bool shown = fe_resume_thumbnail() != nullptr;
            long long grew = peak_memory() - before;
            fprintf(stderr, "the peak memory grew by %lld bytes\n", grew);
            return shown != r.shown ? 1 : grew > (32LL << 20) ? 2 : 0;
        });
        EXPECT_EQ(c.code, 0) << c.err;
    }
    resume_save();
    SDL_DestroyRenderer(render);
    render = nullptr;
    SDL_DestroySurface(target);
}

// A picture of the board's size whose image data runs on past its rows
// (7 MiB of deflated zeros, inside the file cap): refused once its rows are
// through, not unpacked to its end, some 7 GiB, for half a minute.
TEST_F(PlayerFiles, APictureWhoseDataRunsOnIsNotUnpackedToItsEnd)
{
    std::vector<uint8_t> png = black_png(320, 224, 7 << 10);
    ASSERT_LT(png.size(), (size_t)PNG_FILE_MAX);
    std::string path = write_file(scratch_path("runs_on.png"), std::string(png.begin(), png.end()));
    child_result c = in_child(false, [&] {
        int sized = 1;
        SDL_Surface* s = host_load_png(path.c_str(), 320, 224, true, &sized);
        return s == nullptr ? 0 : 1;
    }, 10);
    EXPECT_EQ(c.code, 0) << (c.code == -1 && !c.died ? "it took more than 10 s" : ended(c) + c.err);
}

// The title logo: at most the board's size; a larger one is the player's
// and stays, while this run shows the logo it takes from the game.
TEST_F(PlayerFiles, ATitleLogoLargerThanTheBoardIsKept)
{
    SDL_Surface* target = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    std::string dir = fresh_dir("logo") + "/";
    struct row {
        const char* what;
        int w, h;   // 0: the huge header
        bool longer;   // grown one byte past the file cap
        const char* why;
    } rows[] = {
        {"the board's size", 320, 224, false, ""},
        {"smaller", 200, 100, false, ""},
        {"taller", 320, 448, false, "(a picture larger than 320x224)"},
        {"huge", 0, 0, false, "(a picture larger than 320x224)"},
        {"small in a file past the cap", 17, 13, true, "(longer than 8 MiB)"},
    };
    std::vector<uint8_t> huge = huge_header();
    for (const row& w : rows) {
        SCOPED_TRACE(w.what);
        std::string path = dir + w.what + ".png";
        if (w.w) save_picture(path, w.w, w.h);
        else write_file(path, std::string(huge.begin(), huge.end()));
        if (w.longer) {
            ASSERT_TRUE(resize_file(path, PNG_FILE_MAX + 1));
        }
        std::vector<uint8_t> before = read_bytes(path);
        bool fits = w.w && w.w <= 320 && w.h <= 224 && !w.longer;
        child_result c = in_child(false, [&] {
            if (logo_prepare(r, path.c_str()) != 0) return 1;
            float tw = 0, th = 0;
            SDL_GetTextureSize(logo_texture(), &tw, &th);
            logo_destroy();
            bool as_file = (int)tw == w.w && (int)th == w.h;
            return as_file == fits ? 0 : 2;
        });
        EXPECT_EQ(c.code, 0) << c.err;
        EXPECT_EQ(read_bytes(path), before);
        EXPECT_EQ(count(c.err, path + " cannot be read"), fits ? 0 : 1) << c.err;
        if (!fits) {
            EXPECT_EQ(count(c.err, path + " cannot be read " + w.why), 1) << c.err;
        }
    }
    SDL_DestroyRenderer(r);
    SDL_DestroySurface(target);
}

}  // namespace
