// Turns a folder or a zip (or one loose file) into a complete, converted ROM
// set, or explains in one sentence why it cannot.
//
//   char err[VX_ERROR_SIZE];
//   vx_roms_free(&vx_roms);
//   if (vx_roms_load(&vx_roms, path, err, sizeof err) != 0) show(err);
//
// Layouts are tried in a fixed order: the Zarnet PC release, the Olvenic PC
// release, then a MAME set, each with the platform's system files where
// needed. A PC-release copy whose digests differ still loads, with the
// description ending " (unverified)".
#pragma once
#include <stdint.h>

#include "gamedata/rom_set.h"

enum : int32_t { VX_ERROR_SIZE = 1200 };

// A second folder searched for the system files (the "game" folder next to
// the program); null when not set. It also picks the wording of the
// missing-system-files message.
extern const char* vx_roms_system_path;

// 0 on success; -1 with one sentence in err and roms all zero. roms must not
// hold a set (free it first); err_size is positive.
int vx_roms_load(vx_rom_set* roms, const char* path, char* err, int32_t err_size);

// Formats into err, cut to size - 1 characters.
void set_error(char* err, int32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Fills source, verified, program_kind, the two digests and the description
// of a built set, whose images are still in file order.
void describe(vx_rom_set* roms, int32_t source, int32_t verified);
