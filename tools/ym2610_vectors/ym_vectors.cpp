/*
 * Replays text scripts of register writes, reads, output requests and timer expiries on the YM2610
 * wrapper. ym_vector_run restores a saved chip state, resets the chip and feeds it the script line
 * by line, collecting generated triples locally, while the vx_ym_ callbacks append events to
 * g_events. Both are then compared with the recorded .out and .events files. The callbacks and the
 * run share file-level globals, so runs must follow one another and cannot overlap.
 */
#include "tools/ym2610_vectors/ym_vectors.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "machine/ym.h"

// The sound side's part, as the reference describes it: time is 144 clocks
// per output generated so far; timers are only recorded.
namespace {

// Kept between runs: the first run loads adpcm.rom and later ones reuse it.
std::vector<uint8_t> g_rom;
std::vector<std::string> g_events;
uint64_t g_outputs;
int64_t g_busy_until;

int64_t now() { return int64_t(g_outputs) * 144; }

// The output count in front makes the event comparison check timing as well as content: a busy
// call of 192 after three outputs reads "3 busy 192".
void log_event(const std::string& text) { g_events.push_back(std::to_string(g_outputs) + " " + text); }

std::vector<uint8_t> read_file(const std::string& path, bool* ok)
{
    std::ifstream f(path, std::ios::binary);
    *ok = bool(f);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A never-reset chip, saved once so every script starts from one.
const std::vector<uint8_t>& fresh_chip()
{
    static std::vector<uint8_t> blob;
    if (blob.empty()) {
        blob.resize(ym_state_size());
        ym_state_save(blob.data());
    }
    return blob;
}

}  // namespace

void vx_ym_timer(uint32_t timer, int32_t clocks) { log_event("timer " + std::to_string(timer) + " " + std::to_string(clocks)); }

void vx_ym_busy_until(uint32_t clocks)
{
    // With three outputs made, now() is 432, so 192 clocks last until 624: still busy at output 4
    // (576), free at output 5 (720).
    g_busy_until = now() + clocks;
    log_event("busy " + std::to_string(clocks));
}

uint32_t vx_ym_busy() { return now() < g_busy_until; }

void vx_ym_irq(uint32_t state) { log_event("irq " + std::to_string(state)); }

// Addresses past the end of the ROM read as 0.
uint8_t vx_ym_rom(uint32_t address) { return address < g_rom.size() ? g_rom[address] : 0; }

std::vector<std::string> ym_vector_scripts(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // The suffix has 7 characters; requiring more than 7 rejects a file called just
            // ".script".
            if (n.size() > 7 && n.compare(n.size() - 7, 7, ".script") == 0) names.push_back(n.substr(0, n.size() - 7));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

ym_vector_result ym_vector_run(const std::string& folder, const std::string& name)
{
    ym_vector_result r{};
    r.name = name;
    bool ok;
    if (g_rom.empty()) {
        g_rom = read_file(folder + "/adpcm.rom", &ok);
        if (!ok) {
            r.error = "adpcm.rom missing";
            return r;
        }
    }
    std::vector<uint8_t> expect_out = read_file(folder + "/" + name + ".out", &ok);
    std::vector<uint8_t> expect_ev_raw = read_file(folder + "/" + name + ".events", &ok);
    std::ifstream script(folder + "/" + name + ".script");
    if (!script || !ok) {
        r.error = "cannot read the script or its reference files";
        return r;
    }

    // Must come before the first ym_reset of the process, since fresh_chip saves the state as it
    // finds it.
    const std::vector<uint8_t>& fresh = fresh_chip();
    ym_state_load(fresh.data(), uint32_t(fresh.size()));
    // Cleared after the load and before ym_reset, so events raised by the reset are stamped 0 and
    // take part in the comparison.
    g_events.clear();
    g_outputs = 0;
    g_busy_until = 0;
    ym_reset();

    // A triple is three 32-bit values, 12 bytes: a 36-byte file holds 3 outputs.
    r.outputs = expect_out.size() / 12;
    std::vector<int32_t> got;
    got.reserve(expect_out.size() / 4);
    std::string line;
    int lineno = 0;
    while (std::getline(script, line)) {
        lineno++;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string cmd;
        if (!(in >> cmd)) continue;
        if (cmd == "w") {
            unsigned p, v;
            in >> std::hex >> p >> v;
            ym_write(p, uint8_t(v));
        } else if (cmd == "r") {
            unsigned p;
            in >> std::hex >> p;
            char buf[32];
            // ym_read runs before log_event, so events the read raises are listed ahead of the
            // read's own line.
            snprintf(buf, sizeof buf, "read %u %02X", p, ym_read(p));
            log_event(buf);
        } else if (cmd == "g") {
            long n;
            in >> n;
            for (long i = 0; i < n; i++) {
                int32_t o[3];
                ym_generate(o);
                got.insert(got.end(), o, o + 3);
                // Advanced after ym_generate, so events raised while output i is made carry the
                // number i.
                g_outputs++;
            }
        } else if (cmd == "x") {
            unsigned t;
            in >> t;
            ym_timer_expired(t);
        } else {
            r.error = "bad line " + std::to_string(lineno);
            return r;
        }
        if (in.fail()) {
            r.error = "bad line " + std::to_string(lineno);
            return r;
        }
    }

    // For tracing a mismatch: YM_VECTORS_DUMP=DIR writes our outputs as DIR/NAME.out.
    if (const char* dump = getenv("YM_VECTORS_DUMP")) {
        std::ofstream f(std::string(dump) + "/" + name + ".out", std::ios::binary);
        for (int32_t v : got) {
            // Low byte first whatever the host's order, the layout the comparison below decodes.
            uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
            f.write(reinterpret_cast<char*>(b), 4);
        }
    }

    r.length_ok = got.size() * 4 == expect_out.size();
    r.first_mismatch = UINT64_MAX;
    // Only the common part is compared; missing triples stay unmatched and surplus ones show in
    // length_ok.
    uint64_t n = std::min<uint64_t>(got.size() / 3, r.outputs);
    for (uint64_t i = 0; i < n; i++) {
        bool same = true;
        for (int k = 0; k < 3; k++) {
            const uint8_t* b = &expect_out[(i * 3 + k) * 4];
            int32_t e = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
            int32_t d = abs(got[i * 3 + k] - e);
            if (d) same = false;
            r.max_diff = std::max(r.max_diff, d);
        }
        if (same)
            r.matched++;
        else if (r.first_mismatch == UINT64_MAX)
            r.first_mismatch = i;
    }

    std::vector<std::string> expect_ev;
    std::istringstream ev(std::string(expect_ev_raw.begin(), expect_ev_raw.end()));
    while (std::getline(ev, line))
        if (!line.empty()) expect_ev.push_back(line);
    r.events_ok = expect_ev == g_events;
    if (!r.events_ok) {
        // Stops at the first difference or the end of the shorter list. With five events expected
        // and the first four made, the detail is event 4, got '(end)'.
        size_t i = 0;
        while (i < expect_ev.size() && i < g_events.size() && expect_ev[i] == g_events[i]) i++;
        r.event_detail = "event " + std::to_string(i) + ": expected '" + (i < expect_ev.size() ? expect_ev[i] : "(end)") +
                         "', got '" + (i < g_events.size() ? g_events[i] : "(end)") + "'";
    }
    return r;
}
