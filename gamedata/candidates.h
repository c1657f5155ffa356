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
    int32_t archive;     // zip entries: index of the archive's first entry; -1 loose
    int32_t archive_end; // on an archive's first entry: one past its last
    int32_t failures;    // on an archive's first entry: entries read that were not the file
    uint32_t spent;      // 1: read once and not the file wanted; never read again
};

struct candidate_list {
    candidate* items;
    int32_t count;
    int32_t capacity;
    int32_t visits;      // walk calls made for this list
    uint64_t kept_bytes; // held in the candidates' kept blocks
    int32_t failures;    // reads of this search that were not the file wanted
    int32_t zip_count;   // zip entries among the candidates
    uint32_t capped;     // 1: a cap was reached and the search stopped adding
};

enum : uint32_t {
    WALK_MAX_DEPTH = 4,
    WALK_MAX_VISITS = 20000,
    LOOSE_MAX_SIZE = 64u << 20,
    // Loose files read for their CRC that another row may want are held up
    // to this many bytes (a whole MAME set fits), so that none is read twice.
    KEPT_MAX_BYTES = 128u << 20,
    // The work one search may do for a hostile tree or archive: at most this
    // many candidates in all, as many as the walk examines paths, and of them
    // at most ZIP_MAX_CANDIDATES zip entries, ZIP_ARCHIVE_MAX_CANDIDATES from
    // any one archive (a whole copy needs fewer than 50: the rest of an
    // archive past it is skipped, and the search goes on); at most so many
    // reads of entries whose size and CRC-32 matched but whose contents did
    // not, per archive and per search. Entries that share one local header
    // are read once.
    CANDIDATES_MAX = 20000,
    ZIP_MAX_CANDIDATES = 16384,
    ZIP_ARCHIVE_MAX_CANDIDATES = 4096,
    ARCHIVE_MAX_FAILURES = 16,
    SEARCH_MAX_FAILURES = 64,
    // PC-release attempts of one search (each from its own folder).
    PC_MAX_ATTEMPTS = 16,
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
