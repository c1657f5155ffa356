// The settings file's writer as it was before the settings table, kept as
// the reference the table's writer is compared with.
#pragma once
#include "host/config.h"

namespace ref {
int ref_config_save(const config* c, const char* path);
}  // namespace ref
