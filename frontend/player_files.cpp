#include "frontend/player_files.h"

#include <stdio.h>
#include <string.h>

#include "frontend/window_handles.h"
#include "services/file_read.h"
#include "services/file_write.h"
#include "services/lang.h"
#include "services/notice.h"

static const char* name_of(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

bool player_file_sentence(const char* path, char* out, size_t size)
{
    if (!path || !*path) return false;
    const char* text = nullptr;
    if (host_path_protected(path)) text = "%s cannot be read: it is left as it is and nothing is saved to it";
    else if (host_write_blocked(path)) text = "%s cannot be written: nothing is saved to it";
    if (!text) return false;
    snprintf(out, size, tr(text), name_of(path));
    return true;
}

// A file that is not read at start is opened once here, so that one held
// by another program is known now rather than when it is next saved.
static void probe(const char* path)
{
    FILE* f = host_read_open(path);
    if (f) host_read_close(f, path);
}

void player_files_notice(bool sram)
{
    // A folder this copy writes nothing in was said already, and whole.
    if (pref_none || pref_read_only) return;
    static const char* const LATER[] = {"resume.bin", "resume.ini", "resume.png"};
    char paths[3 + 3 + 9][PREF_PATH_SIZE];
    int n = 0;
    if (sram && pref_file(paths[n], "sram.bin")) n++;
    if (cfg_path[0]) snprintf(paths[n++], PREF_PATH_SIZE, "%s", cfg_path);
    for (const char* name : LATER)
        if (pref_file(paths[n], name)) probe(paths[n++]);
    for (int slot = 1; slot <= 9; slot++) {
        char name[32];
        snprintf(name, sizeof name, "state_%d.bin", slot);
        if (pref_file(paths[n], name)) probe(paths[n++]);
    }
    bool told = false;
    for (int i = 0; i < n; i++) {
        char said[256];
        if (!player_file_sentence(paths[i], said, sizeof said)) continue;
        fprintf(stderr, "%s (%s)\n", said, paths[i]);
        if (!told) fe_notify("%s", said);
        told = true;
    }
}
