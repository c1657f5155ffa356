/*
 * Runs the emulated machine against itself and judges the result by hashes and loudness. The state
 * and sound menu tests share one pattern: save a state, fingerprint a span of frames, disturb the
 * machine, then fingerprint the span again and expect the same hash. The catalogue plays each of
 * the 256 sound commands from one saved state and measures it with the catalog_ functions. Audio
 * is a queue shared by all of them, so it is drained before a measurement begins.
 */
#include "harness/self_tests.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "frontend/menu_input.h"
#include "gamedata/env.h"
#include "gamedata/game_profile.h"
#include "harness/out_files.h"
#include "host/launch_options.h"
#include "machine/bus.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "menu/sound_page.h"

static void no_inputs(uint64_t) {}
// Starts as a function that does nothing, so fingerprint_span can call it without a test.
void (*selftest_inputs)(uint64_t frame) = no_inputs;

// Counted in stereo frames; the sample buffers are therefore twice this long.
enum : uint32_t { PIECE = 4096 };
enum : int64_t { FRAME_CYCLES = 202752 };

static void drain(void)
{
    int16_t buf[PIECE * 2];
    while (vx_audio_read(buf, PIECE)) {}
}

uint32_t fingerprint_span(int n)
{
    uint32_t h = FNV_START;
    int16_t buf[PIECE * 2];
    for (int i = 0; i < n; i++) {
        // Inputs are chosen by the machine's own frame number, not by the loop index.
        selftest_inputs(vx.frame);
        vx_run_frame();
        h = fnv1a32(h, vx.work_ram, sizeof vx.work_ram);
        h = fnv1a32(h, (const uint8_t*)vx.frame_argb, sizeof vx.frame_argb);
        // Each stereo frame is 4 bytes. Emptying the queue here ties the sound to the frame that
        // made it and leaves none over for the next span.
        for (uint32_t got; (got = vx_audio_read(buf, PIECE)) != 0;)
            h = fnv1a32(h, (const uint8_t*)buf, (size_t)got * 4);
    }
    return h;
}

double sounds_energy(int n)
{
    if (n <= 0) return 0;
    std::vector<int16_t> all;
    int16_t buf[PIECE * 2];
    for (int i = 0; i < n; i++) {
        sounds_frame();
        for (uint32_t got; (got = vx_audio_read(buf, PIECE)) != 0;) all.insert(all.end(), buf, buf + got * 2);
    }
    if (all.empty()) return 0;
    double mean = 0, dev = 0;
    // The result is the mean distance from the average, so a constant offset counts as silence:
    // 100, 100, 300, 300 has mean 200 and gives 100.
    for (int16_t v : all) mean += v;
    mean /= (double)all.size();
    for (int16_t v : all) dev += fabs(v - mean);
    return dev / (double)all.size();
}

int selftest_state(int frames)
{
    vx_before_input_read = NULL;
    drain();
    uint64_t size = 0;
    uint8_t* s = vx_state_save(&size);
    if (!s) return 1;
    uint32_t a = fingerprint_span(frames);
    // A power-on and three frames move the machine away from the saved point, so equal hashes show
    // that loading brought the state back.
    vx_power_on();
    fingerprint_span(3);
    if (vx_state_load(s, size) != 0) {
        printf("state rejected\n");
        free(s);
        return 1;
    }
    uint32_t b = fingerprint_span(frames);
    free(s);
    printf("state: %zu bytes; %d frames after saving %08X, after loading %08X: %s\n", (size_t)size, frames,
           a, b, a == b ? "IDENTICAL" : "DIFFERENT");
    return a == b ? 0 : 1;
}

void catalog_start(catalog_measure* m)
{
    m->frames = 0;
    // -1 means that nothing loud has been heard yet; catalog_verdict tells silence from an ended
    // sound by it.
    m->last = -1;
    m->peak = 0;
}

void catalog_feed(catalog_measure* m, const int16_t* frames, uint32_t n)
{
    for (uint32_t f = 0; f < n; f++) {
        int32_t l = frames[2 * f], r = frames[2 * f + 1];
        // Widened to 32 bits first, so -32768 can be negated to 32768.
        int32_t al = l < 0 ? -l : l, ar = r < 0 ? -r : r;
        int32_t big = al > ar ? al : ar;
        if (big > m->peak) m->peak = big;
        // Positions run on across calls: with 4096 frames already fed, a loud frame at index 10 is
        // recorded as 4106.
        if (big >= CATALOG_LOUD) m->last = m->frames + f;
    }
    m->frames += n;
}

int catalog_verdict(const catalog_measure* m, bool yielded)
{
    // The cap is tested first, so a sound that reaches it is reported as capped even if it has
    // also been quiet long enough to count as ended.
    if (yielded && m->frames >= CATALOG_CAP) return CATALOG_CAPPED;
    if (m->last < 0 && m->frames > CATALOG_SILENT_AFTER) return CATALOG_SILENT;
    if (m->last >= 0 && m->frames - m->last >= CATALOG_ENDED_AFTER) return CATALOG_ENDED;
    return CATALOG_GO_ON;
}

