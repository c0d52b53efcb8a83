#pragma once
// A GUI picture: a rectangle of a texture placed in the reference units of its owner window and
// scaled to the real screen. A picture keeps one or more versions ("parts") made for different
// reference screens and shows the smallest one made for a screen at least as large as the real one.
// It fades (one step per input step of its owner), may turn (in real time), and has a colour, a
// drawing offset and two bar factors that shrink it toward its left and bottom edges.
//
// Coordinates: reference positions are the bottom-left corner, x rightwards from the owner window's
// left edge, y downwards from its top edge; screen positions are pixels with y downwards (screen y is
// the bottom edge). The drawing functions take y upwards, so drawing converts with the device's
// height. "Rounded" means half away from zero.
//
// Definition keys (GUIImage::Load, each a sub-list): "name" word, "pos" x y, "size" w h (both 16-bit
// signed and locking), "move" x y, "color" r g b [a] (0..1), "alpha" n (low 8 bits), "noFilter" n,
// "forceFilter" n, "rotateSpeed" degrees per second, "def" a part: ("screenSize" w h) ("coords" x0 y0
// [x1 y1 [transposed]]) ("fileName" path). A part without "screenSize" is taken as made for whatever
// screen it is shown on (scale 1).

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/containers/dyn_array.h"

class GUIWindow;
class ParconCursor;
struct Texture;

struct GUIImagePart {
    static constexpr uint8_t kFirstCorner = 1;
    static constexpr uint8_t kSecondCorner = 2;

    std::string file;  // texture path; empty: the part has no texture
    int32_t screenWidth = 0;  // the reference screen the part is made for; 0 until set
    int32_t screenHeight = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // texture region in texture pixels, y down
    bool transposed = false;                // the texture's axes are exchanged
    uint8_t corners = kFirstCorner | kSecondCorner;  // which corners the coordinates gave
};

class GUIImage {
public:
    static constexpr uint8_t kPositionLocked = 1;
    static constexpr uint8_t kSizeLocked = 2;

    GUIImage() = default;
    // Clear, so a picture deleted through the base frees what a margin picture holds as well.
    virtual ~GUIImage();
    GUIImage(const GUIImage&) = delete;
    GUIImage& operator=(const GUIImage&) = delete;

    // --- Virtual operations, in slot order ---
    // Picks the part for a screen of screenW x screenH (the smallest made for a screen at least as
    // large by width + height, else the largest), fetches its texture when the part changes, chooses
    // the filtering and scales the picture; with a window, places it in the window. Nothing without
    // parts.
    virtual void SetScreenSize(int32_t screenW, int32_t screenH, GUIWindow* window);
    // One definition key (cursor on its sub-list); false for a key no reader knows.
    virtual bool LoadKeyword(ParconCursor& cursor, GUIWindow* window);
    // At (x, top-down y) in pixels with the given size; colour 0 takes the picture's. Unless bound,
    // the picture's texture is set (nothing is drawn without one). Nothing at alpha 0.
    virtual void DrawAt(float x, float y, int32_t width, int32_t height, float alphaFactor, bool bound,
                        uint32_t colour);
    // At the picture's place moved by dx rightwards and dy downwards; nothing at alpha 0 or without
    // a device texture.
    virtual void Draw(float dx, float dy, float alphaFactor);
    // Centred on (cx, top-down cy); the filtering is left as it is.
    virtual void DrawCentered(float cx, float cy, float alphaFactor);
    // Moves the screen position to (sx, sy) and the reference position with it.
    virtual void MoveToScreen(float sx, float sy, GUIWindow* window);
    // Replaces the parts with copies of other's (file, screen size, coordinates, transposition).
    virtual void CopyParts(const GUIImage& other);
    virtual std::unique_ptr<GUIImage> Clone() const;
    // Everything but the colour and the locks; the texture is shared.
    virtual void CopyFrom(const GUIImage& other);
    // The screen position from the reference position, unrounded; with a window, inside it, the
    // window's position taken as bottom-up when bottomUp is true, else as top-down.
    virtual void Place(GUIWindow* window, bool bottomUp);

    // --- Readers ---
    // Every sub-list after the key goes to LoadKeyword.
    void Load(ParconCursor& cursor, GUIWindow* window);
    // name (option lists: alpha size pos move noFilter forceFilter) [coords] path: one part for the
    // owner window's reference screen (the GUI's own without a window). A definition that ends with
    // an option list reads that list again as its coordinates and has no texture.
    void LoadBase(ParconCursor& cursor, GUIWindow* window);

