// The menu language: every user text is written in English and passes through tr.
#pragma once
#include <stdint.h>

#include "services/config.h"

// One row of the translation table: the English text (the exact key) and its
// Spanish text. The build checks that every row holds both and that no two
// rows hold one key.
struct tr_pair {
    const char* en;
    const char* es;
};

extern const tr_pair TABLE[];
extern const int TR_ROWS;   // the table's rows, counted from the table

extern int lang;   // the current language_id

// Makes language current; an unknown value means English. Returns lang.
int lang_set(uint32_t language);
// The text in the current language: the text itself, or a constant Spanish text.
const char* tr(const char* text);
// The row whose key is the text, -1 when no row holds it. Allocates nothing.
int tr_row(const char* text);
