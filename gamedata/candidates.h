// The files that may belong to the user's copy: loose files of a folder tree
// and entries of zips, each with a group key telling which files lie together.
// A list lives for one load only.
#pragma once
#include <stdint.h>

#include "gamedata/zip.h"

struct candidate {
    char path[1024];     // the file, or for a zip entry the zip
    char group[1300];    // folder part of the path; zip path + "|" + entry folder
    char name[256];      // base name in lower case
    uint32_t in_zip;
    zip_entry entry;     // zero for a loose file
    uint32_t size;
    uint32_t crc32;
    uint32_t crc_known;  // always for zip entries; loose files once computed
    uint8_t* kept;       // contents read for the CRC, held for a later lookup
};

struct candidate_list {
    candidate* items;
    int32_t count;
    int32_t capacity;
    int32_t visits;      // walk calls made for this list
    uint64_t kept_bytes; // held in the candidates' kept blocks
};

enum : uint32_t {
    WALK_MAX_DEPTH = 4,
    WALK_MAX_VISITS = 20000,
    LOOSE_MAX_SIZE = 64u << 20,
    // Loose files read for their CRC that another row may want are held up
    // to this many bytes (a whole MAME set fits), so that none is read twice.
    KEPT_MAX_BYTES = 128u << 20,
};

void walk(candidate_list* list, const char* path, uint32_t depth);
void add_zip(candidate_list* list, const char* zip);
int interesting(const char* lower_name, uint32_t size);
candidate* add(candidate_list* list);
uint8_t* read_candidate(candidate* c);
uint8_t* read_mame(candidate_list* list, uint32_t size, uint32_t crc32, const char* sha1_hex);
void candidates_free(candidate_list* list);

// The base name of path (after its last "/" or "\\") lower-cased into out[256].
void base_name_lower(const char* path, char out[256]);
