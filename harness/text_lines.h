// Reading the harness's text inputs line by line.
#pragma once
#include <stddef.h>
#include <stdio.h>

// Reads the next line of at most max characters (the line feed not counted)
// into buf, which holds max + 1 bytes, without the line feed. A longer line is
// consumed up to its line feed and skipped whole, so its tail never passes for
// a line of its own. Returns 1 with a line in buf, 0 at the end of the file or
// on a read error (ferror tells which).
int read_line(FILE* f, char* buf, size_t max);

// Opens a text input for reading when it is a regular file or a pipe; a
// folder, a device or a socket is refused (NULL, the file closed), since
// reading one either finds nothing or never ends.
FILE* open_text_input(const char* path);
