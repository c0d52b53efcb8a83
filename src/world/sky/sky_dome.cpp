/*
 * Owns a dome's layers and places them around the camera. Text becomes layers, Build gives them
 * meshes and textures, and Render stores the camera position that SetWorldMatrix uses when each
 * layer calls back for its matrix. A cross-fade swaps the layers for clones from two domes:
 * BeginBlend sets it up, SetBlend drives the alphas, and EndBlend keeps the incoming layers. The
 * built flag decides whether newly arrived layers get their meshes at once.
 */
#include "world/sky/sky_dome.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/draw/render_state_string.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a sky dome.
constexpr auto kSkyDomeKeys = MakeKeyTable("location sky dome", "*.trn *.col",
    "layer",
    "posY",
    "scale");
const KeyTableRegistration kSkyDomeKeysRegistered(kSkyDomeKeys);

}  // namespace

namespace {

// The dome is modelled on a unit sphere and drawn ten units across around the camera.
constexpr float kDomeScale = 10.0f;
// Before this share of a cross-fade only the incoming opaque layers appear.
constexpr float kBlendThreshold = 0.2f;

}  // namespace

// Without parallax the dome keeps a fixed offset from the camera: posY 0.1 lifts it by 1 unit.
// With parallax it also sinks as the camera climbs: for posY 0, scale 4000 and y 400 the result is
// 400 - 10 * 400 / 4000 = 399. The parallax form divides by scale, which must not be 0.
float SkyDomeHeight(float y, float posY, bool posYParallax, float scale) {
    if (posYParallax) return y - kDomeScale * (y - posY * scale) / scale;
    return y + kDomeScale * posY;
}

// The finished heights are mixed rather than the placements, so a dome with parallax can fade into
// one without. Factor 0 gives the source height, 1 the target height.
float SkyDomeBlend::Height(float y) const {
    const float source = SkyDomeHeight(y, sourcePosY, sourcePosYParallax != 0, sourceScale);
    const float target = SkyDomeHeight(y, targetPosY, targetPosYParallax != 0, targetScale);
    return source + (target - source) * factor;
}

SkyDome::~SkyDome() { DeleteLayers(layers); }

void SkyDome::DeleteLayers(DynArray<SkyLayer*>& list) {
    for (SkyLayer* layer : list) delete layer;
    list.Clear();
}

void SkyDome::BuildLayers() {
    for (int32_t i = layers.count - 1; i >= 0; --i) layers[i]->Build();
}

void SkyDome::ReadText(ParconCursor cursor) {
    Clear();
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        const char* key = list->Name();
        ParconCursor item(list);
        if (key && std::strcmp(key, kSkyDomeKeys("layer")) == 0) {
            // Held until read: a missing value raises the fatal error from inside ReadText.
            auto layer = std::make_unique<SkyLayer>(this);
            layer->ReadText(item);
            layers.Append(layer.release());
        } else if (key && std::strcmp(key, kSkyDomeKeys("posY")) == 0) {
            posY = item.NextFloat(true, 0.0f);
            // The parallax flag is optional; without it posYParallax keeps its value.
            if (item.Next()) posYParallax = item.AsInt(0) != 0 ? 1 : 0;
        } else if (key && std::strcmp(key, kSkyDomeKeys("scale")) == 0) {
            scale = item.NextFloat(true, 0.0f);
        }
    }
    // Layers just read have no meshes or texture, so a dome that is already built must build them
    // again.
    if (built) BuildLayers();
}

void SkyDome::WriteText(Stream& file) const {
    // A set parallax flag needs this line even when posY is 0, because both share one key.
    if (posY != 0.0f || posYParallax) StreamPrintf(file, " (posY %.3f %d)\n", posY, posYParallax ? 1 : 0);
    StreamPrintf(file, " (scale %.0f)\n", scale);
    for (const SkyLayer* layer : layers) {
        StreamPrintf(file, " (layer\n");
        layer->WriteText(file);
        StreamPrintf(file, " )\n");
    }
}

void SkyDome::CopyFrom(const SkyDome& other) {
    DynArray<SkyLayer*> copies;
    // The clones are owned by this dome, since a layer asks its owner for the world matrix and the
    // overall alpha.
    for (const SkyLayer* layer : other.layers) copies.Append(layer->Clone(this).release());
    posY = other.posY;
    posYParallax = other.posYParallax;
    scale = other.scale;
    // The copies are made first so that a dome can be copied from itself.
    DeleteLayers(layers);
    layers = std::move(copies);
    if (built) BuildLayers();
}

void SkyDome::Clear() {
    DeleteLayers(layers);
    posY = 0.0f;
    blend.reset();
}

void SkyDome::Build() {
    built = 1;
    BuildLayers();
}

// The layers keep their settings, so a later Build can restore them.
void SkyDome::Unbuild() {
    built = 0;
    for (int32_t i = layers.count - 1; i >= 0; --i) layers[i]->Unbuild();
}

void SkyDome::Update() {
    for (SkyLayer* layer : layers) layer->Update();
}

