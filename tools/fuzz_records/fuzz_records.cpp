// libFuzzer target for the records file: the input is read as
// "records.ini", its text saved, read back and saved again; the two texts
// are equal.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "extras/records.h"
#include "tools/fuzz_common.h"

static std::string text_now()
{
    char buf[1024];
    int n = records_text(buf, sizeof buf);
    if (n < 0) abort();
    return std::string(buf, (size_t)n);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = fuzz_dir() + "/in.ini", saved = fuzz_dir() + "/records.ini";
    if (!fuzz_write(in, data, size)) return 0;
    records_reset();
    records_load(in.c_str());
    const std::string one = text_now();
    if (!fuzz_write(saved, one.data(), one.size())) abort();
    records_reset();
    records_load(saved.c_str());
    if (text_now() != one) {
        fprintf(stderr, "the records file changed on a round trip\n");
        abort();
    }
    return 0;
}
