#pragma once
// MAP: the current location's map picture inside the widget, turned with the camera so that the view
// looks up, with the explored-area picture over it and a red symbol for the hero. A device with user
// clip planes shows the map zoomed around the hero (0.4 to 2.0 in steps of 0.2), clipped to the
// widget, zoomable with the wheel and draggable with the left button; without them the whole map is
// fitted into the widget.
//
// Definition keys: "heroMarker", "frameRight", "frameBottom" each a picture definition (added to the
// widget's pictures); then the widget base's keys. Only the map and these pictures are drawn.

#include <cstdint>
#include <memory>

#include "gui/places/gui_object.h"

class GUIMap : public GUIObject {
public:
    static constexpr float kMinZoom = 0.4f;
    static constexpr float kMaxZoom = 2.0f;
    static constexpr float kZoomStep = 0.2f;

    GUIMap() { kindBits |= kGuiMapKind; }

    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    // The base's copy; the three picture links are not copied.
    void CopyFrom(const GUIObject& source) override;
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void Render() override;

    // The device clips with more than one user plane.
    static bool SupportsZoom();
    void ZoomIn();
    void ZoomOut();
    bool CanZoomIn() const;
    bool CanZoomOut() const;

    GUIImage* heroMarker = nullptr;   // in images; not owned
    GUIImage* frameRight = nullptr;   // covers the right edge when fewer than 4 planes clip
    GUIImage* frameBottom = nullptr;  // covers the bottom edge when fewer than 3 planes clip
    float zoom = 1.0f;
    bool dragging = false;
    int16_t dragStartX = 0, dragStartY = 0;

private:
    // The four user planes around the widget's rectangle (bottom-up pixels), enabled.
    void SetClipPlanes(float screenH) const;
};
