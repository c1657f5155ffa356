/*
 * Reads text line by line over getc, dropping overlong lines whole, and opens text inputs.
 */
#include "harness/text_lines.h"

#include "gamedata/file_io.h"

int read_line(FILE* f, char* buf, size_t max)
{
    for (;;) {
        size_t n = 0;
        int too_long = 0;
        int c;
        while ((c = getc(f)) != EOF && c != '\n') {
            if (n < max) buf[n++] = (char)c;
            else too_long = 1;
        }
        if (c == EOF && ferror(f)) return 0;
        // A last line without its line feed is still returned; only an empty tail ends here.
        if (c == EOF && n == 0 && !too_long) return 0;
        buf[n] = 0;
        if (!too_long) return 1;
        if (c == EOF) return 0;
    }
}

FILE* open_text_input(const char* path)
{
    return gd_open_input(path);
}
