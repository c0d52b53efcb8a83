// The effects a dynamic object carries (its own, those it places in the level's effect list, and
// through its model tree those on bones), the animation events of its model, and its positional
// sounds.
//
// An ownedFx record owns its instance: the object updates and draws it and deletes it once it has
// finished. A levelFx record only places its instance, which the location's effect list owns; the
// list tells the object through ForgetFxInstance before it deletes a finished one. A list that goes
// with its location (unloaded after the object took a gateway) tells nobody: the record's instance
// then reads null, and the record goes at the object's next use of the list.

#include <algorithm>
#include <cstring>
#include <memory>

#include "characters/objects/dynamic_object.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "fx/core/fx_attachment.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "sound/sound3d.h"
#include "world/location/location.h"

namespace {

// What the model tree places its effects from: the world matrix of the owner at the tree's root.
const Mat34& TopMatrix(DynamicObject& object) {
    if (object.model && object.model->parent) {
        if (GameObject* root = object.model->GetRootOwner()) return *root->GetWorldMatrix();
    }
    return *object.GetWorldMatrix();
}

EffectList* LevelEffects(const DynamicObject& object) {
    return object.location ? object.location->effects : nullptr;
}

// Drawn in the normal view or in the water reflection this frame.
bool ShownInFirstPasses(const GameObject& object) { return object.visibleInPass[0] || object.visibleInPass[1]; }

// The record lets go of its instance and is freed; the instance lives on.
EffectInstance* ReleaseRecord(AttachedFx* record) {
    EffectInstance* instance = record->instance;
    record->instance = nullptr;
    delete record;
    return instance;
}

// A record and the instance it owns end together.
void DestroyOwned(AttachedFx* record) {
    EffectInstance* instance = ReleaseRecord(record);
    if (!instance) return;
    instance->Stop();
    instance->Detach(1);
    instance->ownerObject = nullptr;
    delete instance;
}

// Level records are kept in the order their instances were made, a key that is the same in every
// run; those whose instance is gone are dropped first.
bool InstanceMadeBefore(const AttachedFx* a, const AttachedFx* b) {
    return GameObject::MadeBefore(a->instance, b->instance);
}

void DropGoneLevelFx(std::vector<AttachedFx*>& list) {
    std::erase_if(list, [](AttachedFx* record) {
        if (record->instance) return false;
        delete record;
        return true;
    });
}

std::vector<AttachedFx*>::iterator LevelPlace(std::vector<AttachedFx*>& list, const EffectInstance* instance) {
    DropGoneLevelFx(list);
    return std::lower_bound(list.begin(), list.end(), instance, [](const AttachedFx* record, const EffectInstance* key) {
        return GameObject::MadeBefore(record->instance, key);
    });
}

// The bones an effect event or script names on the model: with one name and a count above 0 the
// second bone lies count places after the first. False when a named bone is missing or there is no
// model to look on.
bool ResolveBoneNames(ModelNode* model, const char* first, const char* second, int32_t count, CalBone** bone1,
                      CalBone** bone2) {
    *bone1 = *bone2 = nullptr;
    if (!first || !*first) return true;
    SkeletalModelInstance* skeleton = model ? model->instance : nullptr;
    if (!skeleton) return false;
    const bool named2 = second && *second;
    if (!named2 && count > 0) {
        *bone1 = skeleton->FindBone(first, bone2, count);
    } else {
        *bone1 = skeleton->FindBone(first);
        if (named2) *bone2 = skeleton->FindBone(second);
    }
    return *bone1 && (!named2 || *bone2);
}

// StopFxIf's test and value, carried through the model tree's untyped data pointer.
struct RecordTest {
    bool (*test)(AttachedFx* record, uint32_t value);
    uint32_t value;
};

bool RunFxTest(AttachedFx* record, void* data) {
    const auto* test = static_cast<const RecordTest*>(data);
    return test->test(record, test->value);
}

bool TagMatches(AttachedFx* record, uint32_t mask) { return mask == 0 || (record->groupFlags & mask) != 0; }
bool StateMatches(AttachedFx* record, uint32_t mask) { return (static_cast<uint32_t>(record->stateFlags) & mask) != 0; }

// StopFxByName's name for its test, set only during the call.
thread_local const char* stoppingName = nullptr;
bool NameMatches(AttachedFx* record, uint32_t) { return !record->name.empty() && record->name == stoppingName; }

}  // namespace

