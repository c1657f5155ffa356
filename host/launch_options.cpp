/*
 * Turns the command line into run_options and launch_traces, and prints the usage and version
 * texts. launch_defaults must come first, because launch_parse writes only the options it meets
 * and tests earlier values such as roms. Parsing goes left to right and stops at the first bad
 * argument; rules that join several options are checked after the last one.
 */
#include "host/launch_options.h"

#include "gamedata/rom_set.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

static const char* const VERSION = "1.0.0";

// Everything becomes 0 or null except turbo, where -1 tells an option not given apart from an
// explicit 0.
void launch_defaults(run_options* o)
{
    memset(o, 0, sizeof *o);
    o->turbo = -1;
}

void launch_print_usage(FILE* f)
{
    const char* n = vx_game->name;
    fprintf(f,
            "Usage: %s [GAME | --roms GAME] [--scale N] [--turbo N] [--empty-sram] [--no-audio]\n"
            "              [--date YYYY-MM-DD-hh-mm-ss-D]\n"
            "       %s --headless --frames N [--screenshots a,b,c --output FOLDER] [--script FILE]\n"
            "              [--inputs FILE] [--fingerprints FILE] [--wav FILE] [--trace FILE]\n"
            "              [--trace-io FILE FROM_US TO_US]\n",
            n, n);
}

void launch_print_version(FILE* f)
{
    fprintf(f, "%s %s\n", vx_game->project, VERSION);
}

// Microseconds to CPU cycles, truncated; a value beyond the cycle range is
// held at its end instead of overflowing the conversion.
static int64_t us_to_cycles(const char* text)
{
    double c = atof(text) * 12.0;
    // Only NaN differs from itself; it has no integer value to convert to. The limits below are
    // 2^63 either way, and ordinary input such as 1.5 gives 18 cycles.
    if (!(c == c)) return 0;
    if (c >= 9.2233720368547758e18) return INT64_MAX;
    if (c <= -9.2233720368547758e18) return INT64_MIN;
    return (int64_t)c;
}

// A decimal number read as atoi reads it, refused (0) when it lies beyond
// the range of an int, so that no value wraps into another.
static int int_value(const char* text, int* out)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number. On refusal out is not written; 4294967297 is refused rather than
    // becoming 1.
    errno = 0;
    long long v = strtoll(text, NULL, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return 0;
    *out = (int)v;
    return 1;
}

// The options that take one text value, in the order they are compared
// (after --roms, --scale, --turbo and --frames).
struct text_option {
    const char* name;
    const char* run_options::*field;
};

static const text_option TEXT_OPTIONS[] = {
    {"--screenshots", &run_options::screenshots},
    {"--output", &run_options::output},
    {"--script", &run_options::script},
    {"--wav", &run_options::wav},
    {"--inputs", &run_options::inputs},
    {"--fingerprints", &run_options::fingerprints},
    {"--dump", &run_options::dump},
};

static int match_text(const char* arg, run_options* o, const char* value)
{
    for (const text_option& t : TEXT_OPTIONS) {
        if (strcmp(arg, t.name) == 0) {
            // Keeps the pointer into argv, not a copy, so argv must outlive the options.
            o->*t.field = value;
            return 1;
        }
    }
    return 0;
}

launch_result launch_parse(int argc, char** argv, run_options* o, launch_traces* t)
{
    int i = 1;
    while (i < argc) {
        const char* a = argv[i];
        // NULL for the last argument. An option that needs a value then matches none of the tests
        // and reaches the check for a leading dash, which returns LAUNCH_BAD.
        const char* v = i + 1 < argc ? argv[i + 1] : NULL;
        int three = i + 3 < argc;

        if (v && strcmp(a, "--roms") == 0) { o->roms = v; i += 2; continue; }
        int* number = NULL;
        if (v && strcmp(a, "--scale") == 0) number = &o->scale;
        if (v && strcmp(a, "--turbo") == 0) number = &o->turbo;
        if (v && strcmp(a, "--frames") == 0) number = &o->frames;
        if (v && strcmp(a, "--test-state") == 0) number = &o->test_state;
        if (number) {
            if (!int_value(v, number)) return LAUNCH_BAD;
            i += 2;
            continue;
        }
        if (v && match_text(a, o, v)) { i += 2; continue; }
        if (strcmp(a, "--no-audio") == 0) { o->no_audio = 1; i += 1; continue; }
        if (v && strcmp(a, "--sound-catalog") == 0) { o->sound_catalog = v; i += 2; continue; }
        if (strcmp(a, "--test-sounds") == 0) { o->test_sounds = 1; i += 1; continue; }
        if (strcmp(a, "--blood") == 0) { o->blood = 1; i += 1; continue; }
        if (v && strcmp(a, "--trace") == 0) { t->trace = v; i += 2; continue; }
        if (three && strcmp(a, "--trace-io") == 0) {
            t->trace_io = v;
            t->trace_from = us_to_cycles(argv[i + 2]);
            t->trace_to = us_to_cycles(argv[i + 3]);
            i += 4;
            continue;
        }
        if (strcmp(a, "--headless") == 0) { o->headless = 1; i += 1; continue; }
        if (strcmp(a, "--empty-sram") == 0) { o->empty_sram = 1; i += 1; continue; }
        if (v && strcmp(a, "--date") == 0) {
            // All seven numbers must be read, as in 2001-02-03-04-05-06-6; date_set is raised only
            // then.
            if (sscanf(v, "%d-%d-%d-%d-%d-%d-%d", &o->year, &o->month, &o->day, &o->hour,
                       &o->minute, &o->second, &o->weekday) != 7)
                return LAUNCH_BAD;
            o->date_set = 1;
            i += 2;
            continue;
        }
        // Ends parsing at once: later arguments are not looked at, but a bad one before it has
        // already failed.
        if (strcmp(a, "--version") == 0) return LAUNCH_VERSION;

        // A bare word names the game and is accepted only while roms is unset, so a second one, or
        // one after --roms, is refused.
        if (a[0] == '-' || o->roms) return LAUNCH_BAD;
        o->roms = a;
        i += 1;
    }
    // Checked here so that --headless and --frames may come in either order; headless needs at
    // least one frame.
    if (o->scale < 0 || o->turbo > 2 || (o->headless && o->frames <= 0)) return LAUNCH_BAD;
    return LAUNCH_RUN;
}
