// What the install search needs of the operating system: file status,
// folder listing, text files, the environment, the registry and the drives.
// Windows has all of it; elsewhere the registry and drives find nothing.
// Tests swap in a fake through places_os_use().
#pragma once
#include <stdint.h>
#include <stdio.h>

enum : int {
    REG_HIVE_MACHINE_32 = 0,  // HKEY_LOCAL_MACHINE, 32-bit view, read-only
    REG_HIVE_USER = 1,        // HKEY_CURRENT_USER
};

enum : uint32_t {
    DRIVE_KIND_REMOVABLE = 2,
    DRIVE_KIND_FIXED = 3,
};

struct places_os {
    char sep;  // the path separator the search joins with
    int (*exists)(const char* path);  // any kind of entry
    int (*list_dir)(const char* path, void (*fn)(void* ctx, const char* name), void* ctx);
    FILE* (*open_text)(const char* path);
    const char* (*env)(const char* name);
    // UTF-8 in and out; 0 on success. key is a path of subkeys joined by "\\".
    int (*reg_string)(int hive, const char* key, const char* value, char* out, int32_t out_size);
    int (*reg_subkey)(int hive, const char* key, uint32_t index, char* out, int32_t out_size);
    uint32_t (*drives)(void);                 // bit 0 = A:
    uint32_t (*drive_type)(const char* root); // "C:\\"
};

// The system's own layer.
extern const places_os PLACES_SYSTEM;

const places_os* places_os_current(void);
void places_os_use(const places_os* os);  // null restores the system's
