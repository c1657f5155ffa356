// CRC-32, SHA-1 and SHA-256 over memory buffers, and the hex text they are
// compared as. None of them allocates.
#pragma once
#include <stdint.h>

// Zip / IEEE 802.3 CRC-32. Start from 0; chaining calls equals one call
// over the joined data.
uint32_t crc32_update(uint32_t crc, const uint8_t* data, uint64_t len);

void sha1(const void* data, uint64_t len, uint8_t out[20]);
void sha256(const void* data, uint64_t len, uint8_t out[32]);

// Writes 2*n lower-case hex digits and a NUL; out holds 2*n + 1 bytes.
void hex_string(const uint8_t* bytes, int32_t n, char* out);
