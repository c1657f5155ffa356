// A private temporary folder for a fuzz target's files, removed at exit. A
// memory file system is preferred, where files cost no disk writes.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

inline const std::string& fuzz_dir()
{
    static std::string dir;
    if (dir.empty()) {
        std::error_code ec;
        std::string base = std::filesystem::is_directory("/dev/shm", ec)
                               ? "/dev/shm"
                               : std::filesystem::temp_directory_path(ec).string();
        std::string tmpl = base + "/kp_fuzz_XXXXXX";
        if (!mkdtemp(tmpl.data())) abort();
        dir = tmpl;
        atexit([] {
            std::error_code e;
            std::filesystem::remove_all(dir, e);
        });
    }
    return dir;
}

inline bool fuzz_write(const std::string& path, const void* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

inline std::string fuzz_read(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}
