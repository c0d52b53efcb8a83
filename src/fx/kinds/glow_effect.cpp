/*
 * Draws a camera-facing textured quad whose alpha follows a fade kept separately for the normal
 * view and the water reflection. Render tests a segment from the camera towards the glow, moves
 * the current pass's fade up or down, and then draws with it. The visibility methods set a pass's
 * fade to zero when the glow is out of view there, so it fades in afresh on its return. Stop only
 * marks the glow as fading; Update then runs both fades down and answers false once both are zero.
 */
#include "fx/kinds/glow_effect.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "app/draw/billboard_draw.h"
#include "app/camera/camera.h"
#include "app/shell/frame_loop.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/draw/texture_ref.h"
#include "level/level_object_manager.h"
#include "models/objects/game_object.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a glow.
constexpr auto kGlowKeys = MakeKeyTable("effect GLOW", "*.glow",
    "size",
    "txr",
    "tol",
    "color");
const KeyTableRegistration kGlowKeysRegistered(kGlowKeys);

}  // namespace

namespace {

// The render pass being drawn: 0 the normal view, 1 the water reflection.
int CurrentPass() { return renderState[0] ? 1 : 0; }

// "%.1f" in the "C" locale.
std::string OneDecimal(float value) {
    // 64 characters hold any float in this form: the largest has 39 digits before the point.
    // to_chars writes no terminator, so the string ends at r.ptr.
    char text[64];
    auto r = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 1);
    return std::string(text, r.ptr);
}

// A hidden glow's fade: at most 0.6 at once, then down by 10 a second.
float FadeOutStep(float fade, float step) { return std::max(std::min(fade, 0.6f) - 10.0f * step, 0.0f); }

}  // namespace

GlowEffect::~GlowEffect() { SetTexture(nullptr); }

// Takes over a use the caller has already obtained and adds none itself; null just gives the held
// one back.
void GlowEffect::SetTexture(Texture* newTexture) {
    if (texture) textureManager.ReleaseTexture(texture);
    texture = newTexture;
}

