// The standard streams of a program linked for the desktop. On Windows such
// a program has no console: started from a terminal it writes into that
// terminal, while a stream redirected to a file or a pipe stays as it is.
// On Linux a standard descriptor the program was started without is opened
// on the null device.
#pragma once

// Call first thing, before SDL or any file is opened.
void console_attach(void);
