#pragma once
// The framed window: a translucent background box inside a border of eight tiled pictures (four
// corners, four edges), so one definition frames a window of any size. The size is set in code
// (SetRect, SetScreenRect) and the frame is laid out anew each time; the pictures repeat once per
// frame size instead of stretching.
//
// Definition keys, before the window's: "frameSize" int; "bkgColor" r g b a (0..1); "fr_lt" "fr_lb"
// "fr_rt" "fr_rb" "fr_l" "fr_r" "fr_t" "fr_b" picture definitions; "ps" x y w h (reference units).

#include <cstdint>
#include <memory>

#include "gui/widgets/gui_image.h"
#include "gui/windows/gui_window.h"

class GUISizeable : public GUIWindow {
public:
    // The pieces, in the order of frame.
    enum Piece { kLeftTop, kLeftBottom, kRightTop, kRightBottom, kLeft, kRight, kTop, kBottom, kPieceCount };
    static constexpr const char* kPieceNames[kPieceCount] = {"fr_lt", "fr_lb", "fr_rt", "fr_rb",
                                                              "fr_l",  "fr_r",  "fr_t",  "fr_b"};
    // The background box stands this many pixels inside the window on every side.
    static constexpr float kBackgroundInset = 2.0f;

    GUISizeable() { kindBits |= kGuiSizeableKind; }

    bool LoadKeyword(ParconCursor& cursor) override;
    // The window's, then the frame for the current screen.
    void OnLoaded() override;
    // The background box, the eight pieces, then the window's pictures and widgets.
    void Render() override;
    std::unique_ptr<GUIWindow> Clone() const override;
    // The window's copy; from another framed window also the pieces, colour and frame size.
    void CopyFrom(const GUIWindow& source) override;

    // Added operations, in slot order.
    // Pixels (y up from the bottom of the screen) to SetRect in reference units.
    virtual void SetScreenRect(float left, float bottom, float w, float h);
    // Position and size in reference units (each side at least twice the frame size), then the
    // frame laid out around it.
    virtual void SetRect(float left, float bottom, float w, float h);

    // The size of the screen the window is shown on: the device's, else the last one given.
    void CurrentScreenSize(int32_t* w, int32_t* h) const;

    GUIImage frame[kPieceCount];
    uint32_t bkgColor = 0x44000000u;
    float frameSize = 0;
};
