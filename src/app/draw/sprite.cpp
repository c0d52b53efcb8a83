/*
 * Turns a text of names into a list of textures from the texture manager and binds one of them by
 * index. FreeFrames gives back what Load took; it runs before a reload and in the destructor, so
 * the last Release returns the textures as well.
 */
#include "app/draw/sprite.h"

#include <cstring>
#include <string>

#include "app/textures/texture_manager.h"
#include "platform/render/render_device.h"

Sprite::Sprite() = default;

Sprite::~Sprite() { FreeFrames(); }

void Sprite::FreeFrames() {
    for (Texture* texture : frames) textureManager.ReleaseTexture(texture);
    frames.Clear();
}

void Sprite::Load(const char* names) {
    FreeFrames();
    if (!names) return;
    size_t length = std::strlen(names);
    if (length > kMaxNames) return;
    std::string text(names, length);
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find_first_of(",;", position);
        if (end == std::string::npos) end = text.size();
        // Empty names are skipped and take no frame index: "a;;b" gives a as frame 0 and b as
        // frame 1.
        if (end > position) {
            std::string name = text.substr(position, end - position);
            frames.Append(textureManager.GetTexture(0, name.c_str()));
        }
        position = end + 1;
    }
}

void Sprite::BindFrame(int32_t index) const {
    if (!renderDevice) return;
    // The index comes from scripts unchecked.
    if (index < 0 || index >= frames.count) {
        renderDevice->SetTexture(0, 0);
        return;
    }
    renderDevice->SetTexture(0, frames[index]->handle);
}

int32_t Sprite::Release() {
    int32_t count = --refCount;
    if (count == 0) delete this;
    return count;
}
