// Golden data: what a test saw once, kept in a file beside it, and the
// digests its cases are compared with. Setting KP_GOLDEN_WRITE=1 writes the
// file anew from the present code instead of comparing.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <sstream>
#include <string>

inline uint64_t golden_hash(const std::string& s, uint64_t h = 1469598103934665603ull)
{
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

inline std::string golden_hex(uint64_t h, int digits = 16)
{
    char b[17];
    snprintf(b, sizeof b, "%016llx", (unsigned long long)h);
    return std::string(b + 16 - digits);
}

inline bool golden_writing(void)
{
    const char* w = getenv("KP_GOLDEN_WRITE");
    return w && *w == '1';
}

// A file of lines "name value...": each line's first word and the rest.
inline std::map<std::string, std::string> golden_lines(const std::string& text)
{
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t sp = line.find(' ');
        if (sp != std::string::npos) out[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return out;
}
