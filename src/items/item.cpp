/*
 * Takes an item from its definition through rolled properties, name, cell, drop and label to its
 * saved state. The base record, found by the definition's file name, supplies the values that
 * GenerateProperties rolls from; without a record nothing is generated. Item and cell point at
 * each other, and the item deletes the cell. A drop sets dropState to 1 and EndFlight sets it back
 * to 0. Loading has a fixed order: LoadState clears the properties, the chunks fill them, and
 * AfterLoad rebuilds the name and the derived values from them.
 */
#include "items/item.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "app/shell/location_flags.h"
#include "characters/actor/actor.h"
#include "events/dialogue/flag_set.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/saved_values.h"
#include "foundation/math/float_to_int.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "gui/windows/gui_window.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/item_prices.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_node.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_dynamic.h"
#include "sound/sound3d.h"
#include "world/location/location.h"

namespace {

constexpr float kSoundReach = 500.0f;
// Replaces the ordinary 1 or 10 in the "ground" animation calls when groundPoseInstant is set.
constexpr float kInstantPose = 100000000.0f;

// The keys of an item's definition, below those of a weapon or a magic item, and the hand words.
constexpr auto kItemKeys = MakeKeyTable("item", "*.item *.weapon *.magicitem *.actor *.hero *.helper *.demon",
    "subModel", "itemType", "guiObject", "dropSnd", "groundSnd", "groundAnim", "hand", "LEFT", "RIGHT", "BOTH",
    "attrib", "property", "durablity", "price", "pickUpFlag");
const KeyTableRegistration kItemKeysRegistered(kItemKeys);

}  // namespace

ItemSubModel::ItemSubModel() = default;
// The node is a raw pointer owned by this record, so a record must not be copied member by member;
// Item::CopyFrom clones the node instead.
ItemSubModel::~ItemSubModel() { delete node; }

Item::Item() {
    kindMask |= kKindItem;
    showOverlay = 1;
}

Item::~Item() {
    // The drop sound loops without being remembered by the object, so it is stopped here.
    StopDropSound();
    subModels.clear();
    DeleteGuiObject();
}

// Both links are cut first, so whatever runs during the removal finds neither a cell on the item
// nor an item on the cell. The cell then leaves its place or window before it is deleted, so that
// neither keeps a pointer to it.
void Item::DeleteGuiObject() {
    GUIDynamic* widget = guiObject;
    if (!widget) return;
    guiObject = nullptr;
    widget->item = nullptr;
    if (widget->place) {
        widget->place->RemoveItem(widget, nullptr);
    } else if (widget->ownerWindow) {
        widget->ownerWindow->RemoveWidget(widget);
    }
    delete widget;
}

// Resetting the id to -1 makes a second call do nothing, so the sound is stopped once however
// often this runs.
void Item::StopDropSound() {
    if (dropSoundId > 0) StopSound3D(dropSoundId);
    dropSoundId = -1;
}

// --- Object overrides ---

void Item::OnLocationPrepare() { GenerateProperties(3, -1, 0, 0, 0.0f, 100.0f); }

void Item::RenderOverlay() { DrawLabel(); }

void Item::Update() {
    DynamicObject::Update();
    // This ends a drop that plays its own animation. An item without one falls by a jump and does
    // not pass the hasDropAnimation test.
    if (dropState == 1 && hasDropAnimation && model && !model->IsAnimating()) EndFlight();
}

// The label is laid out after the base step so that it follows the item's latest position.
void Item::Animate() {
    DynamicObject::Animate();
    LayoutLabel();
}

bool Item::CheckVisible() {
    const bool visible = DynamicObject::CheckVisible();
    LayoutLabel();
    return visible;
}

GameObject* Item::Clone() {
    auto* copy = new Item;
    copy->CopyFrom(*this);
    return copy;
}

int Item::RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool visibleOnly, int spare) {
    // An item still dropping cannot be hit by a picking ray; it becomes pickable when EndFlight
    // resets dropState.
    if (dropState == 1) return 0;
    return DynamicObject::RayPick(hit, from, to, squaredDistance, visibleOnly, spare);
}

// The owner's location comes first, so a carried item moves with its carrier whatever its own
// location field holds.
Location* Item::GetLocation() { return owner ? owner->GetLocation() : location; }

