/*
 * Loads, lays out and draws a window whose background box sits inside a border of eight pictures.
 * LoadKeyword fills the frame size, colour and pictures, SetRect turns a rectangle in reference
 * units into the place, size and texture repeat of each piece, and Render draws the result.
 * SetScreenRect is the same layout for callers that have pixels. SetRect works with the frame size
 * held at that moment, so the size has to be set first, and a later change shows only after
 * another SetRect.
 */
#include "screens/windows/gui_sizeable.h"

#include <algorithm>
#include <cstring>

#include "foundation/draw/basic_draw.h"
#include "foundation/formats/parcon.h"
#include "gui/windows/gui_kind_bits.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a framed window.
constexpr auto kSizeableKeys = MakeKeyTable("GUI GUISizeable", "gui/*",
    "frameSize",
    "bkgColor",
    "ps");
const KeyTableRegistration kSizeableKeysRegistered(kSizeableKeys);
// The frame pieces' keys, as the demo's word check reads them: from the names the reader tries.
const KeyTableRegistration kSizeablePiecesRegistered("GUI GUISizeable frame", "gui/*",
                                                     std::vector<std::string_view>(std::begin(GUISizeable::kPieceNames),
                                                                                   std::end(GUISizeable::kPieceNames)));

}  // namespace

bool GUISizeable::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kSizeableKeys("frameSize")) == 0) {
        // Read as a whole number. In a definition it has to stand before "ps", which lays out the
        // frame at once.
        frameSize = static_cast<float>(c.NextInt(true, 0));
        return true;
    }
    if (std::strcmp(key, kSizeableKeys("bkgColor")) == 0) {
        bkgColor = ReadGuiColour(c);
        return true;
    }
    if (std::strcmp(key, kSizeableKeys("ps")) == 0) {
        // Declarators are evaluated from left to right, so the four reads take left, bottom, width
        // and height in that order. As arguments of a single call their order would be
        // unspecified.
        const float left = c.NextFloat(true, 0), bottom = c.NextFloat(true, 0);
        const float w = c.NextFloat(true, 0), h = c.NextFloat(true, 0);
        int32_t screenW = 0, screenH = 0;
        CurrentScreenSize(&screenW, &screenH);
        SetScreenSize(screenW, screenH, true);
        SetRect(left, bottom, w, h);
        return true;
    }
    for (int i = 0; i < kPieceCount; ++i) {
        if (std::strcmp(key, kPieceNames[i]) != 0) continue;
        frame[i].Load(c, this);
        // Set after Load, so the piece carries its key as its name whatever the definition held.
        frame[i].name = kPieceNames[i];
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}

void GUISizeable::OnLoaded() {
    GUIWindow::OnLoaded();
    int32_t screenW = 0, screenH = 0;
    CurrentScreenSize(&screenW, &screenH);
    SetScreenSize(screenW, screenH, true);
}

void GUISizeable::Render() {
    if (renderDevice) {
        // Unbinds the texture of earlier drawing, so the box is filled with its plain colour.
        renderDevice->SetTexture(0, 0);
        const float inset = kBackgroundInset;
        // Works on scaled values, so the inset is in pixels: a window 200 wide at 50 gets a box
        // 196 wide at 52.
        DrawQuad(Vec3{scaledX + inset, scaledY + inset, 0.0f}, scaledWidth - 2 * inset, scaledHeight - 2 * inset,
                 bkgColor);
    }
    // Drawn over the box and under the window's own contents.
    for (GUIImage& piece : frame) piece.Draw(0, 0, 1.0f);
    GUIWindow::Render();
}

std::unique_ptr<GUIWindow> GUISizeable::Clone() const {
    // Makes exactly this class, so a derived window needs its own Clone to keep its type.
    auto copy = std::make_unique<GUISizeable>();
    copy->CopyFrom(*this);
    return copy;
}

void GUISizeable::CopyFrom(const GUIWindow& source) {
    if (&source == this) return;
    GUIWindow::CopyFrom(source);
    // The constructor sets this bit, which is what makes the cast below valid. A source without it
    // leaves the frame, colour and frame size as they are.
    if (!(source.kindBits & kGuiSizeableKind)) return;
    const auto& other = static_cast<const GUISizeable&>(source);
    for (int i = 0; i < kPieceCount; ++i) frame[i].CopyFrom(other.frame[i]);
    bkgColor = other.bkgColor;
    frameSize = other.frameSize;
}

void GUISizeable::SetScreenRect(float left, float bottom, float w, float h) {
    // The scales are pixels per reference unit: with scaleX 2, left 100 becomes 50. Both must be
    // set and not zero before this is called.
    SetRect(left / scaleX, bottom / scaleY, w / scaleX, h / scaleY);
}

void GUISizeable::SetRect(float left, float bottom, float w, float h) {
    const float fs = frameSize;
    // Leaves room for both corners: with a frame size of 16, a width of 10 becomes 32, and the top
    // and bottom edges are still 32 - 32 + 2 = 2 wide.
    w = std::max(w, 2 * fs);
    h = std::max(h, 2 * fs);
    x = left;
    y = bottom;
    width = w;
    height = h;
    int32_t screenW = 0, screenH = 0;
    CurrentScreenSize(&screenW, &screenH);
    for (GUIImage& piece : frame) piece.SetScreenSize(screenW, screenH, this);

    // Left, top, width, height from the window's top-left corner; the edges overlap the corners by
    // one unit at each end so no seam shows between them.
    const float rects[kPieceCount][4] = {
        {0, 0, fs, fs},                      {0, h - fs, fs, fs},
        {w - fs, 0, fs, fs},                 {w - fs, h - fs, fs, fs},
        {0, fs - 1, fs, h - 2 * fs + 2},     {w - fs, fs - 1, fs, h - 2 * fs + 2},
        {fs - 1, 0, w - 2 * fs + 2, fs},     {fs - 1, h - fs, w - 2 * fs + 2, fs},
    };
    for (int i = 0; i < kPieceCount; ++i) {
        GUIImage& piece = frame[i];
        // A picture's y is the distance from the window's top edge down to the picture's lower edge.
        piece.x = rects[i][0];
        // The table holds top edges, so the height is added. With height 100 and frame size 16,
        // the lower left corner has top 84 and y 100, the window's lower edge.
        piece.y = rects[i][1] + rects[i][3];
        piece.width = rects[i][2];
        piece.height = rects[i][3];
    }

    ResetPoints();
    SetScreenSize(screenW, screenH, true);
    for (int i = 0; i < kPieceCount; ++i) {
        GUIImage& piece = frame[i];
        // Repeated because the piece now has its new rectangle and the window its new size; the
        // call before the layout saw the old ones.
        piece.SetScreenSize(screenW, screenH, this);
        // The texture repeats once per frame size instead of stretching; a frame without a size
        // shows each picture once rather than dividing by zero.
        const float u = fs > 0 ? piece.width / fs : 1.0f;
        // With a frame size of 16 and a window 100 high, a side edge is 70 high and repeats 4.375
        // times; a corner gets exactly 1.
        const float v = fs > 0 ? piece.height / fs : 1.0f;
        // Four u, v pairs going round the picture: the origin, down the v side, the far corner,
        // back along the u side.
        const float uv[8] = {0, 0, 0, v, u, v, u, 0};
        std::copy(uv, uv + 8, piece.texCoords);
    }
}

void GUISizeable::CurrentScreenSize(int32_t* w, int32_t* h) const {
    *w = renderDevice ? renderDevice->width : screenWidth;
    *h = renderDevice ? renderDevice->height : screenHeight;
}
