// The notice: one short line over the picture for 2.5 s. A new notice
// replaces the current one at once; callers translate the format with tr.
#pragma once
#include <stdint.h>

extern char notice[256];
// The SDL_GetTicksNS time until which it shows; NOTICE_PENDING until the
// picture first draws it, whose 2.5 s count from there, so that a slow pass
// (a hidden boot on a busy machine) cannot use them up unseen.
extern uint64_t notice_until;
constexpr uint64_t NOTICE_PENDING = UINT64_MAX;
constexpr uint64_t NOTICE_NS = 2500000000ull;

void fe_notify(const char* format, ...) __attribute__((format(printf, 1, 2)));