// When the source is not an Item, only the base part is copied. Sub-models and the cell are
// duplicated, because two items sharing them would both delete them.
void Item::CopyFrom(const DynamicObject& other) {
    DynamicObject::CopyFrom(other);
    const auto* source = dynamic_cast<const Item*>(&other);
    if (!source) return;
    typeMask = source->typeMask;
    glow = source->glow;
    subModels.clear();
    for (const auto& sub : source->subModels) {
        auto copy = std::make_unique<ItemSubModel>();
        copy->name = sub->name;
        if (sub->node) {
            copy->node = sub->node->Clone().release();
            // The cloned node has to name this item as its owner rather than the source.
            copy->node->owner = this;
        }
        subModels.push_back(std::move(copy));
    }
    hasDropAnimation = source->hasDropAnimation;
    typeMod = source->typeMod;
    dropSound = source->dropSound;
    groundSound = source->groundSound;
    hand = source->hand;
    groundPoseInstant = source->groundPoseInstant;
    unidentified = source->unidentified;
    reserved = source->reserved;
    std::memcpy(properties, source->properties, sizeof properties);
    std::memcpy(requirements, source->requirements, sizeof requirements);
    std::memcpy(requirementValues, source->requirementValues, sizeof requirementValues);
    valueRange = source->valueRange;
    durability = source->durability;
    baseRecord = source->baseRecord;
    basePrice = source->basePrice;
    propertyValue = source->propertyValue;
    combineCount = source->combineCount;
    pickUpFlag = source->pickUpFlag;
    containerId = source->containerId;
    identifyValue = source->identifyValue;

    DeleteGuiObject();
    if (source->guiObject) {
        auto* widget = new GUIDynamic;
        widget->ownerWindow = &guiManager.holderWindow;
        widget->CopyFrom(*source->guiObject);
        // The link is set after the cell's CopyFrom, so it ends on this item whatever the copy
        // brought along.
        widget->item = this;
        guiObject = widget;
        // A copy joins the source's place; an item cell of no place lives in the holder window.
        if (!widget->place) guiManager.holderWindow.AddWidget(widget);
        widget->SetScreenSize(guiManager.screenWidth, guiManager.screenHeight, guiManager.holderWindow.referenceWidth,
                              guiManager.holderWindow.referenceHeight);
    }
}

// This waits until the whole definition is read, because the steps combine values from different
// keywords: the mirror needs both cell and hand, the type modifier needs the type mask, and the
// drop flag needs the model.
void Item::OnDefinitionLoaded() {
    DynamicObject::OnDefinitionLoaded();
    hasDropAnimation = model && model->FindAnimation("drop", 0, 0, -1, -1) ? 1 : 0;
    // A two-handed item's cell also takes the partner place.
    if (guiObject && hand != 0) guiObject->mirror = hand == 3 ? 1 : 0;
    ResolveBaseRecord();
    typeMod = FindItemTypeMod(typeMask);
}

// The cell's class comes from the type mask read so far, so "itemType" has to stand before
// "guiObject" in a definition. A second "guiObject" replaces the first cell.
void Item::CreateGuiObject(ParconCursor& cursor) {
    DeleteGuiObject();
    auto* widget = new GUIDynamic;
    widget->item = this;
    widget->itemClass = ItemTypeGroup(typeMask);
    guiObject = widget;
    GUIWindow& holder = guiManager.holderWindow;
    holder.LoadWidget(widget, cursor);
    widget->FitImages(holder.referenceWidth, holder.referenceHeight);
    widget->SetScreenSize(guiManager.screenWidth, guiManager.screenHeight, holder.referenceWidth, holder.referenceHeight);
}

