/*
 * Keeps textures and names in holders, with a flag beside each pointer telling whether the holder
 * must give it back, and sends a holder's states to the device. References are counted up here but
 * given back through textureReleaseFunction. BindTexture and SetCulling share cachedStateKey, so a
 * state set elsewhere without updating it can make them leave out a needed change.
 */
#include "foundation/draw/texture_ref.h"

#include <cstring>

#include "platform/render/render_device.h"

int (*textureReleaseFunction)(Texture* texture) = nullptr;
uint32_t cachedStateKey = 0;
// Changing this sends nothing: culling that is already on keeps its direction until the two-sided
// bit next changes.
uint8_t reverseCulling = 0;

namespace {

// Does nothing for a null texture, or while no release function is set; the count then stays as it
// was.
void GiveBack(Texture* texture) {
    if (texture && textureReleaseFunction) textureReleaseFunction(texture);
}

void AddReference(Texture* texture) {
    if (texture) ++texture->refCount;
}

// text must not be null. The copy is freed with delete[] when ownsName is set.
char* CopyText(const char* text) {
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

uint32_t CullMode(bool twoSided) {
    if (twoSided) return D3DCULL_NONE;
    return reverseCulling ? D3DCULL_CCW : D3DCULL_CW;
}

}  // namespace

// Puts all fields back to their defaults, so a second call finds nothing to give back.
void TextureRef::Release() {
    stateKey = 0;
    if (holdsRef) GiveBack(texture);
    texture = nullptr;
    holdsRef = 0;
    if (ownsName) delete[] name;
    name = nullptr;
    ownsName = 0;
}

void TextureRef::Assign(const TextureRef& other, bool own) {
    // Assigning a holder to itself must not give its texture away first.
    if (&other == this) return;
    Release();
    stateKey = other.stateKey;
    if (other.texture) {
        texture = other.texture;
        if (own) AddReference(texture);
        holdsRef = own ? 1 : 0;
    }
    if (other.name) {
        name = own ? CopyText(other.name) : other.name;
        ownsName = own ? 1 : 0;
    }
}

void TextureRef::SetTexture(Texture* newTexture, bool own) {
    // The new reference is taken before the old one is given back, so setting the texture the
    // holder already holds cannot free it in between.
    if (own) AddReference(newTexture);
    if (holdsRef) GiveBack(texture);
    texture = newTexture;
    holdsRef = own ? 1 : 0;
}

void TextureRef::SetName(const char* text, bool own) {
    // The old name is freed last, so with own set, text may point into the name being replaced.
    const char* previous = ownsName ? name : nullptr;
    name = own && text ? CopyText(text) : text;
    ownsName = own && text ? 1 : 0;
    delete[] previous;
}

void BindTexture(const TextureRef* holder, uint32_t key, const Texture* texture) {
    if (!texture && holder) texture = holder->texture;
    if (key == 0) {
        if (!holder) return;
        key = holder->stateKey;
    }
    RenderDevice* device = renderDevice;
    // Leaves before cachedStateKey changes, since no state has been sent.
    if (!device) return;
    if (key != cachedStateKey) {
        if ((key & kStateKeyBlend) && (cachedStateKey & kStateKeyBlend)) {
            if (StateKeySource(key) != StateKeySource(cachedStateKey))
                device->SetRenderState(D3DRENDERSTATE_SRCBLEND, StateKeySource(key));
            if (StateKeyDestination(key) != StateKeyDestination(cachedStateKey))
                device->SetRenderState(D3DRENDERSTATE_DESTBLEND, StateKeyDestination(key));
        }
        if ((key ^ cachedStateKey) & kStateKeyTwoSided)
            device->SetRenderState(D3DRENDERSTATE_CULLMODE, CullMode((key & kStateKeyTwoSided) != 0));
        cachedStateKey = key;
    }
    if (texture)
        device->SetTexture(texture->kind, texture->handle);
    else
        device->SetTexture(0, 0);
}

void SetCulling(bool twoSided) {
    bool current = (cachedStateKey & kStateKeyTwoSided) != 0;
    if (current == twoSided) return;
    // The test above has shown that the bit differs, so flipping it gives the wanted value.
    cachedStateKey ^= kStateKeyTwoSided;
    if (renderDevice) renderDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, CullMode(twoSided));
}

// Alpha is the top byte, so comparing whole colours is enough: 0x00FFFFFF lies below the range and
// 0xFF000000 above it.
bool HasPartialAlpha(uint32_t colour) { return colour >= 0x01000000u && colour <= 0xFEFFFFFFu; }
