/*
 * Turns a headless run's settings into files that can be compared between runs. outputs_start must
 * come first: it loads the options into the file's statics, which the writers called by
 * outputs_frame then test against the frame number. The fingerprint stream has two sources,
 * fingerprint_vblank through the machine's vblank hook and fingerprint_lines after each frame, so
 * their lines interleave in machine order. outputs_end completes the WAV, puts the streams in
 * place and removes the hook.
 */
#include "harness/outputs.h"

#include "gamedata/env.h"
#include "harness/harness_env.h"
#include "harness/out_files.h"
#include "host/launch_options.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/video.h"
#include "machine/vx.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE* wav;
static uint32_t wav_samples;   // stereo frames written to it so far
static char wav_path[OUT_PATH_SIZE];
static FILE* fingerprint_file;
static uint64_t n_vblanks;
static int sprite_boxes_on;

// What the run asked for, read before the first frame.
static const char* out_dir = ".";
static number_list screenshot_frames, dump_frames, vblank_dumps;
static const char* vblank_dir = ".";
static int dump_vram, registers;
static int sprite_list_set, capture_set;
static uint64_t sprite_list_frame, capture_frame;
static char sprite_list_name[OUT_PATH_SIZE], capture_name[OUT_PATH_SIZE];
static int capture_from, capture_to;

int save_bmp(const char* path)
{
    return bmp_write(path, vx.frame_argb);
}

int outputs_wav_create(const char* path)
{
    // The path is kept because outputs_end needs it long after this call, to name the file if
    // finishing it fails.
    if (path_format(wav_path, sizeof wav_path, "%s", path) != 0) return -1;
    wav = wav_create(path);
    wav_samples = 0;
    return wav ? 0 : -1;
}

// An empty folder value is the current folder, as a missing one is: a path is
// never made by putting a separator after nothing.
static const char* folder_or_here(const char* v)
{
    return v && *v ? v : ".";
}

static uint32_t ram_digest(void)
{
    return fnv1a32(FNV_START, vx.work_ram, sizeof vx.work_ram);
}

static uint32_t bank_digest(void)
{
    // Only bit 0 of the bank number counts: bank 1 starts at word 4096 of the palette, bank 0 at
    // word 0.
    return palette_digest(vx.palette + (vx.palette_bank & 1) * 4096);
}

void outputs_start(const run_options* o)
{
    out_dir = folder_or_here(o->output);
    number_list_read(&screenshot_frames, o->screenshots, 10);
    number_list_read(&dump_frames, o->dump, 10);
    number_list_read(&vblank_dumps, gd_getenv("QM_DUMP_V"), 10);
    vblank_dir = folder_or_here(gd_getenv("QM_DUMP_DIR"));
    dump_vram = gd_getenv("QM_DUMP_VRAM") != NULL;
    registers = gd_getenv("QM_REGISTERS") != NULL;
    const char* v = gd_getenv("QM_DUMP_SPRITES");
    sprite_list_set = v && env_frame_word(v, &sprite_list_frame, sprite_list_name,
                                          sizeof sprite_list_name);
    v = gd_getenv("QM_CAPTURE_SPRITES");
    capture_set = v && env_capture(v, &capture_frame, &capture_from, &capture_to, capture_name,
                                   sizeof capture_name);
    if (!o->fingerprints) return;
    fingerprint_file = out_stream_open(o->fingerprints, "w");
    // The hook is set only once the stream is open, which is why fingerprint_vblank prints without
    // testing for NULL.
    if (fingerprint_file) vx_on_vblank_ack = fingerprint_vblank;
}

void outputs_trace_open(const char* path, FILE** slot)
{
    if (path) *slot = out_stream_open(path, "w");
}

FILE* outputs_trace_stream(const char* path)
{
    return out_stream_open(path, "w");
}

static void write_file(const char* path, const void* data, size_t n)
{
    output_write(path, data, n);
}