// True means the keyword was dealt with, even when its values were unusable and nothing was
// stored; keywords unknown here go to the base class.
bool Item::ReadDefinition(ParconCursor& cursor) {
    ParconList* list = cursor.list;
    const char* key = list ? list->Name() : nullptr;
    if (!key) return false;
    if (IsKey(key, kItemKeys("subModel"))) {
        auto sub = std::make_unique<ItemSubModel>();
        sub->name = cursor.NextString(true, "");
        auto node = std::make_unique<ModelNode>();
        // A second cursor starts where the name ended, so the node is loaded from the rest of the
        // same list.
        ParconCursor values(list, cursor.index);
        // A node that cannot be read is dropped with its record.
        if (!node->Load(values)) return true;
        node->owner = this;
        sub->node = node.release();
        subModels.push_back(std::move(sub));
        return true;
    }
    if (IsKey(key, kItemKeys("itemType"))) {
        typeMask = ItemTypeMaskFromName(cursor.NextString(true, ""), false);
        return true;
    }
    if (IsKey(key, kItemKeys("guiObject"))) {
        CreateGuiObject(cursor);
        return true;
    }
    if (IsKey(key, kItemKeys("dropSnd"))) {
        dropSound = cursor.NextString(true, "");
        return true;
    }
    if (IsKey(key, kItemKeys("groundSnd"))) {
        groundSound = cursor.NextString(true, "");
        return true;
    }
    if (IsKey(key, kItemKeys("groundAnim"))) {
        groundPoseInstant = cursor.NextInt(true, 0) != 0 ? 1 : 0;
        return true;
    }
    if (IsKey(key, kItemKeys("hand"))) {
        // LEFT gives 1, RIGHT 2 and BOTH 3; another word leaves 0, for an item bound to no hand.
        hand = 0;
        const char* word = cursor.NextString(true, "");
        if (std::strcmp(word, kItemKeys("LEFT")) == 0) hand = 1;
        else if (std::strcmp(word, kItemKeys("RIGHT")) == 0) hand = 2;
        else if (std::strcmp(word, kItemKeys("BOTH")) == 0) hand = 3;
        return true;
    }
    if (IsKey(key, kItemKeys("attrib"))) {
        // A name without a value changes nothing. For an unknown name the value is still read but
        // not stored, since a negative index must not reach the array.
        const int index = PropertyIndexFromName(cursor.NextString(true, ""));
        if (!cursor.IsNextString()) return true;
        const int32_t value = cursor.NextInt(false, 0);
        if (index >= 0) properties[index] = static_cast<int16_t>(value);
        return true;
    }
    if (IsKey(key, kItemKeys("property"))) {
        // A nested list is rolled when the definition is read: values 10, 20 and 5 may give a low
        // of 14 and then a high of 19. Plain numbers are taken as they stand, so 10 and 20 give
        // the range 10 to 20.
        if (cursor.IsNextList()) {
            cursor.NextList();
            // "(a b add)" carries a as its name item, "[a b add]" an empty name.
            ParconList* inner_ = cursor.CurrentList();
            ParconCursor inner(inner_, inner_ && inner_->Name() ? -1 : 0);
            const int32_t a = inner.NextInt(true, 0);
            const int32_t b = inner.NextInt(true, 0);
            const int32_t add = inner.NextInt(false, 0);
            valueRange.low = static_cast<float>(RandomInt(a, b));
            valueRange.high = valueRange.low + static_cast<float>(add);
        } else {
            const int32_t low = cursor.NextInt(true, 0);
            // A single number serves as both ends of the range.
            const int32_t high = cursor.IsNextString() ? cursor.NextInt(true, low) : low;
            valueRange = {static_cast<float>(low), static_cast<float>(high)};
        }
        return true;
    }
    // The key must be spelled as in the key table. One number sets both what is left and the
    // maximum, so the item starts unworn.
    if (IsKey(key, kItemKeys("durablity"))) {
        durability.low = durability.high = cursor.NextFloat(true, 0.0f);
        return true;
    }
    if (IsKey(key, kItemKeys("price"))) {
        basePrice = cursor.NextInt(true, 0);
        return true;
    }
    if (IsKey(key, kItemKeys("pickUpFlag"))) {
        pickUpFlag = globalFlags.Find(cursor.NextString(true, ""), true);
        return true;
    }
    return DynamicObject::ReadDefinition(cursor);
}

// OnPickedUp removes the walker, so an item put down again needs one before the base class places
// it.
void Item::PlaceAt(LevelObject* areaObject, AreaTriangle* triangle, const Vec3& point) {
    EnsureWalker();
    DynamicObject::PlaceAt(areaObject, triangle, point);
    PlayAnimationSimple("ground", 0.1f, groundPoseInstant ? kInstantPose : 10.0f, 1.0f);
}

