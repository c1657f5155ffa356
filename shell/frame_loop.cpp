/*
 * Turns the time since the previous pass into a number of machine frames, runs them, and keeps
 * sound, picture, notices and waiting in step with them. One loop_state carries everything between
 * the stages: events set the pause and fast-forward flags, loop_frames turns them into n, and
 * loop_run consumes n and leaves boot_pass and game_frame_ran for the sound, run-ahead and drawing
 * that follow. loop_begin has to run before the first pass, since the frame count and the schedule
 * both start from its time stamp.
 */
#include "shell/frame_loop.h"

#include <stdlib.h>

#include "extras/bossbar_draw.h"
#include "extras/bosses.h"
#include "extras/bossrush.h"
#include "extras/cheats.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/player_files.h"
#include "gamedata/env.h"
#include "host/debug_overlay.h"
#include "host/runahead.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/vx.h"
#include "menu/menu.h"
#include "menu/menu_draw.h"
#include "menu/rumble.h"
#include "menu/sound_page.h"
#include "menu/sound_tables.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/loop_math.h"
#include "services/notice.h"
#include "shell/picture.h"
#include "shell/window.h"
#include "shell/window_test.h"

// The warm-up drawing in window_run reads this before loop_begin fills it, and relies on the zero
// start: boot_pass is 0, so the picture is really drawn.
loop_state loop;

// AUDIO_CHUNK counts stereo frames, so the buffer holds two samples for each.
static int16_t samples[AUDIO_CHUNK * 2];
static const uint8_t padding[AUDIO_PADDING] = {};

void loop_begin(loop_state* L)
{
    *L = loop_state{};
    L->hz = refresh_rate();
    L->hz_given = gd_getenv("QM_HZ") != NULL;
    L->pace_hz = L->hz;
    L->start_ns = SDL_GetTicksNS();
    L->start_frame = vx.frame;
    L->prev_ns = L->start_ns;
    L->schedule = L->start_ns;
    const char* q = gd_getenv("QM_QUIT_AFTER");
    L->quit_after = q ? atof(q) : 0.0;
    input_reset(L->start_ns);
}

static void focus_lost(loop_state* L)
{
    if (!cfg.focus_pause || window_test_active()) return;
    L->focus_paused = 1;
    if (audio) SDL_PauseAudioStreamDevice(audio);
}

static void focus_gained(loop_state* L)
{
    // Tests the flag rather than cfg.focus_pause, so a pause already taken ends even if the
    // setting was switched off meanwhile.
    if (L->focus_paused && audio) SDL_ResumeAudioStreamDevice(audio);
    L->focus_paused = 0;
}

// Another display or mode: its rate is read again and its presents measured anew.
static void display_changed(loop_state* L)
{
    L->hz = refresh_rate();
    L->presents = present_meter{};
}

void loop_display_changed(void) { display_changed(&loop); }

void loop_events(loop_state* L)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_EVENT_QUIT: quit = 1; break;
        case SDL_EVENT_WINDOW_FOCUS_LOST: focus_lost(L); break;
        case SDL_EVENT_WINDOW_FOCUS_GAINED: focus_gained(L); break;
        case SDL_EVENT_WINDOW_ENTER_FULLSCREEN:
            // Follows the window's own events, so the value written to the settings at shutdown
            // matches the window however the change came about.
            cfg.fullscreen = 1;
            display_changed(L);
            break;
        case SDL_EVENT_WINDOW_LEAVE_FULLSCREEN:
            cfg.fullscreen = 0;
            display_changed(L);
            break;
        case SDL_EVENT_WINDOW_DISPLAY_CHANGED: display_changed(L); break;
        case SDL_EVENT_WINDOW_EXPOSED: picture_expose(); break;
        default: input_event(&e, &L->paused, &L->step); break;
        }
    }
    input_cursor(SDL_GetTicksNS());
    // Fast forward acts while held, never in a run, behind a page or while paused.
    L->fast_forward = !arc.active && !L->paused && !menu_open() && !sounds_open() && hk_held(HK_FAST_FORWARD);
}

void loop_frames(loop_state* L)
{
    L->pace_hz = L->hz_given ? L->hz : pacing_hz(L->hz, L->presents.hz);
    L->n = loop_frame_count(fe_vsync(), L->pace_hz, L->now - L->prev_ns, &L->carry);
    // Moves on even when no frame will run, so time spent paused is not caught up afterwards.
    L->prev_ns = L->now;
    // With QM_QUIT_AFTER at 2.5, the first pass stamped 2,500,000,000 ns or more after the start
    // sets quit; that pass still finishes, because quit is tested between passes.
    if (L->quit_after > 0 && (double)(L->now - L->start_ns) / 1e9 >= L->quit_after) quit = 1;
    if (L->fast_forward) L->n *= FAST_FORWARD;
    // Comes after the multiplication and overrides it: without focus the count is zero whatever
    // else is held.
    if (L->focus_paused) L->n = 0;
}