void SkyDome::Render(const Vec3& camera, bool withCutSceneLayers) {
    if (layers.count == 0) return;
    // Must be stored before the layers are drawn, because SetWorldMatrix reads it during their
    // Render.
    cameraPosition = camera;
    ApplyRenderStateString("zw0 zf0 cm1");
    for (SkyLayer* layer : layers)
        if (!layer->cutSceneOnly || withCutSceneLayers) layer->Render();
    if (renderDevice) renderDevice->SetTexture(0, 0);
    // Bands switch blending on as they need it, so the opaque mode is set again for whatever is
    // drawn next.
    ApplyBlendString("1 0");
}

void SkyDome::SetWorldMatrix(float angle) const {
    if (!renderDevice) return;
    float c = 1.0f, s = 0.0f;
    if (angle != 0.0f) {
        c = std::cos(angle);
        s = std::sin(angle);
    }
    const float y = cameraPosition.y;
    // During a cross-fade the dome's own placement is ignored in favour of the mix of both.
    const float height = blend ? blend->Height(y) : SkyDomeHeight(y, posY, posYParallax != 0, scale);
    const float k = kDomeScale;
    const Mat34 world = {{{c * k, 0.0f, s * k, 0.0f, k, 0.0f, -s * k, 0.0f, c * k}},
                         {cameraPosition.x, height, cameraPosition.z}};
    renderDevice->SetWorldMatrix(world);
}

// Neither source nor target may be this dome, because its own layers are moved out before the
// copying starts. Either may be null, in which case only the other's layers are added.
void SkyDome::BeginBlend(const SkyDome* source, const SkyDome* target) {
    DynArray<SkyLayer*> old = std::move(layers);
    layers = DynArray<SkyLayer*>();
    blend.reset();
    // A mixed height needs both placements; with one dome missing, this dome's own posY and scale
    // stay in use.
    if (source && target) {
        blend = std::make_unique<SkyDomeBlend>();
        blend->sourcePosY = source->posY;
        blend->sourcePosYParallax = source->posYParallax;
        blend->sourceScale = source->scale;
        blend->targetPosY = target->posY;
        blend->targetPosYParallax = target->posYParallax;
        blend->targetScale = target->scale;
    }
    // Opaque layers first, so that the transparent ones of either dome are drawn over them.
    auto append = [this](const SkyDome* from, bool transparent, int8_t role, float startAlpha) {
        if (!from) return;
        for (const SkyLayer* layer : from->layers) {
            if (layer->IsTransparent() != transparent) continue;
            SkyLayer* copy = layer->Clone(this).release();
            copy->blendRole = role;
            copy->blendAlpha = startAlpha;
            layers.Append(copy);
        }
    };
    append(target, false, SkyLayer::kIncoming, 0.0f);
    append(source, false, SkyLayer::kOutgoing, 1.0f);
    append(target, true, SkyLayer::kIncoming, 0.0f);
    append(source, true, SkyLayer::kOutgoing, 1.0f);
    if (built) BuildLayers();
    // The old layers go last, so a texture shared with the new ones keeps a reference while those
    // are built.
    DeleteLayers(old);
}

// Up to t = 0.2 the incoming opaque layers fade in beneath the outgoing ones: t = 0.1 gives them
// 0.5. The rest of the range is stretched to e = 0 .. 1, in which the outgoing layers disappear
// and the incoming transparent ones arrive. At t = 0.8, e is 0.75: outgoing opaque layers are at
// 0.25 and incoming transparent ones at 0.5.
void SkyDome::SetBlend(float t) {
    if (blend) blend->factor = std::clamp(t, 0.0f, 1.0f);
    if (t < kBlendThreshold) {
        const float f = std::max(t / kBlendThreshold, 0.0f);
        for (SkyLayer* layer : layers) {
            if (layer->blendRole == SkyLayer::kIncoming)
                layer->blendAlpha = layer->IsTransparent() ? 0.0f : f;
            else
                layer->blendAlpha = 1.0f;
        }
        return;
    }
    const float e = std::min((t - kBlendThreshold) / (1.0f - kBlendThreshold), 1.0f);
    for (SkyLayer* layer : layers) {
        const bool transparent = layer->IsTransparent();
        if (layer->blendRole == SkyLayer::kIncoming) {
            if (!transparent)
                layer->blendAlpha = 1.0f;
            else
                layer->blendAlpha = e < 0.5f ? 0.0f : 2.0f * (e - 0.5f);
        } else if (!transparent) {
            // Fades over the incoming opaque layers, which are at full strength by now, so no gap
            // shows between the two skies.
            layer->blendAlpha = std::max(1.0f - e, 0.0f);
        } else {
            // Outgoing transparent layers are gone at e = 0.5, just where the incoming ones start,
            // so the two sets never overlap.
            layer->blendAlpha = e < 0.5f ? std::max(1.0f - 2.0f * e, 0.0f) : 0.0f;
        }
    }
}

void SkyDome::EndBlend() {
    // Runs backwards so that removing an entry does not make the loop skip one.
    for (int32_t i = layers.count - 1; i >= 0; --i) {
        SkyLayer* layer = layers[i];
        if (layer->blendRole == SkyLayer::kOutgoing) {
            layers.RemoveAt(i);
            delete layer;
        } else {
            layer->blendRole = SkyLayer::kNormal;
            // Has no visible effect, since a layer in the normal role ignores its blendAlpha when
            // drawn.
            layer->blendAlpha = 0.0f;
        }
    }
    // From here the height comes from the dome's own posY and scale again, which the cross-fade
    // has not changed.
    blend.reset();
}
