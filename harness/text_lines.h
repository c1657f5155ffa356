// Reading the harness's text inputs line by line.
#pragma once
#include <stddef.h>
#include <stdio.h>

// Reads the next line of at most max characters (the line feed not counted)
// into buf, which holds max + 1 bytes, without the line feed. A longer line is
// consumed up to its line feed and skipped whole, so its tail never passes for
// a line of its own. Returns 1 with a line in buf, 0 at the end of the file.
int read_line(FILE* f, char* buf, size_t max);
