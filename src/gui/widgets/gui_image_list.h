#pragma once
// The pictures of a widget or window, kept sorted by name (byte-wise, case-sensitive; equal names
// allowed) because GUI code addresses them by name every frame. The list owns its pictures. An
// operation that takes a name acts on the picture of that name, or on every picture for null.

#include <cstdint>
#include <string>

#include "foundation/containers/dyn_array.h"

class GUIImage;
class GUIWindow;
class ParconCursor;

class GUIImageList {
public:
    GUIImageList() = default;
    virtual ~GUIImageList();
    GUIImageList(const GUIImageList&) = delete;
    GUIImageList& operator=(const GUIImageList&) = delete;

    // Takes ownership; inserted at its name's place.
    void Insert(GUIImage* image);
    // A new picture read from a picture definition ("img") or a base definition ("imgBase").
    GUIImage* AddImage(ParconCursor& cursor, GUIWindow* window);
    GUIImage* AddBaseImage(ParconCursor& cursor, GUIWindow* window);
    // Null when no picture has the name; a null name is found as the empty one.
    GUIImage* Find(const char* name) const;
    // Find for a picture a feature asks for by name: a miss is reported as a missing widget
    // picture, asked by the widget or window the caller names.
    GUIImage* FindOrReport(const char* name, const std::string& asker) const;
    void Clear();
    // Clears, then appends a copy of every picture of other.
    void CopyFrom(const GUIImageList& other);
    void ReleaseTextures();
    void SetScreenSize(int32_t screenW, int32_t screenH, GUIWindow* window);
    void Place(GUIWindow* window, bool bottomUp);
    // Every picture in list order, dy plus the vertical drawing offset.
    void Draw(float dx, float dy, float alphaFactor);
    void DrawAt(float x, float y, int32_t width, int32_t height, float alphaFactor);
    void Update();
    // Shows the named picture with alpha and fades every other one to 0. A name no picture has does
    // nothing, unless hideAllWhenMissing, which fades every picture to 0.
    void SetAlpha(const char* name, int32_t alpha, float fadeTime, bool hideAllWhenMissing);
    // Only the named picture (or all).
    void SetAlphaOf(const char* name, int32_t alpha, float fadeTime);
    void SetWidthFactor(const char* name, float factor);
    void SetHeightFactor(const char* name, float factor);
    void SetColour(uint32_t rgb);
    void Move(float dx, float dy);
    void ChangeWindow(GUIWindow* oldWindow, GUIWindow* newWindow);
    void MoveToScreen(float x, float y, GUIWindow* window);

    DynArray<GUIImage*> images;  // owned
    float drawOffsetY = 0;       // pixels added to dy of every Draw (a memo rolls its pictures with it)

private:
    // Calls op on the named picture, or on every picture for null.
    template <typename Op>
    void ForNamed(const char* name, Op op);
};
