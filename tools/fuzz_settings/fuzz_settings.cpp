// libFuzzer target for the settings file: the input is read as a settings
// file over the defaults, the record written back and read again. Writing
// what was read must be a fixed point: the second file equals the first.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "services/config.h"
#include "services/config_file.h"
#include "tools/fuzz_common.h"

static config a, b;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = fuzz_dir() + "/in.ini", one = fuzz_dir() + "/one.ini",
                      two = fuzz_dir() + "/two.ini";
    if (!fuzz_write(in, data, size)) return 0;
    config_defaults(&a);
    if (config_load(&a, in.c_str()) != 0) abort();
    if (config_save(&a, one.c_str()) != 0) abort();
    config_defaults(&b);
    if (config_load(&b, one.c_str()) != 0) abort();
    if (config_save(&b, two.c_str()) != 0) abort();
    if (fuzz_read(one) != fuzz_read(two)) {
        fprintf(stderr, "the settings file changed on a round trip\n");
        abort();
    }
    return 0;
}
