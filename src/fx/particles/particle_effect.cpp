/*
 * Ties one particle system from particleManager to the life of an effect. ReadKey or CopyFrom
 * obtains the system, Start hands it bounce, gravity and floor and switches the flow on, and
 * Update steps it with the scaled orientation. kEffectFading carries the end of life: once it is
 * raised, by Update or by Stop, the effect lasts only while particles are left. The system may be
 * null, so the methods that use it check first.
 */
#include "fx/particles/particle_effect.h"

#include <charconv>
#include <cstring>
#include <string>

#include "app/shell/frame_loop.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "foundation/draw/texture_ref.h"
#include "fx/core/effect_colour.h"
#include "fx/particles/particle_manager.h"
#include "fx/particles/particle_system.h"
#include "models/objects/game_object.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a particle effect.
constexpr auto kParticleEffectKeys = MakeKeyTable("effect PART", "*.part",
    "part",
    "txr",
    "color",
    "size",
    "move",
    "minLevel",
    "minLevelImpartY",
    "minLevelImpartXZ",
    "bounce",
    "gravity");
const KeyTableRegistration kParticleEffectKeysRegistered(kParticleEffectKeys);

}  // namespace

namespace {

// "%.2f" in the "C" locale.
std::string TwoDecimals(float value) {
    // The longest float has 39 digits before the point; with sign, point and two decimals that is
    // 43 characters, so the conversion fits. to_chars writes no terminator, hence the string ends
    // at r.ptr.
    char text[64];
    auto r = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 2);
    return std::string(text, r.ptr);
}

}  // namespace

ParticleEffect::ParticleEffect() { renderGroups = kRenderGroups; }

ParticleEffect::~ParticleEffect() {
    ReleaseSystem();
    SetTexture(nullptr);
}

void ParticleEffect::ReleaseSystem() {
    if (!system) return;
    // The entry's use goes back first, so the last effect of a file frees its prototype.
    particleManager.Release(system->managerEntry);
    system->Destroy();
    system.reset();
}

// Takes over a use the caller already holds; nothing is counted up here.
void ParticleEffect::SetTexture(Texture* newTexture) {
    if (texture) textureManager.ReleaseTexture(texture);
    texture = newTexture;
}

void ParticleEffect::ScaleOrientation(float scale) {
    // The step turns each start velocity through this matrix, so a size of 2 doubles the start
    // speeds while gravity stays as it is.
    for (int i = 0; i < 9; ++i) scaledOrientation.m[i] = orientation.m[i] * scale;
}

int ParticleEffect::LiveParticles() const { return system ? system->liveCount : 0; }

