// The writer's calls that differ by system: file_write.cpp holds what is the
// same everywhere, file_write_posix.cpp and file_write_windows.cpp these.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "services/file_write.h"

// A temporary file that no writer holds and that is older than this is left
// from a program that ended mid-write.
enum : int { FW_STALE_SECONDS = 10 };

// What stands at a final name, by its own kind (a link is "other").
enum fw_entry { FW_NONE, FW_FILE, FW_STREAM, FW_OTHER };
fw_entry fw_kind_at(const char* path);
// Whether a link stands at path that leads to nothing or to a regular file.
bool fw_link_to_file(const char* path);
// Whether nothing, a regular file or such a link stands at path (the
// link itself is replaced, never followed); file_write.cpp's.
bool fw_player_replaceable(const char* path);
// Whether the file at path is kept from being replaced by the system: a
// read-only file on Windows; nothing elsewhere, where a rename replaces it.
bool fw_read_only(const char* path);

// Whether c ends the folder part of a path, and whether a path is taken
// from the working folder.
bool fw_separator(char c);
bool fw_relative(const char* path);

// The longest name of the folder and the longest path, in the system's
// units: bytes, or UTF-16 units on Windows; fw_units counts a text's.
size_t fw_name_limit(const std::string& folder);
size_t fw_path_limit(void);
size_t fw_units(const char* text, size_t bytes);

long fw_pid(void);
// Nanoseconds of any clock, for the temporaries' tags.
uint64_t fw_clock(void);

// Removes the stale temporaries of folder: files of the temporaries'
// pattern (fw_temporary_name) older than FW_STALE_SECONDS that no writer
// holds. Called once per folder and run.
void fw_clean_folder(const std::string& folder);
bool fw_temporary_name(const char* name);

// Creates name as a new file, never opening what stands there nor following
// a link, and holds it so that no cleaner takes it. NULL, with *taken set
// when something stands at the name already.
FILE* fw_create(const char* name, const char* mode, bool* taken);
// What stands at an output's name (of the kind fw_kind_at gave, neither
// nothing nor a regular file), opened to be written in place when it is a
// device, a FIFO or a link to one or to a regular file; else NULL.
FILE* fw_open_in_place(const char* path, const char* mode, fw_entry kind);

#ifdef _WIN32
// The rename requests the writer has sent so far, every retry counted: what
// the tests see of its waiting on a file another program holds.
int fw_rename_tries(void);
#endif

// Puts a->f, written as a->tmp and flushed (ok: every write succeeded), at
// a->path, forced to the disk first when durable; closes a->f in every case
// and removes the temporary file when anything failed. 0 or -1.
int fw_publish(host_atomic_file* a, bool ok, int durable);
// Closes a->f and removes the temporary file, when still the writer's own.
void fw_discard(host_atomic_file* a);

// The folder lock at path taken for the process: HOST_LOCK_*.
int fw_folder_take(const char* path);
