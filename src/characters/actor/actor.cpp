// The actor's construction, copy and destruction, its group, debug lines and instance lines, and the
// process-wide values of the actor file.

#include "characters/actor/actor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "characters/ai/balance.h"
#include "characters/ai/ai_controller.h"
#include "characters/objects/message_binding.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "fx/core/fx_attachment.h"
#include "gui/text/screen_text.h"
#include "items/gui_shop.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "items/magic_item_stacks.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "magic/kinds/mana_shield_magic.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "world/location/location.h"

namespace {

std::string headSpeaksDir;
std::vector<std::unique_ptr<FxAttachment>> stunEffects;

CalBone* BoneOf(ModelNode* model, const std::string& name) {
    if (name.empty() || !model || !model->instance) return nullptr;
    return FindBoneOrReport(model, name.c_str());
}

// The keys of an actor's entry in a location's list of dynamic objects.
constexpr auto kPlacedActorKeys = MakeKeyTable("placed actor", "*.dyn", "dialogs", "hpFactor", "damFactor");
const KeyTableRegistration kPlacedActorKeysRegistered(kPlacedActorKeys);

}  // namespace

Actor::Actor() : experienceBase(gameBalance.experienceBase) {
    kindMask |= kKindActor;
    showOverlay = 1;  // the name label and the health bar
    experience = levelStartExperience = ExperienceForLevel(0.0f);
    nextLevelExperience = ExperienceForLevel(1.0f);
    belief = maxBelief = 25.0f + 5.0f * static_cast<float>(level - 1);
    baseMaxHitPoints = maxHitPoints;
    wantedYaw = yaw;
    path = PathBuffer::Create(kPathCapacity);
}

void Actor::DeleteOwnedItems() {
    ClearNaturalWeapons();
    wieldedWeapon = nullptr;
    for (Item* item : equippedItems) {
        DetachItemModel(item);
        delete item;
    }
    equippedItems.Clear();
    for (Item* item : carriedItems) delete item;
    carriedItems.Clear();
    for (CatchSet* catchSet : catchSets) delete catchSet;
    catchSets.Clear();
    headItem = trunkItem = nullptr;
    for (Item*& ring : rings) ring = nullptr;
    for (auto& set : handSets) set[0] = set[1] = nullptr;
}

Actor::~Actor() {
    // Deleting its spells (a summoning deletes its creature) and its helpers calls out: nothing reads
    // this actor meanwhile, its creatures' and helpers' master links among the rest.
    DropReferences();
    SharedNameList::Release(defaultItemNames);
    defaultItemNames = nullptr;
    summoned.clear();
    // Out of their location before anything goes, without the removal steps that would hide their
    // windows (running scripts over this half-destroyed actor): a removal need not have run for this
    // actor either (a creature its summoner's leaving takes out of the list alone).
    LetCompanionsGo();
    if (walker && walker->path == path) walker->Reset();
    PathBuffer::Free(path);
    path = nullptr;
    // The stacks go first: a scroll leaves its stack as it is deleted.
    delete magicItems;
    magicItems = nullptr;
    DeleteOwnedItems();
    for (Spell* spell : spellBook) delete spell;
    spellBook.Clear();
    activeSpell = castingSpell = nullptr;
    delete equipment;
    equipment = nullptr;
    delete shop;
    shop = nullptr;
    if (aiController == ownAiController) aiController = nullptr;
    delete ownAiController;
    ownAiController = nullptr;
    ReleaseHelpers(false);
    delete speechText;
    speechText = nullptr;
    ClearShieldHitCallback();
    if (groupList) ActorGroupList::RemoveMember(groupList, this);
    groupList = nullptr;
}

GameObject* Actor::Clone() {
    auto* copy = new Actor;
    copy->CopyFrom(*this);
    return copy;
}

