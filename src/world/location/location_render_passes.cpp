// The location's per-object passes: the frame's draw lists, drawing a list in one pass, the
// environment-mapped layer, shadows and the per-object lighting switch.

#include <algorithm>
#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/objects/dynamic_object.h"
#include "events/fields/field_effect_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/draw/texture_ref.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "platform/render/render_device.h"
#include "world/location/lighting_cache.h"
#include "world/location/location.h"

namespace {

// Collects the objects visible in the current pass, prepares them and sorts them nearest first
// into drawList, with the transparent ones copied in the same order to laterPassList. The drawing
// methods walk a list they are given, or drawList itself for shadows, so BuildDrawLists must run
// first and the raw pointers must stay valid until drawing ends. Lighting is switched through
// lightingOn, a copy of the device state that saves repeated device calls; changing that state
// elsewhere would leave the copy stale.
constexpr uint32_t kPassShadowColour = 0x4F000000u;

// The editor's highlight of an object by its relation to the hovered one.
uint32_t HighlightColour(int relation) {
    // Zero means no highlight, so the group and leader bits count only together with
    // kRelationSame.
    if (!(relation & GameObject::kRelationSame)) return 0;
    const bool group = (relation & GameObject::kRelationGroup) != 0;
    const bool leader = (relation & GameObject::kRelationLeader) != 0;
    if (group && leader) return 0xFFCC5500u;
    if (group) return 0xFF0088CCu;
    if (leader) return 0xFFFF0000u;
    return 0xFF0000FFu;
}

void SetLightingState(bool on) {
    if (renderDevice) renderDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, on ? 1u : 0u);
}

}  // namespace

void Location::BuildDrawLists() {
    const int pass = CurrentRenderPass();
    if (levelObjects) {
        const LevelObjectList& visible = levelObjects->passLists[pass];
        // An empty frame or a much larger one gives the old storage back rather than keeping it.
        if (visible.count == 0 || static_cast<size_t>(visible.count) > drawList.capacity())
            std::vector<GameObject*>().swap(drawList);
        drawList.assign(visible.begin(), visible.end());
    } else {
        drawList.clear();
    }

    const size_t firstDynamic = drawList.size();
    if (dynamicObjects) {
        // Dynamic objects are listed by the low bit of the pass alone, while the level objects
        // above use the whole pass number.
        const std::vector<DynamicObject*>& visible = dynamicObjects->passLists[pass & 1];
        drawList.reserve(drawList.size() + visible.size());
        // The byte the manager's collection set, not its frame stamp: a frame whose update ended at
        // a finished portal fade collects nothing, and its objects are still drawn as last seen.
        for (DynamicObject* object : visible)
            if (object->visibleInPass[pass & 1]) drawList.push_back(object);
    }
    const size_t lastDynamic = drawList.size();

    if (pass == 0) {
        // CollectDrawnFx receives the very list being walked. Indices survive a reallocation, and
        // the end fixed beforehand keeps appended entries from being visited or cast to
        // DynamicObject.
        for (size_t i = firstDynamic; i < lastDynamic; ++i)
            static_cast<DynamicObject*>(drawList[i])->CollectDrawnFx(drawList);
        if (effects) effects->CollectVisible(drawList);
        if (damageFields) drawList.insert(drawList.end(), damageFields->drawables.begin(), damageFields->drawables.end());
    }

    laterPassList.clear();
    const Vec3 eye = camera.Eye();
    for (GameObject* object : drawList) {
        object->PrepareRender(eye);
        Vec3 ground;
        object->GetWorldPosition(ground);
        // The object's own height is left out: the distance runs to the point at height 0 below or
        // above it. An eye at height 30 and 40 away along x gives about 50, whatever the object's
        // y.
        const float dx = ground.x - eye.x, dy = eye.y, dz = ground.z - eye.z;
        object->cameraDistance = static_cast<int32_t>(FastSqrt(dx * dx + dy * dy + dz * dz));
    }
    // Equal distances in creation order, never in the order of addresses.
    std::sort(drawList.begin(), drawList.end(), [](const GameObject* a, const GameObject* b) {
        // Distances were cut to whole numbers, so 50.2 and 50.9 tie and creation order decides,
        // which keeps the order steady between frames.
        if (a->cameraDistance != b->cameraDistance) return a->cameraDistance < b->cameraDistance;
        return a->creationSequence < b->creationSequence;
    });
    // Copied after the sort, so this list is also nearest first. The transparent objects stay in
    // drawList too.
    for (GameObject* object : drawList)
        if (object->IsTransparent()) laterPassList.push_back(object);
}

