/*
 * Holds one extra drop as a prototype item together with the bounds its properties are rolled
 * from, and turns class words into drop class numbers. A rule gets its item from text through
 * Read, from a saved game through Load or from another rule through Clone. Read and Clone end in
 * Apply, which rolls properties and wear, whereas Load takes the saved item as it is. MakeDropItem
 * then hands out copies, so the prototype stays with the rule until it is replaced or destroyed.
 */
#include "characters/objects/attribute_rule.h"

#include <cstring>
#include <string>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "foundation/files/stream.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"

namespace {

// Property rolls of an extra drop (the generator's mode for named items).
constexpr int32_t kNamedDropMode = 7;

// The item's wear between low and high times its maximum, and unidentified when it can be.
void RollWear(Item& item, float low, float high) {
    // A maximum of 0 or less means there is no wear to roll. Apply passes 0.5 and 1.0, so a
    // maximum of 40 gives a value between 20 and 40.
    const float maximum = item.durability.high;
    if (maximum > 0.0f) item.durability.low = RandomWhole(low * maximum, high * maximum);
    if (item.identifyValue > 0) item.unidentified = 1;
}

// The rule's prototype item belongs to the rule alone. With an item cell it also sits among the
// GUI's unplaced cells, whose reset (loading a game, clearing the GUI) deletes every item that
// nobody keeps: keptByOwner tells it that the rule deletes this one.
int8_t ClampSigned(int32_t value) { return static_cast<int8_t>(value < -128 ? -128 : value > 127 ? 127 : value); }

// The strength classes an object's drops and an actor's balance row name, each by its short and long name.
constexpr auto kDropClasses = MakeKeyTable("drop class",
    "*.actor *.hero *.helper *.demon *.todestroy config/actors.txt",
    "B", "BOSS", "C", "CHEST", "H", "HARD", "L", "LIGHT", "N", "NORMAL", "S", "STRONG", "SB", "SUPER_BOSS", "VL",
    "VERY_LIGHT");
const KeyTableRegistration kDropClassesRegistered(kDropClasses);

// The keys of an extra item an object drops when it is destroyed.
constexpr auto kExtraItemKeys = MakeKeyTable("extra item on die", "*.actor *.hero *.helper *.demon *.todestroy *.dyn",
    "hero", "attrProb", "attrFine");
const KeyTableRegistration kExtraItemKeysRegistered(kExtraItemKeys);

}  // namespace

int DropClassFromName(const char* word) {
    if (!word) return 0;
    const std::string w(word);
    // The first letter picks the few names worth comparing, and the whole word must still match:
    // BOS reaches case B and gives 0. An empty word takes the default branch.
    switch (w.empty() ? 0 : w[0]) {
        case 'B': return w == kDropClasses("B") || w == kDropClasses("BOSS") ? 7 : 0;
        case 'C': return w == kDropClasses("C") || w == kDropClasses("CHEST") ? 1 : 0;
        case 'H': return w == kDropClasses("H") || w == kDropClasses("HARD") ? 6 : 0;
        case 'L': return w == kDropClasses("L") || w == kDropClasses("LIGHT") ? 3 : 0;
        case 'N': return w == kDropClasses("N") || w == kDropClasses("NORMAL") ? 4 : 0;
        case 'S':
            if (w == kDropClasses("S") || w == kDropClasses("STRONG")) return 5;
            return w == kDropClasses("SB") || w == kDropClasses("SUPER_BOSS") ? 8 : 0;
        case 'V': return w == kDropClasses("VL") || w == kDropClasses("VERY_LIGHT") ? 2 : 0;
        default: return 0;
    }
}

void AttributeRule::SetItem(const char* path) {
    // The old item goes before the path is looked at, so a null or empty path leaves the rule
    // without an item.
    delete item;
    item = nullptr;
    if (!path || !*path) return;
    DynamicObject* made = DynamicObjectManager::CreateByName(path, DynamicObject::kKindItem, nullptr);
    item = dynamic_cast<Item*>(made);
    // The cast gives null for an object that is not an Item; that object is still owned here and
    // has to be deleted. Deleting null does nothing.
    if (!item) delete made;
    if (item) item->keptByOwner = 1;  // the rule deletes it
}