bool Item::FollowFlight() {
    const bool flying = DynamicObject::FollowFlight();
    // The looping drop sound travels with the item until EndFlight stops it.
    if (dropState == 1 && dropSoundId > 0) sound3D.SetSourcePosition(dropSoundId, position);
    return flying;
}

// A landing takes effect once: a later call finds dropState no longer 1 and returns before the
// ground sound and the placing. The loop is stopped before the ground sound starts.
bool Item::EndFlight() {
    if (flight) DynamicObject::EndFlight();
    if (dropState != 1) return true;
    StopDropSound();
    if (!groundSound.empty()) PlaySound3D(groundSound.c_str(), false, kSoundReach, 1.0f, 1, 0, false);
    yawSpeed = 0.0f;
    PlaceAt(nullptr, nullptr, position);
    dropState = 0;
    return true;
}

// --- Added operations ---

bool Item::GenerateProperties(int32_t flags, int32_t magicChance, int32_t minimum, int32_t maximum, float fineLow,
                              float fineHigh) {
    // The flag bits choose the work: 1 copies the record's base values, 2 rolls the properties and
    // names the item, and 4 together with 2 clears the name instead. OnLocationPrepare passes 3
    // for a full roll, AfterLoad passes 0 to refresh only the property value. False means there is
    // no base record, and nothing was changed.
    const ItemBaseRecord* record = baseRecord;
    if (!record) return false;
    if (flags & 1) {
        valueRange = {static_cast<float>(record->propLow), static_cast<float>(record->propHigh)};
        durability = {static_cast<float>(record->durability), static_cast<float>(record->durability)};
        basePrice = record->price;
        const float values[3] = {static_cast<float>(record->reqStrength), static_cast<float>(record->reqDexterity),
                                 static_cast<float>(record->reqKnowledge)};
        for (int i = 0; i < 3; ++i) {
            requirementValues[i] = values[i];
            requirements[i] = static_cast<int16_t>(values[i]);
        }
    }
    if (flags & 2) {
        if (record->fineLow >= 0.0f) {
            // The record pulls the quality range towards its own level. A record value of 35 with
            // limits 40 and 100 gives a high of 45, and since 40 + 20 exceeds 45 the low drops to
            // 25. A record value of 5 with limits 0 and 100 gives a high of 15 and a low of -5,
            // which is raised to 0.
            if (record->fineLow + 10.0f < fineHigh) fineHigh = std::min(record->fineLow + 10.0f, 100.0f);
            if (fineLow + 20.0f > fineHigh) fineLow = fineHigh - 20.0f;
            if (fineLow < 0.0f) fineLow = 0.0f;
        }
        // Earlier values must go before the roll; this includes those the definition set with
        // "attrib".
        std::memset(properties, 0, sizeof properties);
        if (!record->unique) {
            if (record->attrCountMin != 0) minimum = record->attrCountMin;
            // A required minimum makes affixes certain, and a negative magicChance stands for 40.
            // With 40 the rolls 0 to 39 succeed, which is 40 in 100.
            const int32_t chance = minimum != 0 ? 100 : magicChance >= 0 ? magicChance : 40;
            if (chance > 99 || RandomInt(0, 99) < chance) {
                if (record->attrCountMax != 0) maximum = record->attrCountMax;
                if (maximum == 0) maximum = 2;
                // The count starts at 1 even without a minimum, and a maximum of 0 has become 2,
                // so by default one or two affixes are rolled.
                record->RollAffixProperties(properties, RandomInt(std::max(minimum, 1), maximum), fineLow, fineHigh);
            }
        }
        // The constant properties also go to unique items, which skip the roll. They must be in
        // place before GenerateName, which builds the name from the properties.
        record->ApplyConstantProperties(properties);
        if (flags & 4) {
            SetName(nullptr);
        } else {
            GenerateName();
        }
    }
    // This stands outside the flag branches because the value has to match the properties however
    // they came about, rolled just now or loaded from a save.
    propertyValue = DoubleToInt32(static_cast<double>(ItemGenerator::PropertiesPrice(properties)) +
                                  ItemMagicTable::BonusValue(Bonuses()));
    return true;
}

