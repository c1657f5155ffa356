// The audio device stream on SDL's disk audio driver, as the frame loop
// steers it: what is queued, how fast the device drains it at a frequency
// ratio, and what the device records at a gain.
#include "platform/sdl.h"
#include "platform/testing.h"
#include "tests/support/files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const int RATE = 55555;
const int FRAME = 4;  // two signed 16-bit samples

class PlatformAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = temp_folder("kp_audio_");
        raw = dir + "/device.raw";
        env_set("SDL_AUDIODRIVER", "disk");
        env_set("SDL_AUDIO_DISK_OUTPUT_FILE", raw.c_str());
        ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    }
    static void TearDownTestSuite()
    {
        SDL_Quit();
        unlink(raw.c_str());
        rmdir(dir.c_str());
    }
    static SDL_AudioStream* open()
    {
        const SDL_AudioSpec spec{SDL_AUDIO_S16LE, 2, RATE};
        SDL_AudioStream* s = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
        EXPECT_NE(s, nullptr) << SDL_GetError();
        return s;
    }
    // Every sample nonzero, the channels distinct, so the recording can be found.
    static std::vector<Sint16> ramp(int frames)
    {
        std::vector<Sint16> v(size_t(frames) * 2);
        for (int i = 0; i < frames; i++) {
            v[size_t(i) * 2] = Sint16(1001 + (i * 7) % 20000);
            v[size_t(i) * 2 + 1] = Sint16(-1003 - (i * 13) % 20000);
        }
        return v;
    }
    // Plays the samples through the device and returns what it wrote, from
    // the first sound on (the paused device writes silence before it).
    static std::vector<Sint16> record(const std::vector<Sint16>& in, float ratio, float gain)
    {
        SDL_AudioStream* s = open();
        if (!s) return {};
        EXPECT_TRUE(SDL_SetAudioStreamFrequencyRatio(s, ratio));
        EXPECT_TRUE(SDL_SetAudioStreamGain(s, gain));
        EXPECT_TRUE(SDL_PutAudioStreamData(s, in.data(), int(in.size() * 2)));
        EXPECT_TRUE(SDL_ResumeAudioStreamDevice(s));
        for (int i = 0; i < 500 && SDL_GetAudioStreamQueued(s) > 0; i++) SDL_Delay(10);
        EXPECT_EQ(SDL_GetAudioStreamQueued(s), 0);
        SDL_Delay(60);  // the last buffer reaches the file
        SDL_DestroyAudioStream(s);
        std::vector<Sint16> out;
        FILE* f = fopen(raw.c_str(), "rb");
        if (!f) return out;
        Sint16 buf[4096];
        size_t n;
        while ((n = fread(buf, 2, 4096, f)) > 0) out.insert(out.end(), buf, buf + n);
        fclose(f);
        size_t first = 0;
        while (first < out.size() && out[first] == 0) first++;
        out.erase(out.begin(), out.begin() + long(first & ~size_t(1)));
        return out;
    }

    static std::string dir, raw;
};

std::string PlatformAudio::dir, PlatformAudio::raw;

// One second of device time drains 55,555 × ratio frames from the queue.
TEST_F(PlatformAudio, QueueFallsAtTheRateTimesTheRatio)
{
    SDL_AudioStream* s = open();
    ASSERT_NE(s, nullptr);
    std::vector<Sint16> second_of_output(size_t(RATE) * 2);
    for (float ratio : {0.5f, 1.0f, 1.0138f, 1.5f, 2.0f}) {
        ASSERT_TRUE(SDL_ClearAudioStream(s));
        std::vector<Sint16> in = ramp(2 * RATE + 10);
        ASSERT_TRUE(SDL_PutAudioStreamData(s, in.data(), int(in.size() * 2)));
        const int before = SDL_GetAudioStreamQueued(s);
        EXPECT_EQ(before, int(in.size() * 2));
        ASSERT_TRUE(SDL_SetAudioStreamFrequencyRatio(s, ratio));
        EXPECT_EQ(SDL_GetAudioStreamFrequencyRatio(s), ratio);
        // The device takes its second in buffers of 1024 frames.
        for (int done = 0; done < RATE; done += 1024) {
            int n = RATE - done < 1024 ? RATE - done : 1024;
            platform_test_audio_pull(s, second_of_output.data() + size_t(done) * 2, n);
        }
        // SDL's resampler holds a few frames of history beyond those played.
        const double fallen = double(before - SDL_GetAudioStreamQueued(s)) / FRAME;
        EXPECT_NEAR(fallen, RATE * double(ratio), 4.0) << "ratio " << ratio;
    }
    EXPECT_FALSE(SDL_SetAudioStreamFrequencyRatio(s, 0.0f));
    EXPECT_FALSE(SDL_SetAudioStreamFrequencyRatio(s, 101.0f));
    SDL_DestroyAudioStream(s);
}

TEST_F(PlatformAudio, AnEmptyQueuePlaysSilence)
{
    SDL_AudioStream* s = open();
    ASSERT_NE(s, nullptr);
    std::vector<Sint16> in = ramp(100);
    ASSERT_TRUE(SDL_PutAudioStreamData(s, in.data(), int(in.size() * 2)));
    std::vector<Sint16> out(1024 * 2, 1);
    platform_test_audio_pull(s, out.data(), 1024);
    EXPECT_EQ(SDL_GetAudioStreamQueued(s), 0);
    EXPECT_EQ(out[99 * 2], in[99 * 2]);
    for (size_t i = 200; i < out.size(); i++) ASSERT_EQ(out[i], 0) << i;
    EXPECT_FALSE(SDL_PutAudioStreamData(s, in.data(), 3)) << "whole frames only";
    SDL_DestroyAudioStream(s);
}

TEST_F(PlatformAudio, TheDeviceRecordsTheSamplesScaledByTheGain)
{
    const std::vector<Sint16> in = ramp(6000);
    for (float gain : {1.0f, 0.5f, 0.125f}) {
        std::vector<Sint16> out = record(in, 1.0f, gain);
        ASSERT_GE(out.size(), in.size()) << "gain " << gain;
        int bad = 0;
        for (size_t i = 0; i < in.size(); i++) {
            double want = in[i] * double(gain);
            bad += fabs(out[i] - want) > (gain == 1.0f ? 0.0 : 0.5);
        }
        EXPECT_EQ(bad, 0) << "gain " << gain;
        for (size_t i = in.size(); i < out.size(); i++) ASSERT_EQ(out[i], 0) << "then silence";
    }
}

}  // namespace
