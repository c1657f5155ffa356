// The window program's arithmetic, kept apart from SDL's calls so that the
// tests can drive it with plain numbers: how many emulated frames a pass
// runs, how long it waits, what the audio queue does, where the picture
// lies in the window and what a screenshot is called.
//
// One board frame is 202,752 CPU cycles at 12 MHz: 16,896,000 ns, 59.1856 Hz.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/sdl.h"

enum : uint64_t {
    BOARD_FRAME_NS = 16896000,
    LATE_LIMIT_NS = 67584001,   // more than four board frames
};

constexpr int BOOT_BATCH = 120;           // hidden boot frames per pass at most
constexpr int FAST_FORWARD = 4;
constexpr int AUDIO_RATE = 55555;
constexpr int AUDIO_BYTE_RATE = 222220;
constexpr int AUDIO_QUEUE_TARGET = 11111; // 50 ms
constexpr int AUDIO_PAD_AT = 2221;        // 10 ms: at or below, pad with silence
constexpr int AUDIO_PADDING = 4444;       // 20 ms
constexpr int AUDIO_DROP_AT = 33333;      // 150 ms: at or above, drop the new audio
constexpr int AUDIO_CHUNK = 4096;         // stereo frames moved per pass at most
constexpr int AUDIO_PRIMING = 11108;      // 2,777 stereo frames of silence at the start
constexpr int SCALE_MIN = 1;
constexpr int SCALE_MAX = 16;
constexpr int SCREENSHOT_NAME_SIZE = 1200;

constexpr double BOARD_HZ = 59.1856;

// Displays from 58 to 62 Hz show one emulated frame per refresh.
bool refresh_window(double hz);

// The presents' own rate with vsync: a display may present at another rate
// than the one it reports (a virtual X server reports 60 Hz and presents at
// 63). Every PRESENT_BATCH intervals give a new figure from their median,
// so a few slow passes do not move it; gaps of PRESENT_GAP_NS or more (a
// stall) are not counted at all.
enum { PRESENT_BATCH = 32 };
constexpr uint64_t PRESENT_GAP_NS = 50000000;
struct present_meter {
    uint64_t last_ns;                  // the last present seen; 0 = none
    uint32_t interval[PRESENT_BATCH];  // the batch under way, ns
    int count;
    double hz;                         // the last whole batch's rate; 0 = none yet
};
void present_meter_add(present_meter* m, uint64_t t);
// The rate the loop paces by: the reported one, unless the measured one
// (0: not known) lies on the other side of the refresh window; then the
// measured one, so that a display that presents outside the window is paced
// by the clock and one inside it gets one frame per present.
double pacing_hz(double reported, double measured);

// Frames for this pass. Only with vsync in force on a display outside the
// refresh window does the time since the last pass count; carry keeps the
// remainder between passes, and a long stall is one frame with no carry.
int loop_frame_count(bool vsync, double hz, uint64_t elapsed_ns, uint64_t* carry);

// Pacing without the display: the nanoseconds to wait after a pass that
// ended at t, and the schedule moved on. With vsync (or no pacing at all)
// there is no wait and the schedule is t. Early passes wait for the next
// board frame; late ones keep the schedule and catch up; more than four
// frames late restarts it from t.
uint64_t loop_pace(bool display_paced, uint64_t t, uint64_t* schedule);

// The audio stream's frequency ratio for a queue of `queued` bytes.
float audio_ratio(bool vsync, double hz, int queued);
inline bool audio_pads(int queued) { return queued <= AUDIO_PAD_AT; }
inline bool audio_drops(int queued) { return queued >= AUDIO_DROP_AT; }
// (volume / 100)^3, volume 0-100.
float audio_gain(int volume);

// Frames a hidden-boot pass runs from `frame` toward `boot_until`.
int boot_batch(uint64_t frame, uint64_t boot_until);

// --scale and the stored scale, kept to what a window can be.
int clamp_scale(int scale);
// The window's size for a scale and aspect (4:3 width truncated).
void window_size(int scale, int aspect, int* w, int* h);
// The largest scale (1-16) whose window fits usable bounds of w x h; the
// width counts only where two heights fit.
int max_window_scale(int usable_w, int usable_h, int aspect);

// Where the 320x224 picture lies in a W x H output.
SDL_FRect game_rect(int W, int H, int aspect, int filter, int integer_scale);
// The whole-number enlargement of the sharp path, 1-24.
int sharp_scale(const SDL_FRect& rect);
// The scanline rectangles over rect: 224 when h is at least 448, else 0.
int scanline_rects(const SDL_FRect& rect, SDL_FRect out[224]);
// The UI's logical scale: 720 high, at least 960 wide.
float notice_scale(int W, int H);

// The screenshot's name in folder for a time stamp: the first of NAME.png,
// NAME_2.png ... NAME_99.png that `exists` denies. -1 when all exist or the
// name does not fit; else 0.
int screenshot_name(char* out, size_t size, const char* folder, const char* set, const SDL_DateTime& t,
                    bool (*exists)(const char* path));
