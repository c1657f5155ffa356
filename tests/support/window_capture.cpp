#include "tests/support/window_capture.h"

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/sdl.h"

picture load_png(const std::string& path)
{
    picture p;
    SDL_Surface* s = SDL_LoadPNG(path.c_str());
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) p.px.push_back(((const uint32_t*)((const uint8_t*)s->pixels + y * s->pitch))[x]);
    SDL_DestroySurface(s);
    return p;
}

std::string shell_line(const std::string& command)
{
    FILE* f = popen(command.c_str(), "r");
    if (!f) return "";
    char line[256] = "";
    if (!fgets(line, sizeof line, f)) line[0] = 0;
    int status = pclose(f);
    std::string s = status == 0 ? line : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

std::string game_window_id(void)
{
    std::string id;
    for (int i = 0; i < 200 && id.empty(); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        id = shell_line("xdotool search --onlyvisible --name '^Korvan 4$' 2>/dev/null");
    }
    return id;
}

bool capture_window(const std::string& id, const std::string& png)
{
    std::filesystem::remove(png);
    shell_line("xwd -silent -id " + id + " | convert xwd:- png:'" + png + "'");
    return std::filesystem::exists(png);
}

std::string captures_dir(void)
{
    const char* b = getenv("KP_BUILD_DIR");
    std::string d = std::string(b ? b : ".") + "/window-captures/";
    std::filesystem::create_directories(d);
    return d;
}

void x_keys(const std::string& id, const std::string& what)
{
    shell_line("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool " + what + "; echo");
}
