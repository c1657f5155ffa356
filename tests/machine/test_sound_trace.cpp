// The sound side's trace of QM_TRACE_Z80 (and QM_TRACE_YM): the machine
// opens no file by itself, only through the opener the program sets, and
// writes its lines there. The variables are read once per process, so each
// case runs in a child of its own.
#include "gamedata/rom_set.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/vx.h"
#include "tests/support/files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <regex>
#include <string>

namespace {

// A Z80 program that writes YM2610 register 0x28 with 0, again and again.
const uint8_t YM_LOOP[] = {0x3E, 0x28, 0xD3, 0x04, 0x3E, 0x00, 0xD3, 0x05, 0x18, 0xF6};

std::string opened_name;   // what the opener was asked for
int opened_count;
std::string opened_file;   // where it put the trace

FILE* opener(const char* path)
{
    opened_name = path;
    opened_count++;
    return fopen(opened_file.c_str(), "wb");
}

}  // namespace

TEST(SoundTrace, TheTraceGoesThroughTheProgramsOpener)
{
    struct row {
        const char* what;
        bool ym;            // QM_TRACE_YM set as well
        bool with_opener;
        const char* line;   // every line of the trace matches it
    };
    const row rows[] = {
        {"Z80 trace", false, true, "C=[0-9]+ [0-9A-F]{4}:"},
        {"YM2610 trace", true, true, "[0-9]+\\.[0-9]{3} 0[01] (28|00)"},
        {"no opener", false, false, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string dir = fresh_dir(std::string("sound_trace_") + std::to_string(&r - rows));
        std::string named = dir + "/named.txt";
        opened_file = dir + "/opened.txt";
        int code = in_child(
            [&] {
                env_set("QM_TRACE_Z80", (named + ",0,100").c_str());
                if (r.ym) env_set("QM_TRACE_YM", ENV_PRESENT);
                vx_open_z80_trace = r.with_opener ? opener : nullptr;
                vx_roms.z80_size = 0x20000;
                vx_roms.z80 = static_cast<uint8_t*>(calloc(1, 0x20000));
                memcpy(vx_roms.z80, YM_LOOP, sizeof YM_LOOP);
                vx_power_on();
                run_until(24 * 200);   // past the window of 100 microseconds
                fflush(nullptr);
                if (file_exists(named)) return 1;   // the machine opened it by itself
                if (!r.with_opener) return 0;
                if (opened_count != 1 || opened_name != named) return 2;
                if ((r.ym ? ym_trace : z80_trace) == nullptr || (r.ym ? z80_trace : ym_trace) != nullptr) return 3;
                return 0;
            },
            30);
        ASSERT_EQ(code, 0) << "1: the machine opened the file, 2: the opener was not asked once for it, "
                              "3: the wrong trace; -1: it hung";
        if (!r.with_opener) continue;
        std::string text = read_file(opened_file);
        std::regex line(r.line);
        size_t lines = 0;
        for (size_t at = 0; at < text.size(); lines++) {
            size_t nl = text.find('\n', at);
            ASSERT_NE(nl, std::string::npos);
            ASSERT_TRUE(std::regex_match(text.substr(at, nl - at), line)) << text.substr(at, nl - at);
            at = nl + 1;
        }
        EXPECT_GT(lines, 10u);
    }
}
