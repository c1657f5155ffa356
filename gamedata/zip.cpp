/*
 * Reads zip archives straight from their records. zip_list finds the end record in the file's
 * tail, loads the central directory it points to and turns it into an array of entries; zip_read
 * takes one such entry, follows its offset to the local header and unpacks the data. Both check
 * offsets against the file's length before reading, and both leave their do block by break on
 * failure, so one cleanup path closes the file and frees the buffers.
 */
#include "gamedata/zip.h"

#include <stdlib.h>
#include <string.h>

#include "gamedata/digest.h"
#include "gamedata/file_io.h"

static uint16_t le16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
static uint32_t le32(const uint8_t* p)
{
    // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

enum : uint32_t {
    SIG_END = 0x06054B50,
    SIG_CENTRAL = 0x02014B50,
    SIG_LOCAL = 0x04034B50,
    END_SIZE = 22,
    CENTRAL_SIZE = 46,
    LOCAL_SIZE = 30,
    // The archive comment after the end record has a 16-bit length, so the record starts within
    // the last 65,557 bytes.
    TAIL_MAX = END_SIZE + 65535,
    // Deflate cannot expand one input byte to more than 1032 output bytes
    // (two 1-bit codes per 258-byte match).
    DEFLATE_MAX_RATIO = 1032,
};

int32_t zip_list(const char* zip, zip_entry** out)
{
    *out = NULL;
    FILE* f = gd_open_regular(zip);
    if (!f) return -1;
    int32_t result = -1;
    uint8_t* tail = NULL;
    uint8_t* dir = NULL;
    zip_entry* entries = NULL;
    do {
        int64_t len = gd_file_length(f);
        if (len < END_SIZE) break;
        uint32_t tail_len = len < TAIL_MAX ? (uint32_t)len : TAIL_MAX;
        tail = (uint8_t*)malloc(tail_len);
        if (!tail || gd_read_at(f, len - tail_len, tail, tail_len) != 0) break;
        int64_t at = -1;
        // Searches backwards, so the signature nearest the end wins. Starting END_SIZE before the
        // end keeps the field reads below inside the buffer.
        for (int64_t i = (int64_t)tail_len - END_SIZE; i >= 0; i--) {
            if (le32(tail + i) == SIG_END) {
                at = i;
                break;
            }
        }
        if (at < 0) break;
        uint32_t count = le16(tail + at + 10);
        uint32_t dir_size = le32(tail + at + 12);
        uint32_t dir_off = le32(tail + at + 16);
        // Refuse what cannot lie inside this archive before allocating for it.
        if ((uint64_t)dir_off + dir_size > (uint64_t)len) break;
        // Each entry takes at least 46 bytes, so a count of 10 needs a directory of 460 or more.
        if ((uint64_t)count * CENTRAL_SIZE > dir_size) break;
        // malloc(0) may return null, which would look like a failure for an empty archive.
        dir = (uint8_t*)malloc(dir_size ? dir_size : 1);
        entries = (zip_entry*)calloc(count ? count : 1, sizeof(zip_entry));
        if (!dir || !entries || gd_read_at(f, dir_off, dir, dir_size) != 0) break;
        uint32_t pos = 0;
        int32_t files = 0;
        bool ok = true;
        for (uint32_t i = 0; i < count; i++) {
            // The bound is tested first, because le32 would otherwise read past the block.
            if ((uint64_t)pos + CENTRAL_SIZE > dir_size || le32(dir + pos) != SIG_CENTRAL) {
                ok = false;
                break;
            }
            const uint8_t* h = dir + pos;
            uint32_t name_len = le16(h + 28);
            if ((uint64_t)pos + CENTRAL_SIZE + name_len > dir_size) {
                ok = false;
                break;
            }
            zip_entry* e = &entries[files];
            // The slot may still hold a folder entry that was skipped in an earlier round.
            memset(e, 0, sizeof *e);
            uint32_t keep = name_len < 255 ? name_len : 255;
            memcpy(e->name, h + CENTRAL_SIZE, keep);
            e->name[keep] = 0;
            e->method = le16(h + 10);
            e->crc32 = le32(h + 16);
            e->compressed_size = le32(h + 20);
            e->size = le32(h + 24);
            e->header_offset = le32(h + 42);
            size_t n = strlen(e->name);
            // A name ending in "/" is a folder. It does not advance files, so the next entry takes
            // over its slot.
            if (n > 0 && e->name[n - 1] != '/') files++;
            // The extra field and comment lengths are not checked here; the test at the top of the
            // next round catches a position past the end.
            pos += CENTRAL_SIZE + name_len + le16(h + 30) + le16(h + 32);
        }
        if (!ok) break;
        // When the last entries were skipped, their remains are wiped from the first unused slot.
        if (files < (int32_t)count) memset(&entries[files], 0, sizeof(zip_entry));
        *out = entries;
        // The array now belongs to the caller, and the null keeps the free below away from it.
        entries = NULL;
        result = files;
    } while (0);
    free(tail);
    free(dir);
    free(entries);
    fclose(f);
    return result;
}

uint8_t* zip_read(const char* zip, const zip_entry* entry)
{
    if (entry->method != 0 && entry->method != 8) return NULL;
    // The bound check below uses compressed_size but a stored read uses size, so the two must
    // agree.
    if (entry->method == 0 && entry->size != entry->compressed_size) return NULL;
    // Refuses an impossible size before allocating: 10 packed bytes may claim at most 10 * 1032 +
    // 1024 = 11,344.
    if (entry->method == 8 &&
        (uint64_t)entry->size > (uint64_t)entry->compressed_size * DEFLATE_MAX_RATIO + 1024)
        return NULL;
    FILE* f = gd_open_regular(zip);
    if (!f) return NULL;
    uint8_t* packed = NULL;
    uint8_t* data = NULL;
    bool ok = false;
    do {
        int64_t len = gd_file_length(f);
        uint8_t h[LOCAL_SIZE];
        if (len < 0 || (uint64_t)entry->header_offset + LOCAL_SIZE > (uint64_t)len) break;
        if (gd_read_at(f, entry->header_offset, h, LOCAL_SIZE) != 0) break;
        if (le32(h) != SIG_LOCAL) break;
        // The local header has its own name and extra lengths, which can differ from the central
        // directory's, so the data's start must be computed from these.
        uint64_t start = (uint64_t)entry->header_offset + LOCAL_SIZE + le16(h + 26) + le16(h + 28);
        if (start + entry->compressed_size > (uint64_t)len) break;
        data = (uint8_t*)gd_alloc(entry->size);
        if (!data) break;
        if (entry->method == 8) {
            packed = (uint8_t*)gd_alloc(entry->compressed_size);
            if (!packed) break;
            if (gd_read_at(f, (int64_t)start, packed, entry->compressed_size) != 0) break;
            if (inflate_raw(packed, entry->compressed_size, data, entry->size) != 0) break;
        } else if (gd_read_at(f, (int64_t)start, data, entry->size) != 0) {
            break;  // stored: the data is read straight into place
        }
        // Covers both methods, since data holds the unpacked bytes by now.
        if (crc32_update(0, data, entry->size) != entry->crc32) break;
        ok = true;
    } while (0);
    fclose(f);
    free(packed);
    if (!ok) {
        free(data);
        return NULL;
    }
    return data;
}
