// The quick-save slots and the resume files on the stand-in game of the
// synthetic copy, in a preferences folder of the test's own: the notices,
// the older slot names, refused states, what a load resets, the resume
// description and thumbnail, the game readouts and the autosave rule.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "extras/bosses.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "gamedata/file_io.h"
#include "machine/runtime.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "menu/menu.h"
#include "services/config.h"
#include "services/file_write.h"
#include "services/lang.h"
#include "services/notice.h"
#include "shell/window.h"
#include "standin.h"
#include "tests/support/files.h"
#include "tests/support/window_capture.h"

namespace fs = std::filesystem;

#ifndef _WIN32
// A disk that fills at one file of the streamed writes (the resume picture
// and text): once the temporary file of the name armed here is open, a
// file-size limit of 0 makes every write into it fail (SIGXFSZ ignored, so
// the write fails as on a full disk); the next file opened lifts it. The
// opens reach it through the link's --wrap.
static const char* full_at;   // a file name; null: none
static rlimit full_lifted;
static bool full_on;

extern "C" int __real__Z16host_atomic_openP16host_atomic_filePKcS2_(host_atomic_file* a, const char* path,
                                                                   const char* mode);
extern "C" int __wrap__Z16host_atomic_openP16host_atomic_filePKcS2_(host_atomic_file* a, const char* path,
                                                                   const char* mode)
{
    if (full_on) setrlimit(RLIMIT_FSIZE, &full_lifted);
    full_on = false;
    int r = __real__Z16host_atomic_openP16host_atomic_filePKcS2_(a, path, mode);
    const char* name = strrchr(path, '/');
    if (r == 0 && full_at && strcmp(name ? name + 1 : path, full_at) == 0) {
        rlimit none = full_lifted;
        none.rlim_cur = 0;
        full_on = setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    return r;
}
#endif

namespace {

#ifndef _WIN32
// Calls f with the disk full at the file name.
void with_disk_full_at(const char* name, const std::function<void()>& f)
{
    getrlimit(RLIMIT_FSIZE, &full_lifted);
    sighandler_t was = signal(SIGXFSZ, SIG_IGN);
    full_at = name;
    f();
    full_at = nullptr;
    if (full_on) setrlimit(RLIMIT_FSIZE, &full_lifted);
    full_on = false;
    signal(SIGXFSZ, was);
}
#endif

enum : uint32_t { MISSION_BYTE = 0x100BCC, SCORE = 0x1066D8, P2_STATE = SI_PLAYER_STATE + 1 };

std::vector<uint8_t> state_now(void)
{
    uint64_t size = 0;
    uint8_t* s = vx_state_save(&size);
    std::vector<uint8_t> v(s, s + size);
    free(s);
    return v;
}

void put_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

// The machine as a load would change it: the records a state holds.
std::vector<uint8_t> machine_bytes(void)
{
    std::vector<uint8_t> v(sizeof vx + sizeof vx_cpu);
    memcpy(v.data(), &vx, sizeof vx);
    memcpy(v.data() + sizeof vx, &vx_cpu, sizeof vx_cpu);
    return v;
}

// Removes a folder and all in it through the program's own calls, which
// take paths past MAX_PATH.
void remove_tree(const std::string& path)
{
    std::vector<std::string> names;
    gd_list_dir(path.c_str(), [](void* c, const char* n) { ((std::vector<std::string>*)c)->push_back(n); }, &names);
    for (const std::string& n : names) {
        std::string p = path + (path.back() == '/' ? "" : "/") + n;
        if (gd_kind(p.c_str(), nullptr) == GD_KIND_DIR) remove_tree(p);
        else gd_remove(p.c_str());
    }
    gd_remove(path.c_str());
}

class Slots : public testing::Test {
protected:
    void SetUp() override
    {
        window_wire();   // the operations reach the menus as in the program
        ASSERT_TRUE(standin_boot(4));
        dir = fresh_dir("slots") + "/";
        snprintf(pref_dir, sizeof pref_dir, "%s", dir.c_str());
        config_defaults(&cfg);
        lang_set(LANG_EN);
        arc = {};
        resume_writes = 1;
        boot_until = 0;
        notice[0] = 0;
    }
    void TearDown() override
    {
        arc = {};
        pref_dir[0] = 0;
    }
    std::string dir;
};

TEST_F(Slots, TheOlderSlotNameIsRenamedOnlyWhenItIsAlone)
{
    // Two states told apart by their frame counter.
    std::vector<uint8_t> older = state_now();
    uint64_t older_frame = vx.frame;
    standin_frames(3);
    std::vector<uint8_t> newer = state_now();
    struct row {
        const char* what;
        bool has_new, has_old;
        bool save;               // else load
        uint64_t frame_after;    // the frame counter after a load
        bool old_stays;
    } rows[] = {
        {"only the old name, load", false, true, false, older_frame, false},
        {"both names, load", true, true, false, older_frame + 3, true},
        {"only the old name, save", false, true, true, 0, false},
        {"both names, save", true, true, true, 0, true},
    };
    cfg.slot = 3;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (r.has_new) put_bytes(dir + "state_3.bin", newer);
        if (r.has_old) put_bytes(dir + "estado_3.bin", older);
        vx.frame = 12345;
        if (r.save) {
            std::vector<uint8_t> now = state_now();
            fe_state_save();
            EXPECT_STREQ(notice, "State saved to slot 3");
            EXPECT_EQ(read_bytes(dir + "state_3.bin"), now);
        } else {
            fe_state_load();
            EXPECT_STREQ(notice, "State loaded from slot 3");
            EXPECT_EQ(vx.frame, r.frame_after);
        }
        EXPECT_EQ(file_exists(dir + "estado_3.bin"), r.old_stays);
        if (r.old_stays) {
            EXPECT_EQ(read_bytes(dir + "estado_3.bin"), older);
        }
        EXPECT_TRUE(temporaries_beside(dir + "state_3.bin").empty());
    }
}

// A preferences folder whose paths pass MAX_PATH (260 UTF-16 units on
// Windows) takes every file: a slot under its older name, moved and loaded,
// then saved; the resume files, continued; a screenshot in its own folder;
// and a copy in it, remembered by its whole path.
TEST_F(Slots, AFolderPastMaxPathTakesEveryFile)
{
    // Made and listed through the program's own calls: std::filesystem's
    // stop at MAX_PATH on Windows.
    remove_tree(dir);   // a run cut short leaves what fresh_dir cannot remove
    ASSERT_TRUE(gd_make_dir(dir.c_str()));
    std::string deep = dir;
    for (int i = 1; i <= 6; i++) {
        deep += "folder " + std::to_string(i) + " with a name long enough for the limit/";
        ASSERT_TRUE(gd_make_dir(deep.c_str())) << deep;
    }
    ASSERT_GT(deep.size(), 300u);
    ASSERT_TRUE(gd_make_dir((deep + "copy").c_str()));
    snprintf(pref_dir, sizeof pref_dir, "%s", deep.c_str());
    std::vector<uint8_t> older = state_now();
    put_bytes(deep + "estado_3.bin", older);
    standin_frames(3);
    cfg.slot = 3;
    EXPECT_EQ(fe_state_load(), 1);
    EXPECT_STREQ(notice, "State loaded from slot 3");
    EXPECT_EQ(state_now(), older);
    EXPECT_FALSE(file_exists(deep + "estado_3.bin"));
    fe_state_save();
    EXPECT_STREQ(notice, "State saved to slot 3");
    EXPECT_EQ(read_bytes(deep + "state_3.bin"), older);

    resume_save();
    EXPECT_EQ(fe_resume_available(), 1);
    resume_info info;
    EXPECT_EQ(fe_resume_info(&info), 1);
    standin_frames(2);
    EXPECT_EQ(fe_resume(), 1);
    EXPECT_EQ(state_now(), older);

    screenshot();
    EXPECT_STREQ(notice, "Screenshot saved");
    std::vector<std::string> shots;
    EXPECT_EQ(gd_list_dir((deep + "screenshots").c_str(),
                          [](void* c, const char* n) { ((std::vector<std::string>*)c)->push_back(n); }, &shots),
              0);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].substr(shots[0].size() - 4), ".png");

    remember_roms((deep + "copy/../copy").c_str());
    EXPECT_EQ(std::string(cfg.roms), fs::path(deep + "copy").lexically_normal().string());
    remove_tree(dir);
}

