/*
 * Keeps sorted name-to-texture tables, filled from Parcon lists and queried by binary search. Load
 * parses a file and passes each name to Add, which takes a reference from the texture manager and
 * inserts the entry where the search says it belongs; Find, and through it the drawing and widget
 * methods, depends on that order. Adding only requests a texture, so its handle and size are not
 * there until the manager's queue has been loaded.
 */
#include "app/textures/texture_library.h"

#include <cstring>
#include <string>

#include "foundation/draw/basic_draw.h"
#include "app/textures/texture_manager.h"
#include "foundation/containers/binary_search.h"
#include "foundation/files/file_names.h"
#include "foundation/formats/parcon.h"
#include "foundation/logging/missing_lookup.h"
#include "game/session/anchored_billboard.h"
#include "gui/widgets/gui_image.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"

TextureLibrary textureLibrary;
TextureLibrary textureLibrary2;

namespace {

int CompareEntry(const char* key, const TextureLibraryEntry* entry) { return CompareNoCase(key, entry->name); }

// The copy comes from new[] and includes the terminator, so an entry's name must be freed with
// delete[].
char* CopyText(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Library files write folders with "\" or "/".
std::string FileNameWithoutFolder(const char* path) {
    std::string slashes = path;
    for (char& c : slashes)
        if (c == '/') c = '\\';
    return FileNameOfPath(slashes, false);
}

}  // namespace

TextureLibrary::~TextureLibrary() {
    for (TextureLibraryEntry* entry : entries) {
        delete[] entry->name;
        delete entry;
    }
}

void TextureLibrary::Clear() {
    for (TextureLibraryEntry* entry : entries) {
        // Only the entry's own reference goes back; a texture that others still hold outlives the
        // library.
        textureManager.ReleaseTexture(entry->texture);
        delete[] entry->name;
        delete entry;
    }
    entries.Clear();
}

void TextureLibrary::Add(const char* path, const char* name) {
    if (!path) return;
    auto* entry = new TextureLibraryEntry;
    entry->name = CopyText(name ? std::string(name) : FileNameWithoutFolder(path));
    // GetTexture adds a reference even when the texture is already registered, so two names for
    // one picture hold two references, one for each entry.
    entry->texture = textureManager.GetTexture(0, path);
    // The search leaves the insertion point in index, which keeps the array sorted. A name already
    // present does not stop the insert: both entries stay, and which of them Find returns is up to
    // the search.
    int32_t index = 0;
    BinarySearch(entries.data, entries.count, static_cast<const char*>(entry->name), CompareEntry, &index);
    entries.Insert(index, &entry);
}

namespace {
const char* LibraryName(const TextureLibrary* library) {
    return library == &textureLibrary ? "the faces library" : "the balloons library";
}

// A picture asked for by name that the library lacks, named for the window that wanted it.
void ReportMissingPicture(const TextureLibrary* library, const char* name, const GUIWindow* window) {
    // Null and empty names are not logged, so a widget without a picture name leaves no entry.
    if (!name || !*name) return;
    ReportMissing("picture", name, window && !window->name.empty() ? window->name.c_str() : LibraryName(library));
}
}  // namespace

void TextureLibrary::Load(const char* file) {
    Parcon parcon;
    if (!file) return;
    if (!parcon.Load(file, false)) {
        ReportMissing("texture library", file, "config.txt");
        return;
    }
    if (!parcon.root) return;
    ParconCursor top(parcon.root);
    std::string pathBuffer;
    while (top.Next()) {
        ParconList* list = top.CurrentList();
        // Unnamed "[" lists only: their name item is a string node without text.
        if (!list || list->count < 1 || !list->items[0].IsString() || list->items[0].Text()) continue;
        ParconCursor item(list);
        if (!item.IsNextString()) continue;
        const char* resolved = item.NextPath(&pathBuffer, false, nullptr);
        if (!resolved) continue;
        std::string path = resolved;
        bool lastWasName = false;
        while (item.Next()) {
            const char* text = item.CurrentText();
            lastWasName = text != nullptr;
            if (text) Add(path.c_str(), text);
        }
        // A list "[a.tga guard soldier]" ends with a name and gives just those two entries.
        // "[a.tga]" never enters the loop, so the flag is still false and the entry is named "a".
        // A last item without text resets the flag, which adds the file's own name to those
        // already given.
        if (!lastWasName) Add(path.c_str(), nullptr);
    }
}

Texture* TextureLibrary::Find(const char* name) const {
    int32_t index = 0;
    if (!name || !BinarySearch(entries.data, entries.count, name, CompareEntry, &index)) return nullptr;
    return entries[index]->texture;
}

Texture* TextureLibrary::Acquire(const char* name) const {
    // The library keeps its own reference, so the texture stays valid for the caller even after
    // Clear.
    Texture* texture = Find(name);
    if (texture) ++texture->refCount;
    return texture;
}

bool TextureLibrary::DrawIcon(const char* name, const Vec3& point, float width, float height,
                              uint32_t colour) const {
    Texture* texture = Find(name);
    if (!texture) {
        ReportMissingPicture(this, name, nullptr);
        return false;
    }
    // The result tells whether the name was found, not whether anything was drawn.
    if (!renderDevice) return true;
    // A world matrix left over from earlier drawing would displace the quad, whose point is meant
    // as it stands.
    renderDevice->SetWorldMatrix(identityMatrix);
    renderDevice->SetTexture(0, texture->handle);
    // Each side falls back by itself: width 0 and height 32 with a 64 by 64 texture draw a quad of
    // 64 by 32.
    if (width <= 0) width = static_cast<float>(texture->width);
    if (height <= 0) height = static_cast<float>(texture->height);
    DrawAnchoredBillboard(point, width, height, colour, nullptr);
    return true;
}

// Appends one part that names the picture by its bare name and passes it to the image. Parts the
// image already has are not removed here, and no reference to the texture is taken.
void TextureLibrary::SetupImage(GUIImage* image, Texture* texture, float width, float height,
                                int32_t designWidth, int32_t designHeight, GUIWindow* window) {
    if (!image || !texture) return;
    image->width = width;
    image->height = height;
    image->SetAlpha(255, 0.0f);
    auto* part = new GUIImagePart;
    part->file = texture->BareName();
    part->screenWidth = designWidth;
    part->screenHeight = designHeight;
    image->AddPart(part);
    // Without a device the design size stands in for the screen, so the picture is laid out
    // unscaled.
    int32_t screenW = renderDevice ? renderDevice->width : designWidth;
    int32_t screenH = renderDevice ? renderDevice->height : designHeight;
    image->SetScreenSize(screenW, screenH, window);
}

bool TextureLibrary::SetWidgetImage(GUIImage* image, const char* name, int32_t designWidth, int32_t designHeight,
                                    GUIWindow* window) const {
    Texture* texture = Find(name);
    if (!texture) ReportMissingPicture(this, name, window);
    // The miss is reported before this test, so an unknown name is logged even when there is no
    // image to fill.
    if (!texture || !image) return false;
    // The image keeps its present size, cut to whole pixels: 63.9 becomes 63.
    SetupImage(image, texture, static_cast<float>(static_cast<int32_t>(image->width)),
               static_cast<float>(static_cast<int32_t>(image->height)), designWidth, designHeight, window);
    return true;
}

GUIImage* TextureLibrary::CreateImageWidget(const char* name, float width, float height, int32_t designWidth,
                                            int32_t designHeight, GUIWindow* window) const {
    Texture* texture = Find(name);
    if (!texture) {
        ReportMissingPicture(this, name, window);
        return nullptr;
    }
    // Allocated only after the lookup has succeeded, so a miss has nothing to free. The size is
    // used as given, without the cut to whole pixels that SetWidgetImage makes.
    auto* image = new GUIImage;
    SetupImage(image, texture, width, height, designWidth, designHeight, window);
    return image;
}
