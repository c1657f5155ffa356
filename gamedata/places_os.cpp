/*
 * Supplies the table of system calls that the install search runs on. On Windows the registry and
 * drive entries turn UTF-8 arguments into UTF-16 and registry text back again; elsewhere they are
 * stubs that report failure or no drives. File, folder and environment entries forward to shared
 * helpers on every system. The pointer current selects the table in use and has no lock, so it
 * must not be swapped while another thread searches.
 */
#include "gamedata/places_os.h"

#include <stdlib.h>
#include <string.h>

#include "gamedata/env.h"
#include "gamedata/file_io.h"

#ifdef _WIN32
#include <windows.h>

#include <string>

// Every name crosses to the system as UTF-16: the ANSI calls would read
// UTF-8 in the user's code page. A name that does not fit is refused.
static int utf8_to_wide(const char* s, wchar_t* out, int units)
{
    // A length of -1 converts the terminator too, so any success is above 0 and leaves out
    // terminated. Malformed UTF-8 fails instead of being altered.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, -1, out, units) > 0 ? 0 : -1;
}

static int wide_to_utf8(const wchar_t* s, char* out, int32_t size)
{
    return WideCharToMultiByte(CP_UTF8, 0, s, -1, out, size, NULL, NULL) > 0 ? 0 : -1;
}

// On success the caller owns the opened key and must close it.
static int open_key(int hive, const char* key, HKEY* out)
{
    std::wstring wkey;
    if (!gd_utf16(key, &wkey)) return -1;
    HKEY root = hive == REG_HIVE_USER ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    // The flag selects the 32-bit view even in a 64-bit program.
    REGSAM sam = KEY_READ | (hive == REG_HIVE_MACHINE_32 ? KEY_WOW64_32KEY : 0);
    return RegOpenKeyExW(root, wkey.c_str(), 0, sam, out) == ERROR_SUCCESS ? 0 : -1;
}

static int sys_reg_string(int hive, const char* key, const char* value, char* out, int32_t out_size)
{
    HKEY k;
    if (open_key(hive, key, &k) != 0) return -1;
    std::wstring wvalue;
    wchar_t data[1024];
    // The call counts bytes, not characters, and the terminator is included, which leaves room for
    // 1,023 UTF-16 units.
    DWORD bytes = sizeof data;  // 2,048 bytes
    int r = -1;
    // Only a plain string value is accepted. r stays -1 if any step fails, and the key is closed
    // either way.
    if (gd_utf16(value, &wvalue) &&
        RegGetValueW(k, NULL, wvalue.c_str(), RRF_RT_REG_SZ, NULL, data, &bytes) == ERROR_SUCCESS)
        r = wide_to_utf8(data, out, out_size);
    RegCloseKey(k);
    return r;
}

static int sys_reg_subkey(int hive, const char* key, uint32_t index, char* out, int32_t out_size)
{
    HKEY k;
    if (open_key(hive, key, &k) != 0) return -1;
    // Registry key names have at most 255 characters, so the terminator also fits.
    wchar_t name[257];
    DWORD units = 257;
    int r = -1;
    // An index past the last subkey fails here, and the resulting -1 ends the caller's loop.
    if (RegEnumKeyExW(k, index, name, &units, NULL, NULL, NULL, NULL) == ERROR_SUCCESS)
        r = wide_to_utf8(name, out, out_size);
    RegCloseKey(k);
    return r;
}

static uint32_t sys_drives(void) { return (uint32_t)GetLogicalDrives(); }

static uint32_t sys_drive_type(const char* root)
{
    wchar_t w[8];
    // 0 is the system's "unknown" type, which matches neither accepted drive kind.
    return utf8_to_wide(root, w, 8) == 0 ? (uint32_t)GetDriveTypeW(w) : 0;
}

static const char SEP = '\\';
#else
static int sys_reg_string(int, const char*, const char*, char*, int32_t) { return -1; }
static int sys_reg_subkey(int, const char*, uint32_t, char*, int32_t) { return -1; }
// An empty mask makes the drive search skip all 26 letters.
static uint32_t sys_drives(void) { return 0; }
static uint32_t sys_drive_type(const char*) { return 0; }
static const char SEP = '/';
#endif

// The files through the game data's own calls, which take any path, also
// one past MAX_PATH on Windows.
static int sys_exists(const char* path) { return gd_kind(path, NULL) != GD_KIND_NONE; }

static int sys_list_dir(const char* path, void (*fn)(void* ctx, const char* name), void* ctx)
{
    return gd_list_dir(path, fn, ctx);
}

static FILE* sys_open_text(const char* path) { return gd_open_regular(path); }

static const char* sys_env(const char* name) { return gd_getenv(name); }

// The values are matched by position, so they must follow the field order of places_os.
const places_os PLACES_SYSTEM = {
    SEP,            sys_exists,     sys_list_dir, sys_open_text, sys_env,
    sys_reg_string, sys_reg_subkey, sys_drives, sys_drive_type,
};

static const places_os* current = &PLACES_SYSTEM;

const places_os* places_os_current(void) { return current; }
// Keeps the pointer and copies nothing, so a table passed in must outlive its use.
void places_os_use(const places_os* os) { current = os ? os : &PLACES_SYSTEM; }
