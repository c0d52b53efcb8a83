/*
 * Ties one effect to a place in the world: placement, drawing and control are passed on to the
 * effect, while life time, owner, floor and name are kept here. The effect comes from LoadEffect,
 * which reads a file, or from CopyFrom, which clones another instance's. Update then drives it and
 * ends it in two stages, Stop when the life time is up and SetOff once the effect has nothing left
 * to show. WriteSave puts the effect file's name first, so that RestoreFromSave can build the
 * instance before ReadSave fills it in.
 */
#include "fx/core/effect_instance.h"

#include <cstring>

#include "app/shell/frame_loop.h"
#include "characters/objects/dynamic_object.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/parcon.h"
#include "fx/core/create_effect.h"
#include "fx/core/effect.h"
#include "fx/core/effect_library.h"
#include "level/navigation_map.h"
#include "level/navigation_zone.h"
#include "models/nodes/model_node.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of an effect's running part.
constexpr auto kEffectInstanceKeys = MakeKeyTable(
    "effect dyn",
    "*.glow *.part *.light *.trail *.cross *.tube *.bunch *.swave *.rect *.gen *.fx *.shot *.shot2 *.rgen "
    "*.flash *.cont",
    "life",
    "free",
    "rot");
const KeyTableRegistration kEffectInstanceKeysRegistered(kEffectInstanceKeys);

}  // namespace

namespace {

// A floor whose carrier hides more than this hides the effects on it.
constexpr float kHiddenFloor = 0.01f;

}  // namespace

EffectInstance::~EffectInstance() {
    // The zone showing it keeps a plain pointer, which must not outlive the instance.
    if (zone) zone->ForgetEffect(this);
    zone = nullptr;
    // The effect goes while the library entry is still held, since giving back the last use
    // deletes the entry and its prototype. A prototype has no entry itself, and Release ignores
    // null.
    effect.reset();
    effectLibrary.Release(libraryEntry);
}

void EffectInstance::SetPosition(const Vec3& point) {
    if (effect) effect->SetPosition(point);
}

Vec3& EffectInstance::GetPosition(Vec3& out) {
    out = effect ? effect->position : Vec3{0.0f, 0.0f, 0.0f};
    return out;
}

Vec3& EffectInstance::GetScale(Vec3& out) {
    out = Vec3{0.0f, 0.0f, 0.0f};
    return out;
}

void EffectInstance::Render(int groupMask, int colour, int, int) {
    if (!effect) return;
    // Only drawing is skipped: Update has no such test, so a hidden effect keeps running and its
    // life time keeps counting down.
    if (navFloor && navFloor->CarrierHideValue() > kHiddenFloor) return;
    effect->Render(groupMask, static_cast<uint32_t>(colour));
}

// With life 1.0 and frames of 0.4 s, life goes 0.6, 0.2, -0.2; the third call stops the effect and
// sets life to 0, and later calls wait for the effect to run out.
void EffectInstance::Update() {
    if (!effect) return;
    const bool showing = effect->Update();
    if (life != 0.0f) {
        life -= static_cast<float>(frameTime);
        // A time that lands on 0 is up too: 0 would read as no limit from then on.
        if (life <= 0.0f) {
            Stop();
            life = 0.0f;
        }
        // While time is left, an effect that finishes early does not switch the instance off. In
        // the frame of the Stop, showing is also older than the Stop, so the decision waits for
        // the next update.
        return;
    }
    if (!showing && state == 0) SetOff(true);
}

// The caller owns the returned pointer.
GameObject* EffectInstance::Clone() { return CloneInstance().release(); }

std::unique_ptr<EffectInstance> EffectInstance::CloneInstance() const {
    auto copy = std::make_unique<EffectInstance>();
    copy->CopyFrom(*this);
    return copy;
}

void EffectInstance::CopyFrom(const EffectInstance& other) {
    if (other.effect) {
        effect = other.effect->Clone();
        // The clone has to report to this instance, not to the one it was copied from.
        effect->owner = this;
    }
    life = other.life;
    free = other.free;
    rot = other.rot;
    contentFlags = other.contentFlags;
}

// Reached while LoadEffect loads the file, through the owner it sets on the effect beforehand.
bool EffectInstance::ReadInstance(ParconCursor* key) {
    const char* name = key->list ? key->list->Name() : nullptr;
    if (IsKey(name, kEffectInstanceKeys("life"))) {
        life = key->NextFloat(true, 0.0f);
    } else if (IsKey(name, kEffectInstanceKeys("free"))) {
        free = static_cast<int8_t>(key->NextInt(true, 0));
    } else if (IsKey(name, kEffectInstanceKeys("rot"))) {
        // A "rot" without a value still counts as a known key and leaves rot as it was. A number
        // gives 0 or 1, so 7 is stored as 1; for text only a leading capital X, Y or Z has an
        // effect.
        if (!key->IsNextString()) return true;
        key->Next();
        if (key->IsInteger()) {
            rot = key->AsInt(0) != 0 ? 1 : 0;
        } else {
            switch (key->CurrentText()[0]) {
                case 'X': rot = 3; break;
                case 'Y': rot = 5; break;
                case 'Z': rot = 9; break;
                default: break;
            }
        }
    } else {
        return false;
    }
    return true;
}

