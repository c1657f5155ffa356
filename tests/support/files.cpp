#include "tests/support/files.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

const std::string& scratch_root(void)
{
    static std::string root;
    if (root.empty()) {
        char tmpl[] = "/tmp/kp_test_XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) abort();
        root = made;
        atexit([] {
            std::error_code ec;
            fs::remove_all(root, ec);
        });
    }
    return root;
}

std::string scratch_path(const std::string& name) { return scratch_root() + "/" + name; }

std::string fresh_dir(const std::string& name)
{
    std::string d = scratch_path(name);
    std::error_code ec;
    fs::remove_all(d, ec);
    fs::create_directories(d);
    return d;
}

bool file_exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string read_file(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::string s = read_file(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

bool read_file_into(const std::string& path, uint8_t* dst, size_t max, size_t* got)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    *got = fread(dst, 1, max, f);
    fclose(f);
    return true;
}

std::string write_file(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return path;
}
