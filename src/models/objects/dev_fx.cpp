/*
 * Keeps a list of effects attached to one placed object and forwards the object's events to them:
 * moves, turns, updates, drawing, visibility and time of day. Effects enter the list through
 * AddEffect while a level entry is read, or as clones in CopyFrom. Both paths end by placing and
 * orienting them, since an effect holds its own position and rotation and does not follow the
 * object by itself. WriteText and ReadKey must agree on the nested fxs and fx layout.
 */
#include "models/objects/dev_fx.h"

#include <cstdio>
#include <cstring>

#include "foundation/files/file_names.h"
#include "foundation/formats/parcon.h"
#include "fx/core/create_effect.h"
#include "fx/core/effect.h"
#include "models/definitions/editor_text_keys.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a placed effect.
constexpr auto kDevFxKeys = MakeKeyTable("location effect", "levels/*",
    "scale",
    "fxs",
    "fx");
const KeyTableRegistration kDevFxKeysRegistered(kDevFxKeys);

}  // namespace

DevFx::DevFx() {
    kindMask |= kKindDevFx;
    editRotateAxes = kRotateX | kRotateY | kRotateZ;
}

// Effects point back to this object through owner, so they are destroyed here, while the object is
// still a complete DevFx.
DevFx::~DevFx() { effects.clear(); }

// The list owns the effect. The returned pointer stays valid when the list grows, because only the
// unique_ptr moves, and it ends when the list is cleared.
Effect* DevFx::AddEffect(const char* fileName, bool start) {
    if (!fileName) return nullptr;
    std::unique_ptr<Effect> effect = CreateEffect(fileName);
    if (!effect) return nullptr;
    effect->owner = this;
    effect->fileName = fileName;  // a missing file must not lose the entry when the level is saved
    effect->LoadFile(fileName);
    if (start) effect->Start();
    effects.push_back(std::move(effect));
    return effects.back().get();
}

// AddEffect does not touch these flags, so this must follow once the list is filled. A time mask
// marked kTimeGiven is kept; otherwise effects with dayTimes 1 and 4 give 5.
void DevFx::RefreshFlags() {
    int flags = kOpaqueContent;
    for (const auto& e : effects) flags |= e->renderGroups;
    contentFlags = static_cast<int16_t>(flags);
    if (!(timeMask & kTimeGiven)) timeMask = GetDefaultTimeMask();
}

void DevFx::PlaceEffects() {
    Vec3 at;
    GetWorldPosition(at);
    for (const auto& e : effects) e->SetPosition(at);
}

// Works on a copy, so the object's own matrix keeps its scale. A row (50, 0, 0) with a world scale
// of 50 becomes (1, 0, 0), which lets effects turn with the marker without being enlarged by it.
void DevFx::OrientEffects() {
    Mat3 rotation = GetWorldMatrix()->rot;
    Vec3 s;
    GetWorldScale(s);
    const float divisors[3] = {s.x, s.y, s.z};
    for (int row = 0; row < 3; ++row) {
        // A flattened axis has no scale to take out: its row stays as it is rather than dividing by 0.
        if (divisors[row] == 0.0f) continue;
        for (int col = 0; col < 3; ++col) rotation.m[row * 3 + col] /= divisors[row];
    }
    for (const auto& e : effects) e->SetOrientation(rotation);
}

void DevFx::OnPositionChanged(int) {
    PlaceEffects();
    OnTransformChanged();
}

// OrientEffects reads the world matrix and the world scale, so it comes after OnTransformChanged.
// The position is not affected and PlaceEffects is not needed.
void DevFx::OnScaleChanged(int) {
    OnTransformChanged();
    OrientEffects();
}

void DevFx::OnAnglesChanged(int) {
    OnTransformChanged();
    OrientEffects();
}

void DevFx::Render(int passBits, int colour, int arg2, int arg3) {
    ModelObject::Render(passBits, colour, arg2, arg3);
    for (const auto& e : effects)
        if (e->renderGroups & passBits) e->Render(passBits, static_cast<uint32_t>(colour));
}

void DevFx::Update() {
    for (const auto& e : effects) e->Update();
}

// Ownership passes to the caller through release; until then the unique_ptr frees the copy if
// CopyFrom throws.
GameObject* DevFx::Clone() {
    auto copy = std::make_unique<DevFx>();
    copy->CopyFrom(*this);
    return copy.release();
}

bool DevFx::CheckVisible() {
    const bool visible = ModelObject::CheckVisible();
    // Without a model the base stores nothing, so the pass's byte may be stale: pass the answer.
    for (const auto& e : effects) {
        if (visible)
            e->IsVisibleThisFrame();
        else
            e->SetVisibleThisFrame(0);
    }
    return visible;
}

