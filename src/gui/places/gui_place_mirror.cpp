/*
 * Parses and clones a widget that has a single key of its own and leaves everything else to the
 * plain widget's code.
 */
#include "gui/places/gui_place_mirror.h"

#include <cstring>

#include "foundation/formats/parcon.h"
#include "foundation/formats/key_table.h"

namespace {

// The key a mirrored item place reads beside a widget's.
constexpr auto kGuiPlaceMirrorKeys = MakeKeyTable("GUI PLACE_MIRROR", "gui/*",
    "hiTechMirror");
const KeyTableRegistration kGuiPlaceMirrorKeysRegistered(kGuiPlaceMirrorKeys);

}  // namespace

bool GUIPlaceMirror::LoadKeyword(ParconCursor& cursor) {
    const char* key = cursor.CurrentText();
    // Nothing after the key is consumed here; a missing text goes on to the base parser.
    if (key && std::strcmp(key, kGuiPlaceMirrorKeys("hiTechMirror")) == 0) return true;
    return GUIObject::LoadKeyword(cursor);
}

std::unique_ptr<GUIObject> GUIPlaceMirror::Clone() const {
    auto copy = std::make_unique<GUIPlaceMirror>();
    copy->CopyFrom(*this);
    return copy;
}
