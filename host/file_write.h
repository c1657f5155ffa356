// Whole-file writes that never leave a half-written file behind.
//
// Every file is written under a temporary name beside its final one (the
// path followed by ".tmp") and renamed over it only once every write, the
// flush and the close have succeeded; on any failure the temporary file is
// removed and the earlier file, if any, stays as it was.
#pragma once
#include <stddef.h>
#include <stdio.h>

// Writes data to path as above, forced to the disk before the rename (for
// the player's files). 0, or -1 on any failure.
int host_write_file_atomic(const char* path, const void* data, size_t size);
// The same without forcing the data to the disk first: for check data that
// many frames write, where a lost file after a power cut costs nothing.
int host_write_file_replace(const char* path, const void* data, size_t size);

// A file written as a stream and put in place when complete.
struct host_atomic_file {
    FILE* f;          // write through this; NULL when not open
    char* path;       // the final name
    char* tmp;        // the name written
};
// Creates the temporary file afresh (whatever stood at its name is removed
// first, never followed) with mode ("w" or "wb"); 0, or -1 (nothing open).
int host_atomic_open(host_atomic_file* a, const char* path, const char* mode);
// Checks the stream for errors, closes it and renames it over the final
// file; durable forces it to the disk first. 0, or -1 when anything failed
// (the temporary file is then removed). Closed in every case; safe on a file
// never opened (0).
int host_atomic_commit(host_atomic_file* a, int durable);
// Closes and removes the temporary file; the final one is not touched.
void host_atomic_discard(host_atomic_file* a);

// A player's file that is there but could not be read is never replaced in
// the run that found it: host_atomic_open (and so every write above) refuses
// a protected path.
void host_protect_path(const char* path);
int host_path_protected(const char* path);