void Actor::CopyFrom(const DynamicObject& other) {
    DestructibleObject::CopyFrom(other);
    const auto* source = dynamic_cast<const Actor*>(&other);
    if (!source) return;
    for (int i = 0; i < 4; ++i) {
        attributes[i] = source->attributes[i];
        baseAttributes[i] = source->baseAttributes[i];
    }
    baseMaxHitPoints = source->baseMaxHitPoints;
    // The definition's curve ("expLevel1") goes with the experience bounds drawn on it: a clone left
    // on the configured curve would take its levels at other totals than its bounds show, and every
    // placement after the first of such a definition is a clone.
    experienceBase = source->experienceBase;
    experience = source->experience;
    levelStartExperience = source->levelStartExperience;
    nextLevelExperience = source->nextLevelExperience;
    mana = source->mana;
    maxMana = source->maxMana;
    baseMaxMana = source->baseMaxMana;
    belief = source->belief;
    maxBelief = source->maxBelief;
    stamina = source->stamina;
    maxStamina = source->maxStamina;
    damageBonus = source->damageBonus;
    // Each catch set is copied with its bones looked up again in this actor's skeleton.
    for (CatchSet* catchSet : catchSets) delete catchSet;
    catchSets.Clear();
    for (const CatchSet* from : source->catchSets) {
        auto* copy = new CatchSet(*from);
        copy->bone = BoneOf(model, copy->boneName);
        for (CatchEntry& entry : copy->entries) entry.bone = BoneOf(model, entry.boneName);
        catchSets.Append(copy);
    }
    // The copy owns clones of the natural weapons, wielding the one the source had selected.
    SetNaturalWeapons(source->naturalWeapons.begin(), source->naturalWeapons.count, source->selectedNaturalWeapon);
    for (Spell* spell : spellBook) delete spell;
    spellBook.Clear();
    for (Spell* spell : source->spellBook) spellBook.Append(spell->Clone());
    activeSpell = spellBook.count > 0 ? spellBook[0] : nullptr;
    if (aiController == ownAiController) aiController = nullptr;
    delete ownAiController;
    ownAiController = source->ownAiController ? source->ownAiController->Clone(this) : nullptr;
    aiController = ownAiController;
    wantedYaw = source->wantedYaw;
    rotationSpeed = source->rotationSpeed;
    for (int i = 0; i < 3; ++i) {
        moveSpeeds[i] = source->moveSpeeds[i];
        animSpeedFactors[i] = source->animSpeedFactors[i];
    }
    actorType = source->actorType;
    animationBits = source->animationBits;
    nextBoreTime = source->nextBoreTime;
    boreFrequency = source->boreFrequency;
    canRecoil = source->canRecoil;
    delete equipment;
    equipment = source->equipment ? source->equipment->Clone(this) : nullptr;
    delete shop;
    shop = source->shop ? source->shop->Clone(this) : nullptr;
    RebuildDialogues();
    if (source->defaultItemNames) {
        SharedNameList* shared = SharedNameList::AddRef(source->defaultItemNames);
        SharedNameList::Release(defaultItemNames);
        defaultItemNames = shared;
        for (const std::string& name : defaultItemNames->names) GiveDefaultItem(name.c_str());
    }
    gold = source->gold;
    statsChanged = 1;
    dayTimeMask = source->dayTimeMask;
    lowestDayTimeFactor = source->lowestDayTimeFactor;
    for (int i = 0; i < 4; ++i) dayTimeFactors[i] = source->dayTimeFactors[i];
    immunities = source->immunities;
    for (int i = 0; i < 3; ++i) resistances[i] = source->resistances[i];
    fightDef = source->fightDef;
    fightOff = source->fightOff;
    fightSpell = source->fightSpell;
    aiProfile = source->aiProfile;
    headBoneName = source->headBoneName;
    magicBoneName = source->magicBoneName;
    magicBone2Name = source->magicBone2Name;
    headBone = BoneOf(model, headBoneName);
    magicBone = BoneOf(model, magicBoneName);
    magicBone2 = BoneOf(model, magicBone2Name);
    hpFactor = source->hpFactor;
    damFactor = source->damFactor;
    lowLifeFraction = source->lowLifeFraction;
    lowLifeEvent = source->lowLifeEvent;
    accostFlags = source->accostFlags;
}

void Actor::GiveDefaultItem(const char* path) {
    auto* item = dynamic_cast<Item*>(DynamicObjectManager::CreateByName(path, kKindItem, nullptr));
    if (!item) return;
    item->GenerateProperties(3, 0, 0, 0, 0.0f, 100.0f);
    if (!TakeItem(item, false)) delete item;
}

void Actor::SetGroupList(ActorGroupList* list) {
    if (groupList == list) return;
    if (groupList) ActorGroupList::RemoveMember(groupList, this);
    groupList = list;
    if (list) list->Insert(this);
}

bool Actor::LeaveGroup() {
    if (!groupList) return false;
    SetGroupList(nullptr);
    return true;
}

int Actor::GroupRelation(GameObject* other) {
    const bool leads = groupList && groupList->leader == this;
    if (other == this) return leads ? kRelationSame | kRelationLeader : kRelationSame;
    auto* actor = AsActor(other);
    if (!actor || !groupList || actor->groupList != groupList) return 0;
    return leads ? kRelationSame | kRelationGroup | kRelationLeader : kRelationSame | kRelationGroup;
}

