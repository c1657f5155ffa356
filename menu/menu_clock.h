// The menus' clock: SDL's nanosecond ticks, or a test's own.
#pragma once
#include <stdint.h>

extern uint64_t (*menu_clock)(void);
