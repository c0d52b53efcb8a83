#include "platform/registry.h"

bool ReadRegistryString(const char* /*keyPath*/, const char* /*valueName*/, std::string& /*value*/) {
    return false;
}
