// ym2610_vectors FOLDER: plays every YM2610 reference script in FOLDER.
#include <stdio.h>

#include "tools/ym2610_vectors/ym_vectors.h"

// Gets the list of scripts, runs each by name and prints one result line for it, then the totals;
// a single failure or error makes the exit status 1.
int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: ym2610_vectors FOLDER\n");
        return 2;
    }
    std::vector<std::string> names = ym_vector_scripts(argv[1]);
    if (names.empty()) {
        fprintf(stderr, "ym2610_vectors: no scripts in %s\n", argv[1]);
        return 1;
    }
    int passed = 0, failed = 0;
    for (const std::string& name : names) {
        ym_vector_result r = ym_vector_run(argv[1], name);
        // A script with an error has no figures to print, so it counts as failed and the rest of
        // the line is skipped.
        if (!r.error.empty()) {
            printf("%-14s ERROR %s\n", name.c_str(), r.error.c_str());
            failed++;
            continue;
        }
        // A script without outputs counts as 100 percent, which avoids a division by zero.
        double share = r.outputs ? 100.0 * double(r.matched) / double(r.outputs) : 100.0;
        printf("%-14s %s outputs %7.3f%% exact, max diff %d", name.c_str(), r.passed() ? "PASS" : "FAIL", share,
               r.max_diff);
        // UINT64_MAX stands for no recorded position.
        if (r.matched != r.outputs && r.first_mismatch != UINT64_MAX)
            printf(", first at %llu", (unsigned long long)r.first_mismatch);
        if (!r.length_ok) printf(", wrong length");
        printf(", events %s\n", r.events_ok ? "ok" : r.event_detail.c_str());
        (r.passed() ? passed : failed)++;
    }
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
