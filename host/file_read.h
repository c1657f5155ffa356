// Reading the player's own files. Only regular files are opened (a pipe or
// a device in a file's place never blocks the program), and a file that is
// there but cannot be read is never taken for a missing one: it is named
// once on stderr and protected, so this run leaves it as it is.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum : int {
    HOST_READ_OK = 0,
    HOST_READ_MISSING = 1,   // nothing there: quietly
    HOST_READ_REFUSED = 2,   // there but unreadable; protected
    HOST_READ_LONG = 3,      // longer than the caller's buffer; nothing kept
};

// Opens path for binary reading. NULL when there is no such file, or when it
// is refused as above.
FILE* host_read_open(const char* path);
// Closes a file from host_read_open; a read error on it refuses the path
// as above. 0, or -1 after an error.
int host_read_close(FILE* f, const char* path);
// Reads the whole file into buf (at most cap bytes); *size gets its length,
// 0 unless HOST_READ_OK.
int host_read_whole(const char* path, void* buf, size_t cap, size_t* size);
// Names the file on stderr (once) and protects it from being written.
void host_read_refuse(const char* path, const char* why);

// A PNG's width and height from its header; 0 when the bytes are not one.
int host_png_size(const void* data, size_t size, uint32_t* width, uint32_t* height);
