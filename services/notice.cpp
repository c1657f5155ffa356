/*
 * Formats the text into one shared buffer, cut to 255 bytes, and marks it as not yet drawn.
 */
#include "services/notice.h"

#include <stdarg.h>
#include <stdio.h>

#include "platform/sdl.h"

char notice[256];
uint64_t notice_until;

void fe_notify(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(notice, sizeof notice, format, args);
    va_end(args);
    notice_until = NOTICE_PENDING;
}
