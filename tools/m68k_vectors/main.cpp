// m68k_vectors FOLDER [-v|-vv]: the 68000 core against the single-instruction vectors.
#include <stdio.h>
#include <string.h>

#include "tools/m68k_vectors/m68k_vectors.h"

// Runs the folder's vectors and prints the totals; the exit status is 2 for wrong usage, 1 for no
// vector files or a failed test, else 0.
int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: m68k_vectors FOLDER [-v|-vv]\n");
        return 2;
    }
    int verbose = 0;
    // Any other second argument counts as no verbosity.
    if (argc > 2) verbose = strcmp(argv[2], "-vv") == 0 ? 2 : strcmp(argv[2], "-v") == 0 ? 1 : 0;
    vectors_totals t;
    if (vectors_run_folder(argv[1], stdout, verbose, &t) != 0) {
        fprintf(stderr, "m68k_vectors: no vector files in %s\n", argv[1]);
        return 1;
    }
    printf("timing: %llu of %llu match\n", (unsigned long long)t.timing_match, (unsigned long long)t.timed);
    printf("%llu passed, %llu failed, %llu skipped\n", (unsigned long long)t.passed,
           (unsigned long long)t.failed, (unsigned long long)t.skipped);
    // Timing mismatches are reported but do not change the status.
    return t.failed ? 1 : 0;
}
