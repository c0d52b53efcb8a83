/*
 * Carries a destructible object from its definition and placed entry through damage and death to
 * its fading out, and saves that state. TakeDamage lowers the hit points and ends in OnHit or Die;
 * Die drops items and starts two countdowns, which UpdateRemoval runs down on later calls of
 * Animate or AnimateOffScreen. Drops come from two owned lists, the prototypes in dropItems and
 * the attribute rules; both stay in place while copies of their items fall. The prototypes must be
 * generated or loaded before the first death, since deathCount keeps later deaths from dropping
 * anything.
 */
#include "characters/objects/destructible_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/shell/frame_loop.h"
#include "app/shell/location_flags.h"
#include "characters/objects/attribute_rule.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/saved_values.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "foundation/files/stream.h"
#include "items/item.h"
#include "level/area.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "level/navigation_zone.h"
#include "magic/skills/skill.h"
#include "magic/skills/skill_logic.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

// Dropped items fall from this height and look for a free place within this radius.
constexpr float kDropHeight = 50.0f, kDropRadius = 110.0f;
// A delay countdown that lands exactly on 0 would read as "not dying" and stop the removal.
constexpr float kDelayPassed = -1e-6f;
// The model tree plays on every sub-model down to this depth.
constexpr int kAllSubModels = 255;
// The health bar's inner frame and the part of the life already lost.
constexpr uint32_t kBarDark = 0x333333u;

// The keys of a destructible object's definition, below those of an actor.
constexpr auto kDestructibleKeys = MakeKeyTable("destructible", "*.actor *.hero *.helper *.demon *.todestroy",
    "character", "hp", "toDestroyType", "extraItemOnDie", "removeTime");
const KeyTableRegistration kDestructibleKeysRegistered(kDestructibleKeys);
// The keys of its entry in a location's list of dynamic objects.
constexpr auto kPlacedDestructibleKeys = MakeKeyTable("placed destructible", "*.dyn",
    "normItOnDie", "extItOnDie", "flagsOnDie");
const KeyTableRegistration kPlacedDestructibleKeysRegistered(kPlacedDestructibleKeys);

}  // namespace

DestructibleObject::DestructibleObject() { kindMask |= kKindToDestroy; }

DestructibleObject::~DestructibleObject() {
    DeleteDropItems();
    DeleteRules();
    flagsOnDie.Clear();
}

// The list owns its prototypes, so they are deleted before the pointers are cleared. The
// destructor, a new generation of drops and the loading of a state all rely on this.
void DestructibleObject::DeleteDropItems() {
    for (Item* item : dropItems) delete item;
    dropItems.Clear();
}

void DestructibleObject::DeleteRules() {
    for (AttributeRule* rule : attributeRules) delete rule;
    attributeRules.Clear();
}

void DestructibleObject::Animate() {
    // An animation event's strike may get this object deleted at once.
    const WeakRef<DestructibleObject> self = this;
    DynamicObject::Animate();
    if (self) UpdateRemoval();
}

void DestructibleObject::AnimateOffScreen() {
    // An animation event's strike may get this object deleted at once.
    const WeakRef<DestructibleObject> self = this;
    DynamicObject::AnimateOffScreen();
    if (self) UpdateRemoval();
}

GameObject* DestructibleObject::Clone() {
    auto* copy = new DestructibleObject;
    copy->CopyFrom(*this);
    return copy;
}

void DestructibleObject::CopyFrom(const DynamicObject& other) {
    DynamicObject::CopyFrom(other);
    // The sides are added to the bits already set. This happens before the type test, so sides are
    // taken over from any dynamic object, the values below only from a destructible one.
    kindMask |= other.kindMask & kSideBits;
    const auto* source = dynamic_cast<const DestructibleObject*>(&other);
    if (!source) return;
    hitPoints = source->hitPoints;
    maxHitPoints = source->maxHitPoints;
    dropClass = source->dropClass;
    fadeTime = source->fadeTime;
    removeDelay = source->removeDelay;
    // The drop prototypes, the flags and the running countdowns are not taken over here; a copy
    // gets its prototypes from GenerateDropItems or a saved state.
    normItOnDie = source->normItOnDie;
    // Each copy rolls its own extra items; the instance's own rules stay with the instance.
    for (const AttributeRule* rule : source->attributeRules)
        if (rule->fromDefinition) attributeRules.Append(rule->Clone());
}

