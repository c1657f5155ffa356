// The few file-system calls the game data makes, in one place so that only
// regular files are ever opened as game files. It is also the bottom of
// every file the program opens: paths are UTF-8 throughout the program, and
// on Windows they become UTF-16 only here (file_io_windows.cpp).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef _WIN32
#include <string>
#endif

enum : int {
    GD_KIND_NONE = 0,   // no such entry, or its status cannot be read
    GD_KIND_FILE = 1,   // a regular file
    GD_KIND_DIR = 2,
    GD_KIND_OTHER = 3,  // pipe, device, socket...
};

// Kind of the entry at path (a link followed); *size gets a regular file's
// length.
int gd_kind(const char* path, uint64_t* size);

// Opens a regular file for binary reading; a pipe or device is never opened
// in a way that could block. NULL with errno set: ENOENT when there is no
// such file, EISDIR for a folder, ENODEV for any other kind.
FILE* gd_open_regular(const char* path);

// Opens a regular file or a pipe for reading its bytes as they are (also
// on Windows, where no line ends are changed); a folder, a device or a
// socket is refused: NULL.
FILE* gd_open_input(const char* path);

// Positions of any size, also where long is 32 bits: as fseek (0 or -1) and
// ftell (-1 on failure).
int gd_seek(FILE* f, int64_t offset, int whence);
int64_t gd_tell(FILE* f);

// Length of an open file, or -1 when it cannot be told or is 2 GiB or more.
int64_t gd_file_length(FILE* f);

// Seeks to a signed 32-bit position and reads exactly len bytes.
int gd_read_at(FILE* f, int64_t pos, void* buf, uint32_t len);

// A heap block of n bytes (at least 1), released with free(). Where the
// system offers huge pages, blocks of several MiB are aligned and advised for
// them: a fresh block otherwise costs one page fault per 4 KiB when first
// written, which dominates reading the game's files.
void* gd_alloc(size_t n);

// Folder listing: calls fn for every entry except "." and "..", in the
// order the system returns them; returns -1 when the folder cannot be opened.
int gd_list_dir(const char* path, void (*fn)(void* ctx, const char* name), void* ctx);

// Renames from over to (replacing a file there), removes a file or an
// empty folder, makes a folder (one already there counts as made): true on
// success, errno set otherwise.
bool gd_rename(const char* from, const char* to);
bool gd_remove(const char* path);
bool gd_make_dir(const char* path);

// Whether two names are one as the system compares them: on Windows
// case-blind in every script, elsewhere byte for byte.
bool gd_same_name(const char* a, const char* b);

#ifdef _WIN32
// The path made absolute as Windows makes it (".", ".." and '/' resolved),
// in UTF-8, without the \\?\ prefix; false when it cannot be.
bool gd_full_path(const char* path, std::string* out);
// UTF-8 text as UTF-16 and back; false for text that is no UTF-8, or that
// holds a lone surrogate, which UTF-8 cannot carry (a name Windows returns
// may).
bool gd_utf16(const char* text, std::wstring* out);
bool gd_utf8(const wchar_t* text, std::string* out);
// The path as Windows' wide calls take it: UTF-16, and from MAX_PATH on
// made absolute with the \\?\ prefix, which lifts that limit.
bool gd_path_w(const char* path, std::wstring* out);
// Whether the path's last name is one of the devices every folder holds
// (NUL, CON, PRN, AUX, COM1-9, LPT1-9 and their kin), also with an
// extension or a stream after it, in any case: "nul.txt" is NUL.
bool gd_device_name(const char* path);
// The errno value for a Windows error code.
int gd_errno(unsigned long error);
#endif
