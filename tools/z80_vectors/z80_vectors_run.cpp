// Bus comparison: the vectors flag each access on a T-state of its machine
// cycle. This core raises memory reads and writes and port reads and writes
// on that same T-state (offset 0) and an opcode fetch one T-state earlier
// (offset +1 is added to the core's fetch before comparing).
#include "tools/z80_vectors/z80_vectors_run.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "cores/z80/z80.h"

namespace {

// Added to the core's tick before it is compared with the vector's row index. A fetch the core
// raises in tick 0 is recorded at 1 and so pairs with a read flagged in row 1.
constexpr int FETCH_OFFSET = 1, READ_OFFSET = 0, WRITE_OFFSET = 0, IN_OFFSET = 0, OUT_OFFSET = 0;

// A small JSON tree: enough for the vector files.
struct jv {
    // NUL is both the default and JSON null; true and false are stored as NUM 1 and 0.
    enum kind_t { NUL, NUM, STR, ARR, OBJ } kind = NUL;
    long num = 0;
    std::string str;
    std::vector<jv> items;
    std::vector<std::string> keys;   // OBJ: keys[i] names items[i]

    // Linear search, first match wins. Returns null when the key is absent or the node is not an
    // object, since keys is empty then. The pointer refers into this tree.
    const jv* get(const char* k) const
    {
        for (size_t i = 0; i < keys.size(); i++)
            if (keys[i] == k) return &items[i];
        return nullptr;
    }
    // -1 stands for a missing or non-numeric value; the final register check relies on it to skip
    // registers the vector does not list.
    long n(const char* k) const
    {
        const jv* v = get(k);
        return v && v->kind == NUM ? v->num : -1;
    }
};

// Recursive descent over the text from p to end. Each successful parse leaves p just behind the
// value it read; a failure at any depth clears ok and passes false up through the callers.
struct jparser {
    const char* p;
    const char* end;
    bool ok = true;

    void ws()
    {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) p++;
    }
    bool parse(jv& v)
    {
        ws();
        if (p >= end) return ok = false;
        char ch = *p;
        if (ch == '{' || ch == '[') {
            bool obj = ch == '{';
            v.kind = obj ? jv::OBJ : jv::ARR;
            p++;
            ws();
            // An empty container has to be caught here, because the loop below expects a value
            // before it looks for a closing bracket.
            if (p < end && *p == (obj ? '}' : ']')) { p++; return true; }
            for (;;) {
                if (obj) {
                    jv key;
                    // Keys go through parse like any value, so they get the same whitespace and
                    // escape handling; anything but a string is refused.
                    if (!parse(key) || key.kind != jv::STR) return ok = false;
                    ws();
                    if (p >= end || *p != ':') return ok = false;
                    p++;
                    v.keys.push_back(std::move(key.str));
                }
                // The element is appended first and parsed in place, which avoids copying a
                // finished subtree. Its key was pushed just before, keeping keys[i] in step with
                // items[i].
                v.items.emplace_back();
                if (!parse(v.items.back())) return false;
                ws();
                if (p < end && *p == ',') { p++; continue; }
                if (p < end && *p == (obj ? '}' : ']')) { p++; return true; }
                return ok = false;
            }
        }
        if (ch == '"') {
            v.kind = jv::STR;
            p++;
            while (p < end && *p != '"') {
                // The backslash is dropped and the next character kept as it is, so an escaped
                // quote joins the string and does not end it.
                if (*p == '\\' && p + 1 < end) p++;
                v.str += *p++;
            }
            if (p >= end) return ok = false;
            p++;
            return true;
        }
        if (ch == 'n' && end - p >= 4 && !strncmp(p, "null", 4)) { p += 4; v.kind = jv::NUL; return true; }
        if (ch == 't' && end - p >= 4 && !strncmp(p, "true", 4)) { p += 4; v.kind = jv::NUM; v.num = 1; return true; }
        if (ch == 'f' && end - p >= 5 && !strncmp(p, "false", 5)) { p += 5; v.kind = jv::NUM; v.num = 0; return true; }
        if (ch == '-' || (ch >= '0' && ch <= '9')) {
            char* e;
            v.kind = jv::NUM;
            // strtol stops at the first character that is not part of the integer, and p resumes
            // there: "12]" gives 12 and leaves p on the bracket.
            v.num = strtol(p, &e, 10);
            p = e;
            return true;
        }
        return ok = false;
    }
};

