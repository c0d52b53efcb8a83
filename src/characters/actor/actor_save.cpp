// Saved state of an actor: the chunks written after the destructible object's, what loading clears
// first, how each chunk is read back, the second pass that links objects by id once the whole location
// exists, and the repairs after loading.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/ai_profile_table.h"
#include "events/dialogue/dialogue.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "items/gui_shop.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "items/magic_item_stacks.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "level/path_buffer.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/spells/magic_callback.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "world/location/location.h"

namespace {

// "wpn" values from here on name a hand slot of the active hand set, not a unique id.
constexpr uint32_t kHandSlotBase = 0xFFFFFF00u;
// No order record is kept while the actor is in one of these states.
constexpr uint32_t kOrderFreeStates = 0x3932EC1u;
constexpr int kOrderRecordSize = 40;
// What an actor owns and takes with it when it dies: holograms and damage sources (ground missiles).
constexpr uint32_t kOwnableKinds = kKindHologramBit | kKindGroundMissileBit;

int32_t FloatBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(int32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PutInt(uint8_t* at, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t GetInt(const uint8_t* at) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

// The order record as 40 little-endian bytes, field by field: the layout stays the same whatever the
// compiler does with the structure, and the last field is an object id, never an address.
void EncodeOrder(const Actor::Order& order, uint8_t* out) {
    std::memset(out, 0, kOrderRecordSize);
    PutInt(out + 0, FloatBits(order.point.x));
    PutInt(out + 4, FloatBits(order.point.y));
    PutInt(out + 8, FloatBits(order.point.z));
    PutInt(out + 12, order.targetId);
    PutInt(out + 16, order.kind);
    PutInt(out + 20, FloatBits(order.distance));
    PutInt(out + 24, FloatBits(order.elapsed));
    PutInt(out + 28, order.parameter);
    out[32] = order.noDamage;
    PutInt(out + 36, order.last);
}

void DecodeOrder(const uint8_t* in, Actor::Order& order) {
    order.point = {BitsFloat(GetInt(in + 0)), BitsFloat(GetInt(in + 4)), BitsFloat(GetInt(in + 8))};
    order.targetId = GetInt(in + 12);
    order.kind = GetInt(in + 16);
    order.distance = BitsFloat(GetInt(in + 20));
    order.elapsed = BitsFloat(GetInt(in + 24));
    order.parameter = GetInt(in + 28);
    order.noDamage = in[32];
    order.last = GetInt(in + 36);
}

// Every bit an order's kind is made of: the actor's orders, its casts and the approaches of its AI.
constexpr int32_t kOrderKindBits = Actor::kOrderAttack | Actor::kOrderAttackPoint | Actor::kOrderPickUp |
                                   Actor::kOrderKeepDistance | Actor::kOrderFollow | Actor::kOrderWalk |
                                   Actor::kOrderWait | Actor::kOrderBackwards | Actor::kOrderTalk |
                                   Actor::kOrderUseBox | Actor::kOrderFly | Actor::kOrderCastAtPoint |
                                   Actor::kOrderCastAtActor | Actor::kOrderCastAtObject |
                                   AiController::kApproachToRaise | AiController::kApproachToEngage;

// The order record read back with its numbers checked against the order's values so far. A kind of
// bits no order has, or a target that is no object's id (below 0, or past the ids a game gives) or
// the actor itself, makes an order the actor cannot go on with: the record is refused whole, with a
// warning, and the actor keeps the order it had. The time counts up from 0 while the order runs: one
// far below 0 would keep the order young for ever (a follower hit by its leader would never turn on it).
void LoadOrder(const ChunkReader& reader, const uint8_t* record, Actor::Order& order, int32_t ownId) {
    Actor::Order loaded;
    DecodeOrder(record, loaded);
    if ((loaded.kind & ~kOrderKindBits) != 0) {
        WarnSavedChunk(reader, "the order's kind (0x%x) holds bits no order has; the order is not taken",
                       static_cast<unsigned>(loaded.kind));
        return;
    }
    if (loaded.targetId < 0 || loaded.targetId > kLargestSavedCount) {
        WarnSavedChunk(reader, "the order's target (%d) is no object's id; the order is not taken", loaded.targetId);
        return;
    }
    if (loaded.targetId != 0 && loaded.targetId == ownId) {
        WarnSavedChunk(reader, "the order's target (%d) is the actor itself; the order is not taken", loaded.targetId);
        return;
    }
    constexpr float kFar = kFarthestSavedCoordinate;
    loaded.point = {CheckedSavedFloat(reader, "the order's point x", loaded.point.x, order.point.x, -kFar, kFar),
                    CheckedSavedFloat(reader, "the order's point y", loaded.point.y, order.point.y, -kFar, kFar),
                    CheckedSavedFloat(reader, "the order's point z", loaded.point.z, order.point.z, -kFar, kFar)};
    loaded.distance = CheckedSavedFloat(reader, "the order's distance", loaded.distance, order.distance, -kFar, kFar);
    loaded.elapsed =
        CheckedSavedFloat(reader, "the order's elapsed time", loaded.elapsed, order.elapsed, 0.0f, kLongestSavedTime);
    order = loaded;
}

void DeleteMagicCallback(void* argument) { delete static_cast<MagicCallback*>(argument); }

// The item whose definition the list's first child names, with its own chunks read; null when the
// definition gives no item.
Item* CreateSavedItem(Chunk* list) {
    if (!list || list->type != 'L') return nullptr;
    ChunkReader fields(list);
    const char* definition = fields.GetString(nullptr, false);
    if (!definition) return nullptr;
    fields.Next();
    DynamicObject* object = DynamicObjectManager::CreateByName(definition, DynamicObject::kKindItem, nullptr);
    auto* item = dynamic_cast<Item*>(object);
    if (!item) {
        delete object;
        return nullptr;
    }
    item->LoadState(fields);
    return item;
}

// The natural weapon a saved "wpn" id names when no equipped item carries it. Natural weapons come
// with the actor's definition, not from the save, so their ids are new: the one that already
// carries the id, else the selected one (else the first) takes the saved id as its own.
Item* WieldedNaturalWeapon(Actor& actor, int32_t savedId) {
    for (Item* weapon : actor.naturalWeapons)
        if (weapon && weapon->savedUniqueId == savedId) return weapon;
    Item* weapon = actor.selectedNaturalWeapon;
    if (!weapon || actor.NaturalWeaponIndex(weapon) < 0) weapon = actor.NaturalWeapon(0);
    if (!weapon) return nullptr;
    weapon->savedUniqueId = savedId;
    actor.selectedNaturalWeapon = weapon;
    return weapon;
}

}  // namespace

// --- Save ---

void Actor::SaveState(ChunkWriter& writer) {
    DestructibleObject::SaveState(writer);
    writer.AddInt("lev", level);
    writer.AddInts(2, "exp", experience, points);
    if (GetSide() != 0) writer.AddInt("char", static_cast<int32_t>(GetSide()));
    if (freePoints != 0) writer.AddInt("fpts", freePoints);
    if (wantedYaw != yaw || turnSpeed != rotationSpeed) writer.AddFloats(2, "rot", wantedYaw, turnSpeed);
    if (runWish != 0 || runToggle != 0) writer.AddChars(2, "run", runWish, runToggle);
    static const char* const kAnimationTags[5] = {"fwan", "fran", "swan", "sran", "idan"};
    for (int i = 0; i < 5; ++i)
        if (!animationNames[i].empty()) writer.AddString(kAnimationTags[i], animationNames[i].c_str());
    // The walking bit, as the path follower reads it: a run (6), an approach (0x22) and a script's
    // walk (0x8002) go on after loading, not only a plain walk.
    if ((actionState & kActionWalking) && path && path->count > 0 && location) {
        writer.BeginList("walk", 0);
        writer.AddFloats(2, "spee", moveSpeed, speedFactor);
        writer.AddShort("maxD", pathSearchStep);
        writer.AddChars(4, "para", movingBackwards, wandering, trimHiddenPath, 0);
        const PathPoint& last = path->points[path->count - 1];
        const float destination[3] = {last.x, last.y, last.z};
        writer.AddVec3("dest", destination);
        writer.AddFloat("time", walkTime);
        writer.EndList();
    }
    if (activeHandSet != 0) writer.AddChar("aHan", activeHandSet);
    // Items in the hand sets too: nothing else keeps them, and "wpn" names their slot.
    for (Item* item : equippedItems) {
        writer.BeginList("iAtt", 0);
        item->SaveState(writer);
        writer.EndList();
    }
    for (Item* item : carriedItems) {
        writer.BeginList("iInv", 0);
        item->SaveState(writer);
        writer.EndList();
    }
    for (int32_t i = 0; i < naturalWeapons.count; ++i) {
        const Item* item = naturalWeapons[i];
        const Weapon* weapon = AsWeapon(naturalWeapons[i]);
        writer.AddInts(6, "stdW", i, FloatBits(item->valueRange.low), FloatBits(item->valueRange.high),
                       FloatBits(weapon ? weapon->attackDistance : 0.0f), FloatBits(weapon ? weapon->reach : 0.0f),
                       FloatBits(weapon ? weapon->hitRange : 0.0f));
    }
    // The hand slot of the active set that holds the item; -1 when it sits in none.
    const auto handSlotOf = [this](const Item* item) {
        const int32_t set = ActiveHandSet();
        if (!item || set < 0) return -1;
        if (handSets[set][0] == item) return 0;
        if (handSets[set][1] == item) return 1;
        return -1;
    };
    const int32_t wieldedSlot = handSlotOf(wieldedWeapon);
    if (selectedNaturalWeapon && wieldedSlot >= 0) writer.AddInt("wpnS", wieldedSlot);
    if (wieldedWeapon)
        writer.AddInt("wpn", wieldedSlot >= 0 ? static_cast<int32_t>(kHandSlotBase + static_cast<uint32_t>(wieldedSlot))
                                              : wieldedWeapon->savedUniqueId);
    if (preferredWeaponTag != 0) writer.AddInt("wpc", static_cast<int32_t>(preferredWeaponTag));
    if (animationVariants[0] != 0) writer.AddInt("ai2", static_cast<int32_t>(animationVariants[0]));
    if (animationVariants[1] != 0) writer.AddInt("ai2F", static_cast<int32_t>(animationVariants[1]));
    if (aimVariant != 0) writer.AddInt("aAng", static_cast<int32_t>(aimVariant));
    writer.AddFloat("idlT", idleTime);
    if (weaponGlowShown != 0) writer.AddChar("misV", weaponGlowShown);
    // By the order and the state alone, for a helper kept off the map as well.
    if (order.kind != 0 && !(actionState & kOrderFreeStates)) {
        uint8_t record[kOrderRecordSize];
        EncodeOrder(order, record);
        writer.AddRaw(kOrderRecordSize, "goTg", record);
    }
    // By their bits too: an attack or a wait under a script or the AI keeps its flags and its time.
    if ((actionState & kActionAttacking) && attackFlags != 0) writer.AddChar("aTyp", attackFlags);
    if (actionState & kActionWaiting) writer.AddFloat("wait", orderTimer);
    if (aiController) {
        writer.BeginList("ai", 0);
        aiController->Save(writer);
        writer.EndList();
    }
    if (equipment) {
        writer.BeginList("inv", 0);
        equipment->WriteSave(writer);
        writer.EndList();
    }
    if (shop) {
        writer.BeginList("shop", 0);
        shop->WriteSave(writer);
        writer.EndList();
    }
    if (hpFactor != 0) writer.AddByte("hpF", hpFactor);
    if (damFactor != 0) writer.AddByte("damF", damFactor);
    if (baseMaxHitPoints != maxHitPoints) writer.AddFloat("hpMB", baseMaxHitPoints);
    if (lowLifeFraction > 0.0f) writer.AddInts(2, "hpLi", FloatBits(lowLifeFraction), lowLifeEvent);
    if (maxMana != 0.0f) writer.AddFloats(3, "mana", mana, maxMana, baseMaxMana);
    if (maxBelief != 0.0f) {
        if (belief != maxBelief) writer.AddFloats(2, "beli", belief, maxBelief);
        else writer.AddFloat("beli", belief);
    }
    if (maxStamina != 0.0f) {
        if (stamina != maxStamina) writer.AddFloats(2, "stam", stamina, maxStamina);
        else writer.AddFloat("stam", stamina);
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
        Actor* helper = helpers[slot];
        if (!helper) continue;
        const bool placed = helper->location != nullptr;
        writer.BeginList("help", 0);
        writer.AddChars(2, "help", slot, placed ? 1 : 0);
        if (placed) writer.AddInt("id", helper->id);
        else helper->SaveState(writer);
        writer.EndList();
    }
    if (gold != 0) writer.AddInt("gold", gold);
    if (movementLocked != 0) writer.AddChar("wDis", movementLocked);
    if (extraArmourTime != 0.0f) writer.AddFloat("exAr", extraArmourTime);
    if (spellBook.count > 0) {
        writer.BeginList("mags", 0);
        for (const Spell* spell : spellBook) {
            writer.BeginList("mag", 0);
            spell->WriteSave(writer);
            writer.EndList();
        }
        writer.EndList();
    }
    if (activeSpell) writer.AddInts(2, "aMag", static_cast<int32_t>(activeSpell->form), SpellCodeValue(*activeSpell));
    if (castingSpell)
        writer.AddInts(2, "eMag", static_cast<int32_t>(castingSpell->form), SpellCodeValue(*castingSpell));
    if (lastSpellId != 0) writer.AddInt("spel", lastSpellId);
    // A creature or an owned object that is gone is none to save.
    std::vector<int32_t> creatureIds;
    for (const Actor* creature : summoned)
        if (creature) creatureIds.push_back(creature->id);
    if (!creatureIds.empty()) writer.AddIntArray(static_cast<int>(creatureIds.size()), "demo", creatureIds.data());
    if (activeSkills[0] || activeSkills[1] || activeSkills[2]) {
        int32_t ids[3];
        for (int i = 0; i < 3; ++i) ids[i] = activeSkills[i] ? activeSkills[i]->id : 0;
        writer.AddIntArray(3, "aSkl", ids);
    }
    if (manaShieldRatio != 0.0f) writer.AddFloats(2, "ms", manaShieldRatio, BitsFloat(manaShieldSpellId));
    if (const char* name = ManaShieldHitHandlers.FindName(shieldHitCallback.function)) {
        writer.BeginList("mscb", 0);
        writer.AddString("func", name);
        if (shieldHitCallback.argument) {
            writer.BeginList("par", 0);
            static_cast<MagicCallback*>(shieldHitCallback.argument)->WriteState(writer);
            writer.EndList();
        }
        writer.EndList();
    }
    if (idleChangeLock != 0) writer.AddChar("foAn", idleChangeLock);
    if (dialogues.count > 0) {
        writer.BeginList("dial", 0);
        for (const Dialogue* entry : dialogues) writer.AddString("name", entry->name.c_str());
        writer.EndList();
    }
    if (!speechKey.empty()) writer.AddString("hstr", speechKey.c_str());
    if (showNameLabel != 0) writer.AddChar("drwN", showNameLabel);
    if (baseAttributes[0] != 0 || baseAttributes[1] != 0 || baseAttributes[2] != 0 || baseAttributes[3] != 0)
        writer.AddShortArray(4, "ptsb", baseAttributes);
    if (StatusRunning()) writer.AddFloat("df", statusTime);
    if (poison) writer.AddFloats(2, "pois", poison->damagePerSecond, poison->timeLeft);
    std::vector<int32_t> ownedIds;
    for (const DynamicObject* object : ownedObjects)
        if (object) ownedIds.push_back(object->id);
    if (!ownedIds.empty()) writer.AddIntArray(static_cast<int>(ownedIds.size()), "holo", ownedIds.data());
    if (alwaysUpdate != 0) writer.AddChar("updA", alwaysUpdate);
    if (questGiver != 0) writer.AddChar("!", questGiver);
}

// --- Load ---

void Actor::LoadState(ChunkReader& reader) {
    if (!aiProfile) AttachProfile();
    if (aiProfile) aiProfile->ApplyOwn(this);

    gold = 0;
    const bool locked = animationLock != 0;
    animationLock = 1;  // stop wielding without replaying an animation
    Unwield(nullptr, false);
    animationLock = locked ? 1 : 0;
    for (Item* item : equippedItems) {
        DetachItemModel(item);
        item->ClearOwner(this);
        delete item;
    }
    equippedItems.Clear();
    for (Item* item : carriedItems) {
        item->ClearOwner(this);
        delete item;
    }
    carriedItems.Clear();
    delete magicItems;
    magicItems = nullptr;
    if (shop) shop->ClearPlaces();

    activeSpell = castingSpell = nullptr;
    for (Spell* spell : spellBook) delete spell;
    spellBook.Clear();
    lastSpellId = 0;

    for (auto& set : handSets) set[0] = set[1] = nullptr;
    activeHandSet = 0;
    headItem = trunkItem = nullptr;
    for (Item*& ring : rings) ring = nullptr;

    aiController = nullptr;
    statsChanged = 0;
    // "rot" is written only when the turn speed differs from the rotation speed.
    turnSpeed = rotationSpeed;

    Chunk* list = reader.List();
    DestructibleObject::LoadState(reader);
    // "hpMB" is written only when the base maximum differs from the maximum: without it they are
    // equal, not what the profile applied above rolled.
    bool baseMaximumSaved = false;
    for (ChunkReader scan(list); !scan.AtEnd() && !baseMaximumSaved; scan.Next())
        baseMaximumSaved = scan.tag == MakeTag("hpMB");
    if (!baseMaximumSaved) baseMaxHitPoints = maxHitPoints;
}

bool Actor::LoadStateChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    Chunk* chunk = reader.Current();
    const bool isList = chunk && chunk->type == 'L';
    if (tag == MakeTag("lev")) {
        level = SavedIntAt(reader, 0, level, 0, kHighestSavedLevel);
    } else if (tag == MakeTag("exp")) {
        experience = SavedIntAt(reader, 0, experience, 0, kLargestSavedCount);
        points = SavedIntAt(reader, 1, points, 0, kLargestSavedCount);
    } else if (tag == MakeTag("char")) {
        SetSide(static_cast<uint32_t>(reader.IntAt(0, 0)));
    } else if (tag == MakeTag("fpts")) {
        freePoints = SavedIntAt(reader, 0, 0, 0, kLargestSavedCount);
    } else if (tag == MakeTag("rot")) {
        wantedYaw = SavedFloatAt(reader, 0, wantedYaw, -kWidestSavedAngle, kWidestSavedAngle);
        turnSpeed = SavedFloatAt(reader, 1, turnSpeed, -kWidestSavedAngle, kWidestSavedAngle);
    } else if (tag == MakeTag("run")) {
        runWish = reader.IntAt(0, 0) != 0 ? 1 : 0;
        runToggle = static_cast<uint8_t>(reader.IntAt(1, 0));
    } else if (tag == MakeTag("fwan") || tag == MakeTag("fran") || tag == MakeTag("swan") || tag == MakeTag("sran") ||
               tag == MakeTag("idan")) {
        const int index = tag == MakeTag("fwan") ? 0 : tag == MakeTag("fran") ? 1 : tag == MakeTag("swan") ? 2
                          : tag == MakeTag("sran")                             ? 3
                                                                              : 4;
        const char* name = reader.GetString(nullptr, false);
        animationNames[index] = name ? name : "";
    } else if (tag == MakeTag("walk")) {
        if (isList && location) LoadWalk(chunk);
    } else if (tag == MakeTag("aHan")) {
        SelectHandSet(reader.IntAt(0, 0));
    } else if (tag == MakeTag("iAtt") || tag == MakeTag("iInv")) {
        if (Item* item = CreateSavedItem(chunk)) {
            item->SetOwner(this);
            item->AfterLoad();
            if (tag == MakeTag("iAtt")) {
                ItemListInsert(equippedItems, item);
                RestorePlace(item);
            } else {
                ItemListInsert(carriedItems, item);
            }
        }
    } else if (tag == MakeTag("stdW")) {
        if (Item* item = NaturalWeapon(reader.IntAt(0, -1))) {
            item->valueRange.low = BitsFloat(reader.IntAt(1, FloatBits(item->valueRange.low)));
            item->valueRange.high = BitsFloat(reader.IntAt(2, FloatBits(item->valueRange.high)));
            if (Weapon* weapon = AsWeapon(item)) {
                weapon->attackDistance = BitsFloat(reader.IntAt(3, FloatBits(weapon->attackDistance)));
                weapon->reach = BitsFloat(reader.IntAt(4, FloatBits(weapon->reach)));
                weapon->hitRange = BitsFloat(reader.IntAt(5, FloatBits(weapon->hitRange)));
                // The restored damage reaches the weapon's own spell too.
                weapon->ApplyDamageToSpell();
            }
        }
    } else if (tag == MakeTag("wpnS")) {
        const int32_t slot = reader.IntAt(0, -1);
        if (ActiveHandSet() >= 0 && (slot == 0 || slot == 1)) selectedNaturalWeapon = handSets[activeHandSet][slot];
    } else if (tag == MakeTag("wpn")) {
        const auto value = static_cast<uint32_t>(reader.IntAt(0, 0));
        Item* weapon = nullptr;
        if (value < kHandSlotBase) {
            const int32_t at = ItemListFind(equippedItems, static_cast<int32_t>(value), true);
            weapon = at >= 0 ? equippedItems[at] : WieldedNaturalWeapon(*this, static_cast<int32_t>(value));
        } else if (ActiveHandSet() >= 0 && value - kHandSlotBase <= 1) {
            // Wielded only: the item in the hand is no natural weapon ("wpnS" restores the selection).
            weapon = handSets[activeHandSet][value - kHandSlotBase];
        }
        wieldedWeapon = weapon;
        const Weapon* wielded = AsWeapon(weapon);
        weaponTag = wielded ? wielded->animCode : 0;
    } else if (tag == MakeTag("wpc")) {
        preferredWeaponTag = static_cast<uint32_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("ai2")) {
        animationVariants[0] = static_cast<uint32_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("ai2F")) {
        animationVariants[1] = static_cast<uint32_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("aAng")) {
        aimVariant = static_cast<uint32_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("idlT")) {
        idleTime = SavedFloatAt(reader, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
    } else if (tag == MakeTag("misV")) {
        weaponGlowShown = static_cast<uint8_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("goTg")) {
        // A short record is refused whole: half an order is worse than none.
        uint8_t record[kOrderRecordSize];
        if (chunk && chunk->type != 'L' && reader.CopyData(record, kOrderRecordSize) == kOrderRecordSize)
            LoadOrder(reader, record, order, fileId);
    } else if (tag == MakeTag("aTyp")) {
        attackFlags = static_cast<uint8_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("wait")) {
        orderTimer = SavedFloatAt(reader, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
    } else if (tag == MakeTag("ai")) {
        if (ownAiController && isList) {
            ownAiController->Load(chunk);
            aiController = ownAiController;
        }
    } else if (tag == MakeTag("inv")) {
        if (equipment && isList) equipment->ReadSave(chunk);
    } else if (tag == MakeTag("shop")) {
        if (shop && isList) shop->ReadSave(chunk);
    } else if (tag == MakeTag("hpF")) {
        hpFactor = static_cast<uint8_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("damF")) {
        damFactor = static_cast<uint8_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("hpMB")) {
        baseMaxHitPoints = SavedFloatAt(reader, 0, baseMaxHitPoints, 0.0f, kLargestSavedStat);
    } else if (tag == MakeTag("hpLi")) {
        lowLifeFraction = BitsFloat(reader.IntAt(0, 0));
        lowLifeEvent = reader.IntAt(1, 0);
    } else if (tag == MakeTag("mana")) {
        mana = SavedFloatAt(reader, 0, mana, -kLargestSavedStat, kLargestSavedStat);
        maxMana = SavedFloatAt(reader, 1, maxMana, 0.0f, kLargestSavedStat);
        baseMaxMana = SavedFloatAt(reader, 2, baseMaxMana, 0.0f, kLargestSavedStat);
    } else if (tag == MakeTag("beli") || tag == MakeTag("stam")) {
        float& current = tag == MakeTag("beli") ? belief : stamina;
        float& maximum = tag == MakeTag("beli") ? maxBelief : maxStamina;
        current = SavedFloatAt(reader, 0, current, -kLargestSavedStat, kLargestSavedStat);
        maximum = reader.valueCount > 1 ? SavedFloatAt(reader, 1, maximum, 0.0f, kLargestSavedStat) : current;
    } else if (tag == MakeTag("help")) {
        // A helper standing in the location is linked once every object of it exists.
        if (isList && LoadHelper(chunk)) deferredChunks = reader.List();
    } else if (tag == MakeTag("gold")) {
        // The purse holds no debt.
        gold = SavedIntAt(reader, 0, 0, 0, INT32_MAX);
    } else if (tag == MakeTag("wDis")) {
        movementLocked = reader.IntAt(0, 0) != 0 ? 1 : 0;
    } else if (tag == MakeTag("exAr")) {
        extraArmourTime = SavedFloatAt(reader, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
    } else if (tag == MakeTag("mags")) {
        if (isList) {
            const NavigationMap* map = location ? location->navigationMap : nullptr;
            for (ChunkReader spells(chunk); !spells.AtEnd(); spells.Next()) {
                if (spells.tag != MakeTag("mag")) continue;
                Spell* spell = Spell::RestoreFromSave(spells.Current(), map);
                if (!spell) continue;
                spell->LinkItemMagic(true);
                spellBook.Append(spell);
            }
        }
    } else if (tag == MakeTag("aMag")) {
        activeSpell = FindSpell(reader.IntAt(0, 0), static_cast<uint32_t>(reader.IntAt(1, 0)));
    } else if (tag == MakeTag("eMag")) {
        const int32_t form = reader.IntAt(0, 0);
        const auto code = static_cast<uint32_t>(reader.IntAt(1, 0));
        castingSpell = FindSpell(form, code);
        // A creature that raises its dead casts the resurrection its mind carries, which no book holds.
        Spell* raising = aiController ? aiController->resurrectSpell.get() : nullptr;
        if (!castingSpell && raising && raising->form == form && SpellCodeValue(*raising) == code) castingSpell = raising;
    } else if (tag == MakeTag("spel")) {
        lastSpellId = reader.IntAt(0, 0);
    } else if (tag == MakeTag("demo") || tag == MakeTag("holo")) {
        deferredChunks = reader.List();
    } else if (tag == MakeTag("aSkl")) {
        for (uint32_t slot = 0; slot < 3; ++slot) {
            const int32_t skillId = reader.IntAt(slot, 0);
            activeSkills[slot] = skillId != 0 ? FindSkill(skillId) : nullptr;
        }
    } else if (tag == MakeTag("ms")) {
        // Mana a point of damage costs.
        manaShieldRatio = SavedFloatAt(reader, 0, 0.0f, 0.0f, kLargestSavedStat);
        manaShieldSpellId = FloatBits(reader.FloatAt(1, 0.0f));
    } else if (tag == MakeTag("mscb")) {
        if (isList) LoadShieldCallback(chunk);
    } else if (tag == MakeTag("foAn")) {
        idleChangeLock = reader.IntAt(0, 0) != 0 ? 1 : 0;
    } else if (tag == MakeTag("dial")) {
        if (isList)
            for (ChunkReader names(chunk); !names.AtEnd(); names.Next())
                if (names.tag == MakeTag("name")) AddDialogueByName(names.GetString(nullptr, false));
    } else if (tag == MakeTag("hstr")) {
        const char* key = reader.GetString(nullptr, false);
        SayText(key);
        if (key) speechKey = key;
    } else if (tag == MakeTag("drwN")) {
        showNameLabel = static_cast<uint8_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("ptsb")) {
        // Field by field; a short element leaves the attributes it lacks as they were.
        for (uint32_t i = 0; i < 4 && i < reader.valueCount; ++i)
            baseAttributes[i] = static_cast<int16_t>(reader.IntAt(i, baseAttributes[i]));
    } else if (tag == MakeTag("df")) {
        statusActive = 1;
        statusTime = SavedFloatAt(reader, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
    } else if (tag == MakeTag("pois")) {
        poison = std::make_unique<PoisonRecord>();
        poison->damagePerSecond = SavedFloatAt(reader, 0, 0.0f, -kLargestSavedStat, kLargestSavedStat);
        poison->timeLeft = SavedFloatAt(reader, 1, 0.0f, -kLongestSavedTime, kLongestSavedTime);
    } else if (tag == MakeTag("updA")) {
        alwaysUpdate = static_cast<uint8_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("!")) {
        questGiver = reader.IntAt(0, 0) != 0 ? 1 : 0;
    } else {
        return DestructibleObject::LoadStateChunk(reader);
    }
    return true;
}

void Actor::LoadWalk(Chunk* list) {
    for (ChunkReader walk(list); !walk.AtEnd(); walk.Next()) {
        const uint32_t tag = walk.tag;
        if (tag == MakeTag("spee")) {
            moveSpeed = SavedFloatAt(walk, 0, moveSpeed, 0.0f, kFarthestSavedCoordinate);
            speedFactor = SavedFloatAt(walk, 1, speedFactor, 0.0f, kFastestSavedSpeed);
        } else if (tag == MakeTag("maxD")) {
            pathSearchStep = static_cast<int16_t>(walk.IntAt(0, pathSearchStep));
        } else if (tag == MakeTag("para")) {
            movingBackwards = static_cast<uint8_t>(walk.IntAt(0, 0));
            wandering = static_cast<uint8_t>(walk.IntAt(1, 0));
            trimHiddenPath = static_cast<uint8_t>(walk.IntAt(2, 0));
        } else if (tag == MakeTag("par1")) {
            // The older form: the search step as two bytes, low first.
            pathSearchStep = static_cast<int16_t>((walk.IntAt(0, 0) & 0xFF) | ((walk.IntAt(1, 0) & 0xFF) << 8));
            movingBackwards = static_cast<uint8_t>(walk.IntAt(2, 0));
            wandering = static_cast<uint8_t>(walk.IntAt(3, 0));
        } else if (tag == MakeTag("dest")) {
            FindPathToPoint(SavedVec3At(walk, 0, position, -kFarthestSavedCoordinate, kFarthestSavedCoordinate),
                            pathSearchStep);
        } else if (tag == MakeTag("time")) {
            walkTime = SavedFloatAt(walk, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
        }
    }
}

bool Actor::LoadHelper(Chunk* list) {
    ChunkReader fields(list);
    if (fields.AtEnd() || fields.tag != MakeTag("help")) return false;
    const int32_t slot = fields.IntAt(0, -1);
    if (slot < 0 || slot > 1) return false;
    if (fields.IntAt(1, 0) != 0) return true;
    if (!location) return false;
    fields.Next();
    DynamicObject* object = DynamicObjectManager::CreateFromChunk(fields, DynamicObject::kKindActor, nullptr);
    auto* helper = dynamic_cast<Actor*>(object);
    if (!helper) {
        delete object;
        return false;
    }
    // A helper kept off the map stands in no location, so it has no runtime id: one would keep the
    // location from ever taking it in.
    if (helper->id != 0) {
        ChunkReader at(list);
        while (!at.AtEnd() && at.tag != MakeTag("id")) at.Next();
        WarnSavedChunk(at, "a helper kept off the map has no id; %d is refused", helper->id);
        helper->id = helper->fileId = 0;
    }
    // A helper kept off the map belongs to its master: a second chunk for the slot replaces it.
    Actor* previous = helpers[slot];
    if (previous && !previous->location && previous->master == this) delete previous;
    helpers[slot] = helper;
    helper->master = this;
    return false;
}

void Actor::LoadShieldCallback(Chunk* list) {
    ChunkReader fields(list);
    ShieldHitFunction function = nullptr;
    void* argument = nullptr;
    for (; !fields.AtEnd(); fields.Next()) {
        if (fields.tag == MakeTag("func")) {
            function = ManaShieldHitHandlers.Find(fields.GetString(nullptr, false));
            if (!function) return;
        } else if (fields.tag == MakeTag("par") && function) {
            delete static_cast<MagicCallback*>(argument);
            argument = MagicCallback::RestoreFromSave(fields.Current(), 0);
        }
    }
    if (function) SetShieldHitCallback(function, argument, argument ? DeleteMagicCallback : nullptr);
}

bool Actor::LoadDeferredChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    Chunk* chunk = reader.Current();
    DynamicObjectManager* objects = location ? location->dynamicObjects : nullptr;
    const auto find = [objects](int32_t objectId) -> DynamicObject* {
        return objects && objectId != 0 ? objects->FindById(objectId) : nullptr;
    };
    if (tag == MakeTag("help")) {
        if (!chunk || chunk->type != 'L') return true;
        ChunkReader fields(chunk);
        if (fields.AtEnd() || fields.tag != MakeTag("help") || fields.IntAt(1, 0) == 0) return true;
        const int32_t slot = fields.IntAt(0, -1);
        if (slot < 0 || slot > 1) return true;
        for (fields.Next(); !fields.AtEnd(); fields.Next()) {
            if (fields.tag != MakeTag("id")) continue;
            const int32_t helperId = fields.IntAt(0, 0);
            Actor* helper = AsActor(find(helperId));
            if (!helper || helper == this) {
                WarnSavedChunk(fields, "id %d names no other actor of the location; the slot is not set", helperId);
            } else if ((helper->kindMask & kKindHeroBit) != 0 ||
                       (location && (helper == location->hero || helper->id == location->heroId))) {
                // The master's death would take the hero out of the game with its helpers.
                WarnSavedChunk(fields, "id %d names the hero, who is no actor's helper; the slot is not set", helperId);
            } else if (helper->master) {
                WarnSavedChunk(fields, "id %d names an actor that already has a master; the slot is not set", helperId);
            } else if (MasteredBy(helper)) {
                // Two actors each other's helpers would send each other away without end.
                WarnSavedChunk(fields, "id %d names this actor's own master; the slot is not set", helperId);
            } else {
                // As on reading: a later chunk for the slot replaces a helper kept off the map.
                Actor* previous = helpers[slot];
                if (previous && previous != helper && !previous->location && previous->master == this) delete previous;
                helpers[slot] = helper;
                helper->master = this;
            }
        }
    } else if (tag == MakeTag("demo")) {
        for (uint32_t i = 0; i < reader.valueCount; ++i) {
            Actor* creature = AsActor(find(reader.IntAt(i, 0)));
            if (!creature || creature == this) continue;
            creature->master = this;
            if (std::find(summoned.begin(), summoned.end(), creature) == summoned.end()) summoned.emplace_back(creature);
        }
    } else if (tag == MakeTag("holo")) {
        for (uint32_t i = 0; i < reader.valueCount; ++i) {
            const int32_t ownedId = reader.IntAt(i, 0);
            DynamicObject* object = find(ownedId);
            // The owned objects leave the location with their owner's death (RemoveOwnedObjects): only
            // what an actor can own (a hologram, a damage source) is taken, never the hero, which a
            // damaged save's list would otherwise delete with the actor, leaving a game without one.
            const bool ownable = object && object != this && (object->kindMask & kOwnableKinds) != 0 &&
                                 (object->kindMask & kKindHeroBit) == 0 && (!location || object != location->hero);
            if (!ownable) {
                WarnSavedChunk(reader, "id %d names no hologram or damage source of the location; it is not owned",
                               ownedId);
                continue;
            }
            if (std::find(ownedObjects.begin(), ownedObjects.end(), object) == ownedObjects.end())
                ownedObjects.emplace_back(object);
        }
    } else {
        return DestructibleObject::LoadDeferredChunk(reader);
    }
    return true;
}

void Actor::AfterLoad() {
    DestructibleObject::AfterLoad();
    RebuildMagicStacks();
    const float keptHitPoints = hitPoints, keptMaxHitPoints = maxHitPoints;
    statsChanged = 1;
    RecomputeStats();
    RecomputeLevelStats();
    maxHitPoints = keptMaxHitPoints;
    hitPoints = keptHitPoints;
    if ((actionState & kActionAttacking) && model)
        hitEventCount = static_cast<float>(model->CountAnimationEvents(kEventAttack));
    SplitDialogues();
    // A damaged save can link helpers in a ring: each actor of the chain is repaired once.
    static std::vector<const Actor*> repairing;
    repairing.push_back(this);
    for (Actor* helper : helpers)
        if (helper && std::find(repairing.begin(), repairing.end(), helper) == repairing.end()) helper->AfterLoad();
    repairing.pop_back();
}
