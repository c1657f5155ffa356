// Vector runner: file format and one-test procedure as the data's README gives them.
#include "tools/m68k_vectors/m68k_vectors.h"

#include <dirent.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cores/m68k/m68k.h"
#include "machine/rc_timing.h"

// ------------------------------------------------------------ flat memory

static uint8_t ram[1 << 24];
// Each write callback records here what it touches, and run_test uses the list to zero those words
// again. The next test can then start from memory that is zero except for its own words. Repeated
// addresses do no harm.
static std::vector<uint32_t> dirty;   // word addresses written during a test

extern "C" {
// Addresses are cut to 24 bits, the size of ram, so the upper byte of a 32-bit address has no
// effect.
unsigned int m68k_read_memory_8(unsigned int a) { return ram[a & 0xFFFFFF]; }
unsigned int m68k_read_memory_16(unsigned int a)
{
    a &= 0xFFFFFF;
    // Big-endian, as the 68000 stores it. The second address is masked again, so a word at
    // 0xFFFFFF takes its low byte from address 0.
    return ram[a] << 8 | ram[(a + 1) & 0xFFFFFF];
}
unsigned int m68k_read_memory_32(unsigned int a)
{
    return m68k_read_memory_16(a) << 16 | m68k_read_memory_16(a + 2);
}
void m68k_write_memory_8(unsigned int a, unsigned int v)
{
    a &= 0xFFFFFF;
    dirty.push_back(a & ~1u);
    ram[a] = (uint8_t)v;
}
void m68k_write_memory_16(unsigned int a, unsigned int v)
{
    a &= 0xFFFFFF;
    dirty.push_back(a & ~1u);
    // Matters for an odd address, where the two bytes lie in different words: a write at 0x1001
    // records 0x1000 and 0x1002. For an even address it records the same word twice.
    dirty.push_back((a + 1) & 0xFFFFFE);
    ram[a] = (uint8_t)(v >> 8);
    ram[(a + 1) & 0xFFFFFF] = (uint8_t)v;
}
// The high word goes to the lower address; the second call wraps its own address.
void m68k_write_memory_32(unsigned int a, unsigned int v)
{
    m68k_write_memory_16(a, v >> 16);
    m68k_write_memory_16(a + 2, v & 0xFFFF);
}
}

// Gives the callback the fixed-width signature under which rc_timing_correction takes a memory
// reader.
static uint16_t read16(uint32_t a) { return (uint16_t)m68k_read_memory_16(a); }

// ---------------------------------------------------------------- parsing

struct reader {
    const uint8_t* p;
    const uint8_t* end;
    // Once false it stays false, so a caller may do several reads and test once at the end.
    bool ok = true;
    // Little-endian integer of N bytes; past the end it reads 0 and clears ok.
    template <int N> uint32_t get()
    {
        // The difference is signed, so a position already past the end also fails here. The
        // position does not move on failure.
        if (end - p < N) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        // Starts from the last byte, the most significant: 71 5D 3F 1A gives 0x1A3F5D71.
        for (int i = N - 1; i >= 0; i--) v = v << 8 | p[i];
        p += N;
        return v;
    }
    uint32_t u32() { return get<4>(); }
    uint16_t u16() { return (uint16_t)get<2>(); }
    uint8_t u8() { return (uint8_t)get<1>(); }
};

struct cpu_state {
    uint32_t reg[19];   // D0-D7, A0-A6, USP, SSP, SR, PC
    // Memory contents as pairs of address and 16-bit value.
    std::vector<std::pair<uint32_t, uint16_t>> words;
};

struct vector_test {
    std::string name;
    cpu_state initial, final;
    uint32_t length;
    bool address_error;
};

// Reads one state block. Its size field counts from the start of the block, the size itself
// included, and decides where reading goes on, whatever was consumed in between.
static bool read_state(reader& r, cpu_state& s)
{
    const uint8_t* start = r.p;
    uint32_t size = r.u32();
    if (r.u32() != 0x01234567) return false;
    for (uint32_t& v : s.reg) v = r.u32();
    r.u32();
    r.u32();
    uint32_t n = r.u32();
    // An entry takes 4 + 2 = 6 bytes, so with 60 bytes left a count above 10 is refused. Without
    // this a damaged count could ask resize for gigabytes.
    if (!r.ok || n > (uint32_t)(r.end - r.p) / 6) return false;
    s.words.resize(n);
    for (auto& w : s.words) {
        w.first = r.u32();
        w.second = r.u16();
    }
    r.p = start + size;
    return r.ok && r.p <= r.end;
}