bool read_gz(const std::string& path, std::string& out)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[1 << 16];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    // gzread returns 0 at the end of the data and a negative value on an error, so the last n
    // tells the two apart. After an error, out may already hold part of the text.
    bool ok = n == 0;
    gzclose(f);
    return ok;
}

enum { ACC_MREAD, ACC_MWRITE, ACC_IN, ACC_OUT };

// One bus access, either expected from the vector or made by the core; tick counts T-states from
// the start of the instruction.
struct access {
    int kind;
    long tick;
    long addr;
    long data;   // -1: not given
    bool operator==(const access& o) const
    {
        // Data counts as equal when either side has -1, so an access without recorded data is
        // still checked for kind, tick and address.
        return kind == o.kind && tick == o.tick && addr == o.addr && (data < 0 || o.data < 0 || data == o.data);
    }
};

// Indexed by the ACC_ values, so the order must follow that enum.
const char* KIND_NAME[] = {"read", "write", "in", "out"};

struct runner {
    uint8_t mem[65536];
    std::string why;

    // Keeps only the first failure of a test. fmt must take a string and then two longs: what is
    // passed last but printed first.
    void fail(const char* fmt, long a, long b, const char* what)
    {
        if (!why.empty()) return;
        char buf[160];
        snprintf(buf, sizeof buf, fmt, what, a, b);
        why = buf;
    }