    // Takes ownership; kept sorted by screen width + screen height.
    void AddPart(GUIImagePart* part);
    // Gives the texture back and deletes every part.
    void Clear();
    // Gives the texture back until the next SetScreenSize fetches it again.
    void ReleaseTexture();
    // Fitting: the position and size unless locked, then every part's region for them.
    void SetRect(float posX, float posY, float sizeW, float sizeH, int32_t refW, int32_t refH);
    // As "pos" and "size": 16-bit values, locking.
    void SetPosition(int32_t posX, int32_t posY, GUIWindow* window);
    void SetSize(int32_t sizeW, int32_t sizeH);
    void SetPositionRaw(float posX, float posY);
    // A fade to target (low 8 bits) over time seconds, one step per Update; less than one reference
    // frame sets it at once.
    void SetAlpha(int32_t target, float fadeTime);
    // One fade step; the rotation advances by the real frame time.
    void Update();
    // Replaces red, green and blue; the alpha byte stays.
    void SetColour(uint32_t rgb);
    void SetWidthFactor(float factor);
    void SetHeightFactor(float factor);
    void UpdateTexCoords();
    void UpdateFilter(int32_t screenW, int32_t screenH);
    void Move(float dx, float dy);
    // Keeps the picture's place on the screen when its widget moves from one window to another.
    void ChangeWindow(GUIWindow* oldWindow, GUIWindow* newWindow);
    // The texture when it has a device texture, else null; uv receives the eight coordinates.
    Texture* GetTexture(float* uv) const;
    // The picture's rectangle with another texture (null: none), colour and coordinates (null: the
    // drawing function's own); no alpha test and no filtering change.
    void DrawWithTexture(const Texture* other, uint32_t quadColour, const float* uv);
    // The part of the rectangle a hand sweeps up to angle (radians) from the top.
    void DrawSweep(float sweepAngle, uint32_t quadColour);

    // --- Fields, in the order of the picture's data ---
    std::string name;  // empty sorts as no name
    float x = 0, y = 0;
    float width = 0, height = 0;  // 0: not given
    float screenX = 0, screenY = 0;
    float screenWidth = 0, screenHeight = 0;
    float moveX = 0, moveY = 0;  // drawing offset, y upwards
    float screenMoveX = 0, screenMoveY = 0;
    Texture* texture = nullptr;  // one reference held
    float texCoords[8] = {};     // top-left, bottom-left, bottom-right, top-right
    DynArray<GUIImagePart*> parts;  // owned, sorted by screen width + screen height
    GUIImagePart* currentPart = nullptr;
    bool filter = false;
    uint8_t alpha = 0;  // 0: not drawn
    float scaleX = 1.0f, scaleY = 1.0f;
    float widthFactor = 1.0f, heightFactor = 1.0f;
    uint8_t targetAlpha = 0;
    float fadeStep = 0;
    float alphaFraction = 0;
    bool noFilter = false;
    bool forceFilter = false;
    uint32_t colour = 0xFFFFFFFFu;  // only red, green and blue are drawn
    float rotateSpeed = 0;          // degrees per second
    float angle = 0;                // degrees
    uint8_t locks = 0;

protected:
    // The keys that base definitions understand as well; false for any other.
    bool LoadOption(const char* key, ParconCursor& cursor, GUIWindow* window);
    // The quad of the picture at a bottom-up corner, turned when the picture rotates.
    void DrawQuadAt(float left, float bottom, float quadWidth, float quadHeight, uint32_t quadColour,
                    const float* uv) const;
    uint32_t QuadColour(float alphaFactor) const;
};

// The inner picture of a widget: aligned to one of its edges, with a margin for the widget's text.
class GUIMarginImage : public GUIImage {
public:
    static constexpr int32_t kLeft = 2;
    static constexpr int32_t kRight = 4;
    static constexpr int32_t kTop = 8;
    static constexpr int32_t kBottom = 16;

    void SetScreenSize(int32_t screenW, int32_t screenH, GUIWindow* window) override;
    // "align" TOP, RIGHT, BOTTOM or anything else for left; "margin"; "marginEdge"; then the
    // picture's keys.
    bool LoadKeyword(ParconCursor& cursor, GUIWindow* window) override;
    std::unique_ptr<GUIImage> Clone() const override;
    void CopyFrom(const GUIImage& other) override;

    int32_t align = kLeft;
    float marginEdge = 0;  // reference units between the widget's edge and the picture
    float margin = 0;      // reference units between the picture and the widget's text
    float screenMarginEdge = 0;
    float screenMargin = 0;
};

// Set once a picture part without a screen size was reported: the report comes once per run, as such
// parts come in numbers.
extern bool partWithoutScreenSizeReported;
