/*
 * Does the arithmetic of the main loop: how many board frames to run, how long to wait, how to
 * match the audio to the display and where the picture goes. The functions keep no state of their
 * own; the meter, the carry and the schedule belong to the caller, who has to pass the same ones
 * on each call. Whether the refresh rate lies between 58 and 62 Hz decides both the frame count
 * and the audio speed, so both need the same rate.
 */
#include "services/loop_math.h"

#include <math.h>
#include <stdio.h>

#include "services/config.h"

bool refresh_window(double hz) { return hz >= 58.0 && hz <= 62.0; }

void present_meter_add(present_meter* m, uint64_t t)
{
    // The first call, a clock that did not advance and a long gap add no interval. Testing t >
    // last_ns first also keeps the unsigned difference from wrapping.
    if (m->last_ns && t > m->last_ns && t - m->last_ns < PRESENT_GAP_NS) {
        m->interval[m->count++] = (uint32_t)(t - m->last_ns);
        if (m->count == PRESENT_BATCH) {
            // Sorted in place: the batch is complete and starts over.
            uint32_t* v = m->interval;
            for (int i = 1; i < PRESENT_BATCH; i++)
                for (int j = i; j > 0 && v[j - 1] > v[j]; j--) {
                    uint32_t x = v[j];
                    v[j] = v[j - 1];
                    v[j - 1] = x;
                }
            // A few late frames barely move the median. 16666667 ns gives about 60 Hz.
            double median = ((double)v[PRESENT_BATCH / 2 - 1] + (double)v[PRESENT_BATCH / 2]) / 2;
            m->hz = 1e9 / median;
            m->count = 0;
        }
    }
    m->last_ns = t;
}

double pacing_hz(double reported, double measured)
{
    // The negated test also turns NaN away. Reported 60 and measured 144 gives 144; reported 144
    // and measured 120 stays 144.
    if (!(measured > 0) || refresh_window(measured) == refresh_window(reported)) return reported;
    return measured;
}

int loop_frame_count(bool vsync, double hz, uint64_t elapsed_ns, uint64_t* carry)
{
    if (!vsync || refresh_window(hz)) return 1;
    uint64_t e = elapsed_ns + *carry;
    // After a long stall one frame runs and the rest are dropped, instead of a burst to catch up.
    if (e >= LATE_LIMIT_NS) e = BOARD_FRAME_NS;
    uint64_t n = e / BOARD_FRAME_NS;
    *carry = e - n * BOARD_FRAME_NS;
    return (int)n;
}

uint64_t loop_pace(bool display_paced, uint64_t t, uint64_t* schedule)
{
    if (display_paced) {
        *schedule = t;
        return 0;
    }
    // Counting from the schedule and not from t keeps small delays from adding up.
    uint64_t target = *schedule + BOARD_FRAME_NS;
    if (t < target) {
        *schedule = target;
        return target - t;
    }
    *schedule = t - target < LATE_LIMIT_NS ? target : t;
    return 0;
}

float audio_ratio(bool vsync, double hz, int queued)
{
    if (!vsync) return 1.0f;
    double x = (double)(queued - AUDIO_QUEUE_TARGET) / AUDIO_QUEUE_TARGET;
    if (x < -1.0) x = -1.0;
    if (x > 1.0) x = 1.0;
    double follow = refresh_window(hz) ? hz / BOARD_HZ : 1.0;
    // Before the display factor, an empty queue gives 0.995 and twice the target or more gives
    // 1.005.
    return (float)((1.0 + 0.005 * x) * follow);
}

float audio_gain(int volume)
{
    // The cube makes volume 50 a gain of 0.125.
    float v = (float)volume / 100.0f;
    return v * v * v;
}

int boot_batch(uint64_t frame, uint64_t boot_until)
{
    // Tested first, because the unsigned subtraction below would wrap.
    if (frame >= boot_until) return 0;
    uint64_t left = boot_until - frame;
    return left < BOOT_BATCH ? (int)left : BOOT_BATCH;
}

int clamp_scale(int scale)
{
    return scale < SCALE_MIN ? SCALE_MIN : scale > SCALE_MAX ? SCALE_MAX : scale;
}

void window_size(int scale, int aspect, int* w, int* h)
{
    *h = scale * 224;
    *w = aspect == ASPECT_SQUARE ? scale * 320 : scale * 896 / 3;
}

int max_window_scale(int usable_w, int usable_h, int aspect)
{
    int n = usable_h / 224;
    if (usable_h >= 2 * 224)
        for (int w, h; n > 1; n--) {
            // For 1000 x 1000 at 4:3, n = 4 is 1194 wide, so 3, which is 896 wide, is taken.
            window_size(n, aspect, &w, &h);
            if (w <= usable_w) break;
        }
    return clamp_scale(n);
}

SDL_FRect game_rect(int W, int H, int aspect, int filter, int integer_scale)
{
    double r = aspect == ASPECT_SQUARE ? 320.0 / 224.0 : 4.0 / 3.0;
    double w, h;
    if (H < W / r) {
        h = H;
        w = r * H;
    } else {
        h = W / r;
        w = W;
    }
    if (integer_scale || (filter == FILTER_PIXEL && aspect == ASPECT_SQUARE)) {
        // 1920 x 1080 at 4:3 gives k = 4 and 1195 x 896. Below a height of 224 k is 0 and the
        // fitted size stays.
        int k = (int)(h / 224);
        if (k >= 1) {
            h = 224.0 * k;
            w = aspect == ASPECT_SQUARE ? 320.0 * k : round(h * 4.0 / 3.0);
        }
    }
    SDL_FRect out;
    out.x = roundf((float)(W - w) * 0.5f);
    out.y = roundf((float)(H - h) * 0.5f);
    out.w = (float)w;
    out.h = (float)h;
    return out;
}

int sharp_scale(const SDL_FRect& rect)
{
    double a = rect.w / 320.0, b = rect.h / 224.0;
    int s = (int)ceil(a > b ? a : b);
    return s < 1 ? 1 : s > 24 ? 24 : s;
}

int scanline_rects(const SDL_FRect& rect, SDL_FRect out[224])
{
    if (rect.h < 448.0f) return 0;
    float k = rect.h / 224.0f;
    // Each band covers the lower 45% of its row.
    for (int i = 0; i < 224; i++) out[i] = {rect.x, rect.y + i * k + 0.55f * k, rect.w, 0.45f * k};
    return 224;
}

float notice_scale(int W, int H)
{
    float s = (float)H / 720.0f;
    if ((float)W / s < 960.0f) s = (float)W / 960.0f;
    return s;
}

int screenshot_name(char* out, size_t size, const char* folder, const char* set, const SDL_DateTime& t,
                    bool (*exists)(const char* path))
{
    char stem[SCREENSHOT_NAME_SIZE];
    int n = snprintf(stem, sizeof stem, "%s/%s_%04d%02d%02d_%02d%02d%02d", folder, set, t.year, t.month, t.day,
                     t.hour, t.minute, t.second);
    if (n < 0 || (size_t)n >= sizeof stem) return -1;
    // The first name has no number; the following ones end in _2 to _99.
    for (int i = 1; i <= 99; i++) {
        int m = i == 1 ? snprintf(out, size, "%s.png", stem) : snprintf(out, size, "%s_%d.png", stem, i);
        if (m < 0 || (size_t)m >= size) return -1;
        if (!exists(out)) return 0;
    }
    // Every name of this second is taken: an older picture is never overwritten.
    return -1;
}