Location* EffectInstance::GetLocation() {
    GameObject* object = ownerObject;
    if (!object) return location;
    if (object->classFlags & kDynamicObjectClass) {
        auto* owner = static_cast<DynamicObject*>(object);
        if (owner->model && owner->model->parent) {
            GameObject* root = owner->model->GetRootOwner();
            if (root && root != object) return root->GetLocation();
        }
    }
    return object->GetLocation();
}

bool EffectInstance::LoadEffect(const char* path) {
    // Loaded into a local first, so a failure leaves the effect held so far in place.
    std::unique_ptr<Effect> loaded = CreateEffect(path);
    if (!loaded) return false;
    loaded->owner = this;  // the file's "dyn" keys come here
    if (!loaded->LoadFile(path)) return false;
    SetEffect(std::move(loaded));
    return true;
}

void EffectInstance::SetEffect(std::unique_ptr<Effect> newEffect) {
    effect = std::move(newEffect);
    if (!effect) return;
    effect->owner = this;
    effect->Stop();
    // The draw groups are copied because EffectList tests contentFlags without asking the effect.
    // Passing no effect returns above and leaves the old groups standing.
    contentFlags = static_cast<int16_t>(effect->renderGroups);
}

void EffectInstance::Start() {
    stopped = 0;
    if (effect) effect->Start();
}

void EffectInstance::Stop() {
    if (effect) effect->Stop();
}

void EffectInstance::LetGo() {
    ownerObject = nullptr;
    if (life == 0.0f) Stop();
}

void EffectInstance::Resume() {
    if (!effect) return;
    // A timed effect that is still running keeps its course.
    if (effect->stateFlags != 0 && libraryEntry && libraryEntry->prototype->life > 0.0f) return;
    effect->Resume();
}

void EffectInstance::Detach(int removed) {
    if (effect) effect->Detach(removed);
}

void EffectInstance::SetEndPosition(const Vec3& point) {
    if (effect) effect->SetEndPosition(point);
}

void EffectInstance::SetOrientation(const Mat3& rotation) {
    if (effect) effect->SetOrientation(rotation);
}

void EffectInstance::SetName(const char* text) { name = text ? text : ""; }

void EffectInstance::WriteSave(ChunkWriter& writer) const {
    if (!effect) return;
    // Loading into the library moves the file name from the prototype's effect to the entry, so
    // the effect's own name serves only instances without an entry.
    const std::string& file = libraryEntry ? libraryEntry->name : effect->fileName;
    if (file.empty()) return;
    writer.AddString("file", file.c_str());
    writer.BeginList("fx", 0);
    effect->WriteState(writer);
    writer.EndList();
    if (life != 0.0f) writer.AddFloat("life", life);
    // Both values are written when either is set, because ReadSave takes them by position: free at
    // 0, rot at 1.
    if (free != 0 || rot != 0) writer.AddChars(2, "att", free, rot);
    if (!name.empty()) writer.AddString("name", name.c_str());
    if (navFloor) writer.AddInt("path", navFloor->PackedId());
}

void EffectInstance::ReadSave(Chunk* record, Location* where) {
    // "life" and "att" are written only when not 0: without them the effect file's values no longer
    // hold (a timed effect that ran out was saved with no life left).
    life = 0.0f;
    free = rot = 0;
    for (ChunkReader reader(record); !reader.AtEnd(); reader.Next()) {
        Chunk* child = reader.Current();
        if (reader.tag == MakeTag("fx")) {
            if (effect && child->type == 'L') effect->ReadState(child);
        } else if (reader.tag == MakeTag("life")) {
            life = reader.GetFloat(life, false);
        } else if (reader.tag == MakeTag("att")) {
            free = static_cast<int8_t>(reader.IntAt(0, free));
            rot = static_cast<int8_t>(reader.IntAt(1, rot));
        } else if (reader.tag == MakeTag("name")) {
            SetName(reader.GetString("", false));
        } else if (reader.tag == MakeTag("path")) {
            // The floor is saved as a packed id and turned back into a pointer here; without a map
            // it stays unset.
            if (where && where->navigationMap) navFloor = where->navigationMap->QuadFromPackedId(reader.GetInt(0, false));
        }
    }
}

std::unique_ptr<EffectInstance> EffectInstance::RestoreFromSave(Chunk* record, Location* where) {
    const char* file = SavedEffectFile(record);
    std::unique_ptr<EffectInstance> instance = file ? effectLibrary.Instantiate(file) : nullptr;
    if (instance) instance->ReadSave(record, where);
    return instance;
}
