// Plays the YM2610 reference scripts through the wrapper and compares the
// outputs and the interface events with the recorded ones.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct ym_vector_result {
    std::string name;
    uint64_t outputs;         // triples expected
    uint64_t matched;         // triples equal in all three values
    int32_t max_diff;         // largest difference of any value
    uint64_t first_mismatch;  // index of the first differing triple
    bool length_ok;           // as many triples as expected
    bool events_ok;
    std::string event_detail; // first differing event line, when any
    std::string error;        // the script could not be read

    bool passed() const { return error.empty() && length_ok && events_ok && matched == outputs; }
};

// The script names in FOLDER (NAME.script), sorted.
std::vector<std::string> ym_vector_scripts(const std::string& folder);
// Runs FOLDER/NAME.script on a freshly set up chip.
ym_vector_result ym_vector_run(const std::string& folder, const std::string& name);
