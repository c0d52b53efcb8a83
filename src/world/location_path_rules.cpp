/*
 * Refuses every script path, for reading and writing alike.
 */
#include "world/location_path_rules.h"

bool IsScriptReadPathAllowed(const char* /*path*/) { return false; }

bool IsScriptWritePathAllowed(const char* /*path*/) { return false; }
