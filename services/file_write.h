// Whole-file writes that never leave a half-written file behind.
//
// Every file is written under a temporary name of its own beside its final
// one (the path followed by ".kpPID-XXXXXXXX.tmp", the name cut short before
// that where the whole would not fit the folder's name limit; created anew,
// locked while it is written) and renamed over it only once every write, the flush and
// the close have succeeded; on any failure the temporary file is removed and
// the earlier file, if any, stays as it was. Two programs writing one file
// never touch each other's temporary file; the first write into a folder
// removes the temporaries there that no live writer holds and that are
// older than a few seconds.
//
// Only a regular file (or nothing) at the final name is ever renamed over.
// The player's files refuse anything else (said once, never written); check
// data written with host_output_open or host_write_file_replace goes in
// place into a character device or a FIFO (one that nobody reads fails at
// once), so /dev/null, /dev/stdout and /dev/fd/N work as outputs.
#pragma once
#include <stddef.h>
#include <stdio.h>

// Writes data to path as above, forced to the disk before the rename (for
// the player's files). 0, or -1 on any failure.
int host_write_file_atomic(const char* path, const void* data, size_t size);
// The same for check data that many frames write: not forced to the disk
// (a lost file after a power cut costs nothing), and written in place into
// a device or a FIFO.
int host_write_file_replace(const char* path, const void* data, size_t size);

// A file written as a stream and put in place when complete.
struct host_atomic_file {
    FILE* f;          // write through this; NULL when not open
    char* path;       // the final name
    char* tmp;        // the name written; NULL when written in place
};
// Creates a player's file under a new temporary name with mode ("w" or
// "wb"); 0, or -1 (nothing open).
int host_atomic_open(host_atomic_file* a, const char* path, const char* mode);
// The same for check data: a character device or a FIFO at path (also
// through a link), or a link to a regular file, is opened and written in
// place. 0, or -1.
int host_output_open(host_atomic_file* a, const char* path, const char* mode);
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

// A folder another copy of the program works in: nothing under it is
// written in this run ("" stands for the working folder: every relative
// path). host_write_refused tells whether a path is refused either way.
void host_protect_folder(const char* folder);
int host_write_refused(const char* path);
// Whether a player's file written at path now would fail, for what stands
// there: refused as above, not a file the writer replaces, or (on Windows)
// a read-only file.
int host_write_blocked(const char* path);

enum : int {
    HOST_LOCK_HELD = 0,          // this process holds the folder
    HOST_LOCK_BUSY = 1,          // another process holds it
    // Something that is not a lock file stands at the name (it is neither
    // followed nor opened):
    HOST_LOCK_LINK = 2,          // a link, to anything or to nothing
    HOST_LOCK_PIPE = 3,          // a FIFO
    HOST_LOCK_FOLDER = 4,
    HOST_LOCK_DEVICE = 5,
    HOST_LOCK_SOCKET = 6,
    // No lock can be had there at all:
    HOST_LOCK_NO_ROOM = 7,       // no file can be made at the name (the folder is missing or takes none)
    HOST_LOCK_UNOPENED = 8,      // a lock file this user may not even read
    HOST_LOCK_UNSUPPORTED = 9,   // the file system keeps no locks
    HOST_LOCK_RESULTS = 10,
};
// Takes the lock file at path for folder (as host_protect_folder names it)
// for the rest of the process (a lock left by an ended process is free
// again); an earlier lock of this process is let go first. The file is made
// when missing; one that only others may write locks as well, as a lock
// needs no write access. Unless it answers HOST_LOCK_HELD, the folder may be
// another copy's, and nothing under it is written in this run.
int host_folder_lock(const char* path, const char* folder);
void host_folder_unlock(void);