bool AttributeRule::Read(ParconCursor& cursor) {
    std::string path;
    SetItem(cursor.NextPath(&path, true, nullptr));
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        const char* key = list ? list->Name() : nullptr;
        if (!key) continue;
        ParconCursor values(list);
        if (std::strcmp(key, kExtraItemKeys("hero")) == 0) {
            heroTag = MakeTag(values.NextString(true, ""));
        } else if (std::strcmp(key, kExtraItemKeys("attrProb")) == 0) {
            attrProb = static_cast<uint8_t>(values.NextInt(true, 255));
        } else if (std::strcmp(key, kExtraItemKeys("attrFine")) == 0) {
            const int32_t first = values.NextInt(true, 0);
            // One number is the upper bound alone, two are both bounds: (attrFine 60) gives 0 to
            // 60, (attrFine 20 60) gives 20 to 60. Values beyond the signed byte are clamped, so
            // 200 becomes 127.
            if (values.IsNextString()) {
                attrFineMin = ClampSigned(first);
                attrFineMax = ClampSigned(values.NextInt(true, 100));
            } else {
                attrFineMin = 0;
                attrFineMax = ClampSigned(first);
            }
        }
    }
    // Rolling waits until the whole list is read, because the keys may come in any order and the
    // roll needs attrProb and both bounds.
    Apply();
    return item != nullptr;
}

void AttributeRule::Apply() {
    if (!item) return;
    item->GenerateProperties(kNamedDropMode, attrProb, 0, 0, attrFineMin, attrFineMax);
    RollWear(*item, 0.5f, 1.0f);
}

AttributeRule* AttributeRule::Clone() const {
    auto* copy = new AttributeRule;
    copy->item = item ? static_cast<Item*>(item->Clone()) : nullptr;
    if (copy->item) copy->item->keptByOwner = 1;
    copy->heroTag = heroTag;
    copy->attrProb = attrProb;
    copy->attrFineMin = attrFineMin;
    copy->attrFineMax = attrFineMax;
    copy->fromDefinition = fromDefinition;
    // Has to follow the copying of the bounds, since the roll reads them from the copy. The copied
    // item thus gets its own properties and wear.
    copy->Apply();
    return copy;
}

// The caller owns the returned copy and must place or delete it.
Item* AttributeRule::MakeDropItem() const {
    if (!item) return nullptr;
    auto* copy = static_cast<Item*>(item->Clone());
    copy->GenerateName();
    return copy;
}

void AttributeRule::Write(Stream& out) const {
    StreamPrintf(out, " \"%s\"\n", ParconEscapeQuoted(item ? item->definitionPath : std::string()).c_str());
    if (heroTag != 0) {
        // The fifth byte stays 0 and ends the string after the four tag bytes.
        char text[5] = {};
        std::memcpy(text, &heroTag, 4);
        StreamPrintf(out, "   (hero %s)\n", text);
    }
    StreamPrintf(out, "   (attrProb %d)\n", attrProb);
    StreamPrintf(out, "   (attrFine %d %d)\n", attrFineMin, attrFineMax);
}

void AttributeRule::Save(ChunkWriter& writer) const {
    if (item) {
        writer.BeginList("item", 0);
        item->SaveState(writer);
        writer.EndList();
    }
    writer.AddInt("hero", static_cast<int32_t>(heroTag));
    // Load reads these three by position, so their order must stay the same in both methods. Its
    // cast to uint8_t gives 255 for attrProb even if the stored byte comes back as -1.
    writer.AddChars(3, "attr", attrProb, attrFineMin, attrFineMax);
    writer.AddChar("def", fromDefinition);
}

bool AttributeRule::Load(Chunk* list) {
    if (!list || list->type != 'L') return item != nullptr;
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        if (reader.tag == MakeTag("hero")) {
            heroTag = static_cast<uint32_t>(reader.IntAt(0, 0));
        } else if (reader.tag == MakeTag("def")) {
            fromDefinition = reader.IntAt(0, 0) != 0 ? 1 : 0;
        } else if (reader.tag == MakeTag("item")) {
            Chunk* saved = reader.Current();
            if (saved->type != 'L') continue;
            ChunkReader entry(saved);
            DynamicObject* made = DynamicObjectManager::CreateFromChunk(entry, DynamicObject::kKindItem, nullptr);
            // The new object is made before the old item is deleted. If it turns out not to be an
            // Item, the rule ends up without one and the loop goes on with the next chunk.
            delete item;
            item = dynamic_cast<Item*>(made);
            if (!item) {
                delete made;
                continue;
            }
            item->AfterLoad();
            item->keptByOwner = 1;
        } else if (reader.tag == MakeTag("attr")) {
            attrProb = static_cast<uint8_t>(reader.IntAt(0, 255));
            attrFineMin = static_cast<int8_t>(reader.IntAt(1, 0));
            attrFineMax = static_cast<int8_t>(reader.IntAt(2, 100));
        }
    }
    return item != nullptr;
}

void AttributeRule::Destroy() {
    // Clearing the pointer lets the destructor call this again after an explicit call without
    // deleting twice.
    delete item;
    item = nullptr;
}