void DestructibleObject::ReadAttributeRule(ParconCursor& cursor, bool fromDefinition) {
    auto rule = std::make_unique<AttributeRule>();
    // A rule without an item has nothing to drop; the unique_ptr deletes it on this return.
    // Otherwise release passes ownership to attributeRules, which DeleteRules empties.
    if (!rule->Read(cursor)) return;
    rule->fromDefinition = fromDefinition ? 1 : 0;
    attributeRules.Append(rule.release());
}

bool DestructibleObject::ReadDefinition(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    if (!key) return DynamicObject::ReadDefinition(cursor);
    const std::string_view name(key);
    if (name == kDestructibleKeys("character")) {
        // A character list replaces the sides set so far, and its words are then ORed together:
        // HERO and HELPER give 0x000C0000. Unknown names add 0.
        kindMask &= ~kSideBits;
        while (cursor.Next())
            if (const char* side = cursor.CurrentText()) kindMask |= ObjectSideFromName(side) & kSideBits;
    } else if (name == kDestructibleKeys("hp")) {
        // A definition starts the object at full life, and a negative value becomes 0 for both
        // fields.
        hitPoints = maxHitPoints = std::max(0.0f, cursor.NextFloat(true, 100.0f));
    } else if (name == kDestructibleKeys("toDestroyType")) {
        dropClass = static_cast<uint8_t>(DropClassFromName(cursor.NextString(true, "")));
    } else if (name == kDestructibleKeys("extraItemOnDie")) {
        ReadAttributeRule(cursor, true);
    } else if (name == kDestructibleKeys("removeTime")) {
        // The first number is the length of the fade, the optional second the wait before it. With
        // one number removeDelay keeps its value.
        fadeTime = cursor.NextFloat(true, 0.0f);
        if (cursor.IsNextString()) removeDelay = cursor.NextFloat(true, 0.0f);
    } else {
        return DynamicObject::ReadDefinition(cursor);
    }
    return true;
}

bool DestructibleObject::ReadInstance(ParconCursor* cursor) {
    const char* key = cursor && cursor->list ? cursor->list->Name() : nullptr;
    if (!key) return DynamicObject::ReadInstance(cursor);
    const std::string_view name(key);
    if (name == kPlacedDestructibleKeys("normItOnDie")) {
        normItOnDie = static_cast<uint8_t>(cursor->NextInt(true, 1));
    } else if (name == kPlacedDestructibleKeys("extItOnDie")) {
        // Passing false marks the rule as the instance's own: WriteInstance writes it out and
        // CopyFrom leaves it behind.
        ReadAttributeRule(*cursor, false);
    } else if (name == kPlacedDestructibleKeys("flagsOnDie")) {
        while (cursor->Next())
            if (const char* flag = cursor->CurrentText()) flagsOnDie.Append(globalFlags.Find(flag, true));
    } else {
        return DynamicObject::ReadInstance(cursor);
    }
    return true;
}

void DestructibleObject::WriteInstance(Stream& out) {
    DynamicObject::WriteInstance(out);
    if (!normItOnDie) StreamPrintf(out, "  (normItOnDie 0)\n");
    for (const AttributeRule* rule : attributeRules) {
        // The definition's rules reach each copy through CopyFrom. Written here as well, they
        // would be read back as additional rules and drop their items twice.
        if (rule->fromDefinition) continue;
        StreamPrintf(out, "  (extItOnDie");
        rule->Write(out);
        StreamPrintf(out, "  )\n");
    }
    if (flagsOnDie.count > 0) {
        StreamPrintf(out, "  (flagsOnDie");
        for (const Flag* flag : flagsOnDie) StreamPrintf(out, " \"%s\"", ParconEscapeQuoted(flag->name).c_str());
        StreamPrintf(out, ")\n");
    }
}

