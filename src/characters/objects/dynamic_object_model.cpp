// How a dynamic object shows itself through its model tree: the per-frame animation and draw state,
// named animations, drawing and shadows, opacity, the time scale of freezing and slowing spells,
// lights, screen points and model effects.

#include <algorithm>
#include <cmath>

#include "app/draw/draw_colours.h"
#include "app/draw/light_manager.h"
#include "app/draw/render_state_string.h"
#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/layer_call_table.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/view_tests.h"
#include "level/navigation_map.h"
#include "level/building.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "world/sky/enviro_preset_table.h"

namespace {

// The neutral value of vertexColour: Render puts it back after each tinted or faded draw, so that
// the colour does not carry over into what is drawn next.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// The pass of a model's alpha-blended parts.
constexpr int kAlphaPass = 8;
// Beyond this fraction of the location's fog range an object casts no shadow.
constexpr float kShadowDistanceFactor = 0.45f;
// The floor of a shadow volume below the model's matrix.
constexpr float kShadowVolumeDepth = 35.0f;
// Lights are looked for around a point this high above the foot point.
constexpr float kLightPointHeight = 25.0f;
constexpr float kLightRadius = 35.0f;
constexpr int kMaxObjectLights = 8;
// A light direction whose horizontal part exceeds this is tipped down to keep shadows short.
constexpr float kMaxHorizontalLight = 0.71f;
// Close to the horizontal limit, so a tipped light falls at about 45 degrees and a shadow on flat
// ground is about as long as its caster is tall (0.71 / 0.7).
constexpr float kClampedLightY = 0.7f;

// White with the given opacity in the top byte: 128 gives 0x80FFFFFF.
uint32_t OpacityColour(uint8_t alpha) { return static_cast<uint32_t>(alpha) * 0x1000000u + 0xFFFFFFu; }

// Every node of a model tree, the node before its children (held items' nodes too).
template <class Visit>
void ForEachNode(ModelNode* node, const Visit& visit) {
    // The node's children are read after the visit, so a visitor must leave the node alive.
    visit(*node);
    for (ModelNode* child : node->children) ForEachNode(child, visit);
}

// The navigation quad the object's walker stands on, if any.
NavQuad* WalkerQuad(const DynamicObject& object) {
    // A triangle may have no quad, so callers must test the result even for an object with a
    // walker.
    return object.walker && object.walker->triangle ? object.walker->triangle->quad : nullptr;
}

}  // namespace

// --- Per-frame animation and draw state ---

void DynamicObject::UpdateTimeScale(float frameSeconds) {
    // A target of zero or more means a ramp is running; -1 means none. The hold waits in the other
    // branch and starts to count down only once the ramp has ended.
    if (timeScaleTarget >= 0.0f) {
        // The transition is the time for a change of one whole unit: with 2 seconds and a frame of
        // 0.1 the step is 0.05. Without a transition the step of 1 covers the whole range from 0
        // to 1 in one frame.
        const float step = timeScaleTransition > 0.0f ? frameSeconds / timeScaleTransition : 1.0f;
        // Landing on the target as soon as it is within one step keeps the scale from overshooting
        // and swinging around it.
        if (std::fabs(timeScaleTarget - timeScale) <= step) {
            timeScale = timeScaleTarget;
            timeScaleTarget = -1.0f;
        } else {
            timeScale += timeScaleTarget > timeScale ? step : -step;
        }
    } else if (timeScaleHold != 0.0f) {
        timeScaleHold -= frameSeconds;
        // The end of the hold starts the ramp back to normal speed with the same transition.
        // Zeroing the hold stops the cycle: once that ramp is done, neither branch runs again.
        if (timeScaleHold <= 0.0f) {
            timeScaleHold = 0.0f;
            timeScaleTarget = 1.0f;
        }
    }
}

