/*
 * Keeps a set of owned pictures in name order and passes widget operations on to them. Pictures
 * enter through Insert, which finds the place by binary search, or through CopyFrom, which relies
 * on the source already being in order. Find uses the same comparison, so a picture's name has to
 * be set before it is inserted and must not change while it is in the list. The remaining calls
 * either loop over the whole array or go through Find to a single picture. Pointers handed out
 * stay owned by the list and end with Clear, CopyFrom or the destructor.
 */
#include "gui/widgets/gui_image_list.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "foundation/containers/binary_search.h"
#include "foundation/logging/missing_lookup.h"
#include "gui/widgets/gui_image.h"

namespace {

// Compares bytes, the key on the left: "Bar" gives -1 against "bar", because 'B' is 0x42 and 'b'
// is 0x62.
int CompareImageName(std::string_view key, const GUIImage* image) {
    const int c = key.compare(image->name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A string_view must not be built from a null pointer, so null becomes the empty key.
std::string_view NameKey(const char* name) { return name ? std::string_view(name) : std::string_view(); }

}  // namespace

GUIImageList::~GUIImageList() { Clear(); }

void GUIImageList::Insert(GUIImage* image) {
    int32_t index = 0;
    // The found flag is ignored: on a miss index is the place where the name belongs, and on a hit
    // the new picture goes in beside its namesake.
    BinarySearch(images.data, images.count, std::string_view(image->name), CompareImageName, &index);
    images.Insert(index, &image);
}

GUIImage* GUIImageList::AddImage(ParconCursor& cursor, GUIWindow* window) {
    auto image = std::make_unique<GUIImage>();
    // Loading comes before Insert because the definition supplies the name that decides the place.
    image->Load(cursor, window);
    Insert(image.get());
    // The list holds the pointer by now, so the local owner lets go and the caller gets a borrowed
    // pointer.
    return image.release();
}

GUIImage* GUIImageList::AddBaseImage(ParconCursor& cursor, GUIWindow* window) {
    auto image = std::make_unique<GUIImage>();
    image->LoadBase(cursor, window);
    Insert(image.get());
    return image.release();
}

GUIImage* GUIImageList::Find(const char* name) const {
    int32_t index = 0;
    // When several pictures share the name, the search decides which of them is returned.
    if (!BinarySearch(images.data, images.count, NameKey(name), CompareImageName, &index)) return nullptr;
    return images[index];
}

GUIImage* GUIImageList::FindOrReport(const char* name, const std::string& asker) const {
    GUIImage* image = Find(name);
    // A null or empty name means no picture was asked for, so that miss goes unreported.
    if (!image && name && *name) ReportMissing("widget picture", name, asker.c_str());
    return image;
}

void GUIImageList::Clear() {
    for (GUIImage* image : images) delete image;
    images.Clear();
}

void GUIImageList::CopyFrom(const GUIImageList& other) {
    // Without this test Clear would delete the very pictures that are about to be copied.
    if (&other == this) return;
    Clear();
    for (const GUIImage* source : other.images) {
        auto copy = std::make_unique<GUIImage>();
        copy->CopyFrom(*source);
        // Appending avoids a search for each picture; the order of the source carries over.
        images.Append(copy.get());
        copy.release();
    }
}

template <typename Op>
void GUIImageList::ForNamed(const char* name, Op op) {
    // Null reaches every picture, but a name reaches one at most, even when others share it.
    if (!name) {
        for (GUIImage* image : images) op(*image);
    } else if (GUIImage* image = Find(name)) {
        op(*image);
    }
}

void GUIImageList::ReleaseTextures() {
    for (GUIImage* image : images) image->ReleaseTexture();
}

void GUIImageList::SetScreenSize(int32_t screenW, int32_t screenH, GUIWindow* window) {
    for (GUIImage* image : images) image->SetScreenSize(screenW, screenH, window);
}

void GUIImageList::Place(GUIWindow* window, bool bottomUp) {
    for (GUIImage* image : images) image->Place(window, bottomUp);
}

void GUIImageList::Draw(float dx, float dy, float alphaFactor) {
    for (GUIImage* image : images) image->Draw(dx, dy + drawOffsetY, alphaFactor);
}

void GUIImageList::DrawAt(float x, float y, int32_t width, int32_t height, float alphaFactor) {
    // The arguments false and 0 make each picture set its own texture and use its own colour.
    // drawOffsetY plays no part here.
    for (GUIImage* image : images) image->DrawAt(x, y, width, height, alphaFactor, false, 0);
}

void GUIImageList::Update() {
    for (GUIImage* image : images) image->Update();
}

void GUIImageList::SetAlpha(const char* name, int32_t alpha, float fadeTime, bool hideAllWhenMissing) {
    if (!name) {
        for (GUIImage* image : images) image->SetAlpha(alpha, fadeTime);
        return;
    }
    // This lookup comes first so that an unknown name leaves the alphas untouched instead of
    // fading everything out.
    if (!Find(name) && !hideAllWhenMissing) return;
    // Every name is compared, so all pictures sharing the name are shown. With pictures "a" and
    // "b", name "b" and alpha 255, "a" goes to 0 and "b" to 255.
    for (GUIImage* image : images) image->SetAlpha(image->name == name ? alpha : 0, fadeTime);
}

void GUIImageList::SetAlphaOf(const char* name, int32_t alpha, float fadeTime) {
    ForNamed(name, [&](GUIImage& image) { image.SetAlpha(alpha, fadeTime); });
}

void GUIImageList::SetWidthFactor(const char* name, float factor) {
    ForNamed(name, [&](GUIImage& image) { image.SetWidthFactor(factor); });
}

void GUIImageList::SetHeightFactor(const char* name, float factor) {
    ForNamed(name, [&](GUIImage& image) { image.SetHeightFactor(factor); });
}

void GUIImageList::SetColour(uint32_t rgb) {
    for (GUIImage* image : images) image->SetColour(rgb);
}

void GUIImageList::Move(float dx, float dy) {
    for (GUIImage* image : images) image->Move(dx, dy);
}

void GUIImageList::ChangeWindow(GUIWindow* oldWindow, GUIWindow* newWindow) {
    if (oldWindow == newWindow) return;
    for (GUIImage* image : images) image->ChangeWindow(oldWindow, newWindow);
}

void GUIImageList::MoveToScreen(float x, float y, GUIWindow* window) {
    for (GUIImage* image : images) image->MoveToScreen(x, y, window);
}
