/*
 * Writes a file under a temporary name and hands it to fw_publish, or, for check output, writes in
 * place where something other than a regular file stands. An open fills a host_atomic_file, the
 * caller writes through its f, and a commit or a discard ends it and frees its names; write_whole
 * runs that sequence for data already in memory. Both opens first consult the lists of protected
 * paths and folders, which threads share under protected_lock and which only grow during a run.
 */
#include "services/file_write.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "services/file_write_system.h"

// Few paths ever land here: a list searched in order is enough.
static std::mutex protected_lock;
static std::vector<std::string> protected_paths;
static std::vector<std::string> protected_folders;
static std::vector<std::string> cleaned_folders;

// The caller must hold protected_lock. The mutex is not recursive, so code holding it uses this
// and not host_path_protected. Paths match by exact spelling.
static bool listed(const char* path)
{
    for (const std::string& p : protected_paths)
        if (p == path) return true;
    return false;
}

static bool under_folder(const char* path)
{
    for (const std::string& f : protected_folders) {
        // An empty folder stands for the working folder and matches relative paths. Otherwise this
        // is a plain prefix test, so the folder's name needs its closing separator: "save/" covers
        // "save/a" but not "saves/a".
        if (f.empty() ? fw_relative(path) : strncmp(path, f.c_str(), f.size()) == 0) return true;
    }
    return false;
}

void host_protect_path(const char* path)
{
    std::lock_guard<std::mutex> hold(protected_lock);
    if (path && *path && !listed(path)) protected_paths.push_back(path);
}

int host_path_protected(const char* path)
{
    // Answers for single paths only; host_write_refused also looks at the protected folders.
    std::lock_guard<std::mutex> hold(protected_lock);
    return path && listed(path);
}

void host_protect_folder(const char* folder)
{
    std::lock_guard<std::mutex> hold(protected_lock);
    if (folder) protected_folders.push_back(folder);
}

int host_write_refused(const char* path)
{
    std::lock_guard<std::mutex> hold(protected_lock);
    return !path || !*path || listed(path) || under_folder(path);
}

// The folder part of path, with its separator ("" for a bare name).
static std::string folder_of(const char* path)
{
    size_t n = strlen(path);
    while (n > 0 && !fw_separator(path[n - 1])) n--;
    return std::string(path, n);
}

// NAME.kpPID-XXXXXXXX.tmp: the temporaries this program makes.
bool fw_temporary_name(const char* name)
{
    size_t n = strlen(name);
    // The length test keeps the steps back from the end, 13 bytes at most up to the '-', inside
    // the name.
    if (n < 16 || strcmp(name + n - 4, ".tmp") != 0) return false;
    const char* hex = name + n - 12;
    if (hex[-1] != '-') return false;
    for (int i = 0; i < 8; i++)
        if (!strchr("0123456789abcdef", hex[i])) return false;
    const char* p = hex - 1;   // at the '-'
    const char* digits = p;
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9') digits--;
    // Needs at least one digit, ".kp" before the digits and at least one character before that. In
    // "a.txt.kp12-0123abcd.tmp" the digits start at 8 and ".kp" at 5, so it matches;
    // ".kp12-0123abcd.tmp" does not.
    return digits < p && digits - 3 > name && strncmp(digits - 3, ".kp", 3) == 0;
}

static uint32_t next_tag(void)
{
    static std::atomic<uint32_t> counter{0};
    // The atomic counter gives threads different values even when the clock reads the same. The
    // tag need not be unique: create_temporary tries another when a name is taken.
    uint32_t c = counter++;
    uint64_t t = fw_clock();
    uint64_t h = (t ^ ((uint64_t)c << 40) ^ (uint64_t)(uintptr_t)&counter) * 0x9E3779B97F4A7C15ull;
    return (uint32_t)(h >> 32) ^ c * 0x85EBCA6Bu;
}