    // Sets up registers and RAM from "initial", turns "cycles" into the expected accesses, then
    // ticks the core once per cycle row while serving memory and ports. Accesses, registers and
    // RAM are compared afterwards; the test passes when no check has filled why.
    bool run(const jv& t)
    {
        why.clear();
        const jv* ini = t.get("initial");
        const jv* fin = t.get("final");
        const jv* cyc = t.get("cycles");
        if (!ini || !fin || !cyc) { why = "malformed test"; return false; }
        const jv* ports = t.get("ports");

        z80_t c;
        z80_init(&c);
        c.pc = (uint16_t)ini->n("pc"); c.sp = (uint16_t)ini->n("sp");
        c.a = (uint8_t)ini->n("a"); c.f = (uint8_t)ini->n("f");
        // The vector gives the main pairs as halves, joined here: b = 0x12 and c = 0x34 make
        // 0x1234. The shadow pairs come whole.
        c.bc = (uint16_t)(ini->n("b") << 8 | ini->n("c"));
        c.de = (uint16_t)(ini->n("d") << 8 | ini->n("e"));
        c.hl = (uint16_t)(ini->n("h") << 8 | ini->n("l"));
        c.i = (uint8_t)ini->n("i"); c.r = (uint8_t)ini->n("r");
        c.ei = (uint8_t)ini->n("ei"); c.wz = (uint16_t)ini->n("wz");
        c.ix = (uint16_t)ini->n("ix"); c.iy = (uint16_t)ini->n("iy");
        c.af2 = (uint16_t)ini->n("af_"); c.bc2 = (uint16_t)ini->n("bc_");
        c.de2 = (uint16_t)ini->n("de_"); c.hl2 = (uint16_t)ini->n("hl_");
        c.im = (uint8_t)ini->n("im"); c.p = (uint8_t)ini->n("p"); c.q = (uint8_t)ini->n("q");
        c.iff1 = (uint8_t)ini->n("iff1"); c.iff2 = (uint8_t)ini->n("iff2");
        // mem is shared by all tests of a runner, so clearing it keeps bytes of the previous test
        // out; addresses not listed in "ram" read as 0.
        memset(mem, 0, sizeof mem);
        if (const jv* ram = ini->get("ram"))
            for (const jv& e : ram->items) mem[e.items[0].num & 0xFFFF] = (uint8_t)e.items[1].num;

        std::vector<access> want, got;
        const size_t n = cyc->items.size();
        for (size_t k = 0; k < n; k++) {
            const jv& e = cyc->items[k];
            // The flags are positional: 'r' at 0, 'w' at 1, 'm' at 2 and 'i' at 3. A row with
            // "r-m-" is a memory read; a row with neither 'm' nor 'i' adds no access.
            const std::string& fl = e.items[2].str;
            if (fl.size() < 4) continue;
            // A read's data is taken from the row after the one that flags it, a write's from the
            // same row. A read in the last row gets -1 and its data is not compared.
            long next_data = k + 1 < n && cyc->items[k + 1].items[1].kind == jv::NUM ? cyc->items[k + 1].items[1].num : -1;
            long data = e.items[1].kind == jv::NUM ? e.items[1].num : -1;
            long addr = e.items[0].num;
            if (fl[0] == 'r' && fl[2] == 'm') want.push_back({ACC_MREAD, (long)k, addr, next_data});
            else if (fl[1] == 'w' && fl[2] == 'm') want.push_back({ACC_MWRITE, (long)k, addr, data});
            else if (fl[0] == 'r' && fl[3] == 'i') want.push_back({ACC_IN, (long)k, addr, next_data});
            else if (fl[1] == 'w' && fl[3] == 'i') want.push_back({ACC_OUT, (long)k, addr, data});
        }

        // Inputs and outputs are consumed separately, each in its recorded order; how they
        // interleave is covered by the ticks in the access list.
        std::vector<const jv*> port_in, port_out;
        if (ports)
            for (const jv& e : ports->items)
                (e.items[2].str == "r" ? port_in : port_out).push_back(&e);
        size_t in_i = 0, out_i = 0;

        uint64_t pins = 0;
        for (size_t k = 0; k < n; k++) {
            // The pins are carried from tick to tick: data put on them below is what the core
            // receives with the next z80_tick.
            pins = z80_tick(&c, pins);
            uint16_t a = z80_get_addr(pins);
            // A memory request with neither RD nor WR, such as a refresh, is not recorded.
            if (pins & Z80_MREQ) {
                if (pins & Z80_RD) {
                    bool fetch = pins & Z80_M1;
                    got.push_back({ACC_MREAD, (long)k + (fetch ? FETCH_OFFSET : READ_OFFSET), a, mem[a]});
                    pins = z80_set_data(pins, mem[a]);
                } else if (pins & Z80_WR) {
                    got.push_back({ACC_MWRITE, (long)k + WRITE_OFFSET, a, z80_get_data(pins)});
                    mem[a] = z80_get_data(pins);
                }
            } else if ((pins & Z80_IORQ) && !(pins & Z80_M1)) {
                if (pins & Z80_RD) {
                    uint8_t v = 0xFF;
                    if (in_i < port_in.size()) {
                        const jv* e = port_in[in_i++];
                        if ((e->items[0].num & 0xFFFF) != a) fail("%s port %ld, expected %ld", a, e->items[0].num, "in");
                        v = (uint8_t)e->items[1].num;
                    } else {
                        // The 0 only fills the format's second number. The run goes on with 0xFF
                        // as the input value.
                        fail("%s at %ld unexpected (%ld)", a, 0, "in");
                    }
                    got.push_back({ACC_IN, (long)k + IN_OFFSET, a, v});
                    pins = z80_set_data(pins, v);
                } else if (pins & Z80_WR) {
                    uint8_t v = z80_get_data(pins);
                    if (out_i < port_out.size()) {
                        const jv* e = port_out[out_i++];
                        // Port and value are packed into one number for the message: port 0x1234
                        // with value 0x56 is 0x123456, printed in decimal as 1193046.
                        if ((e->items[0].num & 0xFFFF) != a || e->items[1].num != v)
                            fail("%s port/value %ld, expected %ld", a << 8 | v, e->items[0].num << 8 | e->items[1].num, "out");
                    } else {
                        fail("%s at %ld unexpected (%ld)", a, 0, "out");
                    }
                    got.push_back({ACC_OUT, (long)k + OUT_OFFSET, a, v});
                }
            }
        }
        // The vector has one row per T-state, so after n ticks the core must be back at step 0;
        // otherwise its instruction takes longer than recorded.
        if (c.step != 0) fail("%s: still inside the instruction after %ld T-states (step %ld)", (long)n, c.step, "timing");
        if (in_i != port_in.size() || out_i != port_out.size()) fail("%s: %ld of %ld port accesses made", (long)(in_i + out_i), (long)(port_in.size() + port_out.size()), "ports");
        // The lists are compared by index, so the counts must agree first.
        if (got.size() != want.size()) {
            fail("%s: %ld accesses, expected %ld", (long)got.size(), (long)want.size(), "bus");
        } else {
            for (size_t i = 0; i < got.size(); i++)
                if (!(got[i] == want[i])) {
                    // Formatted here because fail takes only two numbers; the test of why below
                    // keeps the same first-failure rule.
                    char buf[200];
                    snprintf(buf, sizeof buf, "bus: access %zu %s t=%ld a=%04lX d=%ld, expected %s t=%ld a=%04lX d=%ld", i,
                             KIND_NAME[got[i].kind], got[i].tick, got[i].addr, got[i].data, KIND_NAME[want[i].kind],
                             want[i].tick, want[i].addr, want[i].data);
                    if (why.empty()) why = buf;
                    break;
                }
        }

        // Values are widened to long and the pairs split again, to match the names and the -1
        // convention of jv::n.
        struct { const char* name; long v; } regs[] = {
            {"pc", c.pc}, {"sp", c.sp}, {"a", c.a}, {"f", c.f}, {"b", c.bc >> 8}, {"c", c.bc & 0xFF},
            {"d", c.de >> 8}, {"e", c.de & 0xFF}, {"h", c.hl >> 8}, {"l", c.hl & 0xFF}, {"i", c.i},
            {"r", c.r}, {"ei", c.ei}, {"wz", c.wz}, {"ix", c.ix}, {"iy", c.iy}, {"af_", c.af2},
            {"bc_", c.bc2}, {"de_", c.de2}, {"hl_", c.hl2}, {"im", c.im}, {"p", c.p}, {"q", c.q},
            {"iff1", c.iff1}, {"iff2", c.iff2},
        };
        for (auto& r : regs) {
            long want_v = fin->n(r.name);
            if (want_v >= 0 && want_v != r.v) fail("%s = %ld, expected %ld", r.v, want_v, r.name);
        }
        // Only the addresses listed in the final state are checked; a stray write elsewhere shows
        // up in the bus comparison.
        if (const jv* ram = fin->get("ram"))
            for (const jv& e : ram->items)
                if (mem[e.items[0].num & 0xFFFF] != e.items[1].num)
                    fail("%s at %ld differs (expected %ld)", e.items[0].num, e.items[1].num, "ram");
        return why.empty();
    }
};

}  // namespace

