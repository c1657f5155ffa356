// z80_vectors FOLDER: the single-instruction Z80 vectors through the core.
#include <stdio.h>

#include "tools/z80_vectors/z80_vectors_run.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: z80_vectors FOLDER\n");
        return 2;
    }
    z80v_totals t;
    if (z80v_run_folder(argv[1], &t, stdout) != 0) return 1;
    return t.failed ? 1 : 0;
}
