#pragma once
// The settings store that stands in for the registry (key paths and value names as the program
// uses them). The store itself is not built yet: until then every value reads as absent.

#include <string>

// Reads the string value valueName under keyPath (e.g. "Software\Tallowick\Brask") of the local
// machine's settings; false when the key or the value is missing.
bool ReadRegistryString(const char* keyPath, const char* valueName, std::string& value);
