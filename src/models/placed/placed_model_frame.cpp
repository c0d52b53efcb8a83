// The per-frame life of a placed model: animations (idle, a shake when an actor comes close, the
// ones levels and scripts ask for), turning toward the camera, visibility, drawing with dynamic
// lights, stored lighting, and fading while it hides the hero.

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/draw/light_manager.h"
#include "events/behaviour/behaviour_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/building.h"
#include "models/placed/animated_model.h"
#include "models/mesh/material_state.h"
#include "models/definitions/model_definition.h"
#include "models/placed/placed_model.h"
#include "models/mesh/sub_mesh_materials.h"
#include "world/location/location.h"

namespace {
constexpr float kFadeRate = 2.5f;      // per second
constexpr float kFastFadeRate = 10.0f;
constexpr float kShakeHeightBand = 50.0f;
constexpr uint32_t kShakeKindMask = 16;          // actors
constexpr uint32_t kShakeStateMask = 0x3030A;
constexpr int kMaxDynamicLights = 8;
constexpr int kMaxStaticLights = 64;
}  // namespace

// --- Animation ---

void PlacedModel::Update() {
    LevelObject::Update();
    if (visibleInPass[CurrentRenderPass()]) Animate();
    // Kept outside the visibility test, so the walkable area follows the object even while it is
    // out of view.
    UpdatePathArea();
}

// The shake test comes before the instance advances and IsAnimating is asked after it, so an
// animation that ends in this step has its end event run and its state reset in the same call.
void PlacedModel::Animate() {
    if (!instance) return;
    for (SubMesh* piece = instance->First(); piece; piece = piece->next) {
        if (piece->materialState && piece->materialState->material) piece->materialState->material->Update(*piece->materialState);
    }
    // Adding the id spreads the searches over the frames: an object with id 7 looks for actors in
    // frames 3, 8, 13 and so on. A running shake is not started again.
    if ((frameCounter + id) % 5 == 0 && animationState == kIdle && (animationFlags & kHasShake) && location &&
        location->dynamicObjects) {
        // A box 200 by 100 on the ground gives 0.3 * 100 = 30, so the search stays small beside
        // the footprint.
        const float r = 0.3f * std::min(boxMax.x - boxMin.x, boxMax.z - boxMin.z);
        Vec3 at;
        GetWorldPosition(at);
        if (location->dynamicObjects->FindInRadius(at, r, kShakeHeightBand, kShakeKindMask, kShakeStateMask, nullptr,
                                                   nullptr, nullptr, true, nullptr, nullptr) > 0) {
            // With keepRequest false, a request still held is freed here together with its end
            // event.
            PlayAnimation("shake", 1.0f, 1.0f, 0, 0, false);
            animationState = kShaking;
        }
    }
    const bool keepColours = !(definition && definition->realTimeLights);
    instance->Update(&listener, keepColours, true, request ? &request->time : nullptr);
    if (instance->IsAnimating()) {
        // The children's matrices can depend on the pose that has just changed, so they are
        // dropped for as long as the instance animates.
        ForEachChild([](PlacedModel& child) { child.InvalidateMatrix(); });
    } else {
        if (request && request->endEvent != 0) {
            // The number is copied and cleared before the event runs. An event that plays another
            // animation here replaces or frees the request, so touching it afterwards could wipe a
            // new end event or use freed memory.
            const int32_t event = request->endEvent;
            request->endEvent = 0;  // once
            if (location && location->behaviours) location->behaviours->RunEventById(event);
        }
        if (animationState == kShaking) {
            // Idle goes on from the shake's last pose, not from a random point of its cycle.
            if (animationFlags & kHasIdle) PlayAnimation("idle", -1.0f, 1.0f, 0, 0, false);
            // Set even when the model has no idle animation; otherwise the test above would never
            // allow another shake.
            animationState = kIdle;
        }
    }
    if (definition && definition->rotateToCamera && location) {
        Vec3 at;
        GetPosition(at);
        // Set anew whenever Animate runs, so a Y angle given elsewhere does not last on such a
        // model.
        SetAngleY(-AngleBetweenPoints(at, location->camera.Eye()));
    }
}