bool Item::CanBeUsedBy(DynamicObject* actor) {
    Actor* user = AsActor(actor);
    return user && user->MeetsRequirements(this);
}

void Item::SetOwner(DynamicObject* newOwner) {
    owner = newOwner;
    if (newOwner) ownerId = newOwner->id;
}

void Item::ClearOwner(DynamicObject* previousOwner) {
    owner = nullptr;
    // The former owner's id is kept after the pointer is gone; SaveState writes it as "lown" for
    // an item without an owner.
    if (previousOwner) ownerId = previousOwner->id;
}

// A null window means the holder window. The place is left first, with the target passed along,
// and the second test moves the cell only when it is still in a different window.
void Item::MoveGuiObjectTo(GUIWindow* window) {
    GUIDynamic* widget = guiObject;
    if (!widget) return;
    if (!window) window = &guiManager.holderWindow;
    if (widget->place) widget->place->RemoveItem(widget, window);
    if (widget->ownerWindow && widget->ownerWindow != window) widget->MoveToWindow(window);
}

// Unlike DeleteGuiObject this keeps the cell: guiObject still points to it and the item still has
// to delete it. A cell in a place goes to the holder window, one lying loose is just taken out of
// its window.
void Item::ReleaseGuiObject() {
    GUIDynamic* widget = guiObject;
    if (!widget) return;
    if (widget->place) {
        widget->place->RemoveItem(widget, &guiManager.holderWindow);
    } else if (widget->ownerWindow) {
        widget->ownerWindow->RemoveWidget(widget);
    }
}

// Null detaches whichever cell the item has; a cell that is not this item's changes nothing. The
// cell itself is not deleted here.
void Item::DetachGuiObject(GUIDynamic* widget) {
    if (!widget || widget == guiObject) guiObject = nullptr;
}

void Item::ResolveBaseRecord() {
    baseRecord = fileName.empty() ? nullptr : ItemGenerator::FindBaseRecord(fileName.c_str());
}

void Item::GenerateName() {
    // Built from the item's own properties, so a drop outside the generator that carries some is
    // named after them too; a unique record's name is its own.
    if (definitionName.empty() || (baseRecord && baseRecord->unique)) return;
    // The player reads the localised name, whose form letter picks the prefix; the definition's own
    // name stands in only where the strings have none.
    if (!displayName) ReportNoDisplayName();
    const char* base = displayName ? displayName : definitionName.c_str();
    const std::string name = ItemGenerator::BuildItemName(base, static_cast<uint8_t>(nameMark), properties, Bonuses());
    SetName(name.c_str());
    // AfterLoad tests this mark and builds the name again from the loaded properties.
    nameOverrideGenerated = 1;
}

int32_t Item::BaseRecordFlag() const { return baseRecord ? baseRecord->unique : 0; }

void Item::RoundRequirements() {
    // The float values are the source and the 16-bit numbers follow them, so this must run after
    // the floats change: 12.6 becomes 13.
    for (int i = 0; i < kRequirementCount; ++i) requirements[i] = static_cast<int16_t>(RoundToInt(requirementValues[i]));
}

