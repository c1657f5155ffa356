// The loader's allocator for the blocks it builds; tests swap it to show
// that a failed allocation leaves nothing half-owned.
#pragma once
#include <stddef.h>

extern void* (*loader_alloc)(size_t n);
