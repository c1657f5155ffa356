/*
 * Computes CRC-32, SHA-1 and SHA-256 over memory, and turns digest bytes into hex text. Each has a
 * portable version, and on x86-64 a faster one chosen at run time by asking the processor; both
 * must give the same result. The CRC can be continued from call to call, while the two SHA
 * functions take the whole message at once and share md_hash for splitting and padding. The CRC
 * tables are built by crc32_update, so the inner CRC functions rely on being reached through it.
 */
#include "gamedata/digest.h"

#include <string.h>

#include "gamedata/digest_internal.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
// The fast versions need cpuid.h and the per-function target attribute, which let them be built
// without raising the instruction set of the whole program.
#define DIGEST_X86 1
#endif

// Nonzero turns the processor-specific versions off. It is looked at on each call and kept apart
// from the cached processor answer, so it may change at any time.
int digest_portable_only = 0;

// table[0] is the byte table; table[k] advances a byte k more places, so
// eight bytes go through in one step. Built on first use: entry 1 of the
// byte table is never zero once built.
static uint32_t crc_table[8][256];

// The bare CRC register over data (no inversion before or after).
static uint32_t crc_bytes(uint32_t crc, const uint8_t* data, uint64_t len)
{
    const uint32_t (*table)[256] = crc_table;
    while (len >= 8) {
        // The register reaches only the first four bytes of a step. Assembling them by shifts
        // makes the result independent of the host's byte order.
        uint32_t lo = crc ^ ((uint32_t)data[0] | (uint32_t)data[1] << 8 |
                             (uint32_t)data[2] << 16 | (uint32_t)data[3] << 24);
        // A byte's table number is the count of bytes that follow it in the step: data[0] has
        // seven after it and uses table[7], data[7] uses table[0].
        crc = table[7][lo & 0xFF] ^ table[6][(lo >> 8) & 0xFF] ^ table[5][(lo >> 16) & 0xFF] ^
              table[4][lo >> 24] ^ table[3][data[4]] ^ table[2][data[5]] ^ table[1][data[6]] ^
              table[0][data[7]];
        data += 8;
        len -= 8;
    }
    while (len--) crc = table[0][(crc ^ *data++) & 0xFF] ^ (crc >> 8);
    return crc;
}

#ifdef DIGEST_X86
// Carry-less multiplication folds 64 bytes at a time: four 128-bit lanes,
// each moved 512 bits further on by two multiplications, then the lanes are
// folded into one. The remaining 128 bits, followed by the tail, leave the
// same register as the whole message, so the byte tables finish. The
// constants are x^n mod P (bit-reflected) for the fold distances:
// 512 + 32 and 512 - 32 bits, then 128 + 32 and 128 - 32 bits.
__attribute__((target("pclmul,sse4.1"))) static inline __m128i fold(__m128i x, __m128i k,
                                                                  __m128i next)
{
    // Selector 0x00 multiplies the two low halves and 0x11 the two high ones. In this reflected
    // form the low half holds the earlier message bits, which have 64 bits further to go, so its
    // constant is the one for the longer distance.
    __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// Needs len of at least 64, since four lanes are loaded before any length test. With 100 bytes, 64
// fill the lanes, two 16-byte folds take 32 more, and the last 4 go through the tables.
__attribute__((target("pclmul,sse4.1"))) static uint32_t crc_fold(uint32_t crc, const uint8_t* p,
                                                                  uint64_t len)
{
    const __m128i K4 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i K1 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    __m128i x0 = _mm_loadu_si128((const __m128i*)p);
    __m128i x1 = _mm_loadu_si128((const __m128i*)(p + 16));
    __m128i x2 = _mm_loadu_si128((const __m128i*)(p + 32));
    __m128i x3 = _mm_loadu_si128((const __m128i*)(p + 48));
    // The incoming register is mixed into the first four message bytes, just as the table version
    // does it.
    x0 = _mm_xor_si128(x0, _mm_cvtsi32_si128((int)crc));
    p += 64;
    len -= 64;
    for (; len >= 64; p += 64, len -= 64) {
        x0 = fold(x0, K4, _mm_loadu_si128((const __m128i*)p));
        x1 = fold(x1, K4, _mm_loadu_si128((const __m128i*)(p + 16)));
        x2 = fold(x2, K4, _mm_loadu_si128((const __m128i*)(p + 32)));
        x3 = fold(x3, K4, _mm_loadu_si128((const __m128i*)(p + 48)));
    }
    // x0 holds the earliest bytes, so the lanes must be joined in this order, each fold moving the
    // sum 128 bits on to the next lane.
    x0 = fold(x0, K1, x1);
    x0 = fold(x0, K1, x2);
    x0 = fold(x0, K1, x3);
    for (; len >= 16; p += 16, len -= 16) x0 = fold(x0, K1, _mm_loadu_si128((const __m128i*)p));
    uint8_t rest[16];
    _mm_storeu_si128((__m128i*)rest, x0);
    // The inner call starts from 0 because the incoming register is already in x0; its result then
    // carries on over the tail.
    return crc_bytes(crc_bytes(0, rest, 16), p, len);
}

static bool have_pclmul()
{
    static int known = -1;
    if (known < 0) {
        unsigned a, b, c, d;
        // Leaf 1 reports PCLMULQDQ in ECX bit 1 and SSE4.1 in bit 19; both are needed by crc_fold.
        known = __get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 1)) && (c & (1u << 19));
    }
    return known && !digest_portable_only;
}
#endif