// folder + "/" + the numbered name; false (reported) when it does not fit.
static bool out_path(char (&path)[OUT_PATH_SIZE], const char* folder, const char* format,
                     uint64_t n)
{
    // 64 bytes hold any of the names used here: the longest has 15 fixed characters and a 64-bit
    // number has at most 20 digits. Short numbers are padded, so 12 becomes 000012.
    char name[64];
    snprintf(name, sizeof name, format, (unsigned long long)n);
    if (path_format(path, sizeof path, "%s/%s", folder, name) == 0) return true;
    output_failed_in(folder, name);
    return false;
}

static void write_vram(const char* path)
{
    // VRAM words are written high byte first whatever the host's order: 0x1234 becomes the bytes
    // 12 34.
    static uint8_t be[VX_VRAM_WORDS * 2];
    for (int i = 0; i < VX_VRAM_WORDS; i++) {
        be[2 * i] = (uint8_t)(vx.vram[i] >> 8);
        be[2 * i + 1] = (uint8_t)vx.vram[i];
    }
    write_file(path, be, sizeof be);
}

void fingerprint_vblank(void)
{
    // Counted before use, so the first acknowledged vblank is number 1. QM_DUMP_V is matched
    // against this count, not against the frame number.
    n_vblanks++;
    rc_sync();
    fprintf(fingerprint_file, "V %llu %08X %08X f=%llu pc=%06X int=%06X a5=%06X l=%02X\n",
            (unsigned long long)n_vblanks, ram_digest(), bank_digest(),
            (unsigned long long)vx.frame, vx_cpu.pc, vx_pc_vblank, vx_cpu.a[5],
            vx.work_ram[0x8A]);
    if (!number_list_has(&vblank_dumps, n_vblanks)) return;
    char path[OUT_PATH_SIZE];
    if (out_path(path, vblank_dir, "ram_port_v%06llu.bin", n_vblanks))
        write_file(path, vx.work_ram, sizeof vx.work_ram);
    if (dump_vram && out_path(path, vblank_dir, "vram_port_v%06llu.bin", n_vblanks))
        write_vram(path);
}

static void empty_boxes(vx_box* boxes)
{
    // Both box lists begin with these values; sprite_list_dump leaves out a box whose x1 is below
    // its x0.
    for (int i = 0; i < VX_SPRITES; i++) boxes[i] = {1, 0, 1, 0};
}

static void sprite_list_dump(uint64_t n)
{
    if (!sprite_list_set) return;
    if (!sprite_boxes_on) {
        empty_boxes(vx_dbg.boxes_last);
        empty_boxes(vx_dbg.boxes_now);
        sprite_boxes_on = 1;
    }
    // Recording is switched on from the first call, well before the wanted frame, because the
    // boxes are gathered while frames run and cannot be worked out when the list is written.
    vx_dbg.enabled = 1;
    if (sprite_list_frame != n) return;
    host_atomic_file out;
    if (host_output_open(&out, sprite_list_name, "w") != 0) {
        output_failed(sprite_list_name);
        return;
    }
    FILE* f = out.f;
    const uint16_t* vr = vx.vram;
    for (int i = 0; i < VX_SPRITES; i++) {
        const vx_box& b = vx_dbg.boxes_last[i];
        if (b.x1 < b.x0) continue;
        // Bits 4 to 7 of the attribute word become bits 16 to 19 of the tile number: attribute
        // 0x0120 with low word 0x3456 gives 0x23456.
        uint32_t tile0 = (uint32_t)((vr[64 * i + 1] >> 4) & 0xF) << 16 | vr[64 * i];
        fprintf(f, "%3d box %4d,%4d-%4d,%4d scb2 %04X scb3 %04X scb4 %04X tile0 %05X attr %04X\n",
                i, b.x0, b.y0, b.x1, b.y1, vr[0x8000 + i], vr[0x8200 + i], vr[0x8400 + i], tile0,
                vr[64 * i + 1]);
    }
    if (host_atomic_commit(&out, 0) != 0) output_failed(sprite_list_name);
}