// Everything released while the BIOS boots unseen.
static void release_inputs(void)
{
    vx.p1_joy = vx.p2_joy = 0;
    vx.p1_sys = vx.p2_sys = 0;
    // The test byte works the other way round from the bytes above: 0x80 is released and 0 is
    // pressed, as game_frame sets it.
    vx.test = 0x80;
}

static bool rush_active(void) { return arc.active && arc.rush; }

// Records: a finished mission's new best, or why a run did not count.
static void records_notice(void)
{
    record_result r;
    // Nothing to report on this frame; r is read only past this point.
    if (!records_frame(&r)) return;
    char time[32];
    records_time_text(r.frames, time, sizeof time);
    if (r.new_time || r.new_score) fe_notify(tr("New record: mission %d in %s"), (int)r.mission, time);
    else if (!r.clean && !rush_active())
        fe_notify("%s", r.turbo_used ? tr("Record not saved: the slowdown is off (Settings > Game)")
                                     : tr("Record not saved: cheats, debug options or a loaded game"));
}

// The looks at the game after each of its frames.
static void game_frame_after(void)
{
    cheats_frame();
    debug_frame();
    rumble_frame();
    int unlocked = rush_active() ? 0 : progress_frame();
    if (unlocked) fe_notify(tr("Mission %d unlocked"), unlocked);
    resume_autosave(unlocked);
    // A completion counts in an Arcade run or a game started from Mission mode.
    if (progress_take_completed() && ((arc.active && !arc.rush) || mission_game == 1) && bossrush_supported() &&
        !progress_rush_unlocked()) {
        progress_unlock_rush();
        fe_notify("%s", tr("Boss Rush unlocked!"));
    }
    bossbar_frame();
    // Has to come before records_notice, so that a rush is marked before records_frame looks at
    // the run.
    if (rush_active()) records_invalidate();
    records_notice();
    // Last, so that whatever it changes in arc is seen by the checks above only from the next game
    // frame.
    if (arc.active) arcade_frame();
}

void game_frame(loop_state* L)
{
    input_sample();
    // Gets the sampled bytes by pointer and may change them, so it sits between the sampling and
    // the frame that reads them.
    cheats_input(&vx.p1_joy, &vx.p1_sys);
    if (arc.active) arcade_continue_rule();
    auto_coin_start();   // after the continue rule: its coin uses none
    vx.test = hk_held(HK_SERVICE) || test_frames > 0 ? 0 : 0x80;
    // Counts game frames, not passes: a value of 3 holds the test switch down for three frames and
    // releases it on the fourth, and a pause uses none of them up.
    if (test_frames > 0) test_frames--;
    vx_run_frame();
    game_frame_after();
    // One step is one frame: if n is 2 while paused, the first turn of loop_run's loop clears this
    // and the second is skipped.
    L->step = 0;
}

void loop_run(loop_state* L)
{
    L->boot_pass = 0;
    L->game_frame_ran = 0;
    int boot = sounds_open() ? 0 : boot_batch(vx.frame, boot_until);
    if (boot > 0) {
        L->boot_pass = 1;
        release_inputs();
        // Calls vx_run_frame directly, so cheats, records, progress and autosave do not look at
        // boot frames. The second condition ends the batch at boot_until: with three frames left,
        // a batch of eight runs three.
        for (int i = 0; i < boot && vx.frame < boot_until; i++) vx_run_frame();
        return;
    }
    for (int i = 0; i < L->n; i++) {
        if (sounds_open()) {   // only the sound side runs behind the page
            sounds_frame();
            continue;
        }
        // Tested before the pause, so the game behind the start page keeps moving even when paused
        // is set. game_frame_ran stays 0 here, which also keeps run-ahead off.
        if (menu_game_runs()) {   // behind the start page: the game runs, no one plays
            release_inputs();
            vx_run_frame();
            continue;
        }
        if (L->paused && !L->step) continue;
        if (menu_open()) continue;   // behind every other page the game stops
        game_frame(L);
        L->game_frame_ran = 1;
    }
}