bool GlowEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (!name) return Effect::ReadKey(key);
    if (std::strcmp(name, kGlowKeys("size")) == 0) {
        size = key.NextFloat(true, 0.0f);
    } else if (std::strcmp(name, kGlowKeys("txr")) == 0) {
        const char* textureName = key.NextString(true, "");
        // A rejected name leaves the texture as it was, yet the key still counts as read.
        if (IsSafeDataName(key, textureName, "texture")) {
            SetTexture(textureManager.GetTexture(0, textureName));
            LoadPendingTextures();  // drawn from the first frame on
        }
    } else if (std::strcmp(name, kGlowKeys("tol")) == 0) {
        tolerance = key.NextFloat(true, 0.0f);
    } else if (std::strcmp(name, kGlowKeys("color")) == 0) {
        colour = static_cast<uint32_t>(key.NextIntBase(16, true, 0));
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

void GlowEffect::WriteKeys(FILE* file) {
    Effect::WriteKeys(file);
    std::fprintf(file, "    (color %x)\n", colour);
    // One decimal is kept, so a tolerance of 12.34 is written as 12.3.
    std::fprintf(file, "    (tol %s)\n", OneDecimal(tolerance).c_str());
    std::fprintf(file, "    (size %s)\n", OneDecimal(size).c_str());
}

std::unique_ptr<Effect> GlowEffect::Clone() const {
    auto copy = std::make_unique<GlowEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void GlowEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* glow = dynamic_cast<const GlowEffect*>(&other);
    // Another kind of effect shares only the base settings, which are copied by now.
    if (!glow) return;
    size = glow->size;
    colour = glow->colour;
    tolerance = glow->tolerance;
    // The use is added before SetTexture gives the old one back, so a glow copied onto itself
    // keeps its texture's count above zero.
    if (glow->texture) ++glow->texture->refCount;  // the copy holds a use of its own
    SetTexture(glow->texture);
}

bool GlowEffect::Update() {
    // One never started (a part its host starts after the first update) waits for its start.
    if (!(stateFlags & kEffectFading)) return true;
    const float step = static_cast<float>(frameTime);
    // Both passes fade here because Render moves only the one being drawn. With a step of 0.025 a
    // full fade goes 1, 0.35, 0.1, 0.
    for (float& fade : fadeInPass) fade = FadeOutStep(fade, step);
    return fadeInPass[0] > 0.0f || fadeInPass[1] > 0.0f;
}

void GlowEffect::Start() {
    Effect::Start();
    // The fades are kept, so a glow restarted while fading brightens from where it is.
    stateFlags &= static_cast<uint8_t>(~kEffectFading);
}

void GlowEffect::Stop() {
    // Only a running glow is marked; for one that never ran, Update goes on answering true.
    if (stateFlags & kEffectRunning) stateFlags |= kEffectFading;
    Effect::Stop();
}

bool GlowEffect::IsVisibleThisFrame() {
    const int p = CurrentPass();
    if (owner && owner->IsVisibleInPass() && renderDevice) {
        renderDevice->SetWorldMatrix(identityMatrix);
        // Both corners of the box are the glow's centre, so its size plays no part. The identity
        // matrix is set first because the position is already in world units.
        visibleInPass[p] = renderDevice->IsBoxVisible(position, position, 0) != 0 ? 1 : 0;
    } else {
        visibleInPass[p] = 0;
    }
    if (!visibleInPass[p]) fadeInPass[p] = 0.0f;
    return visibleInPass[p] != 0;
}

void GlowEffect::SetVisibleThisFrame(int8_t visible) {
    const int p = CurrentPass();
    visibleInPass[p] = visible;
    if (!visible) fadeInPass[p] = 0.0f;
}

void GlowEffect::CountGeometry(int& vertices, int& triangles) {
    vertices += 4;
    triangles += 2;
}

bool GlowEffect::IsOccluded() {
    // Without a running glow, an owner or a location the answer is "hidden", which makes Render
    // fade it out.
    if (!(stateFlags & kEffectRunning) || !owner) return true;
    Location* location = owner->GetLocation();
    if (!location) return true;
    const Vec3 eye = location->camera.Eye();
    Vec3 toEye;
    Vec3Sub(&toEye, eye, position);
    // With the eye on the glow there is no direction to test along, and nothing can stand between.
    if (toEye.x == 0.0f && toEye.y == 0.0f && toEye.z == 0.0f) return false;
    toEye.Normalize();
    // With the tolerance at 12 and the eye 100 units away, only the first 88 units from the eye
    // are tested, so a lamp's own casing close to the glow does not hide it.
    const Vec3 end = {position.x + toEye.x * tolerance, position.y + toEye.y * tolerance,
                      position.z + toEye.z * tolerance};
    if (!location->levelObjects) return false;
    Vec3 hit;
    return location->levelObjects->root.SegmentTest(eye, end, hit, nullptr, true, 0, 1, nullptr);
}

void GlowEffect::Render(int, uint32_t colourOverride) {
    SetCulling(false);
    const int p = CurrentPass();
    const float step = static_cast<float>(frameTime);
    if (IsOccluded())
        fadeInPass[p] = FadeOutStep(fadeInPass[p], step);
    else
        fadeInPass[p] = std::min(fadeInPass[p] + 4.0f * step, 1.0f);
    // The exact comparison works because FadeOutStep clamps to exactly zero.
    if (fadeInPass[p] == 0.0f || !renderDevice) return;
    renderDevice->SetTexture(0, texture ? texture->handle : 0);
    uint32_t drawColour = colourOverride;
    if (!drawColour) {
        // Colour FFFFEEAA at fade 0.5 gives alpha 127 (7F), so 7FFFEEAA is drawn. A colour
        // override other than 0 is used as it stands, without the fade.
        const auto alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) * fadeInPass[p]);
        drawColour = (colour & 0x00FFFFFFu) | (alpha << 24);
    }
    DrawBillboardQuad(position, size, size, 0.0f, drawColour, nullptr);
}
