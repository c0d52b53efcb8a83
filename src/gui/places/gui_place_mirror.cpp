#include "gui/places/gui_place_mirror.h"

#include <cstring>

#include "foundation/formats/parcon.h"

bool GUIPlaceMirror::LoadKeyword(ParconCursor& cursor) {
    const char* key = cursor.CurrentText();
    if (key && std::strcmp(key, "hiTechMirror") == 0) return true;
    return GUIObject::LoadKeyword(cursor);
}

std::unique_ptr<GUIObject> GUIPlaceMirror::Clone() const {
    auto copy = std::make_unique<GUIPlaceMirror>();
    copy->CopyFrom(*this);
    return copy;
}
