// The items' behaviour as it was written before the item table, kept as the
// reference the table is compared with.
#pragma once
#include <stddef.h>

#include "menu/menu.h"

namespace ref {
void ref_do_action(int item, int dir);
void ref_value(int item, char* buf, size_t size);
const char* ref_help_en(int item);
const char* ref_label(int id);
int ref_page_ops(const menu_page* page, int rows[MENU_ROWS]);
}  // namespace ref