// Sets up ramp, hold and ramp back for UpdateTimeScale to play out, and returns the seconds the
// first ramp takes. From 1 to 0.25 with a transition of 2 that is 1.5; an immediate change returns
// 0.
float DynamicObject::ChangeTimeScale(float target, float transition, float total) {
    timeScaleTransition = transition;
    // Two whole transitions come off the total: 5 seconds with a transition of 1 leave a hold of
    // 3.
    timeScaleHold = std::max(total - 2.0f * transition, 0.0f);
    // When the transitions use up the total there is no hold, and the scale and its target stay as
    // they were.
    if (timeScaleHold < 0.0001f) return 0.0f;
    target = std::clamp(target, 0.0f, 1.0f);
    const float difference = std::fabs(target - timeScale);
    if (transition > 0.0f && difference >= 0.001f) {
        timeScaleTarget = target;
        return difference * transition;
    }
    // With no ramp to run the scale jumps, and the hold starts counting at the next
    // UpdateTimeScale.
    timeScale = target;
    timeScaleTarget = -1.0f;
    return 0.0f;
}

// Runs the full update of a frame. The order matters: IsShown reads the alpha that UpdateAlpha has
// just set, and UpdateShadowState reads the translucent flag from the same call.
void DynamicObject::Animate() {
    const float seconds = static_cast<float>(frameTime);
    UpdateTimeScale(seconds);
    // The events of every node come with this object, the tree's owner: a held item's own events
    // sound where its holder stands. An event's strike may get this object deleted at once.
    const WeakRef<DynamicObject> self = this;
    // A false result alone does not end the frame; only the empty weak reference shows that this
    // object is gone, and from then on no member may be touched.
    if (model && !model->Update(timeScale * seconds, static_cast<DynamicObject*>(this)) && !self) return;
    UpdateSounds();
    UpdateFx();
    UpdatePassFlags();
    UpdateAlpha();
    shown = IsShown() ? 1 : 0;
    UpdateShadowState();
}

// The reduced update: time scale, mixer, sounds and effects go on, so a slowing spell still runs
// out. Pass flags, alpha, shown and shadow state keep their last values until Animate runs again.
void DynamicObject::AnimateOffScreen() {
    const float seconds = static_cast<float>(frameTime);
    UpdateTimeScale(seconds);
    const WeakRef<DynamicObject> self = this;
    if (model && !model->UpdateMixer(timeScale * seconds, static_cast<DynamicObject*>(this)) && !self) return;
    UpdateSounds();
    UpdateFx();
}

void DynamicObject::UpdatePassFlags() {
    // The passes are worked out again only after kDirtyPassFlags has been set, so code that
    // changes the model's reflections or effects has to set it.
    if (!(dirtyFlags & kDirtyPassFlags)) return;
    int16_t passes = kOpaqueContent;
    if (model && model->HasReflections()) passes |= kReflectiveContent;
    if (model && model->HasModelEffects()) passes |= kAlphaPass;
    contentFlags = passes;
    dirtyFlags &= static_cast<uint8_t>(~kDirtyPassFlags);
}

void DynamicObject::UpdateShadowState() {
    // With no shadowless states configured, kHiddenNoShadowState is left as it stands rather than
    // cleared.
    if (noShadowStates != 0) {
        if (actionState & noShadowStates)
            hiddenFlags |= kHiddenNoShadowState;
        else
            hiddenFlags &= static_cast<uint8_t>(~kHiddenNoShadowState);
    }
    // This compares the flags as a number, not as a mask: with kHiddenTranslucent or a higher flag
    // set, the distance is not measured and kHiddenFar keeps its old value.
    if (location && hiddenFlags < kHiddenTranslucent) {
        const Vec3& eye = location->camera.Eye();
        const float dx = position.x - eye.x, dy = position.y - eye.y, dz = position.z - eye.z;
        const float reach = location->FogAt(kShadowDistanceFactor);
        if (dx * dx + dy * dy + dz * dz > reach * reach)
            hiddenFlags |= kHiddenFar;
        else
            hiddenFlags &= static_cast<uint8_t>(~kHiddenFar);
    }
    // Any hidden flag skips the shadow geometry. RenderShadow and RenderShadowVolume test the same
    // flags, so the outdated geometry is not drawn.
    if (hiddenFlags != 0 || !model || !model->instance) return;
    const Mat34& world = *GetWorldMatrix();
    // Stencil shadows need a volume with a floor: a model at height 100 has its volume end at 65.
    // Projected shadows need the ground height instead.
    if (stencilShadows) {
        model->UpdateShadowVolumes(world, lightDirection, world.pos.y - kShadowVolumeDepth);
        return;
    }
    // The object's own position serves as the ground when there is no map or no walkable point is
    // found.
    Vec3 ground = position;
    if (location && location->navigationMap) {
        Vec3 below;
        if (location->navigationMap->NearestWalkablePoint(position, &below, nullptr, nullptr)) ground = below;
    }
    model->UpdateProjectedShadows(world, lightDirection, ground.y + 1.0f, 0);
}