// --- Starting ---

AttachedFx* DynamicObject::StartFx(FxAttachment* definition, const char* name, int32_t callerTag, EffectSetup setup,
                                   void* setupObject, int32_t setupValue, int32_t furtherValue, const char* firstBone,
                                   const char* secondBone) {
    if (!definition || !definition->libraryEntry) return nullptr;
    SkeletalModelInstance* skeleton = model ? model->instance : nullptr;
    CalBone* override1 = skeleton && firstBone ? skeleton->FindBone(firstBone) : nullptr;
    CalBone* override2 = skeleton && secondBone ? skeleton->FindBone(secondBone) : nullptr;
    CalBone* bone1 = override1;
    CalBone* bone2 = override2;
    if (!definition->ResolveBones(skeleton, &bone1, &bone2, override1, override2)) return nullptr;
    std::unique_ptr<EffectInstance> instance = definition->libraryEntry->Instantiate(setup, setupObject, setupValue);
    if (!instance) return nullptr;
    const int mode = instance->free;
    AttachedFx* record = AttachFx(instance.release(), model, bone1, bone2, definition->count, mode);
    if (!record) return nullptr;
    record->rotationFlags = definition->rotationFlags;
    record->rotation = definition->rotation;
    record->stateFlags = definition->stateFlags;
    record->groupFlags = static_cast<uint8_t>(callerTag);
    record->time = static_cast<float>(furtherValue);
    if (name && *name) record->SetName(name);
    return record;
}

void DynamicObject::StartFxList(std::vector<FxAttachment*>& definitions, const char* name, int32_t callerTag,
                                EffectSetup setup, void* setupObject, int32_t setupValue, int32_t furtherValue,
                                const char* firstBone, const char* secondBone) {
    for (size_t i = definitions.size(); i-- > 0;)
        StartFx(definitions[i], name, callerTag, setup, setupObject, setupValue, furtherValue, firstBone, secondBone);
}

int DynamicObject::StartFxListAt(std::vector<FxAttachment*>& definitions, int mode, int32_t callerTag) {
    for (FxAttachment* definition : definitions) {
        if (!definition || !definition->libraryEntry) continue;
        std::unique_ptr<EffectInstance> instance = definition->libraryEntry->Instantiate();
        if (!instance) continue;
        AttachedFx* record = AttachFx(instance.release(), model, definition->bone1, definition->bone2,
                                      definition->count, mode);
        if (!record) continue;
        record->rotationFlags = definition->rotationFlags;
        record->rotation = definition->rotation;
        record->groupFlags = static_cast<uint8_t>(callerTag);
    }
    return static_cast<int>(definitions.size());
}

