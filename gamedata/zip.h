// A small zip reader: lists an archive's file entries from its central
// directory and extracts one entry into memory, checking its CRC-32.
// Archives under 2 GiB, no ZIP64, no encryption, methods 0 and 8 only.
// Failures are plain results (-1 or null); nothing is printed.
#pragma once
#include <stdint.h>

struct zip_entry {
    char name[256];           // as stored, "/" separated, cut to 255 bytes
    uint32_t size;            // uncompressed
    uint32_t compressed_size;
    uint32_t crc32;
    uint32_t header_offset;   // of the local file header
    uint16_t method;
};

// Number of file entries placed in a new array at *out (the caller frees
// it), or -1 with *out null. No entries: 0 with one zeroed entry.
int32_t zip_list(const char* zip, zip_entry** out);

// A new block with the entry's data (at least 1 byte), or null.
uint8_t* zip_read(const char* zip, const zip_entry* entry);

// Decodes a raw DEFLATE stream; 0 when it decoded cleanly to exactly
// out_len bytes, else -1. Never writes past out_len.
int inflate_raw(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_len);