// The commands of QM_CATALOG_PREFIX, up to the first item that is no number.
static int catalog_prefix(uint8_t* out, int max)
{
    const char* p = gd_getenv("QM_CATALOG_PREFIX");
    int n = 0;
    while (p && *p && n < max) {
        char* end;
        unsigned long v = strtoul(p, &end, 16);
        if (end == p) break;
        // Only the low byte is kept, so 1FF becomes FF. An empty item ends the list: "7,,9" gives
        // just the command 07.
        out[n++] = (uint8_t)v;
        if (*end != ',') break;
        p = end + 1;
    }
    return n;
}

int selftest_catalog(const char* path, const char* output)
{
    // Written whole and put in place at the end: an earlier catalogue stays
    // until the new one is complete, and any write error fails the run.
    FILE* f = out_stream_open(path, "w");
    if (!f) return 1;
    uint64_t size = 0;
    uint8_t* s = vx_state_save(&size);
    if (!s) {
        out_stream_discard(f);
        return 1;
    }
    uint8_t prefix[256];
    int n_prefix = catalog_prefix(prefix, 256);
    fprintf(f, "# cmd\tseconds\tloop\tpeak\tfm\tssg\tadpcm_a\tadpcm_b\n");
    int16_t buf[PIECE * 2];
    for (int c = 0; c < 256; c++) {
        // Every command starts from the same state, so its row does not depend on the commands
        // played before it.
        vx_state_load(s, size);
        drain();
        uint32_t notes[4];
        // Taken before the prefix commands, so the note counts in the row include the notes those
        // start.
        for (int i = 0; i < 4; i++) notes[i] = vx_notes[i];
        FILE* wav = NULL;
        char name[OUT_PATH_SIZE];
        if (output) {
            int len = snprintf(name, sizeof name, "%s/snd_%02X.wav", output, c);
            // A name that does not fit leaves wav NULL; the command is still measured, without a
            // recording.
            if (len > 0 && len < (int)sizeof name) wav = wav_create(name);
        }
        for (int i = 0; i < n_prefix; i++) {
            vx_sound_only_command(prefix[i]);
            vx_sound_only_advance(FRAME_CYCLES);
            drain();
        }
        vx_sound_only_command((uint8_t)c);
        catalog_measure m;
        catalog_start(&m);
        int verdict;
        do {
            vx_sound_only_advance(FRAME_CYCLES);
            bool yielded = false;
            for (uint32_t got; (got = vx_audio_read(buf, PIECE)) != 0;) {
                yielded = true;
                if (wav) wav_append(wav, buf, got);
                catalog_feed(&m, buf, got);
            }
            verdict = catalog_verdict(&m, yielded);
        } while (verdict == CATALOG_GO_ON);
        if (wav) wav_finish(wav, (uint32_t)m.frames, name);
        int loop = verdict == CATALOG_CAPPED && m.last >= CATALOG_LOOP_FROM;
        // last is an index from 0, hence the added 1: 111109 gives 2.00 seconds, and -1, nothing
        // loud, gives 0.00.
        fprintf(f, "%02X\t%.2f\t%d\t%d\t%u\t%u\t%u\t%u\n", c, (double)(m.last + 1) / 55555.0, loop, m.peak,
                vx_notes[0] - notes[0], vx_notes[1] - notes[1], vx_notes[2] - notes[2], vx_notes[3] - notes[3]);
    }
    free(s);
    return out_stream_close(f) == 0 ? 0 : 1;
}

int selftest_sounds(void)
{
    vx_before_input_read = NULL;
    drain();
    uint64_t size = 0;
    uint8_t* s = vx_state_save(&size);
    if (!s) return 1;
    uint32_t a = fingerprint_span(300);
    vx_state_load(s, size);
    sounds_show();
    int k = profile_current()->sound_stop_len;
    // Runs the game's stop sequence length, or 3 frames where it is 0, and drops the result, so
    // what was playing can fade before silence is measured.
    sounds_energy(k ? k : 3);
    double silence = sounds_energy(10);
    sounds_navigate(NAV_DOWN);
    sounds_navigate(NAV_ACCEPT);
    double music = sounds_energy(300);
    sounds_navigate(NAV_RIGHT);
    sounds_navigate(NAV_RIGHT);
    sounds_navigate(NAV_ACCEPT);
    double voice = sounds_energy(120);
    sounds_close();
    drain();
    // No state is loaded after the menu closes: b equals a only if sounds_close itself leaves the
    // game as it was before.
    uint32_t b = fingerprint_span(300);
    free(s);
    // Silence is judged relative to the music: with music at 450 it must stay below 45.
    bool ok = a == b && silence < music / 10 && voice > 20 && music > 200;
    printf("sound menu: silence %.0f, music %.0f, voice %.0f; game after %08X / without menu %08X: %s\n", silence,
           music, voice, b, a, ok ? "OK" : "FAIL");
    return ok ? 0 : 1;
}

int selftests_run(const run_options* o)
{
    int failed = 0;
    // test_state is both the switch and the number of frames. Results are combined with |=, so a
    // failed test does not keep the later ones from running.
    if (o->test_state) failed |= selftest_state(o->test_state);
    if (o->sound_catalog) failed |= selftest_catalog(o->sound_catalog, o->output);
    if (o->test_sounds) failed |= selftest_sounds();
    fflush(stdout);
    return failed ? 1 : 0;
}