void DestructibleObject::PlaceAt(LevelObject* areaObject, AreaTriangle* triangle, const Vec3& point) {
    DynamicObject::PlaceAt(areaObject, triangle, point);
    if (animationLock == 0 && model && (actionState & kIdleStates))
        model->PlayAnimation("idle", 0.0f, -1.0f, 1.0f, 0, 0, -1, -1, kAllSubModels);
}

void DestructibleObject::OnAddedToLocation() {
    DynamicObject::OnAddedToLocation();
    EnsureWalker();
}

void DestructibleObject::SetHitPoints(float value) {
    // Life is held between 0 and the maximum, so a change of the maximum has to be stored before
    // this is called.
    hitPoints = value < 0.0f ? 0.0f : value > maxHitPoints ? maxHitPoints : value;
}

void DestructibleObject::AddHitPoints(float delta) { SetHitPoints(hitPoints + delta); }

void DestructibleObject::SetMaxHitPoints(float maximum) {
    // Factors from data can sum below 0, where hit points have no meaning.
    maximum = std::max(0.0f, maximum);
    // Within half a point of the maximum counts as full, and a full object stays full: 99.8 of 100
    // becomes 150 when the maximum rises to 150. At 50 of 100 the life stays 50 for that maximum,
    // but drops to 40 for a maximum of 40.
    const bool full = std::fabs(hitPoints - maxHitPoints) <= 0.5f;
    maxHitPoints = maximum;
    if (full || hitPoints > maximum) SetHitPoints(maximum);
}

// deathCount is left as it is, so an object brought back to life and destroyed again drops no
// items and sets no flags the second time.
bool DestructibleObject::Resurrect() {
    if (!(actionState & kActionDead)) return false;
    SetModelFlagB(1);
    StartPermanentFxByFlags(1);
    SetHitPoints(maxHitPoints);
    SetActionState(kStateAlive);
    return true;
}

float DestructibleObject::TakeDamage(float amount, const Vec3& from, DynamicObject* /*attacker*/, uint32_t kindBits,
                                     int32_t recoilStrength, int32_t recoilKind) {
    if (actionState & kNoDamageStates) return 0.0f;
    // An immortal object still shows the hit but loses nothing, and the caller is told that no
    // damage was done.
    if (immortal) {
        OnHit(amount, from, kindBits, recoilStrength, recoilKind);
        return 0.0f;
    }
    SetHitPoints(hitPoints - amount);
    if (hitPoints > 0.0f) {
        OnHit(amount, from, kindBits, recoilStrength, recoilKind);
    } else {
        Die();
    }
    // The full amount is returned even when less life was left: 30 points against 10 remaining
    // give 30.
    return amount;
}

bool DestructibleObject::OnHit(float /*amount*/, const Vec3& /*from*/, uint32_t /*kindBits*/, int32_t /*recoilStrength*/,
                               int32_t /*recoilKind*/) {
    if (!PlayAnimationSimple("hit", 0.2f, 1.0f, 1.0f)) ReportMissingAnimation(model, "hit");
    return true;
}

// Takes ownership of the item in either case. After false the item is already deleted and the
// caller must not touch it.
bool DestructibleObject::DropItem(Item* item) {
    // With no location to lie in the item would belong to nobody.
    if (!item->DropToGround(position, kDropHeight, nullptr, kDropRadius)) {
        delete item;
        return false;
    }
    item->UpdateCellIfMoved();
    return true;
}

