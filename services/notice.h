// The notice: one short line over the picture for 2.5 s. A new notice
// replaces the current one at once; callers translate the format with tr.
#pragma once
#include <stdint.h>

extern char notice[256];
extern uint64_t notice_until;   // SDL_GetTicksNS time until which it shows

void fe_notify(const char* format, ...) __attribute__((format(printf, 1, 2)));
