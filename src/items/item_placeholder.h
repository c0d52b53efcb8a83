#pragma once
// Stand-in for the item until the items land: the fields the GUI reads (widget, owner, reserve flag,
// the object it came from, identification and wear), its save chunks and the two operations the GUI
// calls. No definition keys, generator, label layout, flight or sounds.

#include <cstdint>

#include "characters/dynamic_object.h"
#include "foundation/vector.h"

class GUIDynamic;

class Item : public DynamicObject {
public:
    Item() { kindMask |= kKindItem; }
    // Unlinks the widget from its place or window and deletes it.
    ~Item() override;

    GameObject* Clone() override;
    // Writes the base chunks, then "lown" and "rese".
    void SaveState(ChunkWriter& writer) override;
    void LoadState(ChunkReader& reader) override;

    // Forgets the widget when widget is null or is the item's widget.
    void DetachGuiObject(GUIDynamic* widget);
    // Leaves its owner and lies at point in its location (or the current one), registered there;
    // false without any location. height, towards and radius shape the fall and the free-place search
    // that come with the items.
    bool DropToGround(const Vec3& point, float height, const Vec3* towards, float radius);
    // Stand-in until the item generator lands: the generator record link.
    void ResolveBaseRecord() {}

    // Whether the actor can use the item. Stand-in until the items' requirements land: the
    // usable flag alone decides.
    bool CanBeUsedBy(const DynamicObject* /*actor*/) const { return usable != 0; }

    // Rolls the item's properties: mode, probability, two further values and the bounds of the fine
    // roll. Stand-in until the item generator lands: nothing is rolled.
    virtual void GenerateProperties(int32_t /*mode*/, int32_t /*probability*/, int32_t /*a*/, int32_t /*b*/,
                                    float /*fineMin*/, float /*fineMax*/) {}
    // Builds the generated name from the rolled properties. Stand-in: the name stays.
    void GenerateName() {}
    // The flag of the item's base record. Stand-in: 0 (every item wears).
    int32_t BaseRecordFlag() const { return 0; }

    // True when the screen point lies in the item's name label as last drawn.
    bool LabelContains(int x, int y) const {
        return x >= labelRect.left && x <= labelRect.right && y >= labelRect.top && y <= labelRect.bottom;
    }

    DynamicObject* owner = nullptr;   // the actor carrying the item; null on the ground
    int32_t ownerId = 0;              // the owner's id; kept after the owner let it go
    GUIDynamic* guiObject = nullptr;  // the widget showing the item; owned by its window
    uint8_t unidentified = 0;
    uint8_t reserved = 0;             // the player reserved the item in a shop
    uint8_t usable = 1;               // stand-in for the requirements CanBeUsedBy will test
    FloatRange durability = {0.0f, 0.0f};  // current and maximum; maximum 0: it does not wear
    int32_t identifyValue = 0;        // above 0: dropped unidentified (stand-in until the items land)
    int32_t containerId = 0;          // the object the item came from; 0 none
    ScreenRect labelRect = {0, 0, -1, -1};  // empty until the label is drawn

    // Stand-ins until the item lands: the fields the actor's stats and equipment read.
    static constexpr uint32_t kTypeArmour = 0x1000000;  // typeMask group bit
    uint8_t placeFlags = 0;         // 1 equipped, 2 carried
    int16_t placeSlot = 0;          // 1 left, 2 right, 4 head, 8 trunk, 16 .. 128 rings
    uint32_t typeMask = 0;
    uint8_t hand = 0;               // 1 LEFT, 2 RIGHT, 3 BOTH
    int16_t properties[30] = {};    // attribute values by index
    int16_t requirements[4] = {};   // strength, dexterity, knowledge, vitality
    FloatRange valueRange = {0.0f, 0.0f};  // damage, armour or gold
    // Worn out: it wears (maximum above 0) and has no durability left.
    bool IsBroken() const { return durability.high > 0.0f && durability.low <= 0.0f; }
};
