// z80_zex FILE.com: runs a CP/M exerciser through the Z80 core and prints
// what it prints.
#include <stdio.h>

#include "tools/z80_zex/zex_run.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: z80_zex FILE.com\n");
        return 2;
    }
    static uint8_t com[0xEF00];
    long n = zex_load(argv[1], com, sizeof com);
    if (n < 0) {
        fprintf(stderr, "z80_zex: cannot read %s\n", argv[1]);
        return 1;
    }
    zex_result r = zex_run(com, (size_t)n, UINT64_MAX, stdout, nullptr);
    return r.ended ? 0 : 1;
}