void loop_audio(loop_state* L)
{
    if (!audio) return;
    bool vsync = fe_vsync();
    SDL_SetAudioStreamFrequencyRatio(audio,
                                     audio_ratio(vsync, L->pace_hz, vsync ? SDL_GetAudioStreamQueued(audio) : 0));
    if (L->boot_pass || L->fast_forward || L->focus_paused) {
        // Empties the ring, so that sound from these passes is not heard late once normal play
        // resumes.
        while (vx_audio_read(samples, AUDIO_CHUNK) > 0) {
        }
        return;
    }
    uint32_t k = vx_audio_read(samples, AUDIO_CHUNK);
    int q = SDL_GetAudioStreamQueued(audio);
    // q was measured before this padding, so the totals and the drop test below work on the level
    // before it.
    if (audio_pads(q)) SDL_PutAudioStreamData(audio, padding, AUDIO_PADDING);
    L->audio_passes++;
    // SDL returns -1 on failure; that adds nothing to the sum.
    L->queue_sum += q > 0 ? (uint64_t)q : 0;
    if (q == 0) L->queue_empty++;
    // A dropped chunk has already left the ring, so it is lost rather than retried; a pass without
    // samples is not counted as a drop.
    if (k == 0 || audio_drops(q)) {
        if (k > 0) L->drops++;
        return;
    }
    // The length is in bytes: two channels of two bytes each, so 800 frames make 3200.
    SDL_PutAudioStreamData(audio, samples, (int)k * 4);
}

void loop_wait(loop_state* L)
{
    uint64_t t = SDL_GetTicksNS();
    // Without vsync the presents follow the loop, not the display; a boot
    // pass's present follows its frames.
    if (!fe_vsync()) L->presents = present_meter{};
    else if (L->boot_pass) L->presents.last_ns = 0;
    else present_meter_add(&L->presents, t);
    uint64_t wait = loop_pace(fe_vsync() || no_wait, t, &L->schedule);
    if (wait) SDL_DelayPrecise(wait);
}

void (*loop_test_hook)(void);

// A save that failed is said over whatever the same pass had to say.
static void save_failure_notices(void)
{
    if (progress_take_write_failed()) fe_notify("%s", tr("Could not save the mission progress"));
    if (records_take_write_failed()) fe_notify("%s", tr("Could not save the records"));
    if (sounds_take_write_failed()) fe_notify("%s", tr("Could not save the sound names"));
    if (fe_take_settings_write_failed()) {
        char said[256];
        if (player_file_sentence(cfg_path, said, sizeof said)) fe_notify("%s", said);
        else fe_notify("%s", tr("Could not save the settings"));
    }
}

void loop_pass(loop_state* L)
{
    window_test_begin((long)L->passes);
    if (loop_test_hook) loop_test_hook();
    loop_events(L);
    // Stamped once, after the events, so the frame count and the quit test share one time.
    L->now = SDL_GetTicksNS();
    loop_frames(L);
    loop_run(L);
    loop_audio(L);
    if (cfg.runahead && L->game_frame_ran && !L->fast_forward) runahead_frames(cfg.runahead);
    picture_draw(L);
    int w = 0, h = 0;
    SDL_GetRenderOutputSize(render, &w, &h);
    debug_draw(render, picture_rect, w, h, cfg.turbo);
    if (sounds_open())
        sounds_draw(render, w, h);
    else
        menu_draw(render, w, h);
    if (L->fast_forward) fe_notify("%s", tr("Fast forward"));
    if (L->focus_paused) fe_notify("%s", tr("Paused (window not active)"));
    save_failure_notices();
    // Drawn after the overlays so that it lies on top, and after the calls above so that their
    // notices appear in this same pass.
    bool notice_drawn = picture_notice();
    window_test_end((long)L->passes, notice_drawn);
    picture_present(debug_enabled() || sounds_open() || menu_open());
    loop_wait(L);
    L->passes++;
}

void loop_summary(const loop_state* L, uint64_t now, FILE* out)
{
    double T = (double)(now - L->start_ns) / 1e9;
    // Keeps the divisions below finite when no time has passed.
    if (T <= 0) T = 1e-9;
    fprintf(out, "pacing: monitor %.2f Hz, vsync %d, %.2f loops/s, %.3f emulated frames/s", L->hz, cfg.vsync,
            (double)L->passes / T, (double)(vx.frame - L->start_frame) / T);
    if (L->pace_hz != L->hz)
        fprintf(out, ", presents at %.2f Hz: %s", L->pace_hz,
                refresh_window(L->pace_hz) ? "one frame per present" : "paced by the clock");
    fprintf(out, "\n");
    // Skipped without counted passes, which would divide by zero. The mean goes from bytes to
    // milliseconds: a tenth of AUDIO_BYTE_RATE prints as 100.0 ms.
    if (audio && L->audio_passes > 0)
        fprintf(out, "audio: %llu frames, mean queue %.1f ms, queue empty %llu times, drops %llu\n",
                (unsigned long long)L->audio_passes,
                (double)L->queue_sum / (double)L->audio_passes / AUDIO_BYTE_RATE * 1000.0,
                (unsigned long long)L->queue_empty, (unsigned long long)L->drops);
}
