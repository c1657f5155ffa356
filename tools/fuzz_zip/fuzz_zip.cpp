// libFuzzer target for the zip reader and inflate: the input is written to a
// file and listed and read as an archive, and also decoded as a raw DEFLATE
// stream into a buffer whose size its first two bytes choose.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "gamedata/zip.h"
#include "tools/fuzz_common.h"

static std::string path;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (path.empty()) path = fuzz_dir() + "/input.zip";
    if (!fuzz_write(path, data, size)) return 0;
    zip_entry* entries;
    int32_t n = zip_list(path.c_str(), &entries);
    for (int32_t i = 0; i < n && i < 16; i++) free(zip_read(path.c_str(), &entries[i]));
    free(entries);

    if (size >= 2) {
        uint32_t out_len = (uint32_t)data[0] << 8 | data[1];
        uint8_t* out = (uint8_t*)malloc(out_len ? out_len : 1);
        inflate_raw(data + 2, (uint32_t)(size - 2), out, out_len);
        free(out);
    }
    return 0;
}
