// libFuzzer target for the headless run's text inputs: the input script, the
// input recording (replayed against a rising CPU time) and the value lists
// of the harness's variables.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "harness/harness_env.h"
#include "harness/input_recording.h"
#include "harness/input_script.h"
#include "harness/out_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fmemopen((void*)data, size, "r");
    if (f) {
        input_script s{};
        char word[512];
        script_read(&s, f, word);
        for (uint64_t n = 0; n < 4; n++) script_bits(&s, n);
        script_free(&s);
        fclose(f);
    }
    f = fmemopen((void*)data, size, "r");
    if (f) {
        input_recording r{};
        recording_read(&r, f, 1 << 16);
        uint8_t raw[5] = {};
        for (uint64_t n = 0; n < 4; n++) recording_frame(&r, n);
        recording_apply(&r, -1, raw);
        for (int64_t t = 0; t < ((int64_t)1 << 40); t = t * 8 + 7) recording_apply(&r, t, raw);
        recording_apply(&r, INT64_MAX, raw);
        recording_free(&r);
        fclose(f);
    }

    const std::string text((const char*)data, size);   // cut at the first zero byte, as getenv is
    const char* t = text.c_str();
    uint64_t frame;
    int from, to;
    char name[4096];
    env_frame_file(t, &frame, name, sizeof name);
    env_frame_word(t, &frame, name, sizeof name);
    env_capture(t, &frame, &from, &to, name, sizeof name);
    poke_entry pokes[MAX_POKES];
    env_pokes(t, pokes);
    uint32_t pc;
    env_watch_pc(t, &pc, &frame);
    int64_t a, b;
    env_trace_instr(t, name, sizeof name, &a, &b);
    number_list l;
    if (number_list_read(&l, t, 10) == 0) {
        number_list_has(&l, 5);
        number_list_free(&l);
    }
    return 0;
}
