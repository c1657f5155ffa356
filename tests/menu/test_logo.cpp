#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "gamedata/game_profile.h"
#include "gamedata/profile_seam.h"
#include "machine/hooks.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/vx.h"
#include "menu/logo.h"
#include "standin.h"
#include "tests/support/files.h"

namespace {

void other_hook(uint8_t) {}
void other_ack(void) {}

struct Logo : ::testing::Test {
    game_profile_desc p = game_profile;
    void SetUp() override
    {
        ASSERT_TRUE(standin_load());
        profile_install(&p);
        ASSERT_EQ(profile_supported(), 1);
        for (int i = 0; i < 30; i++) vx_run_frame();
    }
    void TearDown() override { profile_install(NULL); }
    uint32_t at(SDL_Surface* s, int x, int y)
    {
        return *(const uint32_t*)((const uint8_t*)s->pixels + y * s->pitch + x * 4);
    }
};

// The stand-in's title stands from its 120th frame: sprite 33 (the logo's
// range) at x 120, lines 60-75, and the marker sprite 274 at x 128, lines
// 64-79, over it. A flash of the marker tile at frames 60-69 is too short.
TEST_F(Logo, TheTitleIsCapturedThirtyFramesAfterItShows)
{
    std::vector<uint8_t> before = standin_state();
    SDL_Surface* s = logo_capture();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(standin_state() == before);
    ASSERT_EQ(s->w, 24);
    ASSERT_EQ(s->h, 20);
    uint32_t logo = at(s, 0, 0), marker = at(s, 23, 19);
    EXPECT_EQ(logo >> 24, 0xFFu);
    EXPECT_EQ(marker >> 24, 0xFFu);
    EXPECT_NE(logo, marker);
    EXPECT_EQ(at(s, 8, 4), marker);  // the marker covers the logo where both draw
    EXPECT_EQ(at(s, 23, 0), 0u);     // neither draws here: transparent
    EXPECT_EQ(at(s, 0, 19), 0u);
    SDL_DestroySurface(s);

    // The title's tile is first seen after the 121st frame from power-on (the
    // game counts the frames its vblank handler sees); the capture follows
    // 30 frames later, so one frame fewer finds nothing. Had the flash's empty
    // capture ended the countdown for good, the title would have been taken
    // at once.
    p.logo_max_frames = 151;
    s = logo_capture();
    EXPECT_NE(s, nullptr);
    SDL_DestroySurface(s);
    p.logo_max_frames = 150;
    EXPECT_EQ(logo_capture(), nullptr);
}

TEST_F(Logo, NoFramesLeavesTheMachineAsItWas)
{
    p.logo_max_frames = 0;
    vx_audio_enabled = 1;
    cpu_turbo = 1;
    vx_on_sound_command = other_hook;
    vx_on_vblank_ack = other_ack;
    std::vector<uint8_t> before = standin_state();
    EXPECT_EQ(logo_capture(), nullptr);
    EXPECT_TRUE(standin_state() == before);
    EXPECT_EQ(vx_audio_enabled, 1u);
    EXPECT_EQ(cpu_turbo, 1);
    EXPECT_EQ(vx_on_sound_command, other_hook);
    EXPECT_EQ(vx_on_vblank_ack, other_ack);
    vx_audio_enabled = 0;
    cpu_turbo = 0;
    vx_on_sound_command = NULL;
    vx_on_vblank_ack = NULL;
}

int acks, commands;
void count_ack(void) { acks++; }
void count_command(uint8_t) { commands++; }

// The hidden run is silent, at the board's speed and unseen by rumble; the
// other hooks and the run trace see it as any run.
TEST_F(Logo, TheHiddenRunSwitchesOffOnlyTheSoundHookAudioAndSpeedUp)
{
    FILE* trace = tmpfile();
    ASSERT_TRUE(trace);
    vx_trace = trace;
    vx_on_vblank_ack = count_ack;
    vx_on_sound_command = count_command;
    vx_audio_enabled = 1;
    cpu_turbo = 1;
    acks = commands = 0;
    long before = ftell(trace);
    SDL_Surface* s = logo_capture();
    EXPECT_NE(s, nullptr);
    SDL_DestroySurface(s);
    EXPECT_GT(acks, 150) << "the vblank hook saw the hidden frames";
    EXPECT_EQ(commands, 0) << "the rumble driver's hook did not";
    fflush(trace);
    EXPECT_GT(ftell(trace), before) << "the run trace has the hidden run's lines";
    EXPECT_EQ(vx_on_sound_command, count_command);
    EXPECT_EQ(vx_on_vblank_ack, count_ack);
    EXPECT_EQ(vx_audio_enabled, 1u);
    EXPECT_EQ(cpu_turbo, 1);
    vx_trace = NULL;
    fclose(trace);
    vx_on_vblank_ack = NULL;
    vx_on_sound_command = NULL;
    vx_audio_enabled = 0;
    cpu_turbo = 0;
}

TEST_F(Logo, WithoutASnapshotOrForAnotherCopyNothingRuns)
{
    // Power-on without a way back would lose the backup RAM.
    vx.backup_ram[0] = 0x5A;
    std::vector<uint8_t> before = standin_state();
    standin_fail_big_alloc = 1;
    EXPECT_EQ(logo_capture(), nullptr);
    standin_fail_big_alloc = 0;
    EXPECT_TRUE(standin_state() == before);

    game_profile_desc other = p;
    other.windows_sha256 = "0000000000000000000000000000000000000000000000000000000000000000";
    profile_install(&other);
    ASSERT_EQ(profile_supported(), 0);
    EXPECT_EQ(logo_capture(), nullptr);  // the title would have been found
    EXPECT_TRUE(standin_state() == before);

    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO));
    SDL_Surface* target = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    std::string path = fresh_dir("logo") + "/title_logo.png";
    EXPECT_EQ(logo_prepare(r, path.c_str()), -1);
    EXPECT_FALSE(file_exists(path));
    EXPECT_EQ(logo_texture(), nullptr);
    SDL_DestroyRenderer(r);
    SDL_DestroySurface(target);
    SDL_Quit();
}