// Advances the instance and the request's time only. Material steps, the shake test and the end
// event wait for Animate, so an animation that ends out of view has its event run once Animate is
// called again.
void PlacedModel::AnimateOffScreen() {
    if (!instance) return;
    const bool keepColours = !(definition && definition->realTimeLights);
    instance->Update(&listener, keepColours, false, request ? &request->time : nullptr);
}

bool PlacedModel::PlayAnimation(const char* animationName, float length, float speed, int frameArgument, float fadeIn,
                                bool keepRequest) {
    // The request is recorded before the instance is checked, so it is kept even when this returns
    // false. Its end event starts at 0, which is why SetAnimationEndEvent has to be called after
    // this method.
    if (keepRequest) {
        if (!request) request = std::make_unique<AnimationRequest>();
        *request = {animationName ? animationName : "", length, speed, 0.0f, 0};
    } else {
        request.reset();
    }
    if (!instance) return false;
    return instance->PlayAnimation(definition ? definition->rig.get() : nullptr, animationName, length, speed,
                                   frameArgument != 0, fadeIn, request ? &request->time : nullptr);
}

bool PlacedModel::SetAnimationEndEvent(int32_t eventId) {
    if (!request) return false;
    request->endEvent = eventId;
    return true;
}

bool PlacedModel::IsAnimationPlaying() const { return instance && instance->IsAnimating(); }

// --- Visibility and drawing ---

bool PlacedModel::CheckVisible() {
    const bool shown = queryable || (location && location->showHiddenObjects);
    const bool visible = instance && shown && instance->IsVisible();
    const int pass = CurrentRenderPass();
    visibleInPass[pass] = visible ? 1 : 0;
    // Only pass 0 refreshes the group, the building and the fading mark; the obstruction, fade and
    // drawing code relies on them afterwards.
    if (pass == 0) {
        if (visible) {
            const GroupMemberLink* link = GetGroupLink();  // a sub-model's is its parent's
            group = link ? link->container : nullptr;
            building = group && (group->kindMask & kKindBuild) ? group : nullptr;
            // UpdateFade changes the alpha of a building's member whatever its obstructFlags say,
            // but that of other models only with kObstructAlpha, so the two cases need different
            // tests.
            fading = building ? (fade > 0.00001f) : ((obstructFlags & kObstructAlpha) && fade > 0);
        } else {
            group = building = nullptr;
        }
    }
    return visible;
}

bool PlacedModel::TestContentFlags(int8_t bits) {
    // While fading, the model answers to the blended flag alone, whatever its own content; Render
    // widens its mask to match.
    if (fading) return (bits & kContentBlended) != 0;
    return (contentFlags & static_cast<int16_t>(bits)) != 0;
}

bool PlacedModel::IsTransparent() { return fading || (instance && instance->IsBlended()); }

void PlacedModel::PrepareRender(const Vec3& eye) {
    if (!instance) return;
    // Fading makes opaque faces see-through as well, so their drawing order starts to matter and
    // they are sorted too.
    if ((contentFlags & kContentSortFaces) || fading) instance->SortFaces(*WorldMatrixOf(this), eye);
}

void PlacedModel::Render(int passBits, int colour, int subMeshPlace, int subMeshColour) {
    if (!instance) return;
    // With kObstructGroupHide a model hidden through its group is skipped outright, without
    // waiting for the fade.
    if (obstructState == kHiddenWithGroup && (obstructFlags & kObstructGroupHide)) return;
    LightManager* lights = nullptr;
    if (!UsesRealTimeLights() && location && location->lightManager &&
        location->lightManager->SelectDynamicLights(boxCentre, boxRadius, kMaxDynamicLights) > 0)
        lights = location->lightManager;
    int mask = passBits;
    // The caller's pass bits are replaced, not added to, because a fading model is drawn in one go
    // instead of pass by pass.
    if (fading) mask = 0x3F | ((obstructFlags & kObstructTwoSided) ? kRenderNoCulling : 0);
    // The place is counted from one, so 3 highlights the piece at GetAt(2) and 0 highlights none.
    const SubMesh* highlighted = subMeshPlace > 0 && instance->First() ? instance->GetAt(subMeshPlace - 1) : nullptr;
    instance->Render(mask, static_cast<uint32_t>(colour), highlighted, static_cast<uint32_t>(subMeshColour), lights);
    // The selection is kept in the location's shared light manager and would otherwise carry over
    // to whatever is drawn next.
    if (lights) lights->ClearSelection();
}