// The chosen sprites alone, magenta where none is, written as the picture;
// the machine's own picture is put back afterwards.
static void capture_sprites(uint64_t n)
{
    static uint32_t img[VX_WIDTH * VX_HEIGHT];
    static uint32_t kept[VX_WIDTH * VX_HEIGHT];
    if (!capture_set || capture_frame != n) return;
    vx_video_capture_sprites(img, capture_from, capture_to);
    for (uint32_t& p : img)
        if (!p) p = 0xFFFF00FFu;
    // save_bmp can only write vx.frame_argb, so the capture takes its place for one call.
    // bmp_write has finished with the pixels when it returns, so the real picture can go back at
    // once, in time for the digest and the screenshot of the same frame.
    memcpy(kept, vx.frame_argb, sizeof kept);
    memcpy(vx.frame_argb, img, sizeof img);
    if (save_bmp(capture_name) != 0) output_failed(capture_name);
    memcpy(vx.frame_argb, kept, sizeof kept);
}

static void fingerprint_lines(uint64_t n)
{
    if (!fingerprint_file) return;
    FILE* f = fingerprint_file;
    fprintf(f, "F %llu %016llX\n", (unsigned long long)n,
            (unsigned long long)picture_digest(vx.frame_argb));
    fprintf(f, "%llu %08X %08X\n", (unsigned long long)n, ram_digest(), bank_digest());
    if (!registers) return;
    fprintf(f, "R %llu %06X %04X", (unsigned long long)n, vx_cpu.pc, rc_sr(&vx_cpu));
    for (int i = 0; i < 8; i++) fprintf(f, " %08X", vx_cpu.d[i]);
    for (int i = 0; i < 8; i++) fprintf(f, " %08X", vx_cpu.a[i]);
    // The last field is the number of cycles run past frame_base + 184320: with a base of 0 and a
    // count of 184400 it prints 80.
    fprintf(f, " exceso=%lld\n", (long long)(vx_cpu.cycles - vx.frame_base - 184320));
}

static void ram_dump(uint64_t n)
{
    char path[OUT_PATH_SIZE];
    if (!number_list_has(&dump_frames, n)) return;
    if (out_path(path, out_dir, "ram_port_%06llu.bin", n))
        write_file(path, vx.work_ram, sizeof vx.work_ram);
}

static void wav_frame(void)
{
    static int16_t piece[4096 * 2];
    if (!wav) return;
    uint32_t got;
    // Reads until the queue is empty, since one frame's sound may take more than one piece. A
    // piece is 4096 stereo frames, hence two samples for each; wav_samples counts stereo frames,
    // the unit wav_finish expects.
    while ((got = vx_audio_read(piece, 4096)) > 0) {
        wav_append(wav, piece, got);
        wav_samples += got;
    }
}

static void screenshot(uint64_t n)
{
    char path[OUT_PATH_SIZE];
    if (!number_list_has(&screenshot_frames, n)) return;
    // bmp_writer_put has converted or written the pixels by the time it returns, so the next frame
    // may overwrite frame_argb.
    if (out_path(path, out_dir, "port_%06llu.bmp", n)) bmp_writer_put(path, vx.frame_argb);
}

void outputs_frame(uint64_t n)
{
    // The capture borrows the machine's picture and restores it, so it has to be complete before
    // the fingerprint and the screenshot read that picture.
    sprite_list_dump(n);
    capture_sprites(n);
    fingerprint_lines(n);
    ram_dump(n);
    wav_frame();
    screenshot(n);
}

void outputs_wait(void)
{
    // Ending the writer's thread is how the wait is done; a later screenshot starts it again, so
    // this may be called in the middle of a run.
    bmp_writer_finish();
}

void outputs_end(void)
{
    bmp_writer_finish();
    // Must precede out_streams_close: the WAV is in the same stream list and would otherwise be
    // put in place with its provisional header, which gives a length of zero.
    wav_finish(wav, wav_samples, wav_path);
    wav = NULL;
    out_streams_close();   // the fingerprint file and the traces
    fingerprint_file = NULL;
    vx_on_vblank_ack = NULL;
    number_list_free(&screenshot_frames);
    number_list_free(&dump_frames);
    number_list_free(&vblank_dumps);
}
