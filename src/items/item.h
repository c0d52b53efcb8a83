#pragma once
// ITEM: every thing that can lie on the ground, be carried, worn, sold, repaired and combined. An
// item reads its keys from an item definition file, takes its base numbers and generated properties
// from the generator, lives in a location (falling, then resting under a floating name label) or
// inside an owner, is shown in inventories by a GUIDynamic cell of its own, and writes its own save
// chunks. Types, properties and the tooltip lines are in item_types.h and item_description.cpp.
//
// Definition keys (after the dynamic object's): "subModel" name node...; "itemType" word; "guiObject"
// widget lists; "dropSnd" file; "groundSnd" file; "groundAnim" int; "hand" LEFT|RIGHT|BOTH;
// "attrib" property value; "property" low [high] or (a b [add]); "durablity" float (the data's
// spelling); "price" int; "pickUpFlag" flag name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/math/vector.h"
#include "items/item_types.h"

class Actor;
class GUIDynamic;
class GUIImage;
class GUIMemo;
class GUIWindow;
class ModelNode;
struct Flag;
struct ItemBaseRecord;
struct ItemTypeMod;
struct WeaponGlow;

// An extra model node worn together with the item's own model.
struct ItemSubModel {
    ItemSubModel();
    ~ItemSubModel();
    ItemSubModel(const ItemSubModel&) = delete;
    ItemSubModel& operator=(const ItemSubModel&) = delete;

    std::string name;
    ModelNode* node = nullptr;  // owned; its owning object is the item
};

class Item : public DynamicObject {
public:
    // Memo line colours.
    static constexpr uint32_t kColourPlainName = 0xFFF0E8B0u, kColourMagicName = 0xFFFFDF8Fu,
                              kColourUnique = 0xFFFFDD55u, kColourReserved = 0xFFFFFFFFu,
                              kColourProperty = 0xFFB9C9D8u, kColourBonus = 0xFF77AAFFu,
                              kColourRange = 0xFFF4F5D4u, kColourDurability = 0xFFDDDDDDu,
                              kColourBad = 0xFFFF4444u, kColourMet = 0xFFC8E8B9u, kColourPrice = 0xFFFFDD99u,
                              kColourCannotPay = 0xFFFF5555u, kColourCombine = 0xFF88FF88u;
    static constexpr int32_t kIdentifyPrice = 250;  // itemIdentifyPrice
    // Squared hero distances over which the label fades out.
    static constexpr float kLabelFadeStart = 90000.0f, kLabelFadeEnd = 130000.0f;

    Item();
    // Stops a running drop sound, frees the sub-models and unlinks and deletes the widget.
    ~Item() override;