TEST_F(Slots, EachNoticeAndARefusedStateLeavesTheMachineAlone)
{
    std::vector<uint8_t> good = state_now();
    std::vector<uint8_t> foreign = good;
    foreign[8] ^= 1;                                  // another version
    std::vector<uint8_t> bad_magic = good;
    bad_magic[0] = 'X';
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    struct row {
        const char* what;
        int slot;
        bool arcade;
        const std::vector<uint8_t>* file;   // null: no file
        bool save;
        const char* notice;
    } rows[] = {
        {"save", 2, false, nullptr, true, "State saved to slot 2"},
        {"load", 2, false, &good, false, "State loaded from slot 2"},
        {"load, no file", 4, false, nullptr, false, "Slot 4 is empty"},
        {"load, another version", 5, false, &foreign, false, "Slot 5 is from another port version"},
        {"load, another magic", 5, false, &bad_magic, false, "Slot 5 is from another port version"},
        {"load, one byte short", 6, false, &cut, false, "Slot 6 is from another port version"},
        {"load, one byte long", 6, false, &longer, false, "Slot 6 is from another port version"},
        {"save in an arcade run", 7, true, nullptr, true, "Not in Arcade mode"},
        {"load in an arcade run", 7, true, &good, false, "Not in Arcade mode"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string path = dir + "state_" + std::to_string(r.slot) + ".bin";
        fs::remove(path);
        if (r.file) put_bytes(path, *r.file);
        cfg.slot = r.slot;
        arc.active = r.arcade;
        standin_frames(1);   // the machine moves away from the good state
        std::vector<uint8_t> before = machine_bytes();
        bool loaded = strncmp(r.notice, "State loaded", 12) == 0;
        if (r.save) fe_state_save();
        else EXPECT_EQ(fe_state_load(), loaded ? 1 : 0) << "the load answers whether it restored";
        EXPECT_STREQ(notice, r.notice);
        if (!loaded) {
            EXPECT_TRUE(machine_bytes() == before) << "the machine is unchanged";
        } else {
            EXPECT_EQ(state_now(), good);
        }
        if (r.arcade) {
            EXPECT_EQ(file_exists(path), r.file != nullptr) << "nothing written";
        }
    }

    // A zero-length file holds no game.
    write_file(dir + "state_8.bin", "");
    cfg.slot = 8;
    arc = {};
    EXPECT_EQ(fe_state_load(), 0);
    EXPECT_STREQ(notice, "Slot 8 is empty");

    // A folder that cannot take the file.
    snprintf(pref_dir, sizeof pref_dir, "%s", (dir + "missing/").c_str());
    cfg.slot = 9;
    fe_state_save();
    EXPECT_STREQ(notice, "Could not save slot 9");
}

// A write that fails half-way (the file size limit stops it) keeps the
// earlier save whole.
TEST_F(Slots, AFailedWriteKeepsTheEarlierSave)
{
    cfg.slot = 2;
    fe_state_save();
    ASSERT_STREQ(notice, "State saved to slot 2");
    resume_save();
    std::vector<uint8_t> slot = read_bytes(dir + "state_2.bin"), resume = read_bytes(dir + "resume.bin");
    standin_frames(2);
#ifdef _WIN32
    // The saves held open: Windows has no limit on a file's size.
    held_open held({dir + "state_2.bin", dir + "resume.bin"});
    fe_state_save();
    resume_save();
    held.let_go();
#else
    signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = slot.size() / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    fe_state_save();
    resume_save();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
#endif
    EXPECT_STREQ(notice, "Could not save slot 2");
    EXPECT_EQ(read_bytes(dir + "state_2.bin"), slot);
    EXPECT_EQ(read_bytes(dir + "resume.bin"), resume);
    EXPECT_TRUE(temporaries_beside(dir + "state_2.bin").empty());
    EXPECT_TRUE(temporaries_beside(dir + "resume.bin").empty());
    EXPECT_EQ(fe_resume(), 1) << "the earlier game still continues";
}

TEST_F(Slots, ALoadCancelsTheHiddenBootAndResetsTheTracking)
{
    // A clean record run of mission 1 under way, a boss followed, the boot hidden.
    struct row {
        const char* what;
        int how;   // 0 nothing loaded, 1 a slot, 2 the resume files
    } rows[] = {{"no load", 0}, {"slot", 1}, {"resume", 2}};
    cfg.slot = 1;
    set_ram(MISSION_BYTE, 0);
    fe_state_save();
    resume_save();
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        records_reset();
        set_ram(MISSION_BYTE, 0);
        set_ram(SI_PLAYER_STATE, 1);
        record_result res{};
        vx.frame = 100;
        EXPECT_EQ(records_frame(&res), 0);
        boss_slots[0].addr = 0x101000;
        boot_until = vx.frame + 300;
        if (r.how == 1) fe_state_load();
        if (r.how == 2) {
            EXPECT_EQ(fe_resume(), 1);
        }
        EXPECT_EQ(boot_until, r.how ? 0u : vx.frame + 300);
        EXPECT_EQ(boss_slots[0].addr, r.how ? 0u : 0x101000u);
        // Mission 1 ends: it counts only without the load.
        vx.frame = 4000;
        set_ram(MISSION_BYTE, 1);
        set_ram(SI_PLAYER_STATE, 1);
        ASSERT_EQ(records_frame(&res), 1);
        EXPECT_EQ(res.clean, r.how ? 0u : 1u);
    }
    boss_slots[0] = {};
}