// The lower of two opacities wins: the one asked for through targetAlpha and the one the carrying
// quad allows. A hide value of 0.25 gives 191, so a target of 255 drops to 191 while a target of
// 100 stays.
void DynamicObject::UpdateAlpha() {
    uint8_t next = targetAlpha;
    if (const NavQuad* quad = WalkerQuad(*this)) {
        const float fade = quad->CarrierHideValue();
        if (fade > 0.0f) {
            const long faded = std::lround((1.0f - std::min(fade, 1.0f)) * 255.0f);
            next = std::min<uint8_t>(next, static_cast<uint8_t>(faded));
        }
    }
    if (next < 255)
        hiddenFlags |= kHiddenTranslucent;
    else
        hiddenFlags &= static_cast<uint8_t>(~kHiddenTranslucent);
    // The comparison has to come before alpha is overwritten; the model gets a new colour only
    // when the value really changes.
    const bool changed = next != alpha;
    alpha = next;
    if (changed && model) model->SetModelColor(OpacityColour(alpha));
}

// Sets only the target; UpdateAlpha applies it. An opacity of 0.5 gives 128, and 0 gives 1, the
// lowest value stored here, which IsShown already counts as invisible.
void DynamicObject::SetAlpha(float value) {
    const float opacity = std::clamp(value, 0.0f, 1.0f);
    const long rounded = std::lround(opacity * 255.0f + 0.4f);
    targetAlpha = static_cast<uint8_t>(std::clamp(rounded, 1L, 255L));
}

bool DynamicObject::IsShown() {
    if (alpha < 2) return false;
    // The hero, edit mode and an object without a location bypass the storey rules, but not the
    // opacity test before them.
    if (!location || location->editMode || location->hero == this) return true;
    // The leading colons pick the type; without them the name means the member function called on
    // the right.
    const ::BuildingPlace place = BuildingPlace();
    // A part open to the sky is outside: no shown storey hides what stands on it.
    if (!place.building || place.open) return true;
    // This local hides the member of the same name, which Animate sets from the result. With open
    // level 0, only objects on level 1 are shown.
    const int shown = place.building->openLevel;
    if (shown == 0) return place.level == 1;
    if (place.level == shown) return true;
    // On the floor that carries the hero's storey, just below it.
    return shown == place.level + 1 && place.building == location->heroBuilding && (place.stairs & kStairBits);
}

::BuildingPlace DynamicObject::BuildingPlace() const { return BuildingPlaceOf(walker ? walker->triangle : nullptr); }

// --- Animations ---

ModelAnimation* DynamicObject::PlayAnimation(const char* name, float fadeTime, float repeat, float speed,
                                             uint32_t tag1, uint32_t tag2, int32_t low, int32_t high,
                                             bool allSubModels) {
    // The lock is tested first, so a refused animation leaves the running effects alone. Once past
    // it, the effects flagged 1 stop even if there is no model to animate.
    if (animationLock) return nullptr;
    StopFxByFlags(1);
    if (!model) return nullptr;
    return model->PlayAnimation(name, fadeTime, repeat, speed, tag1, tag2, low, high, allSubModels ? 1000 : 0);
}

bool DynamicObject::PlayAnimationSimple(const char* name, float fadeTime, float repeat, float speed) {
    // False means the animation lock is set, there is no model, or the model returned no
    // animation.
    return PlayAnimation(name, fadeTime, repeat, speed, 0, 0, -1, -1, false) != nullptr;
}

void DynamicObject::SetAnimationSpeed(float factor) {
    if (model) model->SetAnimationSpeed(factor);
}

// --- Drawing ---

