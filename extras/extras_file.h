// What the extras that keep a file share: the path rule and the write.
#pragma once
#include <stddef.h>

enum { EXTRAS_PATH_SIZE = 1100 };

// Copies path into buf (EXTRAS_PATH_SIZE bytes). A path that would be cut
// short names another file: it is refused with a line on stderr naming
// `what`, and buf is left empty so nothing is ever written. 1 when taken.
int extras_take_path(char* buf, const char* path, const char* what);
// Writes the text whole through a temporary file; nothing for an empty path.
// -1 when a write was due and failed (the old file stays whole), else 0.
int extras_write_text(const char* path, const char* text, int len);