bool Item::DropToGround(const Vec3& point, float height, const Vec3* reference, float radius) {
    // The item leaves its owner before a location is looked for. When the result is false, it
    // therefore has no owner and has not been put on the ground.
    if (owner) {
        if (Actor* actor = AsActor(owner)) {
            actor->RemoveItem(this, true);
        } else {
            ClearOwner(owner);
        }
    }
    Location* target = location ? location : gameSession.GetLocation();
    if (!target || !target->dynamicObjects) return false;
    DynamicObjectManager& objects = *target->dynamicObjects;
    Vec3 at = point;
    // Without a navigation map the item stays at the requested point.
    if (target->navigationMap) target->navigationMap->FindFreePosition(point, radius, &at, reference, nullptr, this);
    if (hasDropAnimation) {
        SetPosition(at);
    } else {
        // The fall starts at 0.8 of the given height: a height of 100 lifts the item by 80.
        const float h = 0.8f * height;
        at.y += h;
        SetPosition(at);
    }
    // An item taken and dropped again before the frame step is still registered, its removal
    // queued by the taking: that removal would leave it nobody's, neither carried nor on the ground.
    if (id < 1 || objects.FindById(id) != this) {
        id = 0;
        objects.Add(this, true);
    } else if (!objects.CancelRemoval(this)) {
        // No removal was waiting, so the item stayed registered and only its cell has to follow
        // the new position.
        UpdateCellIfMoved();
    }
    if (hasDropAnimation) {
        PlayAnimationSimple("drop", 0.0f, 1.0f, 1.0f);
    } else {
        // This must be the same distance the item was lifted by above. With a height of 100 the
        // jump gets 24 upwards and -80 down, back to the point found.
        const float h = 0.8f * height;
        Jump(0.3f * h, -h, 500.0f);
        yawSpeed = RandomWhole(400.0f, 600.0f);
        PlayAnimationSimple("ground", 0.0f, groundPoseInstant ? kInstantPose : 1.0f, 1.0f);
    }
    dropState = 1;
    if (!dropSound.empty()) {
        // Only one sound id is remembered, so an earlier loop is stopped before its id is
        // overwritten; otherwise nothing could stop it later.
        StopDropSound();
        const int32_t sound = PlaySound3D(dropSound.c_str(), true, kSoundReach, 1.0f, 1, 0, false);
        dropSoundId = sound > 0 ? sound : -1;
    }
    return true;
}

// The walker serves the item on the ground, and PlaceAt creates it again. The flag named by
// "pickUpFlag" is set to 1 on each pick-up.
void Item::OnPickedUp() {
    RemoveWalker();
    if (pickUpFlag) SetValueAndRefreshLocation(pickUpFlag, 1);
}

namespace {

// A node of the item uses the model when it hangs in that model's tree (or is its root).
bool HangsOn(const ModelNode* node, const ModelNode* model) {
    for (; node; node = node->parent)
        if (node == model) return true;
    return false;
}

}  // namespace

// An effect meant for the wearer reaches the item only while its model hangs in the wearer's tree;
// an item without a model fails that test.
void Item::ApplyModelEffect(ModelNode* wearer, const char* name) {
    if (!wearer || !name) return;
    if (HangsOn(model, wearer)) CallLayer(name, 0.0f);
    ApplyModelEffectToParts(wearer, name);
}

void Item::ApplyModelEffectToParts(ModelNode* wearer, const char* name) {
    ModelEffectDefinition* definition = modelEffectLibrary.Find(name);
    if (!definition) return;
    if (HangsOn(model, wearer)) model->AddModelEffectDefinition(definition, 0.0f, false);
    // Sub-models are tested one by one, because their nodes can hang elsewhere than the main
    // model.
    for (const auto& sub : subModels)
        if (sub->node && HangsOn(sub->node, wearer)) sub->node->AddModelEffectDefinition(definition, 0.0f, false);
}

float Item::ApplyPercentReduction(float amount) const {
    // A property of 25 turns an amount of 10 into 7.5, and 100 or more turns it into 0. A negative
    // property raises the amount: -50 gives 15.
    const int16_t percent = properties[kPropertyDurability];
    if (percent == 0) return amount;
    return amount * std::max(0.0f, (100 - percent) * 0.01f);
}

// --- Label ---

void Item::LayoutLabel() {
    // A right edge of 0 marks the label as not shown, and DrawLabel tests for it. Setting it first
    // means each early return below leaves the label hidden.
    labelRect[2] = 0;
    Location* place = location;
    if (!place || !place->showLabels) return;
    float alpha = 1.0f;
    if (auto* hero = dynamic_cast<DynamicObject*>(place->hero)) {
        const float dx = position.x - hero->position.x, dy = position.y - hero->position.y,
                    dz = position.z - hero->position.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // The fade limits are compared with the squared distance, which spares a square root, and
        // the fade is linear in that square. If the limits were 100 and 400, a squared distance of
        // 250 would give an alpha of 0.5. Without a hero the label stays fully opaque.
        if (d2 >= kLabelFadeEnd) {
            alpha = 0.0f;
        } else if (d2 > kLabelFadeStart) {
            alpha = (kLabelFadeEnd - d2) / (kLabelFadeEnd - kLabelFadeStart);
        }
    }
    labelAlpha = alpha;
    if (alpha == 0.0f || !guiFont) return;
    UpdateScreenPoint();
    const char* text = GetName();
    if (!text) return;
    // The text is drawn at half size, so half its width plus a margin is needed. A width of 100
    // and a font height of 20 give a box of 57 by 13; at screen point 400, 300 its left, top,
    // right and bottom become 368, 303, 425 and 316.
    const float w = guiFont->GetTextWidth(-1.0f, "%s", text) * 0.5f + 7.0f;
    const float h = guiFont->GetHeight() * 0.5f + 3.0f;
    const int32_t left = static_cast<int32_t>(screenX - 3.0f - w / 2.0f);
    const int32_t bottom = static_cast<int32_t>(screenY + 3.0f + h);
    labelRect[0] = left;
    labelRect[3] = bottom;
    labelRect[2] = static_cast<int32_t>(static_cast<float>(left) + w);
    labelRect[1] = static_cast<int32_t>(static_cast<float>(bottom) - h);
}