TEST_F(Logo, ThePictureIsKeptAndLoadedOnLaterStarts)
{
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO));
    SDL_Surface* target = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    std::string path = fresh_dir("logo_kept") + "/title_logo.png";
    ASSERT_EQ(logo_prepare(r, path.c_str()), 0);
    ASSERT_NE(logo_texture(), nullptr);
    float w = 0, h = 0;
    SDL_GetTextureSize(logo_texture(), &w, &h);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 20);
    logo_destroy();
    EXPECT_EQ(logo_texture(), nullptr);

    SDL_Surface* png = platform_load_png(path.c_str());
    ASSERT_NE(png, nullptr);
    SDL_Surface* argb = SDL_ConvertSurface(png, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(argb, nullptr);
    int opaque = 0, clear = 0;
    for (int y = 0; y < argb->h; y++)
        for (int x = 0; x < argb->w; x++) {
            uint32_t a = at(argb, x, y) >> 24;
            EXPECT_TRUE(a == 0 || a == 0xFF);
            (a ? opaque : clear)++;
        }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(clear, 0);
    // For a person to look at, beside the other pictures of the tests.
    const char* build = getenv("KP_BUILD_DIR");
    std::string captures = std::string(build && *build ? build : ".") + "/window-captures";
    make_dir(captures);
    platform_save_png(png, (captures + "/title_logo.png").c_str());
    SDL_DestroySurface(argb);
    SDL_DestroySurface(png);

    // A later start reads the file: no capture, even for another copy.
    game_profile_desc other = p;
    other.windows_sha256 = "";
    profile_install(&other);
    EXPECT_EQ(logo_prepare(r, path.c_str()), 0);
    logo_destroy();
    SDL_DestroyRenderer(r);
    SDL_DestroySurface(target);
    SDL_Quit();
}

}  // namespace
