#include "harness/text_lines.h"

#include <sys/stat.h>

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
        if (c == EOF && n == 0 && !too_long) return 0;
        buf[n] = 0;
        if (!too_long) return 1;
        if (c == EOF) return 0;
    }
}

FILE* open_text_input(const char* path)
{
    FILE* f = fopen(path, "r");
    if (!f) return NULL;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
        fclose(f);
        return NULL;
    }
    return f;
}