void Item::DrawLabel() {
    if (labelRect[2] == 0 || !renderDevice) return;
    const char* text = GetName();
    if (!text) return;
    const bool highlighted = location && location->cursorObject == this;
    const auto withAlpha = [this](uint32_t colour, float factor) {
        // The colour's top byte is replaced by the faded alpha: a factor of 102 at half alpha
        // gives 51. The factors 51, 102 and 136 equal the top bytes 0x33, 0x66 and 0x88 of the
        // colours passed with them, so a full label shows those colours unchanged.
        return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(static_cast<int32_t>(labelAlpha * factor)) << 24);
    };
    const float left = static_cast<float>(labelRect[0]), top = static_cast<float>(labelRect[1]);
    renderDevice->SetTexture(0, 0);
    DrawQuad(Vec3{left, top - 1.0f, 0.0f}, static_cast<float>(labelRect[2] - labelRect[0] + 1),
             static_cast<float>(labelRect[3] - labelRect[1] + 1),
             highlighted ? 0x880022AAu : withAlpha(0x33002299u, 51.0f));
    // The dark text is drawn first and the light text over it, one pixel away in both directions,
    // so the dark one shows as a shadow.
    DrawTextF(guiFont, left + 4.0f, top + 1.0f, 0.0f, 0.5f, 0.5f, -1.0f,
              highlighted ? 0x88000000u : withAlpha(0x66000000u, 102.0f), "%s", text);
    DrawTextF(guiFont, left + 3.0f, top + 2.0f, 0.0f, 0.5f, 0.5f, -1.0f,
              highlighted ? 0xDDFFEECCu : withAlpha(0x88EEDD99u, 136.0f), "%s", text);
}

// --- Save ---

void Item::SaveState(ChunkWriter& writer) {
    DynamicObject::SaveState(writer);
    // Values at their defaults are left out, so loading must start from an item that has them. The
    // slot is written for an owned item, the last owner's id for one without an owner.
    if (owner) writer.AddShorts(2, "wher", placeFlags, placeSlot);
    if (!owner && ownerId != 0) writer.AddInt("lown", ownerId);
    if (dropState != 0) writer.AddByte("itSt", dropState);
    if (unidentified) writer.AddChar("unid", 1);
    if (reserved) writer.AddChar("rese", 1);
    if (valueRange.low != 0.0f || valueRange.high != 0.0f) {
        // Equal ends are written as one number, and LoadStateChunk uses a lone number for both.
        if (valueRange.low != valueRange.high) {
            writer.AddFloats(2, "prop", valueRange.low, valueRange.high);
        } else {
            writer.AddFloat("prop", valueRange.low);
        }
    }
    // The values below belong to items with a base record; other items get theirs from the
    // definition again.
    if (!baseRecord) return;
    // A maximum of 0 means the item does not wear: nothing to keep.
    if (durability.high != 0.0f) {
        if (durability.low != durability.high) {
            writer.AddFloats(2, "dura", durability.low, durability.high);
        } else {
            writer.AddFloat("dura", durability.low);
        }
    }
    writer.AddFloatArray(kRequirementCount, "req", requirementValues);
    std::vector<int16_t> pairs;
    // Properties are written as pairs of index and value, leaving out zeros: a 12 at index 3
    // becomes 3, 12.
    for (int i = 0; i < kItemPropertyCount; ++i) {
        if (properties[i] == 0) continue;
        pairs.push_back(static_cast<int16_t>(i));
        pairs.push_back(properties[i]);
    }
    if (!pairs.empty()) writer.AddShortArray(static_cast<int>(pairs.size()), "attr", pairs.data());
    if (combineCount != 0) writer.AddInt("comb", combineCount);
    if (generatorGroup >= 0) writer.AddChar("genN", generatorGroup);
}