void PlacedModel::DrawToMap(int pass, float originX, float originZ, float top, float bottom, float scale) {
    if (!instance || !instance->First()) return;
    const Mat34& world = instance->GetMatrix();
    // Pieces that keep world copies draw from them; bring those up to the current placement.
    instance->UpdateWorldVertices(world);
    instance->RenderTopView(pass, originX, originZ, top, bottom, scale, 0, &world);
}

bool PlacedModel::UsesRealTimeLights() { return definition && definition->realTimeLights; }

void PlacedModel::SelectLights(LightManager* lights) {
    if (!lights) return;
    if (location) lights->SetAmbientIfChanged(location->ambientColour.packed);
    lights->EnableLightsNear(boxCentre, boxRadius, 0, kMaxDynamicLights);
}

void PlacedModel::ComputeLighting() {
    if (!instance || UsesRealTimeLights()) return;
    if (location) {
        // Casters and shadow factor have to be in place before ComputeColours, whose callback is
        // given this location.
        if (location->lightingShadows) {
            location->CollectShadowCasters(footprintMin, footprintMax);
            location->shadowFactor = definition ? definition->shadowTolerance : 1.0f;
        }
        LightManager* lights = location->lightManager;
        const bool selected = lights && lights->SelectStaticLights(boxCentre, boxRadius, kMaxStaticLights) > 0;
        std::vector<uint32_t> colourList;
        if (definition) {
            // One entry per sub-mesh; past the first 64 the lighting callback colours them.
            int32_t i = 0;
            // A piece whose material set has no colour takes the definition's. With 70 pieces,
            // places 0 to 63 get a colour this way and 64 to 69 get 0, so the list still matches
            // the chain in length.
            for (SubMesh* piece = instance->First(); piece; piece = piece->next, ++i) {
                uint32_t c = 0;
                if (i < kMaxColourList)
                    c = piece->materialSet && piece->materialSet->colour ? piece->materialSet->colour : definition->colour;
                colourList.push_back(c);
            }
        }
        const Mat34 world = *WorldMatrixOf(this);
        instance->ComputeColours(world, Location::VertexLightColour, location, colourList.empty() ? nullptr : colourList.data());
        if (selected) {
            instance->LightVertices(lights);
            lights->ClearSelection();
        }
    }
    // Runs after the selection is cleared, since each child selects lights for its own box in the
    // same manager.
    ForEachChild([](PlacedModel& child) { child.ComputeLighting(); });
}

// --- Hiding the hero ---

void PlacedModel::UpdateScreenRect() {
    // CheckObstruction reads the rectangle only under this same flag, so other models save the
    // projection.
    if (obstructFlags & kObstructRectCollide) ProjectBoxToScreen(boxMin, boxMax, &screenRect);
}

void PlacedModel::CheckObstruction(const ScreenRect& heroRect) {
    if (!instance && !obstructFlags) return;
    obstructState = kNotHiding;
    // For a building's member UpdateFade decides the state from the open level instead.
    if (building) return;
    if (obstructFlags & kObstructCamCollide) {
        if (coversView) obstructState = kHidesHero;
    } else if (obstructFlags & kObstructRectCollide) {
        // Rectangles that only touch count as overlapping: a hero ending at 140 meets a model
        // starting at 140.
        if (heroRect.right >= screenRect.left && heroRect.left <= screenRect.right &&
            heroRect.bottom >= screenRect.top && heroRect.top <= screenRect.bottom)
            obstructState = kHidesHero;
    }
    // The stamp tells the group's other members that one of them hides the hero. UpdateFade
    // compares it with the current frame number, so the members' checks must come before their
    // fades in a frame.
    if (obstructState == kHidesHero && group && group->obstructFlag) {
        group->obstructStamp = location ? location->frameNumber : 0;
        obstructState = kHiddenWithGroup;
    }
}