void DynamicObject::Render(int passBits, int colour, int /*part*/, int /*spare*/) {
    if (!model) return;
    // Bits outside the opaque and blended content are dropped here; the shine is drawn by
    // RenderReflection.
    const int passes = passBits & (kOpaqueContent | kBlendedContent);
    const Mat34& world = *GetWorldMatrix();
    const bool lit = UsesRealTimeLights();
    const uint32_t tint = static_cast<uint32_t>(colour);
    // The frozen look is drawn in the opaque content only and without real-time lights, whatever
    // the object's alpha.
    if (frozenLook) {
        if (!(passes & kOpaqueContent)) return;
        ApplyRenderStateString("cm1");
        if (model->instance) model->instance->RefreshVertices();
        vertexColour = tint;
        model->Render(world, kOpaqueContent, tint, 1.0f, nullptr, 1.0f, false, false);
        vertexColour = kOpaqueWhite;
        return;
    }
    // A colour other than 0 overrides the object's own fading: alpha is not looked at on this
    // path.
    if (tint != 0) {
        vertexColour = tint;
        model->Render(world, passes, tint, 1.0f, nullptr, 1.0f, false, lit);
        vertexColour = kOpaqueWhite;
        return;
    }
    // Only a call for the alpha pass alone takes the fading path below; other calls are drawn with
    // the passes asked for.
    if (alpha == 255 || passes != kAlphaPass) {
        model->Render(world, passes, 0, 1.0f, nullptr, 1.0f, false, lit);
        return;
    }
    if (alpha == 0) return;
    vertexColour = OpacityColour(alpha);
    // The whole model is drawn in this one call: 0x3F replaces the requested passes, and an alpha
    // of 51 gives an opacity of 0.2.
    model->Render(world, 0x3F, 0, static_cast<float>(alpha) / 255.0f, nullptr, 1.0f, false, lit);
    ApplyRenderStateString("cm1");
    vertexColour = kOpaqueWhite;
}

void DynamicObject::RenderReflection(const Mat3& viewRotation, int layerAlpha, float uShift, float vShift) {
    // The shine belongs to the opaque model: a fading object shows none.
    if (!model || alpha != 255 || scale.x == 0.0f) return;
    // The last argument shrinks as the object grows: a scale of 1.5 gives 2. The test for a zero
    // scale above protects this division.
    model->RenderReflections(*GetWorldMatrix(), viewRotation, static_cast<uint8_t>(layerAlpha), uShift, vShift,
                             3.0f / scale.x);
}

void DynamicObject::RenderShadow(uint32_t colour) {
    // The same flags decide whether UpdateShadowState refreshed the shadow this frame.
    if (!model || alpha != 255 || hiddenFlags != 0) return;
    model->RenderProjectedShadows(colour);
}

void DynamicObject::RenderShadowVolume(int frontFaces, int argument) {
    if (!model || alpha != 255 || hiddenFlags != 0) return;
    model->RenderShadowVolumes(frontFaces, argument);
}

void DynamicObject::DrawRadii() {
    if (!model || !model->instance) return;
    const Mat34& world = *GetWorldMatrix();
    float low = 0.0f, high = 0.0f;
    // The cylinders of radius2 and radius3 span the height of the transformed model box, while
    // that of radius is 5 units high and starts at the object's position.
    TransformedHeightRange(model->instance->boxMin, model->instance->boxMax, world, &low, &high);
    const Vec3 bottom = {position.x, low, position.z};
    const Vec3 up = {0.0f, high - low, 0.0f};
    DrawCylinder(bottom, up, radius2, 16, 0x44FF0000u, 0, 0);
    DrawCylinder(position, Vec3{0.0f, 5.0f, 0.0f}, radius, 16, 0x4400FF00u, 0, 0);
    DrawCylinder(bottom, up, radius3, 16, 0x44FFFFFFu, 0, 0);
}

void DynamicObject::DrawSkeletons() {
    if (model) model->DrawSkeletons(*GetWorldMatrix());
}

// --- Lights and screen points ---

void DynamicObject::SelectLights(LightManager* lights) {
    const Vec3 point = {position.x, position.y + kLightPointHeight, position.z};
    if (lights) {
        lights->EnableLightsNear(point, kLightRadius, inAmbientArea, kMaxObjectLights);
        // Relies on UpdateAreaLight having run: it sets inAmbientArea and the colour used here.
        if (inAmbientArea)
            lights->SetAmbientIfChanged(areaAmbient);
        else if (location)
            lights->SetAmbientIfChanged(location->ambientColour.packed);
    }
    Vec3 light = {0.0f, -1.0f, 0.0f};
    // The fallback straight down is assigned again, so anything a failed search wrote into the
    // vector is dropped.
    if (!lights || !lights->GetLightDirectionAt(point, &light, -30.0f)) light = Vec3{0.0f, -1.0f, 0.0f};
    lightDirection = ClampLightDirection(light);
}