void Item::LoadState(ChunkReader& reader) {
    // The record must be known before the base class reads the chunks, since it decides whether
    // the properties are cleared, and clearing them later would wipe the loaded ones.
    if (!baseRecord) ResolveBaseRecord();
    // With a base record "attr" holds every property that is not 0: the definition's own values
    // (a rolled item may have lost them) do not come back.
    if (baseRecord) std::memset(properties, 0, sizeof properties);
    DynamicObject::LoadState(reader);
}

bool Item::LoadStateChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    if (tag == MakeTag("wher")) {
        // Only the values present are taken; a short chunk leaves the rest as they are.
        if (reader.valueCount > 0) placeFlags = static_cast<uint8_t>(reader.IntAt(0, placeFlags));
        if (reader.valueCount > 1) placeSlot = static_cast<int16_t>(reader.IntAt(1, placeSlot));
    } else if (tag == MakeTag("lown")) {
        ownerId = reader.GetInt(0, false);
    } else if (tag == MakeTag("itSt")) {
        dropState = static_cast<uint8_t>(reader.GetInt(0, false));
    } else if (tag == MakeTag("unid")) {
        unidentified = reader.GetInt(0, false) != 0 ? 1 : 0;
    } else if (tag == MakeTag("rese")) {
        reserved = reader.GetInt(0, false) != 0 ? 1 : 0;
    } else if (tag == MakeTag("prop") || tag == MakeTag("dura")) {
        // The value range holds the whole numbers a definition gives it; the wear (what is left, which
        // may fall below 0, and the maximum) no more than a stat.
        const bool value = tag == MakeTag("prop");
        const float low = value ? static_cast<float>(INT32_MIN) : -kLargestSavedStat;
        const float high = value ? static_cast<float>(INT32_MAX) : kLargestSavedStat;
        FloatRange& range = value ? valueRange : durability;
        range.low = SavedFloatAt(reader, 0, 0.0f, low, high);
        range.high = reader.valueCount > 1 ? SavedFloatAt(reader, 1, range.low, value ? low : 0.0f, high) : range.low;
    } else if (tag == MakeTag("req")) {
        // The requirements are kept as 16-bit numbers.
        for (uint32_t i = 0; i < kRequirementCount && i < reader.valueCount; ++i)
            requirementValues[i] = SavedFloatAt(reader, i, requirementValues[i], INT16_MIN, INT16_MAX);
        // The whole-number requirements are brought into line with the floats just read.
        RoundRequirements();
    } else if (tag == MakeTag("attr")) {
        // Testing i + 1 drops a last index that has no value, and an index outside the property
        // array is skipped, so a damaged chunk cannot write beyond it.
        for (uint32_t i = 0; i + 1 < reader.valueCount; i += 2) {
            const int index = reader.IntAt(i, -1);
            if (index >= 0 && index < kItemPropertyCount)
                properties[index] = static_cast<int16_t>(SavedIntAt(reader, i + 1, 0, INT16_MIN, INT16_MAX));
        }
    } else if (tag == MakeTag("comb")) {
        combineCount = SavedIntAt(reader, 0, 0, 0, kLargestSavedCount);
    } else if (tag == MakeTag("genN")) {
        generatorGroup = static_cast<int8_t>(reader.GetInt(-1, false));
    } else {
        return DynamicObject::LoadStateChunk(reader);
    }
    return true;
}

void Item::AfterLoad() {
    DynamicObject::AfterLoad();
    if (nameOverrideGenerated || nameRegeneration) GenerateName();
    // With flags 0 nothing is rolled: the loaded properties stay and only their value is worked
    // out, before ComputeValues runs.
    GenerateProperties(0, -1, 0, 0, 0.0f, 100.0f);
    ComputeValues();
}