TEST_F(Slots, ResumeDescriptionLines)
{
    struct row {
        const char* what;
        std::string text;   // "-": no file
        int ok;
        int32_t mission;
        uint32_t score;
        int64_t saved;
    } rows[] = {
        {"no file", "-", 0, 0, 0, 0},
        {"only a score", "score=1234\n", 1, 0, 1234, 0},
        {"all three", "mission=3\nscore=900\nsaved=1765432109876543210\n", 1, 3, 900, 1765432109876543210},
        {"later lines win", "mission=2\nscore=5\nsaved=7\nmission=4\nsaved=8\n", 1, 4, 5, 8},
        {"the low 32 bits", "mission=4294967298\nscore=4294967297\nsaved=-5\n", 1, 2, 1, -5},
        {"other lines ignored", "[resume]\nmission=x\nscore 3\nsaved=11", 1, 0, 0, 11},
        {"empty", "", 1, 0, 0, 0},
        {"a long line skipped whole", "score=5\n#" + std::string(126, '.') + "score=6\n", 1, 0, 5, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove(dir + "resume.ini");
        if (r.text != "-") write_file(dir + "resume.ini", r.text);
        resume_forget();   // the file changed behind the program's back
        resume_info info = {7, 7, 7};
        EXPECT_EQ(fe_resume_info(&info), r.ok);
        EXPECT_EQ(info.mission, r.mission);
        EXPECT_EQ(info.score, r.score);
        EXPECT_EQ(info.saved, r.saved);
    }
}

TEST_F(Slots, ResumeFilesAndContinue)
{
    EXPECT_EQ(fe_resume_available(), 0);
    EXPECT_EQ(fe_resume(), 0);
    EXPECT_STREQ(notice, "Could not continue the last game");
    write_file(dir + "resume.bin", "");
    EXPECT_EQ(fe_resume_available(), 0) << "a zero-length file";
    notice[0] = 0;
    EXPECT_EQ(fe_resume(), 0);
    EXPECT_STREQ(notice, "Could not continue the last game");

    // Mission 3, 12,340 points: the three files.
    set_ram(MISSION_BYTE, 2);
    const uint8_t bcd[4] = {0x00, 0x01, 0x23, 0x40};
    for (int i = 0; i < 4; i++) set_ram(SCORE + i, bcd[i]);
    SDL_Time before = 0, after = 0;
    SDL_GetCurrentTime(&before);
    std::vector<uint8_t> saved = state_now();
    resume_save();
    SDL_GetCurrentTime(&after);
    EXPECT_EQ(resume_next, vx.frame + 3551);
    EXPECT_EQ(fe_resume_available(), 1);
    EXPECT_EQ(read_bytes(dir + "resume.bin"), saved);
    resume_info info;
    ASSERT_EQ(fe_resume_info(&info), 1);
    EXPECT_EQ(info.mission, 3);
    EXPECT_EQ(info.score, 12340u);
    EXPECT_GE(info.saved, before);
    EXPECT_LE(info.saved, after);
    std::string ini = read_file(dir + "resume.ini");
    EXPECT_EQ(ini, "mission=3\nscore=12340\nsaved=" + std::to_string(info.saved) + "\n");
    picture png = load_png(dir + "resume.png");
    ASSERT_EQ(png.w, VX_WIDTH);
    ASSERT_EQ(png.h, VX_HEIGHT);
    int differ = 0;
    for (int i = 0; i < VX_WIDTH * VX_HEIGHT; i++) differ += (png.px[i] & 0xFFFFFF) != (vx.frame_argb[i] & 0xFFFFFF);
    EXPECT_EQ(differ, 0) << "the thumbnail is the machine's picture";
    for (const char* name : {"resume.bin", "resume.png", "resume.ini"})
        EXPECT_TRUE(temporaries_beside(dir + name).empty()) << name;

    // Continue: the machine as it was saved.
    standin_frames(5);
    notice[0] = 0;
    EXPECT_EQ(fe_resume(), 1);
    EXPECT_EQ(state_now(), saved);
    EXPECT_STREQ(notice, "") << "no notice on success";

    // A damaged resume.bin is refused and changes nothing.
    put_bytes(dir + "resume.bin", std::vector<uint8_t>(saved.begin(), saved.begin() + 100));
    std::vector<uint8_t> machine = machine_bytes();
    EXPECT_EQ(fe_resume(), 0);
    EXPECT_TRUE(machine_bytes() == machine);
}

TEST_F(Slots, TheThumbnailIsLookedForOncePerSave)
{
    SDL_Surface* target = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    render = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(render, nullptr) << SDL_GetError();
    resume_save();   // the cache starts over from here
    fs::remove(dir + "resume.png");
    resume_save();
    fs::remove(dir + "resume.png");
    // Missing now; a picture that appears later is not looked for again.
    resume_save();
    fs::copy_file(dir + "resume.png", dir + "kept.png");
    fs::remove(dir + "resume.png");
    EXPECT_EQ(fe_resume_thumbnail(), nullptr);
    fs::copy_file(dir + "kept.png", dir + "resume.png");
    EXPECT_EQ(fe_resume_thumbnail(), nullptr);
    // After the next save it is loaded, once.
    resume_save();
    SDL_Texture* t = fe_resume_thumbnail();
    ASSERT_NE(t, nullptr);
    fs::remove(dir + "resume.png");
    EXPECT_EQ(fe_resume_thumbnail(), t);
    float w = 0, h = 0;
    EXPECT_TRUE(SDL_GetTextureSize(t, &w, &h));
    EXPECT_EQ(w, VX_WIDTH);
    EXPECT_EQ(h, VX_HEIGHT);
    resume_save();   // releases the texture
    SDL_DestroyRenderer(render);
    render = nullptr;
    SDL_DestroySurface(target);
}

// The card asks on every pass: the text is read once after each save, even
// when the file changes in between.
TEST_F(Slots, TheDescriptionIsReadOncePerSave)
{
    set_ram(MISSION_BYTE, 1);
    resume_save();
    resume_info info;
    ASSERT_EQ(fe_resume_info(&info), 1);
    EXPECT_EQ(info.mission, 2);
    write_file(dir + "resume.ini", "mission=5\nscore=7\n");
    ASSERT_EQ(fe_resume_info(&info), 1);
    EXPECT_EQ(info.mission, 2) << "read again";
    fs::remove(dir + "resume.ini");
    EXPECT_EQ(fe_resume_info(&info), 1) << "looked for again";
    set_ram(MISSION_BYTE, 3);
    resume_save();
    ASSERT_EQ(fe_resume_info(&info), 1);
    EXPECT_EQ(info.mission, 4);
}

// A failure planted at each step of a resume save: what the card shows of
// the picture and the text is of the game that Continue loads.
TEST_F(Slots, AResumeSaveThatFailsLeavesNoCardOfAnotherGame)
{
    enum how { PROTECTED, FOLDER, FULL };
    struct row {
        const char* what;
        const char* name;   // where the failure is planted; null: none
        how way;            // a file this run may not write, a folder at the name, or a full disk there
        bool saved;         // Continue loads the new game
        bool picture, text; // the card shows them
    } rows[] = {
        {"the picture", "resume.png", PROTECTED, true, false, true},
        {"the text", "resume.ini", PROTECTED, true, true, false},
        {"the state", "resume.bin", PROTECTED, false, true, true},
        {"a folder at the picture's name", "resume.png", FOLDER, true, false, true},
        {"a folder at the text's name", "resume.ini", FOLDER, true, true, false},
        {"the disk full at the picture", "resume.png", FULL, true, false, true},
        {"the disk full at the text", "resume.ini", FULL, true, true, false},
        {"nothing in the way", nullptr, PROTECTED, true, true, true},
    };
    SDL_Surface* target = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    render = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(render, nullptr) << SDL_GetError();
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
#ifdef _WIN32
        if (r.way == FULL) continue;   // Windows has no limit on a file's size to fill the disk with
#endif
        dir = fresh_dir("resume_fails_" + std::to_string(n++)) + "/";
        snprintf(pref_dir, sizeof pref_dir, "%s", dir.c_str());
        // Each game is told by its mission and a mark in its picture.
        set_ram(MISSION_BYTE, 0);
        vx.frame_argb[0] = 0x111111;
        resume_save();
        std::vector<uint8_t> old_state = read_bytes(dir + "resume.bin");
        standin_frames(2);
        set_ram(MISSION_BYTE, 2);
        vx.frame_argb[0] = 0x222222;
        std::vector<uint8_t> new_state = state_now();
        if (r.name && r.way == FOLDER) {
            fs::remove(dir + r.name);
            fs::create_directory(dir + r.name);
        } else if (r.name && r.way == PROTECTED) {
            host_protect_path((dir + r.name).c_str());
        }
        if (r.way == FULL) {
#ifndef _WIN32
            with_disk_full_at(r.name, resume_save);
#endif
        } else {
            resume_save();
        }
        std::vector<uint8_t> state = read_bytes(dir + "resume.bin");
        bool saved = state == new_state;
        EXPECT_EQ(saved, r.saved);
        if (!saved && state != old_state) {
            ADD_FAILURE() << "resume.bin holds neither game";
            continue;
        }
        resume_info info;
        bool text = fe_resume_info(&info) == 1;
        EXPECT_EQ(text, r.text);
        if (text) {
            EXPECT_EQ(info.mission, saved ? 3 : 1);
        }
        bool picture = fe_resume_thumbnail() != nullptr;
        EXPECT_EQ(picture, r.picture);
        if (picture) {
            EXPECT_EQ(load_png(dir + "resume.png").at(0, 0), saved ? 0x222222u : 0x111111u);
        }
    }
    resume_forget();
    SDL_DestroyRenderer(render);
    render = nullptr;
    SDL_DestroySurface(target);
}

