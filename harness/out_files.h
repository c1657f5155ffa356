// The file formats and digests of the headless outputs.
//
// Automated checks compare these files between runs and builds, so every byte
// order here is fixed: BMP and WAV fields little-endian, the BMP rows bottom-up
// as blue, green, red, the WAV samples as signed 16-bit left then right.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum { PICTURE_W = 320, PICTURE_H = 224 };
enum { BMP_FILE_SIZE = 54 + PICTURE_W * PICTURE_H * 3 };
enum { OUT_PATH_SIZE = 1200 };

// Formats a path; -1 when it does not fit (the buffer then holds "").
int path_format(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// A 320x224 ARGB picture as a 24-bit BMP. 0; -1 when the file cannot be
// created or was not written completely.
int bmp_write(const char* path, const uint32_t* argb);
// The same through the screenshot writer's thread: the picture is converted
// at once, the file written while the caller goes on (at once where the
// program has one processor). A file that cannot be written completely is
// reported on stderr as "Could not write PATH".
void bmp_writer_put(const char* path, const uint32_t* argb);
// Waits until every file handed over is written, then ends the thread (the
// next put starts it again). Also run at exit.
void bmp_writer_finish(void);
// 1: the rows are converted without vector instructions (for tests).
extern int bmp_portable_only;

// Creates the file with the provisional header (no data); NULL on failure.
FILE* wav_create(const char* path);
// Appends n stereo frames (2n samples); the caller counts them.
void wav_append(FILE* f, const int16_t* frames, uint32_t n);
// Writes the final header for `samples` stereo frames and closes; a failure
// is warned about on stderr with the path. Returns 0, or -1 after a warning.
// Safe on a file never opened (NULL).
int wav_finish(FILE* f, uint32_t samples, const char* path);

// Closes a text output; a failed close is warned about on stderr.
void close_checked(FILE* f, const char* path);

// FNV-1a 32 continued over bytes.
uint32_t fnv1a32(uint32_t h, const uint8_t* p, size_t n);
enum : uint32_t { FNV_START = 0x811C9DC5u };
// The palette bank (4096 host-order words) taken high byte first.
uint32_t palette_digest(const uint16_t* bank);
// h = h * 31 + w over the picture as little-endian 64-bit words.
uint64_t picture_digest(const uint32_t* argb);

// A comma list of frame or vblank numbers, read once for the whole run.
struct number_list {
    uint64_t* items;    // sorted
    uint64_t count;
};
// Reads numbers (base 10 or 16) until the first item that is not one; NULL or
// "" gives an empty list. -1 when memory runs out (the list is then empty).
int number_list_read(number_list* l, const char* text, int base);
int number_list_has(const number_list* l, uint64_t n);
void number_list_free(number_list* l);