void DestructibleObject::Die() {
    if (!PlayAnimationSimple("die", 0.2f, 1.0f, 1.0f)) ReportMissingAnimation(model, "die");
    // Both countdowns start at each death from the defined times; a value of 0 means that
    // countdown is not running.
    fadeLeft = fadeTime;
    delayLeft = removeDelay;
    actionState = kStateDead;
    // Only the first death counts for the level scaling.
    if (location) location->OnActorDied(this, deathCount != 0);
    if (deathCount == 0) {
        for (const AttributeRule* rule : attributeRules) {
            // A rule tied to a hero is passed over unless that hero is active; tag 0 fits any
            // hero.
            if (rule->heroTag != 0 && rule->heroTag != activeHeroTag) continue;
            if (Item* item = rule->MakeDropItem()) DropItem(item);
        }
        if (normItOnDie) {
            for (Item* prototypeItem : dropItems) {
                auto* item = static_cast<Item*>(prototypeItem->Clone());
                item->GenerateName();
                // Skipping is necessary here because the item no longer exists, and the skill
                // hooks below would be handed a deleted pointer.
                if (!DropItem(item)) continue;
                HookedSkills::OfHero(location, Skill::kHookItemDropped, nullptr).Walk([item](Skill* skill) {
                    Skill::CallDropHook(skill, item);
                });
            }
        }
        if (flagsOnDie.count > 0) SetObjectFlagAndRefreshLocation(flagsOnDie, 1);
    }
    SetModelFlagA(1);
    StopFxByState(kFxRemoveOnDie);
    timeScale = 1.0f;
    timeScaleTarget = -1.0f;
    timeScaleTransition = 1.0f;
    timeScaleHold = 0.0f;
    // Raised only after the tests for the first death above. The count stops at 255, since a wrap
    // to 0 would make the next death look like the first one and drop everything again.
    if (deathCount < 255) ++deathCount;
}

// Runs for living objects too: they get the effect of the zone they stand on, while zero
// countdowns end the method early. For a dead one the delay runs first and the fade after it. With
// a delay of 5, a fade of 2 and steps of 0.5, the tenth call ends the delay and already fades to
// 0.75, and the thirteenth switches the object off.
void DestructibleObject::UpdateRemoval() {
    if (!IsDead() && walker && walker->triangle && walker->triangle->quad && walker->triangle->quad->zone) {
        // The area's strike may get this object deleted at once: a hologram striking back kills its
        // owner, whose death removes what he owns.
        const WeakRef<DestructibleObject> self = this;
        walker->triangle->quad->zone->Apply(this);
        if (!self) return;
    }
    const float dt = static_cast<float>(frameTime);
    if (removeDelay != 0.0f) {
        // A delay is defined but not running, so the object is not on its way to removal.
        if (delayLeft == 0.0f) return;
        delayLeft -= dt;
        if (delayLeft == 0.0f) delayLeft = kDelayPassed;
        if (delayLeft > 0.0f) return;
    }
    // With a fade time of 0 the countdown never starts, and the dead object is not removed here.
    // This return also keeps the division by fadeTime below from being reached after such a death.
    if (fadeLeft == 0.0f) return;
    fadeLeft -= dt;
    if (fadeLeft <= 0.0f) {
        SetOff(true);
    } else {
        SetAlpha(fadeLeft / fadeTime);
    }
}

void DestructibleObject::GenerateDropItems() {
    // Class 0 leaves the present list untouched; any other class replaces it, even if there is no
    // location to fill it again.
    if (dropClass == 0) return;
    DeleteDropItems();
    if (location) location->FillDropItems(dropItems, dropClass, 1);
    for (int32_t i = dropItems.count - 1; i >= 0; --i) {
        Item* item = dropItems[i];
        item->keptByOwner = 1;  // this object deletes it
        // Normal drops are more worn than the extra ones: a maximum of 100 gives 20 to 70. Items
        // with a nonzero BaseRecordFlag keep their durability.
        const float maximum = item->durability.high;
        if (maximum > 0.0f && item->BaseRecordFlag() == 0)
            item->durability.low = RandomWhole(0.2f * maximum, 0.7f * maximum);
        if (item->identifyValue > 0) item->unidentified = 1;
    }
}

