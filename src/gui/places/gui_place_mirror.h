#pragma once
// The PLACE_MIRROR widget: draws nothing, not even its own pictures, and otherwise acts as a plain
// widget. Nothing links it to a place. Key: "hiTechMirror" (accepted, no value read).

#include <memory>

#include "gui/places/gui_object.h"

class GUIPlaceMirror : public GUIObject {
public:
    GUIPlaceMirror() { kindBits |= kGuiPlaceMirrorKind; }

    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    void Render() override {}
};