// Start with 0 and pass the result back in to continue: the inversion on entry undoes the one on
// the previous exit. The nine bytes "123456789" give 0xCBF43926.
uint32_t crc32_update(uint32_t crc, const uint8_t* data, uint64_t len)
{
    uint32_t (*table)[256] = crc_table;
    if (table[0][1] == 0) {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            // Bits leave at the low end, so the polynomial is in reflected form. For i = 128 seven
            // plain shifts leave 1, and the eighth yields 0xEDB88320.
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[0][i] = c;
        }
        // Needs the byte table complete, since each entry is looked up there at an arbitrary
        // index.
        for (uint32_t i = 0; i < 256; i++)
            for (int k = 1; k < 8; k++)
                table[k][i] = table[0][table[k - 1][i] & 0xFF] ^ (table[k - 1][i] >> 8);
    }
    // No bytes leave the value as it was, and data is not touched.
    if (len == 0) return crc;
#ifdef DIGEST_X86
    if (len >= 64 && have_pclmul()) return ~crc_fold(~crc, data, len);
#endif
    return ~crc_bytes(~crc, data, len);
}

// For both rotations n must be 1 to 31: with 0 the opposite shift would be by 32, which C++ leaves
// undefined.
static inline uint32_t rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
static inline uint32_t ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