// Aims at the middle of the model's bounds, with the height depending on the reference. For a
// centre at 100 and a height of 50, no reference gives 107.5; otherwise the reference's height is
// kept between 100 and 110, so 90 gives 100 and 130 gives 110.
Vec3& DestructibleObject::ActorTargetPoint(Vec3& out, const Vec3* reference) {
    if (!model) return out = position;
    const Vec3 centre = model->boundCenter;
    const float height = GetHeight();
    out.x = centre.x;
    out.z = centre.z;
    if (!reference) {
        out.y = centre.y + 0.15f * height;
    } else {
        const float top = centre.y + 0.2f * height;
        out.y = reference->y < centre.y ? centre.y : reference->y > top ? top : reference->y;
    }
    return out;
}

void DestructibleObject::DrawHealthBar(uint32_t colour, float opacity) {
    // Written as a negated comparison so that an opacity that is not a number also returns.
    if (!(opacity > 0.0f) || !renderDevice) return;
    if (opacity > 1.0f) opacity = 1.0f;
    // The bar keeps its share of the screen, 44 by 9 pixels at 1024 by 768. Multiplying before
    // dividing matters, as 44 / 1024 alone would be 0 in whole numbers.
    const int width = renderDevice->width * 44 / 1024, height = renderDevice->height * 9 / 768;
    // DrawScreenRect fills columns left .. right and rows top .. bottom - 1.
    const int left = static_cast<int>(std::lround(screenX)) - width / 2, right = left + width - 1;
    const int bottom = static_cast<int>(std::lround(screenY)), top = bottom - height;
    const uint32_t frameAlpha = static_cast<uint32_t>(opacity * 204.0f) << 24;
    const uint32_t barAlpha = static_cast<uint32_t>(opacity * 255.0f) << 24;
    const uint32_t rgb = colour & 0xFFFFFFu;
    DrawScreenRect({left, top, right, bottom}, frameAlpha | rgb, nullptr, 0.0f);
    DrawScreenRect({left + 1, top + 1, right - 1, bottom - 1}, frameAlpha | kBarDark, nullptr, 0.0f);
    // Two pixels on each side go to the outer and inner frame. A bar of 44 leaves 40 columns; at
    // 30 of 100 hit points 12 are filled, left + 2 to left + 13, and the remaining 28 are drawn
    // dark. If nothing is left inside, only the frames appear.
    const int inside = width - 4;
    if (inside <= 0 || height <= 4) return;
    const float part = maxHitPoints > 0.0f ? hitPoints / maxHitPoints : 0.0f;
    // The clamp matters because a loaded state may hold hit points below 0.
    const int filled = std::clamp(static_cast<int>(std::lround(part * static_cast<float>(inside))), 0, inside);
    if (filled > 0) DrawScreenRect({left + 2, top + 2, left + 1 + filled, bottom - 2}, barAlpha | rgb, nullptr, 0.0f);
    if (filled < inside)
        DrawScreenRect({left + 2 + filled, top + 2, right - 2, bottom - 2}, barAlpha | kBarDark, nullptr, 0.0f);
}

// --- Save state ---

void DestructibleObject::SaveState(ChunkWriter& writer) {
    DynamicObject::SaveState(writer);
    // Full life is saved as one number and read back into both fields; 40 of 100 is saved as two.
    if (hitPoints == maxHitPoints) {
        writer.AddFloat("hp", maxHitPoints);
    } else {
        writer.AddFloats(2, "hp", hitPoints, maxHitPoints);
    }
    if (deathCount) writer.AddChar("died", deathCount);
    if (immortal) writer.AddChar("immo", immortal);
    if (aiIgnores) writer.AddChar("aiIv", aiIgnores);
    if (flagsOnDie.count > 0) {
        writer.BeginList("flgD", 0);
        // Flags are saved by name, and loading looks them up in globalFlags again.
        for (const Flag* flag : flagsOnDie) writer.AddString("flag", flag->name);
        writer.EndList();
    }
    // Testing against 0 instead of above 0 also saves a negative countdown. A delay that has
    // passed is negative, and losing it would read as not running and stop the removal after
    // loading.
    if (fadeLeft != 0.0f) writer.AddFloat("acRT", fadeLeft);
    if (delayLeft != 0.0f) writer.AddFloat("stRT", delayLeft);
    if (!normItOnDie) writer.AddChar("niod", 0);
    if (dropItems.count > 0) {
        writer.BeginList("iod", 0);
        for (Item* item : dropItems) {
            writer.BeginList("it", 0);
            item->SaveState(writer);
            writer.EndList();
        }
        writer.EndList();
    }
    if (attributeRules.count > 0) {
        writer.BeginList("eiod", 0);
        for (const AttributeRule* rule : attributeRules) {
            writer.BeginList("it", 0);
            rule->Save(writer);
            writer.EndList();
        }
        writer.EndList();
    }
}