TEST_F(Slots, ScoreAndMissionReadouts)
{
    struct row {
        const char* what;
        uint8_t bcd[4];
        uint32_t score;
    } scores[] = {
        {"123,450", {0x00, 0x12, 0x34, 0x50}, 123450},
        {"zero", {0, 0, 0, 0}, 0},
        {"the most", {0x99, 0x99, 0x99, 0x99}, 99999999},
        {"the lowest digit pair", {0x00, 0x00, 0x00, 0x07}, 7},
    };
    for (const row& r : scores) {
        for (int i = 0; i < 4; i++) set_ram(SCORE + i, r.bcd[i]);
        EXPECT_EQ(fe_score_p1(), r.score) << r.what;
    }
    struct mrow {
        uint8_t byte;
        int mission;
    } missions[] = {{0, 1}, {1, 2}, {5, 6}, {6, 0}, {200, 0}};
    for (const mrow& r : missions) {
        set_ram(MISSION_BYTE, r.byte);
        EXPECT_EQ(fe_mission_now(), r.mission) << (int)r.byte;
    }
    // Without the profile's address, or on a game the profile does not know: 0.
    set_ram(MISSION_BYTE, 2);
    test_profile.score_bcd = 0;
    test_profile.mission_byte = 0;
    EXPECT_EQ(fe_score_p1(), 0u);
    EXPECT_EQ(fe_mission_now(), 0);
    test_profile.score_bcd = SCORE;
    test_profile.mission_byte = MISSION_BYTE;
    standin_supported(false);
    EXPECT_EQ(fe_score_p1(), 0u);
    EXPECT_EQ(fe_mission_now(), 0);
    standin_supported(true);
    EXPECT_EQ(fe_mission_now(), 3);
}