static inline uint32_t load_be32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static inline void store_be32(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

// Stretches the 16 big-endian words of one 64-byte block to 80, runs 80 rounds on a copy of the
// state, and adds the copy back. Sums wrap at 32 bits, as the algorithm requires.
static void sha1_block(uint32_t h[5], const uint8_t* p)
{
    uint32_t w[80];
    for (int i = 0; i < 16; i++) w[i] = load_be32(p + 4 * i);
    for (int i = 16; i < 80; i++) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; i++) {
        uint32_t f, k;
        if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
        else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
        else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
        else { f = b ^ c ^ d; k = 0xCA62C1D6; }
        uint32_t t = rol(a, 5) + f + e + k + w[i];
        // Assigned from e backwards, so each variable is read before it is overwritten.
        e = d; d = c; c = rol(b, 30); b = a; a = t;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
}

// Order matters to both SHA-256 versions: block takes one constant a round, block_ni loads four
// neighbours at a time.
static const uint32_t K256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// SHA-256 for one 64-byte block, built like sha1_block but with 64 words and eight state
// variables.
static void block(uint32_t h[8], const uint8_t* p)
{
    uint32_t w[64];
    for (int i = 0; i < 16; i++) w[i] = load_be32(p + 4 * i);
    for (int i = 16; i < 64; i++) {
        uint32_t s0 = ror(w[i - 15], 7) ^ ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = ror(w[i - 2], 17) ^ ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; i++) {
        uint32_t t1 = hh + (ror(e, 6) ^ ror(e, 11) ^ ror(e, 25)) + ((e & f) ^ (~e & g)) + K256[i] + w[i];
        uint32_t t2 = (ror(a, 2) ^ ror(a, 13) ^ ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // e takes the old d plus t1, so it must be set before d receives c.
        hh = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
}

#ifdef DIGEST_X86
// The processors' SHA extensions run the same rounds several times faster;
// the game files are tens of MiB, hashed on every load.
__attribute__((target("sha,sse4.1,ssse3"))) static void block_ni(uint32_t* h, const uint8_t* p,
                                                                uint64_t blocks)
{
    // Reverses the bytes within each 32-bit word, as load_be32 does in the portable version.
    const __m128i MASK = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The round instruction wants the state split as ABEF and CDGH, so the words are rearranged
    // once before the loop and put back once after it.
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)&h[0]), 0xB1);  // CDAB
    __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)&h[4]), 0x1B);   // EFGH
    __m128i s0 = _mm_alignr_epi8(tmp, s1, 8);                                       // ABEF
    s1 = _mm_blend_epi16(s1, tmp, 0xF0);                                            // CDGH
    for (; blocks; blocks--, p += 64) {
        __m128i save0 = s0, save1 = s1;
        __m128i m[4];
        #pragma GCC unroll 16
        // Each pass does four rounds. m is a ring of the last 16 schedule words, and the slot
        // about to be overwritten holds the words from 16 places back.
        for (int g = 0; g < 16; g++) {
            __m128i& w = m[g & 3];
            if (g < 4) {
                w = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 16 * g)), MASK);
            } else {
                // msg1 gives w[i-16] plus s0 of w[i-15], the alignr supplies w[i-7], and msg2 adds
                // s1 of w[i-2], including those it has just made itself.
                __m128i t = _mm_add_epi32(_mm_sha256msg1_epu32(m[g & 3], m[(g + 1) & 3]),
                                          _mm_alignr_epi8(m[(g + 3) & 3], m[(g + 2) & 3], 4));
                w = _mm_sha256msg2_epu32(t, m[(g + 3) & 3]);
            }
            __m128i msg = _mm_add_epi32(w, _mm_loadu_si128((const __m128i*)&K256[4 * g]));
            // Two rounds per instruction, using the low two words of msg; the shuffle brings down
            // the upper two. After the first, s1 is the new ABEF and the old s0 serves as CDGH;
            // the second swaps the roles back.
            s1 = _mm_sha256rnds2_epu32(s1, s0, msg);
            s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(msg, 0x0E));
        }
        s0 = _mm_add_epi32(s0, save0);
        s1 = _mm_add_epi32(s1, save1);
    }
    tmp = _mm_shuffle_epi32(s0, 0x1B);    // FEBA
    s1 = _mm_shuffle_epi32(s1, 0xB1);     // DCHG
    s0 = _mm_blend_epi16(tmp, s1, 0xF0);  // DCBA
    s1 = _mm_alignr_epi8(s1, tmp, 8);     // HGFE
    _mm_storeu_si128((__m128i*)&h[0], s0);
    _mm_storeu_si128((__m128i*)&h[4], s1);
}

__attribute__((target("sha,sse4.1,ssse3"))) static void sha1_block_ni(uint32_t* h, const uint8_t* p,
                                                                     uint64_t blocks)
{
    // Reverses all 16 bytes, which also puts the first word in the top lane, where the SHA-1
    // instructions expect it.
    const __m128i MASK = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)h), 0x1B);
    // E travels in the top lane, the rest being zero.
    __m128i e0 = _mm_set_epi32((int)h[4], 0, 0, 0);
    for (; blocks; blocks--, p += 64) {
        __m128i save_abcd = abcd, save_e = e0, prev = abcd, e = e0;
        __m128i m[4];
        #pragma GCC unroll 20
        for (int g = 0; g < 20; g++) {
            __m128i& w = m[g & 3];
            if (g < 4)
                w = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 16 * g)), MASK);
            else
                w = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(m[g & 3], m[(g + 1) & 3]), m[(g + 2) & 3]),
                                       m[(g + 3) & 3]);
            // The first four rounds add E itself. Later ones derive it from A as it stood four
            // rounds earlier, rotated by 30, which is why prev is saved before abcd changes.
            e = g == 0 ? _mm_add_epi32(e0, w) : _mm_sha1nexte_epu32(prev, w);
            prev = abcd;
            // Five passes of four rounds make the 20 that share one function and constant; the
            // number must be a literal in the instruction, hence the switch.
            switch (g / 5) {
            case 0: abcd = _mm_sha1rnds4_epu32(abcd, e, 0); break;
            case 1: abcd = _mm_sha1rnds4_epu32(abcd, e, 1); break;
            case 2: abcd = _mm_sha1rnds4_epu32(abcd, e, 2); break;
            default: abcd = _mm_sha1rnds4_epu32(abcd, e, 3); break;
            }
        }
        // prev is the state before the last four rounds, so this yields the final E and adds the
        // block's starting E in one step.
        e0 = _mm_sha1nexte_epu32(prev, save_e);
        abcd = _mm_add_epi32(abcd, save_abcd);
    }
    abcd = _mm_shuffle_epi32(abcd, 0x1B);
    _mm_storeu_si128((__m128i*)h, abcd);
    h[4] = (uint32_t)_mm_extract_epi32(e0, 3);
}