void DestructibleObject::LoadState(ChunkReader& reader) {
    // Both lists are emptied first because LoadStateChunk only appends to them; otherwise the old
    // drops would remain beside the saved ones.
    DeleteDropItems();
    DeleteRules();
    DynamicObject::LoadState(reader);
    // Die does not run for an object loaded as dead, so the model flag and the stopped effects are
    // set again here, without drops or another death counted.
    if (IsDead()) {
        SetModelFlagA(1);
        StopFxByState(kFxRemoveOnDie);
    }
}

// Handles one chunk and returns true when its tag belongs to this class; other tags go to the base
// class. Lists of the wrong chunk type are passed over.
bool DestructibleObject::LoadStateChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    Chunk* chunk = reader.Current();
    const bool isList = chunk && chunk->type == 'L';
    if (tag == MakeTag("died")) {
        deathCount = static_cast<uint8_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("acRT")) {
        fadeLeft = SavedFloatAt(reader, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
    } else if (tag == MakeTag("stRT")) {
        delayLeft = SavedFloatAt(reader, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
    } else if (tag == MakeTag("flgD")) {
        flagsOnDie.Clear();
        if (isList)
            for (ChunkReader list(chunk); !list.AtEnd(); list.Next())
                if (const char* name = list.GetString(nullptr, false)) flagsOnDie.Append(globalFlags.Find(name, true));
    } else if (tag == MakeTag("hp")) {
        // Without a usable value the definition's stands. Life may lie below 0 in death; its
        // maximum not.
        hitPoints = SavedFloatAt(reader, 0, hitPoints, -kLargestSavedStat, kLargestSavedStat);
        // Evaluated after hitPoints, since a single saved number stands for both values.
        maxHitPoints =
            reader.valueCount > 1 ? SavedFloatAt(reader, 1, maxHitPoints, 0.0f, kLargestSavedStat) : hitPoints;
    } else if (tag == MakeTag("iod")) {
        if (isList) {
            for (ChunkReader list(chunk); !list.AtEnd(); list.Next()) {
                Chunk* saved = list.Current();
                if (saved->type != 'L') continue;
                ChunkReader entry(saved);
                DynamicObject* made = DynamicObjectManager::CreateFromChunk(entry, kKindItem, nullptr);
                auto* item = dynamic_cast<Item*>(made);
                // An entry that did not become an Item is deleted and skipped, and the other drops
                // still load.
                if (!item) {
                    delete made;
                    continue;
                }
                item->AfterLoad();
                item->keptByOwner = 1;
                dropItems.Append(item);
            }
        }
    } else if (tag == MakeTag("immo")) {
        immortal = reader.IntAt(0, 0) != 0 ? 1 : 0;
    } else if (tag == MakeTag("eiod")) {
        if (isList) {
            for (ChunkReader list(chunk); !list.AtEnd(); list.Next()) {
                auto rule = std::make_unique<AttributeRule>();
                // A rule that loads without an item is not appended; its unique_ptr deletes it at
                // the end of the pass.
                if (rule->Load(list.Current())) attributeRules.Append(rule.release());
            }
        }
    } else if (tag == MakeTag("niod")) {
        normItOnDie = static_cast<uint8_t>(reader.IntAt(0, 1));
    } else if (tag == MakeTag("aiIv")) {
        aiIgnores = reader.IntAt(0, 0) != 0 ? 1 : 0;
    } else {
        return DynamicObject::LoadStateChunk(reader);
    }
    return true;
}
