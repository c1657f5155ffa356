// The settings file's reader and writer as they were before the settings
// table, kept as the reference the table is compared with.
#pragma once
#include "host/config.h"

namespace ref {
int ref_config_load(config* c, const char* path);
int ref_config_save(const config* c, const char* path);
}  // namespace ref