// Removes the stale temporaries of folder once per run and folder.
static void clean_folder(const std::string& folder)
{
    {
        std::lock_guard<std::mutex> hold(protected_lock);
        for (const std::string& f : cleaned_folders)
            if (f == folder) return;
        // The folder is listed before it is cleaned, so a second thread does not start the same
        // work, and the lock is let go first so that path checks need not wait for the disk.
        cleaned_folders.push_back(folder);
    }
    fw_clean_folder(folder);
}

// How much of a final name of n bytes the temporary's name keeps before its
// suffix: all of it when that fits the folder's name limit (and the whole
// path the system's), else less, cut at a character's start. 0 when even
// one character would not fit. Lengths in the system's units.
static size_t name_kept(const char* name, size_t n, size_t folder_units, size_t suffix, size_t limit)
{
    const size_t whole = fw_path_limit();
    // Both differences are tested before subtracting, as a size_t would wrap round to a huge room.
    size_t room = limit > suffix ? limit - suffix : 0;
    size_t path_room = whole > folder_units + suffix ? whole - folder_units - suffix : 0;
    if (path_room < room) room = path_room;
    size_t kept = 0, units = 0;
    while (kept < n) {
        // Moves over one whole UTF-8 character at a time, so the cut never splits one. With one
        // unit to a byte, a limit of 255 and a suffix of 20 leave 235 of a 240-letter name.
        size_t next = kept + 1;
        while (next < n && ((unsigned char)name[next] & 0xC0) == 0x80) next++;
        size_t u = fw_units(name + kept, next - kept);
        if (units + u > room) break;
        units += u;
        kept = next;
    }
    return kept;
}

// Creates the temporary name as a new file (never opening anything that
// stands at it, never following a link): *tmp gets its malloc'd name.
static FILE* create_temporary(const char* path, const char* mode, char** tmp)
{
    *tmp = NULL;
    std::string folder = folder_of(path);
    const char* name = path + folder.size();
    size_t name_len = strlen(name);
    size_t limit = fw_name_limit(folder);
    // A final name the folder cannot hold is not written at all.
    if (fw_units(name, name_len) > limit) return NULL;
    // The extra 40 bytes match the suffix buffer, its terminating 0 included.
    size_t room = folder.size() + name_len + 40;
    char* tmp_name = (char*)malloc(room);
    if (!tmp_name) return NULL;
    long pid = fw_pid();
    clean_folder(folder);
    size_t folder_units = fw_units(folder.c_str(), folder.size());
    for (int attempt = 0; attempt < 16; attempt++) {
        char suffix[40];
        int suffix_len = snprintf(suffix, sizeof suffix, ".kp%ld-%08x.tmp", pid, (unsigned)next_tag());
        size_t kept = name_kept(name, name_len, folder_units, (size_t)suffix_len, limit);
        // With nothing of the name left the temporary could not be recognised by
        // fw_temporary_name, which wants a character before ".kp".
        if (kept == 0 && name_len > 0) break;
        snprintf(tmp_name, room, "%s%.*s%s", folder.c_str(), (int)kept, name, suffix);
        bool taken = false;
        FILE* f = fw_create(tmp_name, mode, &taken);
        if (f) {
            *tmp = tmp_name;
            return f;
        }
        // Only a taken name is worth another tag; other failures end the loop at once.
        if (!taken) break;
    }
    free(tmp_name);
    return NULL;
}

bool fw_player_replaceable(const char* path)
{
    fw_entry k = fw_kind_at(path);
    return k == FW_NONE || k == FW_FILE || fw_link_to_file(path);
}

int host_write_blocked(const char* path)
{
    // Only asks: unlike host_atomic_open it neither prints nor protects the path.
    return host_write_refused(path) || !fw_player_replaceable(path) || fw_read_only(path);
}

// Frees the names but does not close f, so the stream must be dealt with before. Clearing the
// struct makes a second release harmless.
static void release(host_atomic_file* a)
{
    free(a->path);
    free(a->tmp);
    memset(a, 0, sizeof *a);
}