TEST_F(Slots, TheAutosaveConditions)
{
    struct row {
        const char* what;
        uint8_t writes;
        int arcade;
        uint8_t p1, p2;
        uint8_t mission;
        bool supported;
        int ok;
    } rows[] = {
        {"player 1 playing", 1, 0, 1, 0, 0, true, 1},
        {"player 1 in state 2", 1, 0, 2, 0, 0, true, 1},
        {"player 2 alone", 1, 0, 0, 1, 3, true, 1},
        {"player 2 in state 2", 1, 0, 3, 2, 3, true, 1},
        {"nobody in the game (attract, title)", 1, 0, 0, 0, 0, true, 0},
        {"states 3", 1, 0, 3, 3, 0, true, 0},
        {"writes off (a self-test)", 0, 0, 1, 0, 0, true, 0},
        {"an arcade run", 1, 1, 1, 0, 0, true, 0},
        {"the last mission", 1, 0, 1, 0, 5, true, 1},
        {"past the last mission", 1, 0, 1, 0, 6, true, 0},
        {"far past it", 1, 0, 1, 0, 255, true, 0},
        {"past it on a game the profile does not know", 1, 0, 1, 0, 6, false, 1},
    };
    for (const row& r : rows) {
        resume_writes = r.writes;
        arc.active = r.arcade;
        set_ram(SI_PLAYER_STATE, r.p1);
        set_ram(P2_STATE, r.p2);
        set_ram(MISSION_BYTE, r.mission);
        standin_supported(r.supported);
        EXPECT_EQ(resume_due_ok(), r.ok) << r.what;
    }
    standin_supported(true);

    // Behind the start page the game runs with no one playing: no autosave.
    resume_writes = 1;
    arc.active = 0;
    set_ram(SI_PLAYER_STATE, 1);
    set_ram(MISSION_BYTE, 0);
    EXPECT_EQ(resume_due_ok(), 1);
    menu_start();
    EXPECT_EQ(resume_due_ok(), 0) << "the start page's run";
    m.depth = -1;   // closed again
    EXPECT_EQ(resume_due_ok(), 1);
}