// Limits the slant and returns a unit vector. For (0.8, -0.6, 0) the horizontal part shrinks to
// 0.71 and y becomes -0.7, which normalises to about (0.712, -0.702, 0).
Vec3 DynamicObject::ClampLightDirection(Vec3 light) {
    const float horizontal = std::sqrt(light.x * light.x + light.z * light.z);
    if (horizontal > kMaxHorizontalLight) {
        const float shrink = std::sqrt(kMaxHorizontalLight * kMaxHorizontalLight / (horizontal * horizontal));
        light.x *= shrink;
        light.z *= shrink;
        light.y = light.y < 0.0f ? -kClampedLightY : kClampedLightY;
    }
    const float length = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    // A zero vector is returned unchanged instead of being divided by its length.
    if (length > 0.0f) {
        light.x /= length;
        light.y /= length;
        light.z /= length;
    }
    return light;
}

void DynamicObject::PrepareRender(const Vec3& /*cameraPosition*/) { UpdateAreaLight(); }

// Outside an overriding zone only the flag is cleared; areaAmbient keeps its last colour, which
// SelectLights reads only while the flag is set.
void DynamicObject::UpdateAreaLight() {
    const EnviroSetting* zone = location ? location->EnvironmentAt(position.x, position.z) : nullptr;
    if (zone && zone->OverridesLight()) {
        inAmbientArea = 1;
        areaAmbient = zone->lightColour;
    } else {
        inAmbientArea = 0;
    }
}

void DynamicObject::UpdateScreenPoint() {
    if (model) {
        labelPoint = model->boundCenter;
        // Half the height above the centre is the top of an upright model: centre 40 and height 60
        // put the label at 70.
        labelPoint.y += model->boundHeight * 0.5f;
    } else {
        labelPoint = position;
    }
    if (!renderDevice) return;
    // The label point is a world point: the world matrix an earlier object left on the device (the
    // hero's screen rectangle sets his) must not move it.
    renderDevice->SetWorldMatrix(nullptr);
    Vec3 screen = labelPoint;
    WorldToScreen(labelPoint, &screen);
    screenX = screen.x;
    // Turns the vertical axis over: on a device 600 high, 450 becomes 150.
    screenY = static_cast<float>(renderDevice->height) - screen.y;
}

void DynamicObject::UpdateScreenRect() {
    Vec3 min, max;
    Mat34 matrix;
    GetBoundingBox(min, max, matrix);
    // The box is projected through this matrix, which stays on the device afterwards; code that
    // projects world points later has to reset it, as UpdateScreenPoint does.
    if (renderDevice) renderDevice->SetWorldMatrix(matrix);
    ProjectBoxToScreen(min, max, &screenRect);
}

// --- Model effects ---

ModelEffectInstance* DynamicObject::StartModelEffect(const char* name, float duration) {
    return model ? model->AddModelEffect(name, duration) : nullptr;
}

// Finds the effect by name in the object's own layer table; an unknown name gives null and starts
// nothing.
ModelEffectInstance* DynamicObject::CallLayer(const char* name, float duration) {
    if (!model || !layerCalls) return nullptr;
    ModelEffectDefinition* record = layerCalls->Find(name);
    return record ? model->AddModelEffectDefinition(record, duration, false) : nullptr;
}

void DynamicObject::StartModelEffectRecord(ModelEffectDefinition* record, float duration) {
    if (model && record) model->AddModelEffectDefinition(record, duration, false);
}

// Tries the name both as an effect call and as a layer. The layer's result is dropped, so a name
// the table lacks is no error.
void DynamicObject::CallByName(const char* name) {
    StartFxCall(name, 1);
    CallLayer(name, 0.0f);
}

// Stores no flag: it removes model effects from each node of the tree, with the flag passed on to
// the node.
void DynamicObject::SetModelFlagA(uint8_t flag) {
    if (model) ForEachNode(model, [flag](ModelNode& node) { node.RemoveModelEffects(flag); });
}

void DynamicObject::SetModelFlagB(uint8_t flag) {
    if (model) ForEachNode(model, [flag](ModelNode& node) { node.RefreshLayers(flag); });
}
