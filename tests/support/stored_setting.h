#pragma once
// A setting stored as a person's earlier run left it: the value put into the store and the file
// written at once.

#include <cstdint>
#include <string>

#include "platform/settings_store.h"

inline bool StoreDword(SettingsStore& store, const std::string& key, const std::string& name, uint32_t value) {
    store.PutDword(key, name, value);
    return store.Save();
}
inline bool StoreDword(SettingsStore&& store, const std::string& key, const std::string& name, uint32_t value) {
    return StoreDword(store, key, name, value);
}