TEST_F(Slots, TheAutosaveIsDueEveryMinuteAndRetriesEachFrame)
{
    auto written = [&] {
        bool w = file_exists(dir + "resume.bin");
        fs::remove(dir + "resume.bin");
        return w;
    };
    set_ram(MISSION_BYTE, 0);
    set_ram(SI_PLAYER_STATE, 0);
    vx.frame = 1000;
    resume_next = 1000 + 3551;
    struct step {
        uint64_t frame;
        uint8_t playing;
        int unlocked;
        bool saves;
        uint64_t next_after;
    } steps[] = {
        {1001, 1, 0, false, 4551},   // not due
        {4550, 1, 0, false, 4551},
        {4551, 0, 0, false, 4551},   // due, nobody playing: tried again
        {4552, 0, 0, false, 4551},
        {4553, 1, 0, true, 4553 + 3551},   // the first frame with a player
        {4554, 1, 0, false, 8104},
        {5000, 1, 3, true, 5000 + 3551},   // a mission unlocked
        {5001, 0, 2, false, 8551},         // unlocked, nobody playing: no save
        {8551, 1, 0, true, 8551 + 3551},
    };
    for (const step& s : steps) {
        vx.frame = s.frame;
        set_ram(SI_PLAYER_STATE, s.playing);
        resume_autosave(s.unlocked);
        EXPECT_EQ(written(), s.saves) << s.frame;
        EXPECT_EQ(resume_next, s.next_after) << s.frame;
    }
}

}  // namespace