// Overwrites every field of t, so the caller can reuse one object for a whole file. On false the
// reader's position is no longer at a test boundary, and reading must stop.
static bool read_test(reader& r, vector_test& t)
{
    const uint8_t* start = r.p;
    uint32_t size = r.u32();
    if (r.u32() != 0xABC12367 || size > (uint32_t)(r.end - start)) return false;
    const uint8_t* next = start + size;
    const uint8_t* name_start = r.p;
    uint32_t name_size = r.u32();
    r.u32();
    uint32_t len = r.u32();
    if (!r.ok || len > (uint32_t)(r.end - r.p)) return false;
    t.name.assign((const char*)r.p, len);
    // Jumps by the block's stated size rather than the name's length, so padding after the name is
    // skipped.
    r.p = name_start + name_size;
    if (!read_state(r, t.initial) || !read_state(r, t.final)) return false;
    r.u32();
    if (r.u32() != 0x456789AB) return false;
    t.length = r.u32();
    uint32_t count = r.u32();
    t.address_error = false;
    // Testing r.ok ends the loop at the end of the data even if the count is far too large.
    for (uint32_t i = 0; i < count && r.ok; i++) {
        uint8_t kind = r.u8();
        r.u32();
        // Kinds 4 and 5 mark the test as one with an address error, which the caller skips.
        if (kind == 4 || kind == 5) t.address_error = true;
        // A record of kind 0 ends after its first 5 bytes; the others carry five more numbers, 25
        // bytes in total.
        if (kind != 0)
            for (int k = 0; k < 5; k++) r.u32();
    }
    r.p = next;
    return r.ok;
}

// ------------------------------------------------------------- one test

static const char* REG_NAME[19] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "A0", "A1",
                                   "A2", "A3", "A4", "A5", "A6", "USP", "SSP", "SR", "PC"};

// Writes straight to ram without an entry in dirty, so clear_words has to be called for the same
// state afterwards.
static void load_words(const cpu_state& s)
{
    for (auto& w : s.words) {
        uint32_t a = w.first & 0xFFFFFE;
        ram[a] = (uint8_t)(w.second >> 8);
        ram[a + 1] = (uint8_t)w.second;
    }
}

static void clear_words(const cpu_state& s)
{
    for (auto& w : s.words) {
        uint32_t a = w.first & 0xFFFFFE;
        ram[a] = ram[a + 1] = 0;
    }
}