// At rate 2.5 and a frame of 0.02 seconds the step is 0.05, or 20 frames for a full fade. A last
// step from 0.98 would reach 1.03 and is held at 1, so fade stays within 0 to 1.
void PlacedModel::StepFade(bool towardOne, float rate, bool atOnce) {
    if (atOnce) {
        fade = towardOne ? 1.0f : 0.0f;
        return;
    }
    const float step = rate * static_cast<float>(frameTime);
    if (towardOne) {
        if (fade > 0.9999f) return;
        fade += step;
        if (fade > 0.9999f) fade = 1.0f;
    } else {
        if (fade < 0.0001f) return;
        fade -= step;
        if (fade < 0.0001f) fade = 0.0f;
    }
}

uint8_t PlacedModel::OwnBuildingLevel() {
    const GroupMemberLink* link = GetGroupLink();  // a sub-model's is its parent's
    return link && link->frameProvider ? link->frameProvider->number : 0;
}

void PlacedModel::UpdateFade() {
    if (!instance) return;
    if (building) {
        const auto* b = static_cast<const Building*>(building.Get());
        // With level 2 open, a model on level 3 fades out while those on levels 1 and 2 stay. An
        // open level of 0 hides nothing.
        obstructState = b->openLevel != 0 && OwnBuildingLevel() > b->openLevel ? kAboveFloor : kNotHiding;
        StepFade(obstructState == kAboveFloor, kFastFadeRate, false);
        if (fade > 0) instance->SetAlpha(1.0f - fade);
        else instance->ResetAlpha();
        return;
    }
    if (!obstructFlags) return;
    if (obstructState == kNotHiding && group && group->obstructFlag && location &&
        group->obstructStamp == location->frameNumber)
        obstructState = kHiddenWithGroup;
    // Fade moves even without kObstructAlpha, because GetFadeAmount reports it to others; only the
    // alpha below depends on that flag.
    StepFade(obstructState != kNotHiding, (obstructFlags & kObstructFast) ? kFastFadeRate : kFadeRate,
             (obstructFlags & kObstructAtOnce) != 0);
    if (!(obstructFlags & kObstructAlpha)) return;
    if (fade <= 0) {
        instance->ResetAlpha();
        return;
    }
    const Mat34 world = instance->GetMatrix();
    if (group && group->obstructFlag) {
        Vec3 base;
        group->GetWorldPosition(base);
        instance->SubMesh::FadeByHeight(world, base.y + group->obstructLow, base.y + group->obstructHigh, fade);
    } else if (definition) {
        // Two heights are packed in one number: 0x00C80032 gives 50 from the low half and 200 from
        // the high half.
        const uint32_t band = definition->ObstructAlphaValue();
        instance->FadeByHeight(world, static_cast<float>(band & 0xFFFF), static_cast<float>(band >> 16), fade);
    }
}

uint8_t PlacedModel::GetCameraFlags() {
    // A mode set in the definition wins both inside and outside buildings. Otherwise a building's
    // member blocks the camera only on levels that UpdateFade leaves visible.
    const uint8_t own = definition ? definition->camCollideMode : 0;
    if (building) {
        if (own) return own;
        const auto* b = static_cast<const Building*>(building.Get());
        return b->openLevel == 0 || OwnBuildingLevel() <= b->openLevel ? kCameraObstacle : 0;
    }
    if (own) return own;
    return (obstructFlags & kObstructCamCollide) ? kCameraCoversView : 0;
}

ObjectContainer* PlacedModel::GetBuildingLevel(int* level, int* second, int* third) {
    GroupMemberLink* link = GetGroupLink();
    if (!link || !link->container || !(link->container->kindMask & kKindBuild)) return nullptr;
    // The second and third answers are filled only when level is asked for too; outside a building
    // none of them is written.
    if (level) {
        const BuildingLevel* record = link->frameProvider;
        *level = record ? record->number : 0;
        if (second) *second = record ? record->openFlag : 0;
        if (third) *third = record ? link->memberTag : 0;
    }
    return link->container;
}
