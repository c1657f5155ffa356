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
// As host_read_whole, for a file the program only reads and never writes:
// one that cannot be read is neither named nor protected; *why gets the
// reason (a constant text, or the system's) when HOST_READ_REFUSED.
int host_read_input(const char* path, void* buf, size_t cap, size_t* size, const char** why);
// Names the file on stderr (once) and protects it from being written.
void host_read_refuse(const char* path, const char* why);

enum : size_t { HOST_TEXT_MAX = 1 << 20 };   // far above any text file the program writes

// A text file read whole, then taken by lines or by bytes.
struct host_text {
    char* data;
    size_t size, at;
};
// Reads path into t. A file longer than HOST_TEXT_MAX cannot be read: it is
// refused as above and nothing of it is kept. HOST_READ_*; t is empty unless
// HOST_READ_OK. A UTF-8 byte-order mark at its start is skipped.
int host_text_read(host_text* t, const char* path);
// The next byte, or EOF at the end.
inline int host_text_getc(host_text* t) { return t->at < t->size ? (unsigned char)t->data[t->at++] : EOF; }
// The next line into buf (cap bytes), without its LF and a CR before it. A
// line longer than cap - 1 characters is skipped whole: its tail read as a
// line of its own could set a value nobody wrote. 1, or 0 at the end.
int host_text_line(host_text* t, char* buf, size_t cap);
void host_text_free(host_text* t);

// A PNG's width and height from its header; 0 when the bytes are not one.
int host_png_size(const void* data, size_t size, uint32_t* width, uint32_t* height);
