#pragma once
// The texture record shared by the texture manager and everything that draws with it, the holder
// that keeps one together with the blend and culling states that go with it, and the routine that
// makes such a holder current while sending only the states that changed.
//
// The records are created and freed by the texture manager (app/textures/texture_manager.h); this layer only
// reads them and raises their count. Giving a reference back goes through textureReleaseFunction,
// which the texture manager sets, so the foundation never calls upward directly.

#include <cstddef>
#include <cstdint>
#include <string>

struct Texture {
    int32_t kind = 0;      // the device texture kind, also the stage BindTexture uses
    std::string name;      // full name as registered, lower-cased, without extension
    size_t bareOffset = 0; // the bare name starts here: just after the last backslash
    int32_t refCount = 0;
    int32_t handle = 0;    // device texture, 0 while not loaded (drawn untextured)
    int32_t width = 0;
    int32_t height = 0;
    int32_t extraLevels = 0;  // RDS: the file's mip levels less one, whatever the skip; 0 otherwise

    const char* BareName() const { return name.c_str() + bareOffset; }
};

// Gives one reference back; returns the new count. Set by the texture manager.
extern int (*textureReleaseFunction)(Texture* texture);

// Render-state key: bit 31 carries blend factors, bits 20..23 the source factor, bits 16..19 the
// destination factor, bit 1 two-sided (culling off).
constexpr uint32_t kStateKeyBlend = 0x80000000u;
constexpr uint32_t kStateKeyTwoSided = 0x2u;
constexpr uint32_t MakeStateKey(bool blend, uint32_t source, uint32_t destination, bool twoSided) {
    return (blend ? kStateKeyBlend : 0u) | ((source & 0xFu) << 20) | ((destination & 0xFu) << 16) |
           (twoSided ? kStateKeyTwoSided : 0u);
}
constexpr uint32_t StateKeySource(uint32_t key) { return (key >> 20) & 0xFu; }
constexpr uint32_t StateKeyDestination(uint32_t key) { return (key >> 16) & 0xFu; }

// The key whose states were last sent to the device. Code that sets blend or culling states itself
// writes the key it leaves behind here.
extern uint32_t cachedStateKey;
// While set, culling turned on through SetCulling or BindTexture is counter-clockwise.
extern uint8_t reverseCulling;

class TextureRef {
public:
    TextureRef() = default;
    // Does nothing: the owner calls Release before dropping a holder.
    ~TextureRef() = default;
    TextureRef(const TextureRef&) = delete;
    TextureRef& operator=(const TextureRef&) = delete;

    void Release();
    // Release, then take other's key, texture and name; with own a reference and a private copy of
    // the name are taken, otherwise the same pointers are shared.
    void Assign(const TextureRef& other, bool own);
    void SetTexture(Texture* newTexture, bool own);
    void SetName(const char* text, bool own);

    Texture* texture = nullptr;
    uint32_t stateKey = 0;
    const char* name = nullptr;
    uint8_t ownsName = 0;
    uint8_t holdsRef = 0;
};

// Makes a texture and its states current. The texture is the argument when given, else the
// holder's; the key is the argument when not 0, else the holder's. With key 0 and no holder nothing
// is sent at all. Only the blend and culling states that differ from cachedStateKey are sent.
void BindTexture(const TextureRef* holder, uint32_t key, const Texture* texture);
// Culling off (two-sided) or on, sent only when cachedStateKey says it differs.
void SetCulling(bool twoSided);
// True when the alpha byte of an ARGB colour is neither 0 nor 255.
bool HasPartialAlpha(uint32_t colour);
