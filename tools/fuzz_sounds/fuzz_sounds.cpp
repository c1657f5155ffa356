// libFuzzer target for the sound names file: the input is read as
// "sounds.ini", written back, read again and written again. What was read
// must be written so that it reads the same: the two files are equal.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "menu/sound_tables.h"
#include "tools/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_dir() + "/sounds.ini";
    if (!fuzz_write(path, data, size)) return 0;
    sounds_forget();
    if (sounds_init(NULL, path.c_str()) != 0) abort();
    if (user_save() != 0) abort();
    const std::string one = fuzz_read(path);
    sounds_forget();
    if (sounds_init(NULL, path.c_str()) != 0) abort();
    if (user_save() != 0) abort();
    if (fuzz_read(path) != one) {
        fprintf(stderr, "the sound names file changed on a round trip\n");
        abort();
    }
    return 0;
}