static bool have_sha_ni()
{
    static int known = -1;
    if (known < 0) {
        unsigned a, b, c, d;
        bool sse = __get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 19)) && (c & (1u << 9));
        // Leaf 7 reports the SHA extensions in EBX bit 29; they cover SHA-1 and SHA-256 alike, so
        // one answer serves both.
        bool sha = __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29));
        known = sse && sha;
    }
    return known && !digest_portable_only;
}
#endif

typedef void (*block_fn)(uint32_t*, const uint8_t*);
typedef void (*blocks_fn)(uint32_t*, const uint8_t*, uint64_t);

// Whole blocks first, then the tail padded with 0x80, zeros and the 64-bit
// big-endian bit length; from 56 tail bytes on that takes a second block.
static void md_hash(block_fn fn, blocks_fn fast, uint32_t* h, const void* data, uint64_t len)
{
    const uint8_t* p = (const uint8_t*)data;
    uint64_t whole = len & ~(uint64_t)63;
    // One call takes all whole blocks, so the state is rearranged only once for them.
    if (fast && whole) fast(h, p, whole / 64);
    else
        for (uint64_t i = 0; i < whole; i += 64) fn(h, p + i);
    uint8_t tail[128];
    uint32_t rest = (uint32_t)(len - whole);
    memset(tail, 0, sizeof tail);
    // Skipped for an empty rest, so a null data with len 0 is never handed to memcpy.
    if (rest) memcpy(tail, p + whole, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the length need 9 bytes: a rest of 55 just fills 64, while 56 needs 128.
    uint32_t total = rest < 56 ? 64 : 128;
    uint64_t bits = len * 8;
    // Written from the end backwards, lowest byte last: a 3-byte message has 24 bits, so tail[63]
    // is 0x18.
    for (int i = 0; i < 8; i++) tail[total - 1 - i] = (uint8_t)(bits >> (8 * i));
    if (fast) {
        fast(h, tail, total / 64);
        return;
    }
    fn(h, tail);
    if (total == 128) fn(h, tail + 64);
}

void sha1(const void* data, uint64_t len, uint8_t out[20])
{
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    blocks_fn fast = NULL;
#ifdef DIGEST_X86
    if (have_sha_ni()) fast = sha1_block_ni;
#endif
    md_hash(sha1_block, fast, h, data, len);
    for (int i = 0; i < 5; i++) store_be32(out + 4 * i, h[i]);
}

void sha256(const void* data, uint64_t len, uint8_t out[32])
{
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    blocks_fn fast = NULL;
#ifdef DIGEST_X86
    if (have_sha_ni()) fast = block_ni;
#endif
    md_hash(block, fast, h, data, len);
    for (int i = 0; i < 8; i++) store_be32(out + 4 * i, h[i]);
}

// out must have room for 2 * n + 1 characters. The high nibble comes first, so 0x0F becomes "0f";
// n of zero or less gives an empty string.
void hex_string(const uint8_t* bytes, int32_t n, char* out)
{
    static const char DIGITS[] = "0123456789abcdef";
    for (int32_t i = 0; i < n; i++) {
        out[2 * i] = DIGITS[bytes[i] >> 4];
        out[2 * i + 1] = DIGITS[bytes[i] & 15];
    }
    out[n > 0 ? 2 * n : 0] = 0;
}