static bool keep_path(host_atomic_file* a, const char* path)
{
    size_t n = strlen(path);
    a->path = (char*)malloc(n + 1);
    if (!a->path) return false;
    memcpy(a->path, path, n + 1);
    return true;
}

static int open_temporary(host_atomic_file* a, const char* path, const char* mode)
{
    if (!keep_path(a, path)) return -1;
    a->f = create_temporary(path, mode, &a->tmp);
    if (!a->f) {
        release(a);
        return -1;
    }
    return 0;
}

// Said once, then never written in this run, as an unreadable file is.
static void refuse_entry(const char* path)
{
    {
        // Testing and adding under one hold of the lock lets only one thread go on to print the
        // message.
        std::lock_guard<std::mutex> hold(protected_lock);
        if (listed(path)) return;
        protected_paths.push_back(path);
    }
    fprintf(stderr, "%s is not a regular file; it is left as it is and not written in this run\n", path);
}

int host_atomic_open(host_atomic_file* a, const char* path, const char* mode)
{
    // Cleared before any check, so a commit or discard after a failed open finds no stream and
    // does nothing.
    memset(a, 0, sizeof *a);
    if (host_write_refused(path)) return -1;
    if (!fw_player_replaceable(path)) {
        refuse_entry(path);
        return -1;
    }
    return open_temporary(a, path, mode);
}

int host_output_open(host_atomic_file* a, const char* path, const char* mode)
{
    memset(a, 0, sizeof *a);
    if (host_write_refused(path)) return -1;
    fw_entry k = fw_kind_at(path);
    if (k == FW_NONE || k == FW_FILE) return open_temporary(a, path, mode);
    // From here tmp stays NULL, which is how host_atomic_commit knows the file was written in
    // place and needs no rename.
    if (!keep_path(a, path)) return -1;
    a->f = fw_open_in_place(path, mode, k);
    if (!a->f) {
        release(a);
        return -1;
    }
    return 0;
}

int host_atomic_commit(host_atomic_file* a, int durable)
{
    // An open that failed also ends here with 0, so the caller must check the open's own result.
    if (!a->f) {
        release(a);
        return 0;
    }
    // Flushing brings out errors of data still in the buffer, and ferror those of earlier writes
    // the caller did not check.
    bool ok = fflush(a->f) == 0 && !ferror(a->f);
    if (!a->tmp) {
        // fclose can report a late write error too, so its result counts.
        if (fclose(a->f) != 0) ok = false;
        a->f = NULL;
        release(a);
        return ok ? 0 : -1;
    }
    // Called even when ok is false, since the temporary must then be closed and removed.
    int r = fw_publish(a, ok, durable);
    a->f = NULL;
    release(a);
    return r;
}

void host_atomic_discard(host_atomic_file* a)
{
    if (a->f) fw_discard(a);
    release(a);
}

static int write_whole(const char* path, const void* data, size_t size, int output)
{
    // NULL data is allowed with size 0, which writes an empty file.
    if (!path || !*path || (!data && size)) return -1;
    host_atomic_file a;
    int r = output ? host_output_open(&a, path, "wb") : host_atomic_open(&a, path, "wb");
    if (r != 0) return -1;
    if (size && fwrite(data, 1, size, a.f) != size) {
        host_atomic_discard(&a);
        return -1;
    }
    // Check output is not forced to the disk; the player's files are.
    return host_atomic_commit(&a, !output);
}

int host_write_file_atomic(const char* path, const void* data, size_t size)
{
    return write_whole(path, data, size, 0);
}

int host_write_file_replace(const char* path, const void* data, size_t size)
{
    return write_whole(path, data, size, 1);
}

int host_folder_lock(const char* path, const char* folder)
{
    int r = fw_folder_take(path);
    // Any answer but HOST_LOCK_HELD protects the folder for the rest of the run, and a later call
    // that gets the lock does not lift that.
    if (r != HOST_LOCK_HELD) host_protect_folder(folder);
    return r;
}