int z80v_run_folder(const std::string& folder, z80v_totals* totals, FILE* out)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string s = e->d_name;
            if (s.size() > 8 && s.compare(s.size() - 8, 8, ".json.gz") == 0) names.push_back(s);
        }
        closedir(d);
    }
    if (names.empty()) {
        if (out) fprintf(out, "no vector files in %s\n", folder.c_str());
        return -1;
    }
    std::sort(names.begin(), names.end());
    if (out)
        fprintf(out, "bus offsets (T-states added to the core's request before comparing): opcode fetch %+d, "
                     "memory read %+d, memory write %+d, I/O read %+d, I/O write %+d\n",
                FETCH_OFFSET, READ_OFFSET, WRITE_OFFSET, IN_OFFSET, OUT_OFFSET);
    // On the heap because the runner holds a full 64 KB memory; one instance serves all tests.
    auto r = std::make_unique<runner>();
    int rc = 0;
    for (const std::string& name : names) {
        std::string text;
        jv root;
        jparser jp{nullptr, nullptr};
        if (read_gz(folder + "/" + name, text)) {
            jp.p = text.data();
            jp.end = text.data() + text.size();
            jp.parse(root);
        }
        // If reading failed, parse never ran and root is still NUL, so a partly read file is
        // rejected here too. The remaining files still run, but the result stays -1.
        if (text.empty() || !jp.ok || root.kind != jv::ARR) {
            if (out) fprintf(out, "%s: unreadable\n", name.c_str());
            rc = -1;
            continue;
        }
        long pass = 0, fail = 0;
        int shown = 0;
        for (const jv& t : root.items) {
            if (r->run(t)) {
                pass++;
            } else {
                fail++;
                const jv* nm = t.get("name");
                // At most three failures are printed per file; all of them are counted.
                if (out && shown++ < 3) fprintf(out, "  %s: %s\n", nm ? nm->str.c_str() : "?", r->why.c_str());
            }
        }
        totals->passed += pass;
        totals->failed += fail;
        totals->files++;
        if (out) fprintf(out, "%s: %ld passed, %ld failed\n", name.substr(0, name.size() - 8).c_str(), pass, fail);
    }
    if (out) fprintf(out, "%ld passed, %ld failed\n", totals->passed, totals->failed);
    return rc;
}
