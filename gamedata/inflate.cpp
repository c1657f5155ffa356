// Raw DEFLATE (RFC 1951) into a caller's buffer of known size.
#include <string.h>

#include "gamedata/zip.h"

namespace {

struct huffman {
    uint16_t count[16];    // codes of each length
    uint16_t symbol[320];  // by length, then by symbol value
    uint16_t fast[512];    // length + 16 * symbol for codes of up to 9 bits
};

struct inflater {
    const uint8_t* in;
    uint32_t in_len;
    uint64_t pos;     // next input byte; runs past in_len with zero bytes
    uint64_t bits;    // taken from the least significant end
    uint32_t nbits;
    uint8_t* out;
    uint32_t out_len;
    uint32_t out_pos;
    int error;
};

const uint16_t LEN_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t LEN_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t DIST_BASE[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
const uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Keeps at least 56 bits buffered. Past the input zero bytes are supplied
// and counted, so that overreading shows in the final consumption test.
inline void refill(inflater* s)
{
    if (s->pos + 8 <= s->in_len) {
        uint64_t word;
        memcpy(&word, s->in + s->pos, 8);  // little-endian hosts only
        s->bits |= word << s->nbits;
        uint32_t take = (63 - s->nbits) >> 3;
        s->pos += take;
        s->nbits += take * 8;
        return;
    }
    while (s->nbits <= 56) {
        uint64_t b = s->pos < s->in_len ? s->in[s->pos] : 0;
        s->bits |= b << s->nbits;
        s->pos++;
        s->nbits += 8;
    }
    // Far past the end every later test fails anyway: stop early.
    if (s->pos > (uint64_t)s->in_len + 64) s->error = 1;
}

inline uint32_t get_bits(inflater* s, uint32_t n)
{
    if (s->nbits < n) refill(s);
    uint32_t v = (uint32_t)(s->bits & ((1ull << n) - 1));
    s->bits >>= n;
    s->nbits -= n;
    return v;
}

int build(huffman* h, const uint8_t* lengths, uint32_t n)
{
    memset(h->count, 0, sizeof h->count);
    for (uint32_t i = 0; i < n; i++) h->count[lengths[i]]++;
    h->count[0] = 0;
    int left = 1;
    for (int len = 1; len < 16; len++) {
        left <<= 1;
        left -= h->count[len];
        if (left < 0) return -1;  // over-subscribed
    }
    uint16_t offs[16];
    offs[1] = 0;
    for (int len = 1; len < 15; len++) offs[len + 1] = (uint16_t)(offs[len] + h->count[len]);
    for (uint32_t i = 0; i < n; i++)
        if (lengths[i]) h->symbol[offs[lengths[i]]++] = (uint16_t)i;
    memset(h->fast, 0, sizeof h->fast);
    uint32_t code = 0, index = 0;
    for (uint32_t len = 1; len <= 9; len++) {
        for (uint32_t k = 0; k < h->count[len]; k++, code++, index++) {
            uint32_t rev = 0;
            for (uint32_t b = 0; b < len; b++) rev |= ((code >> b) & 1) << (len - 1 - b);
            uint16_t entry = (uint16_t)(len + 16 * h->symbol[index]);
            for (uint32_t at = rev; at < 512; at += 1u << len) h->fast[at] = entry;
        }
        code <<= 1;
    }
    return 0;
}

inline int decode(inflater* s, const huffman* h)
{
    if (s->nbits < 15) refill(s);
    uint32_t e = h->fast[s->bits & 511];
    if (e) {
        s->bits >>= e & 15;
        s->nbits -= e & 15;
        return e >> 4;
    }
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; len++) {
        code |= (int)(s->bits & 1);
        s->bits >>= 1;
        s->nbits--;
        int count = h->count[len];
        if (code - first < count) return h->symbol[index + code - first];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    s->error = 1;
    return 0;
}

int stored(inflater* s)
{
    uint32_t drop = s->nbits & 7;
    s->bits >>= drop;
    s->nbits -= drop;
    uint32_t len = get_bits(s, 16);
    uint32_t nlen = get_bits(s, 16);
    if ((len ^ 0xFFFF) != nlen) return -1;
    if (len > s->out_len - s->out_pos) return -1;
    // The fast refill leaves the next input bytes above the counted bits;
    // they must go, since the copy below takes those bytes from the input.
    s->bits &= (1ull << s->nbits) - 1;
    // Whole bytes still buffered come first, then the input itself.
    while (len && s->nbits >= 8) {
        s->out[s->out_pos++] = (uint8_t)s->bits;
        s->bits >>= 8;
        s->nbits -= 8;
        len--;
    }
    if (len) {
        if (s->pos > s->in_len || len > s->in_len - s->pos) return -1;
        memcpy(s->out + s->out_pos, s->in + s->pos, len);
        s->out_pos += len;
        s->pos += len;
    }
    return 0;
}

int codes(inflater* s, const huffman* lit, const huffman* dist)
{
    uint8_t* out = s->out;
    for (;;) {
        int sym = decode(s, lit);
        if (s->error) return -1;
        if (sym < 256) {
            if (s->out_pos >= s->out_len) return -1;
            out[s->out_pos++] = (uint8_t)sym;
            continue;
        }
        if (sym == 256) return 0;
        sym -= 257;
        if (sym >= 29) return -1;
        uint32_t len = LEN_BASE[sym] + get_bits(s, LEN_EXTRA[sym]);
        int dsym = decode(s, dist);
        if (s->error || dsym >= 30) return -1;
        uint32_t d = DIST_BASE[dsym] + get_bits(s, DIST_EXTRA[dsym]);
        if (d > s->out_pos || len > s->out_len - s->out_pos) return -1;
        uint8_t* to = out + s->out_pos;
        const uint8_t* from = to - d;
        s->out_pos += len;
        if (d == 1) {
            memset(to, *from, len);
        } else if (d >= 8 && s->out_len - (s->out_pos - len) >= len + 8) {
            // Eight bytes a step; each chunk reads only bytes already written.
            for (uint32_t i = 0; i < len; i += 8) memcpy(to + i, from + i, 8);
        } else {
            for (uint32_t i = 0; i < len; i++) to[i] = from[i];
        }
    }
}

struct fixed_tables {
    huffman lit, dist;
    bool ready;
} fixed;

const uint8_t ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

int dynamic(inflater* s)
{
    uint32_t nlen = get_bits(s, 5) + 257;
    uint32_t ndist = get_bits(s, 5) + 1;
    uint32_t ncode = get_bits(s, 4) + 4;
    if (nlen > 286 || ndist > 30) return -1;
    uint8_t lengths[320];
    memset(lengths, 0, 19);
    for (uint32_t i = 0; i < ncode; i++) lengths[ORDER[i]] = (uint8_t)get_bits(s, 3);
    huffman lencode, lit, dist;
    if (build(&lencode, lengths, 19) != 0) return -1;
    uint32_t n = 0;
    while (n < nlen + ndist) {
        int sym = decode(s, &lencode);
        if (s->error) return -1;
        if (sym < 16) {
            lengths[n++] = (uint8_t)sym;
            continue;
        }
        uint8_t value = 0;
        uint32_t rep;
        if (sym == 16) {
            if (n == 0) return -1;
            value = lengths[n - 1];
            rep = 3 + get_bits(s, 2);
        } else if (sym == 17) {
            rep = 3 + get_bits(s, 3);
        } else {
            rep = 11 + get_bits(s, 7);
        }
        if (n + rep > nlen + ndist) return -1;
        while (rep--) lengths[n++] = value;
    }
    if (lengths[256] == 0) return -1;
    if (build(&lit, lengths, nlen) != 0) return -1;
    if (build(&dist, lengths + nlen, ndist) != 0) return -1;
    return codes(s, &lit, &dist);
}

}  // namespace

int inflate_raw(const uint8_t* in, uint32_t in_len, uint8_t* out, uint32_t out_len)
{
    if (!fixed.ready) {
        uint8_t lengths[288];
        for (int i = 0; i < 144; i++) lengths[i] = 8;
        for (int i = 144; i < 256; i++) lengths[i] = 9;
        for (int i = 256; i < 280; i++) lengths[i] = 7;
        for (int i = 280; i < 288; i++) lengths[i] = 8;
        build(&fixed.lit, lengths, 288);
        for (int i = 0; i < 30; i++) lengths[i] = 5;
        build(&fixed.dist, lengths, 30);
        fixed.ready = true;
    }
    inflater s = {in, in_len, 0, 0, 0, out, out_len, 0, 0};
    int last;
    do {
        last = (int)get_bits(&s, 1);
        uint32_t type = get_bits(&s, 2);
        int r;
        if (type == 0) r = stored(&s);
        else if (type == 1) r = codes(&s, &fixed.lit, &fixed.dist);
        else if (type == 2) r = dynamic(&s);
        else r = -1;
        if (r != 0 || s.error) return -1;
    } while (!last);
    if (s.pos - s.nbits / 8 > in_len || s.out_pos != out_len) return -1;
    return 0;
}