bool ParticleEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (!name) return Effect::ReadKey(key);
    if (IsKey(name, kParticleEffectKeys("part"))) {
        std::string buffer;
        const char* file = key.NextPath(&buffer, true, "");
        // The old system goes back before the name is checked, so a refused or unreadable file
        // leaves the effect without one. A refused texture name, by contrast, keeps the old
        // texture.
        ReleaseSystem();
        if (IsSafeDataName(key, file, "particle definition")) {
            system = particleManager.Get(file);
            if (!system) {
                const char* effectFile = key.list->sourceFile ? key.list->sourceFile : fileName.c_str();
                debugLog->Printf("%s: particle definition \"%s\" cannot be opened; the effect shows no particles\n",
                                 effectFile, file);
            }
        }
    } else if (IsKey(name, kParticleEffectKeys("txr"))) {
        std::string buffer;
        const char* textureName = key.NextPath(&buffer, true, "");
        if (IsSafeDataName(key, textureName, "texture")) {
            SetTexture(textureManager.GetTexture(0, textureName));
            LoadPendingTextures();  // drawn from the first frame on
        }
    } else if (IsKey(name, kParticleEffectKeys("color"))) {
        colour = static_cast<uint32_t>(key.NextIntBase(16, true, 0));
    } else if (IsKey(name, kParticleEffectKeys("size"))) {
        // SetOrientation carries the new size into scaledOrientation.
        size = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kParticleEffectKeys("move"))) {
        const float value = key.NextFloat(true, 0.0f);
        // Clamped to 0..1: 1.5 becomes 1 and -0.2 becomes 0. Not-a-number fails both comparisons
        // and becomes 0 too.
        move = value > 1.0f ? 1.0f : value > 0.0f ? value : 0.0f;
    } else if (IsKey(name, kParticleEffectKeys("minLevel"))) {
        minLevel = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kParticleEffectKeys("minLevelImpartY"))) {
        minLevelImpartY = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kParticleEffectKeys("minLevelImpartXZ"))) {
        minLevelImpartXZ = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kParticleEffectKeys("bounce"))) {
        bounce = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kParticleEffectKeys("gravity"))) {
        gravity = key.NextFloat(true, 0.0f);
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

void ParticleEffect::WriteKeys(FILE* file) {
    Effect::WriteKeys(file);
    std::fprintf(file, "    (color %x)\n", colour);
    // Two decimals are kept, so a size of 0.004 is written as 0.00.
    std::fprintf(file, "    (size %s)\n", TwoDecimals(size).c_str());
}

std::unique_ptr<Effect> ParticleEffect::Clone() const {
    auto copy = std::make_unique<ParticleEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void ParticleEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* part = dynamic_cast<const ParticleEffect*>(&other);
    // Another kind of effect gives only its base part.
    if (!part) return;
    colour = part->colour;
    size = part->size;
    move = part->move;
    ReleaseSystem();
    if (part->system) system = part->system->Clone();  // one more use of the same entry
    // Counted up before SetTexture releases the old use: if both effects already share the
    // texture, its count cannot touch zero in between.
    if (part->texture) ++part->texture->refCount;      // the copy holds a use of its own
    SetTexture(part->texture);
    minLevel = part->minLevel;
    minLevelImpartY = part->minLevelImpartY;
    minLevelImpartXZ = part->minLevelImpartXZ;
    bounce = part->bounce;
    gravity = part->gravity;
}

bool ParticleEffect::Update() {
    if (!system) return false;
    // The count is from before the step. When the last 3 particles die in this step it is still 3
    // and the effect stays; the next update sees 0 and ends it.
    const int live = system->UpdateOriented(position, scaledOrientation, static_cast<float>(frameTime));
    if (stateFlags & kEffectFading) return live > 0;
    // Waiting for the first particles; once they show, the effect lasts while any are left.
    if (live > 0) stateFlags |= kEffectFading;
    return true;
}

void ParticleEffect::Render(int groupMask, uint32_t colourOverride) {
    RenderDevice* device = renderDevice;
    if (!(groupMask & kRenderGroups) || !system || !device) return;
    device->SetTexture(0, texture ? texture->handle : 0);
    // The first nonzero alpha wins: the owner's, the colour's top byte, then 255. The system uses
    // it only with the tracks' colours, where 128 scales their opacity by about 0.5.
    uint32_t alpha = ownerAlpha;
    if (!alpha) alpha = colour >> 24;
    if (!alpha) alpha = 255;
    uint32_t particleColour = colourOverride;
    // Only red, green and blue count: FF000000 is no colour, and the 0 passed on selects the
    // definition's colour track.
    if (!particleColour && (colour & 0x00FFFFFFu)) particleColour = colour;
    system->Render(particleColour, static_cast<int>(alpha), size);
    // Back to normal blending for what draws next; blending itself and culling stay as the
    // definitions left them.
    SetBlendFactors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

void ParticleEffect::SetPosition(const Vec3& point) {
    const bool follow = move != 0.0f && system;
    // Taken before the base moves the effect; the shift is then measured from the position the
    // base really set. With move 0.25, a step of 4 units drags the living particles by 1.
    const Vec3 old = position;
    Effect::SetPosition(point);
    if (follow) {
        system->Translate(Vec3{(position.x - old.x) * move, (position.y - old.y) * move, (position.z - old.z) * move});
    }
    UpdateFloor();
}

void ParticleEffect::UpdateFloor() {
    // The default level lies below kNoFloorBelow, so an effect without the key sets no floor.
    if (!system || !(minLevel > kNoFloorBelow)) return;
    // An absolute height without a location, otherwise an offset from the terrain: level 0.5 over
    // ground at 12 puts the floor at 12.5.
    float height = minLevel;
    if (Location* location = owner ? owner->GetLocation() : nullptr)
        height += location->TerrainHeightAt(position.x, position.z);
    system->SetFloor(height, minLevelImpartY, minLevelImpartXZ);
}

void ParticleEffect::SetOrientation(const Mat3& rotation) {
    orientation = rotation;
    ScaleOrientation(size);
}

void ParticleEffect::Start() {
    Effect::Start();
    // A flag left from the last run would make the next Update return false before any particle
    // had shown.
    stateFlags &= static_cast<uint8_t>(~kEffectFading);
    if (!system) return;
    system->SetBounce(bounce);
    system->SetGravity(gravity);
    UpdateFloor();
    system->Enable(true);
}

void ParticleEffect::Stop() {
    Effect::Stop();
    if (!system) return;
    // Raised even if nothing was emitted yet, so an effect stopped early ends at its next Update
    // instead of waiting for first particles.
    stateFlags |= kEffectFading;
    system->Enable(false);  // the living particles fly on until they die
}

void ParticleEffect::Detach(int removed) {
    if (!system) return;
    if (removed == 1)
        system->Start(-1);
    else if (removed == 0)
        Stop();
}

bool ParticleEffect::IsRunning() { return (stateFlags & kEffectRunning) || LiveParticles() > 0; }

// Update raises the flag as soon as particles show, so this can be true while the flow still runs,
// not only after Stop.
bool ParticleEffect::IsFading() { return (stateFlags & kEffectFading) && LiveParticles() > 0; }

void ParticleEffect::CountGeometry(int& vertices, int& triangles) {
    // Counts a square's four corners and two triangles: 50 particles add 200 and 100. The strip
    // that is drawn holds six vertices per particle, because of its doubled corners.
    vertices += 4 * LiveParticles();
    triangles += 2 * LiveParticles();
}

void ParticleEffect::SetModifier(int bit, float value) {
    // The base keeps the value for the lowest bit given; it is the scale only when that is bit 2.
    if ((bit & 3) == 2) {
        // Bit 3 has its lowest bit set and leaves the size alone, while 6 & 3 is 2 and sets it.
        size = value;
        ScaleOrientation(value);
    }
    Effect::SetModifier(bit, value);
}
