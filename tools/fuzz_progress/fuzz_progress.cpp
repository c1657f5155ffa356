// libFuzzer target for the mission progress file: the input is read as
// "progress.ini", its text saved, read back and saved again; the two texts
// are equal.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "extras/progress.h"
#include "tools/fuzz_common.h"

static std::string text_now()
{
    char buf[512];
    int n = progress_text(buf, sizeof buf);
    if (n < 0) abort();
    return std::string(buf, (size_t)n);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = fuzz_dir() + "/in.ini", saved = fuzz_dir() + "/progress.ini";
    if (!fuzz_write(in, data, size)) return 0;
    progress_reset();
    progress_load(in.c_str());
    const std::string one = text_now();
    if (!fuzz_write(saved, one.data(), one.size())) abort();
    progress_reset();
    progress_load(saved.c_str());
    if (text_now() != one) {
        fprintf(stderr, "the progress file changed on a round trip\n");
        abort();
    }
    return 0;
}
