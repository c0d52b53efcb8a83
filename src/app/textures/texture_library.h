#pragma once
// Short names for pictures: a small Parcon file lists image files, each with one or more names, and
// the program asks for a picture by name. Two libraries exist for the whole run: textureLibrary
// (the "faces" file of config.txt, portraits) and textureLibrary2 (the "balloons" file, speech
// balloons and pictures looked up by name). Each entry holds one reference of its texture.
//
// Library file: every top-level unnamed list "[path name1 name2 ...]" describes one picture. A list
// whose last item is not a name (a path alone, in particular) also gets an entry named after the
// file: [txr/faces/guard.tga] is found as "guard".

#include <cstdint>

#include "foundation/containers/dyn_array.h"
#include "foundation/math/vector.h"

struct Texture;
class GUIImage;
class GUIWindow;

struct TextureLibraryEntry {
    char* name = nullptr;        // own copy
    Texture* texture = nullptr;  // one reference held
};

class TextureLibrary {
public:
    TextureLibrary() = default;
    // Frees the entries without giving their textures back: at process exit the texture manager
    // may be gone already. Clear gives them back.
    ~TextureLibrary();
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    // Adds the file's entries to those already held; a missing file changes nothing (the miss is
    // logged as a missing lookup).
    void Load(const char* file);
    // name null: the path's file name without folder and extension.
    void Add(const char* path, const char* name);
    // Lookups ignore ASCII case. Null when no entry has the name.
    Texture* Find(const char* name) const;
    // The texture with one more reference for the caller to give back, or null.
    Texture* Acquire(const char* name) const;
    // A camera-facing quad of the picture whose bottom edge is centred on the point; a width or
    // height of 0 or less is the texture's own. False when no entry has the name. The caller sets
    // blending.
    bool DrawIcon(const char* name, const Vec3& point, float width, float height, uint32_t colour) const;
    static void SetupImage(GUIImage* image, Texture* texture, float width, float height, int32_t designWidth,
                           int32_t designHeight, GUIWindow* window);
    bool SetWidgetImage(GUIImage* image, const char* name, int32_t designWidth, int32_t designHeight,
                        GUIWindow* window) const;
    // A new picture for the named entry (the caller owns it), or null.
    GUIImage* CreateImageWidget(const char* name, float width, float height, int32_t designWidth,
                                int32_t designHeight, GUIWindow* window) const;
    void Clear();

    DynArray<TextureLibraryEntry*> entries;  // sorted by name without regard to ASCII case
};

extern TextureLibrary textureLibrary;
extern TextureLibrary textureLibrary2;