bool Actor::ReadInstance(ParconCursor* cursor) {
    const char* key = cursor && cursor->list ? cursor->list->Name() : nullptr;
    if (!key) return DestructibleObject::ReadInstance(cursor);
    const std::string_view name(key);
    if (name == kPlacedActorKeys("dialogs")) {
        // Into their place by priority, as a save read back puts them: a list left in another order
        // would be written differently after a load.
        while (cursor->Next()) {
            const char* dialogueName = cursor->CurrentText();
            if (Dialogue* dialogue = dialogueName ? notesManager.FindAnyDialogue(dialogueName) : nullptr)
                AddDialogue(dialogue);
        }
    } else if (name == kPlacedActorKeys("hpFactor")) {
        hpFactor = static_cast<uint8_t>(cursor->NextInt(true, 0));
    } else if (name == kPlacedActorKeys("damFactor")) {
        damFactor = static_cast<uint8_t>(cursor->NextInt(true, 0));
    } else {
        return DestructibleObject::ReadInstance(cursor);
    }
    return true;
}

void Actor::WriteInstance(Stream& out) {
    DestructibleObject::WriteInstance(out);
    if (dialogues.count > 0) {
        StreamPrintf(out, "  (dialogs\n");
        // Those the library gave for the actor's name are found through it again, by the same lookup.
        for (Dialogue* dialogue : dialogues)
            if (std::find(dialoguesByName.begin(), dialoguesByName.end(), dialogue) == dialoguesByName.end())
                StreamPrintf(out, "   \"%s\"\n", ParconEscapeQuoted(dialogue->name).c_str());
        StreamPrintf(out, "  )\n");
    }
    if (hpFactor != 0) StreamPrintf(out, "  (hpFactor %d)\n", hpFactor);
    if (damFactor != 0) StreamPrintf(out, "  (damFactor %d)\n", damFactor);
}

void Actor::MoveBy(const Vec3& displacement) {
    DestructibleObject::MoveBy(displacement);
    for (int32_t i = 0; i < path->count; ++i) {
        PathPoint& point = path->points[i];
        point.x += displacement.x;
        point.y += displacement.y;
        point.z += displacement.z;
    }
}

void Actor::RotateAbout(const Vec3& centre, float angle) {
    // The base turns the heading through SetYaw, which would also replace the wanted heading.
    const float wanted = wantedYaw;
    DestructibleObject::RotateAbout(centre, angle);
    wantedYaw = wanted + angle * 57.29578f;
    const float c = std::cos(angle), s = std::sin(angle);
    if (walker) {
        const float x = walker->direction.x, z = walker->direction.z;
        walker->direction.x = x * c - z * s;
        walker->direction.z = x * s + z * c;
    }
    for (int32_t i = 0; i < path->count; ++i) {
        PathPoint& point = path->points[i];
        const float x = point.x - centre.x, z = point.z - centre.z;
        point.x = centre.x + x * c - z * s;
        point.z = centre.z + x * s + z * c;
    }
}

Actor* AsActor(GameObject* object) {
    auto* dynamic = dynamic_cast<DynamicObject*>(object);
    return dynamic && (dynamic->kindMask & DynamicObject::kKindActor) ? static_cast<Actor*>(dynamic) : nullptr;
}

Actor* AsHero(GameObject* object) {
    auto* dynamic = dynamic_cast<DynamicObject*>(object);
    return dynamic && (dynamic->kindMask & kKindHeroBit) ? static_cast<Actor*>(dynamic) : nullptr;
}

void Actor::DeleteBehaviourCommand(BehaviourCommandList* list) {
    if ((stateFlags & kBehaviourRefusingStates) || !aiController) {
        delete list;
        return;
    }
    aiController->SetBehaviour(list);
}

void Actor::ReturnToOwnController() {
    aiController = ownAiController;
    if (aiController) aiController->off = 2;
}

void Actor::SetSecondLeg(const Vec3& point, Area* area, NavQuad* cell) {
    move.stateFlags |= MoveRecord::kSecondLegFollows;
    move.routeLength = move.routeIndex = 0;
    move.moveKind = MoveRecord::kMoveSecondLeg;
    move.finalPoint = point;
    move.finalArea = area;
    move.finalCellId = cell ? cell->PackedId() : -1;
    move.finalLocation = location;
}

void ActorTargetPoint(DynamicObject* object, Vec3& out) {
    if (auto* target = dynamic_cast<DestructibleObject*>(object)) {
        target->ActorTargetPoint(out, nullptr);
    } else {
        out = object->position;
    }
}

void SetHeadSpeaksDir(const char* folder) { headSpeaksDir = folder ? folder : ""; }

const char* HeadSpeaksDir() { return headSpeaksDir.empty() ? nullptr : headSpeaksDir.c_str(); }

void LoadStunEffects(ParconCursor& cursor) {
    stunEffects.clear();
    FxAttachment::ParseList(cursor, stunEffects, nullptr, 0);
}

void ClearStunEffects() { stunEffects.clear(); }

const std::vector<std::unique_ptr<FxAttachment>>& StunEffects() { return stunEffects; }

void RegisterActorMessages() { MessageBinding::Register("OnManaShieldHit", &ManaShieldHit); }

void ReleaseActorMessages() { MessageBinding::Destroy("OnManaShieldHit"); }
