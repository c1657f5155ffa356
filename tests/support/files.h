// Small file helpers of the tests: a scratch folder of the test program's
// own, and whole-file reads and writes.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// The test program's scratch folder, made under /tmp on first use and
// removed when the program ends; parallel test programs never share one.
const std::string& scratch_root(void);
// A path NAME inside the scratch folder (nothing is created).
std::string scratch_path(const std::string& name);
// An empty folder NAME inside the scratch folder, emptied if it was used.
std::string fresh_dir(const std::string& name);

bool file_exists(const std::string& path);
// The whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
std::vector<uint8_t> read_bytes(const std::string& path);
// Up to max bytes into dst, their count in *got; false when it cannot be opened.
bool read_file_into(const std::string& path, uint8_t* dst, size_t max, size_t* got);
// Writes text as the whole file; returns the path.
std::string write_file(const std::string& path, const std::string& text);
