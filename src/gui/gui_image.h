#pragma once
// Stand-in for the GUI picture until the GUI framework lands: only what the texture libraries use
// (size, alpha, parts for reference screen sizes, choosing the part and scaling for a screen).

#include <cstdint>
#include <string>

#include "foundation/dyn_array.h"

struct Texture;
class GUIWindow;

struct GUIImagePart {
    std::string file;  // texture path; empty: the part has no texture
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool transposed = false;
};

class GUIImage {
public:
    GUIImage() = default;
    virtual ~GUIImage();
    GUIImage(const GUIImage&) = delete;
    GUIImage& operator=(const GUIImage&) = delete;

    // Picks the part for a screen of width x height (the smallest made for a screen at least as
    // large by width + height, else the last), takes its texture and scales the picture.
    virtual void SetScreenSize(int32_t screenW, int32_t screenH, GUIWindow* window);
    // Takes ownership; kept sorted by screen width + screen height.
    void AddPart(GUIImagePart* part);
    // A time of 0 sets the alpha at once.
    void SetAlpha(int32_t target, float fadeTime);

    float x = 0, y = 0;
    float width = 0, height = 0;
    float screenX = 0, screenY = 0;
    float screenWidth = 0, screenHeight = 0;
    Texture* texture = nullptr;  // one reference held
    DynArray<GUIImagePart*> parts;
    GUIImagePart* currentPart = nullptr;
    uint8_t alpha = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    float widthFactor = 1.0f, heightFactor = 1.0f;
    uint8_t targetAlpha = 0;
};