void Location::DrawObjectList(std::vector<GameObject*>& list, int passWord, bool backToFront, bool mirrorOnly) {
    // Only the masked bits choose which objects take part; Render still gets the whole passWord.
    const int8_t passBits = static_cast<int8_t>(passWord & kPassBits);
    GameObject* hovered = editMode ? EditorHovered() : nullptr;
    const size_t count = list.size();
    for (size_t k = 0; k < count; ++k) {
        // With three entries, back to front visits 2, 1, 0 without needing a second, reversed
        // list.
        GameObject* object = list[backToFront ? count - 1 - k : k];
        if (!object->TestContentFlags(passBits)) continue;
        if (mirrorOnly && !object->mirror) continue;
        SetObjectLighting(object);
        if (editMode)
            object->Render(passWord, static_cast<int>(HighlightColour(object->GetRelation(hovered))), hoveredPart, -1);
        else
            object->Render(passWord, 0, 0, 0);
    }
    // Leaves lighting off and the world matrix at identity, so later drawing doesn't inherit the
    // last object's settings.
    SetObjectLighting(nullptr);
    if (renderDevice) renderDevice->SetWorldMatrix(identityMatrix);
}

void Location::DrawEnvironmentMapped(std::vector<GameObject*>& list) {
    if (!reflectionTexture || list.empty() || !renderDevice) return;
    // The view rotation transposed turns view-space normals back into world directions.
    const float* r = renderDevice->viewMatrix.rot.m;
    const Mat3 matrix = {{r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]}};
    const float t = static_cast<float>(gameTime);
    // The reflection drifts by at most 0.1 in u and 0.14 in v. The differing rates, 4 and 3, make
    // it wander instead of sliding along one line; at t = 0 the shifts are 0 and 0.14.
    const float uShift = 0.1f * std::sin(4.0f * t), vShift = 0.14f * std::cos(3.0f * t);
    for (size_t k = list.size(); k-- > 0;) {
        GameObject* object = list[k];
        if (!object->TestContentFlags(kReflectiveContent)) continue;
        renderDevice->SetTexture(0, reflectionTexture->handle);
        object->RenderReflection(matrix, 255, uShift, vShift);
    }
}

void Location::DrawShadowVolumes() {
    if (!renderDevice) return;
    RenderDevice& d = *renderDevice;
    d.SetRenderState(D3DRENDERSTATE_STENCILENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    d.SetRenderState(D3DRENDERSTATE_STENCILFUNC, D3DCMP_ALWAYS);
    // Volume faces hidden behind the scene leave the count alone, so the scene's depth must
    // already be drawn. A point inside a volume gets +1 from the front face and nothing from the
    // hidden back face, ending at 1; a point beyond it gets +1 and -1, ending at 0.
    d.SetRenderState(D3DRENDERSTATE_STENCILZFAIL, D3DSTENCILOP_KEEP);
    d.SetRenderState(D3DRENDERSTATE_STENCILFAIL, D3DSTENCILOP_KEEP);
    d.SetRenderState(D3DRENDERSTATE_STENCILREF, 1);
    d.SetRenderState(D3DRENDERSTATE_STENCILMASK, 0xFFFFFFFFu);
    d.SetRenderState(D3DRENDERSTATE_STENCILWRITEMASK, 0xFFFFFFFFu);
    // Front faces count up, back faces count down: what stays above 0 lies inside a volume.
    d.SetRenderState(D3DRENDERSTATE_STENCILPASS, D3DSTENCILOP_INCR);
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    for (GameObject* object : drawList)
        if (object->castsShadow) object->RenderShadowVolume(1, 0);
    d.SetRenderState(D3DRENDERSTATE_STENCILPASS, D3DSTENCILOP_DECR);
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    for (GameObject* object : drawList)
        if (object->castsShadow) object->RenderShadowVolume(0, 0);
    // Culling ends switched off rather than put back to its earlier value.
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    d.SetRenderState(D3DRENDERSTATE_STENCILENABLE, 0);
    d.SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
}

void Location::DrawSimpleShadows() {
    for (GameObject* object : drawList)
        if (object->castsShadow) object->RenderShadow(kPassShadowColour);
}

void Location::SetObjectLighting(GameObject* object) {
    // A null object, a missing light manager and the cursor object all fall through to the
    // switch-off below.
    if (object && lightManager && object != cursorObject) {
        const bool lit = object->UsesRealTimeLights();
        if (lit != (lightingOn != 0)) {
            lightingOn = lit ? 1 : 0;
            SetLightingState(lit);
        }
        // Needed for each lit object even when the switch didn't change, since the lights are
        // chosen per object.
        if (lit) object->SelectLights(lightManager);
        return;
    }
    if (lightingOn) {
        lightingOn = 0;
        SetLightingState(false);
    }
}

bool Location::SetLightingCached(bool on) {
    const bool previous = lightingOn != 0;
    if (on != previous) {
        lightingOn = on ? 1 : 0;
        SetLightingState(on);
    }
    // The earlier state lets a caller pass it back afterwards to restore the lighting.
    return previous;
}

bool SetLightingCached(bool on) {
    // A current location must make the change itself, or its lightingOn would no longer match the
    // device and later switches could be skipped.
    if (Location* location = gameSession.GetLocation()) return location->SetLightingCached(on);
    // Without a device the requested value is returned, as there is no earlier state to report.
    if (!renderDevice) return on;
    const bool previous = renderDevice->GetRenderState(D3DRENDERSTATE_LIGHTING) != 0;
    SetLightingState(on);
    return previous;
}
