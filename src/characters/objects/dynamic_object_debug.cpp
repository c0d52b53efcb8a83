// The dynamic object's lines in the editor's information box.
#include <cstdio>

#include "characters/objects/dynamic_object.h"

const char* DynamicObject::DebugText(int line, char* buffer, GameObject* /*context*/) {
    if (line == 0) {
        std::snprintf(buffer, kDebugTextSize, "id: %d", id);
        return buffer;
    }
    if (line == 1 && !definitionPath.empty()) {
        std::snprintf(buffer, kDebugTextSize, "\"%s\"", definitionPath.c_str());
        return buffer;
    }
    return nullptr;
}