    // --- GameObject and DynamicObject overrides ---
    // A new item's contents: GenerateProperties(3, -1, 0, 0, 0, 100).
    void OnLocationPrepare() override;
    // DrawLabel.
    void RenderOverlay() override;
    // While a "drop" animation runs, the landing comes when it has stopped.
    void Update() override;
    void Animate() override;
    bool CheckVisible() override;
    GameObject* Clone() override;
    // No hit while falling.
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool visibleOnly,
                int spare) override;
    const char* GetTypeName(char* /*buffer*/) override { return "ITEM"; }
    // The owner's location while carried.
    Location* GetLocation() override;
    void CopyFrom(const DynamicObject& other) override;
    void OnDefinitionLoaded() override;
    bool ReadDefinition(ParconCursor& cursor) override;
    // Ground placement, then the "ground" pose.
    void PlaceAt(LevelObject* areaObject, AreaTriangle* triangle, const Vec3& point) override;
    // Moves a running drop sound with the falling item.
    bool FollowFlight() override;
    // Landing: the drop sound stops, the ground sound plays, the item rests.
    bool EndFlight() override;
    void DescribeAllProperties(GUIMemo* memo, uint32_t flags) override;
    void DescribeProperties(GUIMemo* memo, uint32_t part) override;
    void SaveState(ChunkWriter& writer) override;
    void LoadState(ChunkReader& reader) override;
    bool LoadStateChunk(ChunkReader& reader) override;
    void AfterLoad() override;

    // --- Added operations ---
    // Flags: 1 copy the base numbers, 2 roll properties, 4 no generated name. False without a base
    // record.
    virtual bool GenerateProperties(int32_t flags, int32_t magicChance, int32_t minimum, int32_t maximum,
                                    float fineLow, float fineHigh);
    // Three packed magic entries, or null.
    virtual const int32_t* Bonuses() const { return nullptr; }
    virtual void DescribeBonuses(GUIMemo* /*memo*/, uint32_t /*colour*/) {}
    // False without an actor, else the actor's requirement test.
    virtual bool CanBeUsedBy(DynamicObject* actor);

    // --- Owner and widget ---
    void SetOwner(DynamicObject* newOwner);
    void ClearOwner(DynamicObject* previousOwner);
    // Into the window (none: the GUI manager's holder window).
    void MoveGuiObjectTo(GUIWindow* window);
    // Back to the holder window through its place, or out of its window.
    void ReleaseGuiObject();
    // Forgets the widget when widget is null or is the item's widget.
    void DetachGuiObject(GUIDynamic* widget);
    // Asks the widget to show the item's state again: nothing to do here, since the cell takes its
    // tint from the item's state each time it is drawn (GUIDynamic::Render).
    void RefreshGuiObject() {}

    // --- Generator links ---
    void ResolveBaseRecord();
    void GenerateName();
    // The unique flag of the base record; 0 without one.
    int32_t BaseRecordFlag() const;
    void RoundRequirements();

    // --- Ground life ---
    // Leaves its owner and falls to the ground at point (height of the fall, a reference point for the
    // free-place search, its radius); false when no location is available.
    bool DropToGround(const Vec3& point, float height, const Vec3* reference, float radius);
    // The ground placement record goes; a named pick-up flag becomes 1.
    void OnPickedUp();
    // Starts the named model effect on the item's nodes that hang on the wearer's model: the item's
    // own layer call of that name on its model, then the library's effect of that name on its model
    // and on every sub-model (ApplyModelEffectToParts). Nothing without a wearer model.
    void ApplyModelEffect(ModelNode* wearer, const char* name);
    void ApplyModelEffectToParts(ModelNode* wearer, const char* name);
    // The owner's wear of the item, less its DURABILITY percent.
    float ApplyPercentReduction(float amount) const;

    // --- Label ---
    void LayoutLabel();
    void DrawLabel();
    // True while a label is shown and the point lies in it (edges included).
    bool LabelContains(int x, int y) const {
        return labelRect[2] != 0 && x >= labelRect[0] && x <= labelRect[2] && y >= labelRect[1] && y <= labelRect[3];
    }

    // --- Tooltip parts (item_description.cpp) ---
    void DescribePropertyLines(GUIMemo* memo, const int16_t* values, uint32_t colour, const int16_t* delta,
                               const uint8_t* flags, uint32_t flagColour);
    void DescribeDamage(GUIMemo* memo, float delta, uint32_t colour);
    void DescribeDurability(GUIMemo* memo, float newCurrent, float newMaximum, uint32_t colour);
    void DescribeRequirements(GUIMemo* memo, const int16_t* values, const int16_t* heroAttributes,
                              const int16_t* reductions, bool compare);
    void DescribeCombineBonus(GUIMemo* memo, uint32_t otherTypeMask);
    // The damage or armour line's text; empty when the item shows none.
    std::string FormatRangeLine(float delta) const;
    // The durability line's text; empty for an item that does not wear (or a missing key).
    std::string FormatDurability(float current, float maximum, bool compare, bool* destroyed) const;
    // "DAMAGE" for a weapon, "ARMOUR" for an armour piece, else null.
    const char* RangeKindName() const;

    // --- Prices (items/item_prices.cpp) ---
    // The base price while unidentified, else base price and property value.
    int32_t Value() const;
    // The shop's price: Value, less a tenth while reserved.
    int32_t Price() const;
    int32_t SellPrice() const;
    int32_t ReservePrice() const;
    // The price of the DURABILITY property; 0 while unidentified.
    int32_t DurabilityPropertyValue() const;
    // What restoring amount of maximum durability points costs, scaled by factor; 0 for maximum 0.
    int32_t RepairPrice(float amount, float maximum, float factor) const;
    int32_t FullRepairPrice() const;
    // Whether the trade window showing the item can pay the amount; false outside a trade window.
    bool IsAffordable(int32_t amount) const;
    // The current trade of the trade window showing the item: the actor who pays there (the hero at
    // its equipment, the customer at a shop); none outside a trade window or without a payer.
    Actor* TradeInfo() const;
    // Brings the property value and base price up to date from the base record (none: nothing).
    void ComputeValues();
    // The effect and price of combining the ingredients into this item, which is left unchanged: the
    // damage bonus, the new current and maximum durability, the requirement changes, the property
    // increases and the price (below 0: paid to the player). False, with the outputs at the item's
    // own values, without a base record.
    bool PreviewCombination(const std::vector<Item*>& ingredients, float* damageBonus, float* current, float* maximum,
                            float requirementChanges[kRequirementCount], int16_t propertyIncreases[kItemPropertyCount],
                            int32_t* price) const;

    // --- Fields, in order ---
    WeakRef<DynamicObject> owner;    // the actor carrying the item; null on the ground or once it is gone
    int32_t ownerId = 0;             // the owner's id; after ClearOwner the previous owner's
    uint8_t placeFlags = 0;          // 1 equipped, 2 in the backpack; kept by the owner
    int16_t placeSlot = 0;           // equipment slot bits; kept by the owner
    uint32_t typeMask = 0;
    std::vector<std::unique_ptr<ItemSubModel>> subModels;
    GUIDynamic* guiObject = nullptr;  // the widget; owned by its window, deleted with the item
    uint8_t hasDropAnimation = 0;
    uint8_t dropState = 0;            // 1 falling or playing "drop"
    const ItemTypeMod* typeMod = nullptr;
    int32_t dropSoundId = -1;
    std::string dropSound;
    std::string groundSound;
    uint8_t hand = 0;                 // 1 LEFT, 2 RIGHT, 3 BOTH
    uint8_t groundPoseInstant = 0;
    uint8_t unidentified = 0;
    uint8_t reserved = 0;
    int16_t properties[kItemPropertyCount] = {};
    int16_t requirements[kRequirementCount] = {};
    float requirementValues[kRequirementCount] = {};
    FloatRange valueRange = {0.0f, 0.0f};  // damage, armour or amount of gold
    FloatRange durability = {0.0f, 0.0f};  // current and maximum; maximum 0: it does not wear
    // Worn out: it wears and has no durability left; a broken item adds nothing to its wearer.
    bool IsBroken() const { return durability.high > 0.0f && durability.low <= 0.0f; }
    const ItemBaseRecord* baseRecord = nullptr;
    int32_t basePrice = 0;
    int32_t propertyValue = 0;
    int32_t combineCount = 0;         // read, copied and saved only
    int32_t labelRect[4] = {0, 0, 0, 0};  // left, top, right, bottom (y up); right 0: no label
    float labelAlpha = 1.0f;
    Flag* pickUpFlag = nullptr;       // of globalFlags
    int8_t generatorGroup = -1;

    // Not an item field of the rules: the object the item was taken from (a container dropped on
    // the ground gets it back). 0 none.
    int32_t containerId = 0;
    // Above 0 the item drops unidentified; no rule gives it a source, so it stays 0 and drops are identified.
    int32_t identifyValue = 0;
    std::shared_ptr<WeaponGlow> glow;  // items/weapon.h; none when the item does not glow
    bool IsWeapon() const { return (kindMask & kKindWeaponBit) != 0; }

private:
    // A new widget loaded from the "guiObject" lists into the holder window.
    void CreateGuiObject(ParconCursor& cursor);
    // Unlinks the widget from its place or window and deletes it.
    void DeleteGuiObject();
    void StopDropSound();
    // The line image for a change: "+" gain, "-" loss, none.
    static GUIImage* ChangeImage(GUIMemo* memo, int change);
};

// Registers "ITEM" with the dynamic-object factory (later item classes join here).
void RegisterItemKinds();
