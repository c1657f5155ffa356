// The file formats and digests of the headless outputs.
//
// Automated checks compare these files between runs and builds, so every byte
// order here is fixed: BMP and WAV fields little-endian, the BMP rows bottom-up
// as blue, green, red, the WAV samples as signed 16-bit left then right.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "services/file_write.h"

enum { PICTURE_W = 320, PICTURE_H = 224 };
enum { BMP_FILE_SIZE = 54 + PICTURE_W * PICTURE_H * 3 };
// Room for any path the system can open (Linux's PATH_MAX, with the name
// that is added to a folder).
enum { OUT_PATH_SIZE = 4096 + 64 };

// Every output is written under a temporary name beside it and renamed when
// complete, so a full disk or a size limit never destroys an earlier good
// file; a device or a FIFO named as an output is written in place. An
// output that could not be written is named on stderr ("Could not write
// PATH") and counted; the run then ends with exit code 1.
void output_failed(const char* path);
// The same for a file of a folder whose path did not fit OUT_PATH_SIZE.
void output_failed_in(const char* folder, const char* name);
// How many outputs failed so far.
int output_failures(void);
// A whole binary output; reported through output_failed. 0 or -1.
int output_write(const char* path, const void* data, size_t n);
// A streamed output, open until out_streams_close (reported through
// output_failed when it cannot be opened: NULL).
FILE* out_stream_open(const char* path, const char* mode);
// Puts one stream in place now (a failure reported); 0 or -1.
int out_stream_close(FILE* f);
// Closes a stream and removes its temporary file; an earlier file stays.
void out_stream_discard(FILE* f);
// Puts every open stream in place (or reports it).
void out_streams_close(void);

// Formats a path; -1 when it does not fit (the buffer then holds "").
int path_format(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// A 320x224 ARGB picture as a 24-bit BMP, put in place when complete. 0; -1
// when the file cannot be created or was not written completely.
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

// Creates the file (under its temporary name, as a stream of the list
// above) with the provisional header; NULL on failure, not reported.
FILE* wav_create(const char* path);
// Appends n stereo frames (2n samples); the caller counts them.
void wav_append(FILE* f, const int16_t* frames, uint32_t n);
// Writes the final header for `samples` stereo frames and puts the file in
// place; a failure is reported through output_failed. Returns 0, or -1.
// Safe on a file never opened (NULL).
int wav_finish(FILE* f, uint32_t samples, const char* path);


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