bool DynamicObject::StartFxCall(const char* name, int32_t callerTag) {
    if (!name) return false;
    // calledFx is sorted by name: any match, then its neighbours of the same name.
    size_t low = 0, high = calledFx.size();
    size_t found = calledFx.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        const int order = FxAttachment::CompareNameKey(name, calledFx[middle].get());
        if (order == 0) {
            found = middle;
            break;
        }
        if (order < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    if (found == calledFx.size()) return false;
    auto start = [&](size_t i) {
        StartFx(calledFx[i].get(), name, callerTag, nullptr, nullptr, 0, 0, nullptr, nullptr);
    };
    start(found);
    for (size_t i = found; i-- > 0 && FxAttachment::CompareNameKey(name, calledFx[i].get()) == 0;) start(i);
    for (size_t i = found + 1; i < calledFx.size() && FxAttachment::CompareNameKey(name, calledFx[i].get()) == 0; ++i)
        start(i);
    return true;
}

void DynamicObject::StartPermanentFxByFlags(uint32_t mask) {
    if (!permanentFx) return;
    // A copy of the pointer: a definition started here could not drop the list, but a clone might.
    std::shared_ptr<FxAttachmentList> list = permanentFx;
    for (size_t i = list->size(); i-- > 0;) {
        FxAttachment* definition = (*list)[i].get();
        if (definition->stateFlags & mask) StartFx(definition, nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
    }
}

AttachedFx* DynamicObject::AttachFx(EffectInstance* instance, ModelNode* node, CalBone* firstBone, CalBone* secondBone,
                                    int32_t count, int mode) {
    if (!instance) return nullptr;
    if (fxParameter != 0.0f && instance->effect) instance->effect->SetModifier(kModifierScale, fxParameter);
    if (firstBone) {
        ModelNode* holder = node ? node : model;
        if (holder) return holder->AttachFx(instance, TopMatrix(*this), firstBone, secondBone, count, mode);
    }
    auto* record = new AttachedFx;
    record->Set(instance, nullptr, nullptr, count);
    record->UpdateTransform(TopMatrix(*this), nullptr);
    instance->ownerObject = this;
    instance->Start();
    // Outside a location there is no list to hand the instance to: the object carries it.
    if (EffectList* list = LevelEffects(*this)) {
        if (mode == 1) {
            levelFx.insert(LevelPlace(levelFx, instance), record);
            list->Add(std::unique_ptr<EffectInstance>(instance));
            return record;
        }
        if (mode == 2) {
            // Left where it started: the level's list keeps it and nobody follows it.
            ReleaseRecord(record);
            instance->Detach(0);
            instance->ownerObject = nullptr;
            list->Add(std::unique_ptr<EffectInstance>(instance));
            return nullptr;
        }
    }
    ownedFx.push_back(record);
    return record;
}

AttachedFx* DynamicObject::AttachFxToBones(EffectInstance* instance, const char* firstBone, const char* secondBone,
                                           int32_t count, int mode) {
    CalBone *bone1 = nullptr, *bone2 = nullptr;
    if (!ResolveBoneNames(model, firstBone, secondBone, count, &bone1, &bone2)) {
        delete instance;
        return nullptr;
    }
    return AttachFx(instance, model, bone1, bone2, count, mode);
}

// --- Stopping and handing over ---

int DynamicObject::StopFxIf(bool (*test)(AttachedFx* record, uint32_t value), uint32_t value) {
    if (!test) return 0;
    int stopped = 0;
    // Owned ones stay until their instance has run out.
    for (size_t i = ownedFx.size(); i-- > 0;) {
        AttachedFx* record = ownedFx[i];
        if (!test(record, value)) continue;
        ++stopped;
        if (record->instance) record->instance->Stop();
    }
    for (size_t i = levelFx.size(); i-- > 0;) {
        AttachedFx* record = levelFx[i];
        if (!test(record, value)) continue;
        ++stopped;
        if (EffectInstance* instance = ReleaseRecord(record)) {
            instance->Stop();
            instance->ownerObject = nullptr;
        }
        levelFx.erase(levelFx.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (model) {
        RecordTest data{test, value};
        stopped += model->StopFxIf(RunFxTest, &data);
    }
    return stopped;
}

void DynamicObject::StopFxByFlags(uint32_t mask) { StopFxIf(TagMatches, mask); }

void DynamicObject::StopFxByName(const char* name) {
    if (!name) return;
    const char* saved = stoppingName;
    stoppingName = name;
    StopFxIf(NameMatches, 0);
    stoppingName = saved;
}

void DynamicObject::StopFxByState(uint32_t mask) { StopFxIf(StateMatches, mask); }

void DynamicObject::StopAllFx() {
    for (AttachedFx* record : ownedFx) DestroyOwned(record);
    ownedFx.clear();
    // Level instances play out in the level's list where the object left them (a burst, an
    // explosion); only one that would never end without its owner is stopped.
    for (AttachedFx* record : levelFx)
        if (EffectInstance* instance = ReleaseRecord(record)) instance->LetGo();
    levelFx.clear();
    if (model) model->DestroyAttachedFx();
}

void DynamicObject::ForgetFxInstance(EffectInstance* instance) {
    if (!instance) return;
    auto at = LevelPlace(levelFx, instance);
    if (at != levelFx.end() && (*at)->instance == instance) {
        instance->Detach(1);
        instance->ownerObject = nullptr;
        ReleaseRecord(*at);
        levelFx.erase(at);
        return;
    }
    if (model) model->RemoveWorldFx(instance);
}

void DynamicObject::ReleaseFx(EffectList* list) {
    SkeletalModelInstance* skeleton = model ? model->instance : nullptr;
    for (AttachedFx*& record : ownedFx) {
        EffectInstance* instance = record->instance;
        if (!instance) continue;
        std::unique_ptr<AttachedFx> copy = list && record->groupFlags ? record->Clone(skeleton) : nullptr;
        if (!copy) {
            instance->Detach(1);
            continue;
        }
        // The running instance plays out in the list; the object keeps a fresh one in its place.
        instance->Detach(0);
        copy->name = record->name;
        if (copy->instance) copy->instance->ownerObject = this;
        instance->ownerObject = nullptr;
        ReleaseRecord(record);
        record = copy.release();
        list->Add(std::unique_ptr<EffectInstance>(instance));
    }
    for (AttachedFx* record : levelFx) {
        if (record->instance) record->instance->Detach(1);
    }
    if (model) model->DetachFx(list);
}

// --- Location changes ---

void DynamicObject::OnAddedToLocation() {
    for (AttachedFx* record : ownedFx) {
        if (record->instance) record->instance->Resume();
    }
    for (AttachedFx* record : levelFx) {
        if (record->instance) record->instance->Resume();
    }
    if (model) model->FinishAttachedFx();
}

void DynamicObject::OnRemovedFromLocation() {
    RemoveWalker();
    StopFxByState(kFxStopOnLeave);
    const bool handOn = ShownInFirstPasses(*this) || keepFxOnRemove != 0;
    ReleaseFx(handOn ? LevelEffects(*this) : nullptr);
}

void DynamicObject::CopyOwnedFx(const DynamicObject& other) {
    SkeletalModelInstance* skeleton = model ? model->instance : nullptr;
    for (const AttachedFx* record : other.ownedFx) {
        // A tagged effect belongs to whoever started it (a spell, an animation event), not to the
        // object's definition.
        if (record->groupFlags != 0) continue;
        std::unique_ptr<AttachedFx> copy = record->Clone(skeleton);
        if (!copy || !copy->instance) continue;
        copy->name = record->name;
        copy->instance->ownerObject = this;
        copy->instance->Start();
        ownedFx.push_back(copy.release());
    }
}

void DynamicObject::ReattachSavedFx(AttachedFx* record) {
    if (!record) return;
    if (!record->instance) {
        delete record;
        return;
    }
    record->groupFlags = 0;
    if (record->bone1 && model) {
        model->AddAttachedFx(record, TopMatrix(*this));
        return;
    }
    record->UpdateTransform(TopMatrix(*this), nullptr);
    record->instance->ownerObject = this;
    record->instance->Start();
    if (record->instance->free != 0) {
        levelFx.push_back(record);  // sorted when relinked
    } else {
        ownedFx.push_back(record);
    }
}

void DynamicObject::RelinkLevelFx() {
    EffectList* list = LevelEffects(*this);
    if (!list) {
        // Nothing would ever delete these instances: they end with their records.
        for (AttachedFx* record : levelFx) DestroyOwned(record);
        levelFx.clear();
    } else {
        for (size_t i = levelFx.size(); i-- > 0;) {
            AttachedFx* record = levelFx[i];
            if (!record->instance) continue;
            if (record->instance->free == 1) {
                list->Add(std::unique_ptr<EffectInstance>(record->instance));
                continue;
            }
            // Not one that follows the object: it stays where it is.
            EffectInstance* instance = ReleaseRecord(record);
            instance->ownerObject = nullptr;
            levelFx.erase(levelFx.begin() + static_cast<std::ptrdiff_t>(i));
            list->Add(std::unique_ptr<EffectInstance>(instance));
        }
        DropGoneLevelFx(levelFx);
        std::sort(levelFx.begin(), levelFx.end(), InstanceMadeBefore);
    }
    if (model) model->RegisterWorldFx();
}

// --- Per frame ---

void DynamicObject::UpdateFx() {
    const Mat34& top = TopMatrix(*this);
    for (size_t i = 0; i < ownedFx.size();) {
        AttachedFx* record = ownedFx[i];
        EffectInstance* instance = record->instance;
        if (record->UpdateTransform(top, nullptr)) {
            if (instance) instance->Update();
        } else {
            if (instance) instance->Stop();
            record->stateFlags |= kFxDontSave;
        }
        if (!instance || instance->state != 0) {
            ownedFx.erase(ownedFx.begin() + static_cast<std::ptrdiff_t>(i));
            DestroyOwned(record);
            continue;
        }
        ++i;
    }
    for (size_t i = levelFx.size(); i-- > 0;) {
        AttachedFx* record = levelFx[i];
        if (record->UpdateTransform(top, nullptr)) continue;
        if (EffectInstance* instance = ReleaseRecord(record)) {
            instance->Stop();
            instance->ownerObject = nullptr;
        }
        levelFx.erase(levelFx.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (model) model->UpdateAttachedFx(top);
}

void DynamicObject::CollectDrawnFx(std::vector<GameObject*>& drawList) {
    if (alpha == 0) return;
    const size_t first = drawList.size();
    for (AttachedFx* record : ownedFx) {
        if (record->instance && record->instance->contentFlags != 0) drawList.push_back(record->instance);
    }
    if (model) model->CollectRenderableFx(drawList);
    if (alpha == 255) return;
    for (size_t i = first; i < drawList.size(); ++i) {
        auto* instance = static_cast<EffectInstance*>(drawList[i]);
        if (instance->effect) instance->effect->ownerAlpha = alpha;
    }
}

// --- Animation events ---

void DynamicObject::OnModelEvent(int32_t type, AnimationEventData* payload, void* argument, int32_t /*ordinal*/) {
    GameObject* root = model ? model->GetRootOwner() : nullptr;
    if (!root) root = this;
    // An invisible object starts nothing; one merely off the screen does, so that its effects are
    // under way when it comes into view.
    const bool active = root->queryable || (location && location->editMode);
    switch (type) {
        case kEventSound: {
            auto* sound = dynamic_cast<SoundEventData*>(payload);
            auto* target = argument ? static_cast<DynamicObject*>(argument) : this;
            if (!active || !sound || !target->location || !ShownInFirstPasses(*target)) return;
            const char* file = sound->ChooseName();
            if (!file) return;
            const float reach = sound->radius != 0 ? static_cast<float>(sound->radius) : 500.0f;
            target->PlaySound3D(file, false, reach, sound->volume, 0, sound->priority, true);
            return;
        }
        case kEventFx: {
            auto* event = dynamic_cast<EffectEventData*>(payload);
            if (!active || !event || !event->Resolve() || !event->effect) return;
            std::unique_ptr<EffectInstance> instance = event->effect->Instantiate();
            if (!instance) return;
            const int mode = instance->free;
            // An effect left in the level where nobody sees it would only cost.
            if (mode == 2 && !ShownInFirstPasses(*this)) return;
            const char* first = event->firstBone.empty() ? nullptr : event->firstBone.c_str();
            const char* second = event->secondBone.empty() ? nullptr : event->secondBone.c_str();
            // From here the tree, the object or the level's list holds the instance, or it is deleted.
            AttachedFx* record = AttachFxToBones(instance.release(), first, second, event->count, mode);
            if (record && event->orientation) {
                record->rotationFlags = event->orientation;
                record->rotation = event->rotation;
            }
            return;
        }
        case kEventFxCall: {
            auto* named = dynamic_cast<NamedEventData*>(payload);
            if (active && named) StartFxCall(named->name.c_str(), 1);
            return;
        }
        case kEventLayer: {
            if (auto* named = dynamic_cast<NamedEventData*>(payload)) StartModelEffect(named->name.c_str(), 0.0f);
            return;
        }
        case kEventLayerCall: {
            if (auto* named = dynamic_cast<NamedEventData*>(payload)) CallLayer(named->name.c_str(), 0.0f);
            return;
        }
        default:
            return;
    }
}

// --- Positional sounds ---

int32_t DynamicObject::PlaySound3D(const char* file, bool loop, float reach, float volume, int32_t priority,
                                   int32_t furtherValue, bool remember) {
    Vec3 at;
    if (!file || !GetRootPosition(at)) return 0;
    const int32_t id = sound3D.Play(file, loop, &at, reach, volume, priority != 0, furtherValue, nullptr);
    if (id != 0 && remember) soundIds.insert(std::lower_bound(soundIds.begin(), soundIds.end(), id), id);
    return id;
}

bool DynamicObject::StopSound3D(int32_t id) {
    sound3D.Stop(id);
    auto at = std::lower_bound(soundIds.begin(), soundIds.end(), id);
    if (at == soundIds.end() || *at != id) return false;
    soundIds.erase(at);
    return true;
}

bool DynamicObject::IsSoundPlaying(int32_t id) { return sound3D.IsPlaying(id); }

void DynamicObject::UpdateSounds() {
    if (soundIds.empty()) return;
    // A sound whose source is gone has ended.
    std::erase_if(soundIds, [this](int32_t id) { return !sound3D.SetSourcePosition(id, position); });
}

void DynamicObject::StopAllSounds() {
    for (int32_t id : soundIds) sound3D.Stop(id);
    soundIds.clear();
}
