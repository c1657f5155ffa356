// Start-up, errors, time, paths and files in SDL3's shape.
#include "platform/sdl2_internal.h"

#include <errno.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

namespace kp3 {

namespace {

Uint64 monotonic_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Uint64(ts.tv_sec) * 1000000000ull + Uint64(ts.tv_nsec);
}

// SDL3 counts from initialisation; a static start is the nearest we have.
const Uint64 g_start_ns = monotonic_ns();

char* g_base_path = nullptr;

}  // namespace

bool SDL_Init(SDL_InitFlags flags)
{
    // SDL3's face buttons are positional; SDL2 swaps Nintendo pads' A/B and
    // X/Y to their printed labels unless told not to.
    ::SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (::SDL_Init(flags) != 0) return false;
    if (flags & SDL_INIT_VIDEO) {
        // SDL3 takes the offscreen and dummy drivers only when asked for
        // them; SDL2 falls back to offscreen without a display, which would
        // open windows nobody sees.
        const char* asked = getenv("SDL_VIDEODRIVER");
        const char* got = ::SDL_GetCurrentVideoDriver();
        if ((!asked || !*asked) && got && (strcmp(got, "offscreen") == 0 || strcmp(got, "dummy") == 0)) {
            ::SDL_Quit();
            ::SDL_SetError("No available video device");
            return false;
        }
        // SDL3 starts with text input off; SDL2 starts with it on.
        ::SDL_StopTextInput();
        events_init();
    }
    return true;
}

void SDL_Quit(void)
{
    ::SDL_Quit();
    ::SDL_free(g_base_path);
    g_base_path = nullptr;
}

const char* SDL_GetError(void) { return ::SDL_GetError(); }
void SDL_free(void* mem) { ::SDL_free(mem); }
const char* SDL_getenv(const char* name) { return name ? getenv(name) : nullptr; }

int kp3_run_app(int argc, char* argv[], int (*main_function)(int, char**))
{
    ::SDL_SetMainReady();
    return main_function(argc, argv);
}

// ---- Time ----

Uint64 SDL_GetTicksNS(void) { return monotonic_ns() - g_start_ns; }
Uint64 SDL_GetTicks(void) { return SDL_GetTicksNS() / 1000000ull; }
void SDL_Delay(Uint32 ms) { SDL_DelayNS(Uint64(ms) * 1000000ull); }

void SDL_DelayNS(Uint64 ns)
{
    timespec ts{time_t(ns / 1000000000ull), long(ns % 1000000000ull)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Sleeps while a millisecond or more remains (the scheduler's slack), then
// yields until the target: within a few microseconds of it.
void SDL_DelayPrecise(Uint64 ns)
{
    const Uint64 target = monotonic_ns() + ns;
    const Uint64 slack = 1000000ull;
    for (;;) {
        Uint64 now = monotonic_ns();
        if (now >= target) return;
        Uint64 left = target - now;
        if (left > slack) SDL_DelayNS(left - slack);
        else sched_yield();
    }
}

bool SDL_GetCurrentTime(SDL_Time* ticks)
{
    if (!ticks) return ::SDL_SetError("Parameter 'ticks' is invalid") == 0;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    *ticks = SDL_Time(ts.tv_sec) * 1000000000ll + ts.tv_nsec;
    return true;
}

bool SDL_TimeToDateTime(SDL_Time ticks, SDL_DateTime* dt, bool localTime)
{
    if (!dt) return ::SDL_SetError("Parameter 'dt' is invalid") == 0;
    SDL_Time sec = ticks / 1000000000ll;
    SDL_Time nsec = ticks % 1000000000ll;
    if (nsec < 0) {
        nsec += 1000000000ll;
        sec -= 1;
    }
    time_t t = time_t(sec);
    tm parts;
    if (!(localTime ? localtime_r(&t, &parts) : gmtime_r(&t, &parts)))
        return ::SDL_SetError("time conversion failed") == 0;
    dt->year = parts.tm_year + 1900;
    dt->month = parts.tm_mon + 1;
    dt->day = parts.tm_mday;
    dt->hour = parts.tm_hour;
    dt->minute = parts.tm_min;
    dt->second = parts.tm_sec;
    dt->nanosecond = int(nsec);
    dt->day_of_week = parts.tm_wday;
    dt->utc_offset = int(parts.tm_gmtoff);
    return true;
}

// ---- Paths and files ----

// SDL3 keeps the text; SDL2 hands it over to be freed.
const char* SDL_GetBasePath(void)
{
    if (!g_base_path) g_base_path = ::SDL_GetBasePath();
    return g_base_path;
}

char* SDL_GetPrefPath(const char* org, const char* app) { return ::SDL_GetPrefPath(org, app); }

static SDL_Time ns_of(const timespec& ts) { return SDL_Time(ts.tv_sec) * 1000000000ll + ts.tv_nsec; }

bool SDL_GetPathInfo(const char* path, SDL_PathInfo* info)
{
    if (info) memset(info, 0, sizeof *info);
    if (!path || !*path) return ::SDL_SetError("Parameter 'path' is invalid") == 0;
    struct stat st;
    if (stat(path, &st) != 0) return ::SDL_SetError("Can't stat: %s", strerror(errno)) == 0;
    if (info) {
        info->type = S_ISREG(st.st_mode)   ? SDL_PATHTYPE_FILE
                     : S_ISDIR(st.st_mode) ? SDL_PATHTYPE_DIRECTORY
                                           : SDL_PATHTYPE_OTHER;
        info->size = Uint64(st.st_size);
        info->create_time = ns_of(st.st_ctim);
        info->modify_time = ns_of(st.st_mtim);
        info->access_time = ns_of(st.st_atim);
    }
    return true;
}

bool SDL_RenamePath(const char* oldpath, const char* newpath)
{
    if (!oldpath || !newpath) return ::SDL_SetError("Parameter is invalid") == 0;
    if (rename(oldpath, newpath) != 0) return ::SDL_SetError("Can't rename path: %s", strerror(errno)) == 0;
    return true;
}

static bool make_one_dir(const char* path)
{
    if (mkdir(path, 0770) == 0) return true;
    struct stat st;
    return errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// As SDL3: missing parents are made too, and an existing folder is success.
bool SDL_CreateDirectory(const char* path)
{
    if (!path || !*path) return ::SDL_SetError("Parameter 'path' is invalid") == 0;
    char* copy = ::SDL_strdup(path);
    if (!copy) return ::SDL_OutOfMemory() == 0;
    for (char* p = copy + 1; *p; p++) {
        if (*p != '/') continue;
        *p = '\0';
        if (!make_one_dir(copy)) {
            ::SDL_SetError("Couldn't create directory: %s", strerror(errno));
            ::SDL_free(copy);
            return false;
        }
        *p = '/';
    }
    bool ok = make_one_dir(copy);
    if (!ok) ::SDL_SetError("Couldn't create directory: %s", strerror(errno));
    ::SDL_free(copy);
    return ok;
}

void* SDL_LoadFile(const char* file, size_t* datasize) { return ::SDL_LoadFile(file, datasize); }

}  // namespace kp3