void DevFx::PrepareRender(const Vec3& cameraPosition) {
    for (const auto& e : effects) e->SetViewPoint(cameraPosition);
}

const char* DevFx::DebugText(int line, char* buffer, GameObject* /*context*/) {
    if (line == 0) {
        std::snprintf(buffer, kDebugTextSize, "id: %d", id);
        return buffer;
    }
    if (line < 1 || static_cast<size_t>(line) > effects.size()) return nullptr;
    std::snprintf(buffer, kDebugTextSize, "fx: %s", effects[static_cast<size_t>(line) - 1]->fileName.c_str());
    return buffer;
}

// The first effect stands for the whole object, and an empty list gives null. The text belongs to
// that effect's fileName, so it must not be kept beyond the effect's life.
const char* DevFx::GetResourceName() {
    if (effects.empty()) return nullptr;
    return SkipFolder(effects.front()->fileName.c_str());
}

// The buffer must hold at least 7 bytes, the terminator included.
const char* DevFx::GetTypeName(char* buffer) { return std::strcpy(buffer, "DEV_FX"); }

void DevFx::OnDayTimeChanged() {
    for (const auto& e : effects) e->OnDayTimeChanged();
}

// The object is wanted at any time of day that at least one effect wants; with no effects the mask
// is 0.
uint8_t DevFx::GetDefaultTimeMask() {
    uint8_t mask = 0;
    for (const auto& e : effects) mask |= e->dayTimes;
    return mask;
}

void DevFx::AddGeometryCounts(int& vertices, int& faces) {
    for (const auto& e : effects) e->CountGeometry(vertices, faces);
}

void DevFx::CopyFrom(const LevelObject& other) {
    ModelObject::CopyFrom(other);
    const auto* source = dynamic_cast<const DevFx*>(&other);
    // Copying from itself has to stop here, because the clear below would destroy the very effects
    // about to be cloned. A source of another class gives only its model part.
    if (!source || source == this) return;
    startEffects = source->startEffects;
    effects.clear();
    effects.reserve(source->effects.size());
    for (const auto& e : source->effects) {
        std::unique_ptr<Effect> copy = e->Clone();
        // The owner is set before Start so that the clone does not run with a link to the source
        // object.
        copy->owner = this;
        if (startEffects) copy->Start();
        effects.push_back(std::move(copy));
    }
    PlaceEffects();
    OrientEffects();
}

void DevFx::WriteText(FILE* file, int arg) {
    LevelObject::WriteText(file, arg);
    WriteScaleKey(file, scale);
    // With no effects the fxs block is left out entirely, and reading such an entry simply adds
    // none.
    if (effects.empty()) return;
    std::fputs("  (fxs\n", file);
    for (const auto& e : effects) {
        std::fprintf(file, "   (fx \"%s\"\n", ParconEscapeQuoted(e->fileName).c_str());
        e->WriteKeys(file);
        std::fputs("   )\n", file);
    }
    std::fputs("  )\n", file);
}

bool DevFx::ReadKey(ParconCursor& key, Stream* colours) {
    const char* k = key.CurrentText();
    if (k && std::strcmp(k, kDevFxKeys("scale")) == 0) {
        SetScale(ReadScaleKey(key));
        return true;
    }
    if (k && std::strcmp(k, kDevFxKeys("fxs")) == 0) {
        // Items that are not lists, or whose first word is not fx, are skipped without ending the
        // loop. An entry whose file name yields no effect is skipped too, and the rest are still
        // read.
        while (key.Next()) {
            ParconList* item = key.CurrentList();
            if (!item) continue;
            ParconCursor child(item);
            const char* word = child.CurrentText();
            if (!word || std::strcmp(word, kDevFxKeys("fx")) != 0) continue;
            // The rest of the entry overrides the effect file's keys.
            if (Effect* effect = AddEffect(child.NextString(true, nullptr), true)) effect->ReadKeys(child);
        }
        RefreshFlags();
        return true;
    }
    return LevelObject::ReadKey(key, colours);
}

// Position, angles and scale may be read after the fxs key, so the effects are given their final
// place only once the entry is complete.
void DevFx::EndRead() {
    PlaceEffects();
    OrientEffects();
}

void DevFx::OnPlaced() {
    PlaceEffects();
    OrientEffects();
}

// BeginRead calls this before any key is read, so a scale key in the entry overrides the unit
// scale set here. If the model fails to load, the scale is left as it was.
bool DevFx::LoadDefaultModel() {
    if (!LoadModel("data\\models\\dev\\fx\\fx.mdl")) return false;
    SetScale({kUnitScale, kUnitScale, kUnitScale});
    return true;
}
