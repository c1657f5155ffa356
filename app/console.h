// The standard streams of a program linked for the desktop. On Windows such
// a program has no console: started from a terminal it writes into that
// terminal, while a stream redirected to a file or a pipe stays as it is.
#pragma once

// Call first thing. Nothing to do on Linux.
void console_attach(void);
