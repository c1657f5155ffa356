#include "tests/support/gamedata_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

std::string gd_fixture(const std::string& mode)
{
    static std::map<std::string, std::string> made;
    auto it = made.find(mode);
    if (it != made.end()) return it->second;
    std::string dir = gd_temp_dir() + "/" + mode;
#ifndef _WIN32
    std::string cmd = std::string("KP_CART_DIR='") + KP_CART_DIR + "' " + KP_PYTHON + " " +
                      KP_SYNTH_COPY + " " + mode + " " + dir;
    std::string result = system(cmd.c_str()) == 0 ? dir : "";
#else
    // The generator is Python, which a Windows test cannot count on: the
    // build made each copy once, and each program takes its own of it (a
    // child of in_child takes its parent's).
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(dir, ec))
        fs::copy(std::string(KP_FIXTURE_COPIES) + "/" + mode, dir, fs::copy_options::recursive, ec);
    std::string result = !ec && fs::is_directory(dir, ec) ? dir : "";
#endif
    made[mode] = result;
    return result;
}

std::map<std::string, std::string> gd_read_pairs(const std::string& path)
{
    std::map<std::string, std::string> out;
    std::ifstream f(path);
    std::string k, v;
    while (f >> k >> v) out[k] = v;
    return out;
}