// Runs one test; returns true when the state matches. *cycles_ok: timing.
static bool run_test(const vector_test& t, FILE* out, int verbose, bool* cycles_ok)
{
    const uint32_t* in = t.initial.reg;
    load_words(t.initial);
    // SR goes first: its supervisor bit decides which of USP and ISP is the active A7, and the two
    // writes that follow depend on that.
    m68k_set_reg(M68K_REG_SR, in[17]);
    m68k_set_reg(M68K_REG_USP, in[15]);
    m68k_set_reg(M68K_REG_ISP, in[16]);
    // Covers D0-D7 and A0-A6, and relies on the register numbers being consecutive. A7 was set
    // through the stack pointers above.
    for (int i = 0; i < 15; i++) m68k_set_reg(M68K_REG_D0 + i, in[i]);
    // The vectors give PC two words ahead of the instruction, as the 68000 prefetches: 0xC04
    // stands for an opcode at 0xC00. The comparison below adds the 4 again.
    uint32_t pc = in[18] - 4;
    m68k_set_reg(M68K_REG_PC, pc);
    // A STOP in an earlier test would otherwise keep the core halted.
    m68k_clear_stopped();

    // The registers, the opcode and the correction are taken before the run, since the instruction
    // may change its own operands or even its own code.
    uint32_t d[8], a[8];
    for (int i = 0; i < 8; i++) {
        d[i] = m68k_get_reg(nullptr, M68K_REG_D0 + i);
        a[i] = m68k_get_reg(nullptr, M68K_REG_A0 + i);
    }
    uint16_t opcode = read16(pc);
    int correction = rc_timing_correction(opcode, pc, d, a, read16);
    // A budget of one cycle makes the core run a single instruction and return the cycles it used.
    int used = m68k_execute(1);
    *cycles_ok = used + correction == (int)t.length;

    const uint32_t* want = t.final.reg;
    // 0x4E72 is STOP and 0x2000 the supervisor bit. A STOP that takes effect is compared without
    // the prefetch offset; in user mode it traps instead, and the usual 4 applies.
    bool stop_in_supervisor = opcode == 0x4E72 && (in[17] & 0x2000);
    uint32_t got[19];
    for (int i = 0; i < 15; i++) got[i] = m68k_get_reg(nullptr, M68K_REG_D0 + i);
    got[15] = m68k_get_reg(nullptr, M68K_REG_USP);
    got[16] = m68k_get_reg(nullptr, M68K_REG_ISP);
    got[17] = m68k_get_reg(nullptr, M68K_REG_SR);
    got[18] = m68k_get_reg(nullptr, M68K_REG_PC) + (stop_in_supervisor ? 0 : 4);

    bool ok = true;
    for (int i = 0; i < 19; i++) {
        if (got[i] != want[i]) {
            // ok is still true at the first difference, so the test's name is printed once above
            // its details.
            if (verbose && ok) fprintf(out, "  FAIL %s\n", t.name.c_str());
            if (verbose) fprintf(out, "    %s: got %08X want %08X (was %08X)\n", REG_NAME[i], got[i], want[i], in[i]);
            ok = false;
        }
    }
    // Memory is checked at the words the final state lists; a write elsewhere is cleared below but
    // not reported.
    for (auto& w : t.final.words) {
        uint16_t v = read16(w.first);
        if (v != w.second) {
            if (verbose && ok) fprintf(out, "  FAIL %s\n", t.name.c_str());
            if (verbose) fprintf(out, "    [%06X]: got %04X want %04X\n", w.first, v, w.second);
            ok = false;
        }
    }
    // A timing difference does not fail the test; it goes back through cycles_ok and is printed at
    // the higher verbosity.
    if (verbose > 1 && !*cycles_ok)
        fprintf(out, "  TIME %s: core %d + %d, want %u\n", t.name.c_str(), used, correction, t.length);

    // All three sets are needed: loaded words the instruction never wrote, words of the final
    // state, and whatever the core did write.
    clear_words(t.initial);
    clear_words(t.final);
    for (uint32_t addr : dirty) ram[addr] = ram[addr + 1] = 0;
    dirty.clear();
    return ok;
}

static bool read_file(const std::string& path, std::vector<uint8_t>& data)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    data.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    fclose(f);
    return true;
}

int vectors_run_folder(const char* folder, FILE* out, int verbose, vectors_totals* totals)
{
    *totals = vectors_totals{};
    std::vector<std::string> files;
    // A folder that cannot be opened leaves the list empty, which ends in the -1 below.
    if (DIR* dir = opendir(folder)) {
        while (dirent* e = readdir(dir)) {
            std::string n = e->d_name;
            // The suffix has 9 characters; the strict comparison refuses a file named just
            // ".json.bin".
            if (n.size() > 9 && n.compare(n.size() - 9, 9, ".json.bin") == 0) files.push_back(n);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68000);
    dirty.reserve(1024);

    int groups = 0;
    std::vector<uint8_t> data;
    for (const std::string& file : files) {
        if (!read_file(std::string(folder) + "/" + file, data)) continue;
        reader r{data.data(), data.data() + data.size()};
        if (r.u32() != 0x1A3F5D71) {
            fprintf(out, "%s: not a vector file\n", file.c_str());
            continue;
        }
        uint32_t count = r.u32();
        groups++;
        uint64_t passed = 0, failed = 0, skipped = 0;
        vector_test t;
        for (uint32_t i = 0; i < count; i++) {
            if (!read_test(r, t)) {
                fprintf(out, "%s: truncated at test %u\n", file.c_str(), i);
                // The tests that could not be read count as failed: with 100 announced and a break
                // at index 40, that is 60.
                failed += count - i;
                break;
            }
            if (t.address_error) {
                skipped++;
                continue;
            }
            bool cycles_ok;
            if (run_test(t, out, verbose, &cycles_ok)) passed++;
            else failed++;
            // Counts each test that was run, passed or failed, but not the skipped ones.
            totals->timed++;
            if (cycles_ok) totals->timing_match++;
        }
        std::string group = file.substr(0, file.size() - 9);
        fprintf(out, "%s: %llu passed, %llu failed, %llu skipped\n", group.c_str(),
                (unsigned long long)passed, (unsigned long long)failed, (unsigned long long)skipped);
        totals->passed += passed;
        totals->failed += failed;
        totals->skipped += skipped;
    }
    return groups ? 0 : -1;
}
