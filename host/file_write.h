// Whole-file writes that never leave a half-written file behind.
#pragma once
#include <stddef.h>

// Writes data to a temporary file beside path, checks every write, the flush
// and the close, then renames it over path. On any failure the old file is
// left as it was, the temporary file is removed and -1 is returned; else 0.
int host_write_file_atomic(const char* path, const void* data, size_t size);
