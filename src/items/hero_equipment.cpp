/*
 * Connects a window of item places to one actor: an item put into a place becomes carried or worn
 * by that actor, and clicks on a cell use, identify or repair its item. Loading fills the widget
 * fields straight from the definition, while a copied window finds its own widgets again by name.
 * The fields are plain pointers into the widget lists, so they are reset together with the window.
 * Saving stores where items lie under one tag per place; reading needs the actor's item lists to
 * be filled first, because the places are handed those lists to arrange.
 */
#include "items/hero_equipment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "characters/actor/actor.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "items/hero_equipment_widgets.h"
#include "items/item.h"
#include "items/item_types.h"
#include "platform/render/render_device.h"
#include "screens/repair_cost.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/item_combination.h"
#include "screens/windows/trade_dialogs.h"

namespace {

// A widget of the keyword's class, loaded from the rest of the keyword's list into the window.
template <class Widget>
Widget* LoadEquipmentWidget(GUIWindow& window, ParconCursor& cursor) {
    // The pointer is released only after LoadWidget has returned, because the window's widget
    // lists own the widget from then on. Callers keep the result as a reference and must not
    // delete it.
    auto made = std::make_unique<Widget>();
    window.LoadWidget(made.get(), cursor);
    return made.release();
}

// The save tags in the order they are written.
struct SaveSlot {
    const char* tag;
    int32_t set, side, ring;  // -1 where the slot is no hand or ring
};
// The tag texts belong to the save format. PlaceOfTag compares them packed by MakeTag and skips
// what it does not know, so changing one leaves that part of existing saves unread.
constexpr const char* kMainTag = "main";
constexpr const char* kHeadTag = "head";
constexpr const char* kTrunkTag = "trun";
// The side numbers index pHand directly and must agree with kLeft and kRight: "hn1L" stands for
// set 1, side 0, which is pHand[1][kLeft].
constexpr SaveSlot kHandSlots[] = {{"hn0L", 0, 0, -1}, {"hn0R", 0, 1, -1}, {"hn1L", 1, 0, -1}, {"hn1R", 1, 1, -1}};
constexpr const char* kRingTags[] = {"rin0", "rin1", "rin2", "rin3"};

// The keywords of a hero's equipment window, below those of every equipment window, and the sides of
// a hand's place.
constexpr auto kEquipmentKeys = MakeKeyTable("hero equipment window", "*.gui", "pHand", "L", "R", "pRing", "pHead",
    "pTrunk", "pMain", "tcHands", "lGold", "bComb");
const KeyTableRegistration kEquipmentKeysRegistered(kEquipmentKeys);

}  // namespace

HeroEquipment::~HeroEquipment() { HeroEquipment::Clear(); }

// The base clear runs first and may leave the fields pointing at widgets that are gone, so they
// are nulled right after it, before anything can read them.
void HeroEquipment::Clear() {
    EquipmentWindow::Clear();
    ForgetFields();
    tradeShop = nullptr;
    combineWindow = nullptr;
}

void HeroEquipment::ForgetFields() {
    pMain = pHead = pTrunk = nullptr;
    for (auto& set : pHand) set[0] = set[1] = nullptr;
    for (GUIPlace*& ring : pRing) ring = nullptr;
    tcHands = nullptr;
    lGold = nullptr;
    bComb = nullptr;
    // Render compares the actor's gold with this number, so -1 makes the next Render write the
    // label even when the gold is 0.
    shownGold = -1;
}

// The leading values are taken from the cursor before the rest goes to the widget, so their order
// is fixed: "pHand" reads the letter, then the set, and L with 1 fills pHand[1][0]. Keywords not
// handled here go on to the base class, whose answer is returned.
bool HeroEquipment::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kEquipmentKeys("pHand")) == 0) {
        const char* side = c.NextString(true, "");
        const int32_t set = c.NextInt(true, -1);
        const int32_t sideIndex = std::strcmp(side, kEquipmentKeys("L")) == 0   ? kLeft
                                  : std::strcmp(side, kEquipmentKeys("R")) == 0 ? kRight
                                                                                : -1;
        // Another letter or set: the keyword is consumed and nothing is made.
        if (sideIndex >= 0 && (set == 0 || set == 1)) pHand[set][sideIndex] = LoadEquipmentWidget<GUIPlace>(*this, c);
    } else if (std::strcmp(key, kEquipmentKeys("pRing")) == 0) {
        // The range test keeps a wrong index from writing past the four entries of pRing; the
        // keyword still counts as handled.
        const int32_t index = c.NextInt(true, -1);
        if (index >= 0 && index < 4) pRing[index] = LoadEquipmentWidget<GUIPlace>(*this, c);
    } else if (std::strcmp(key, kEquipmentKeys("pHead")) == 0) {
        pHead = LoadEquipmentWidget<GUIPlace>(*this, c);
    } else if (std::strcmp(key, kEquipmentKeys("pTrunk")) == 0) {
        pTrunk = LoadEquipmentWidget<GUIPlace>(*this, c);
    } else if (std::strcmp(key, kEquipmentKeys("pMain")) == 0) {
        pMain = LoadEquipmentWidget<GUIPlace>(*this, c);
    } else if (std::strcmp(key, kEquipmentKeys("tcHands")) == 0) {
        tcHands = LoadEquipmentWidget<HandSetTabControl>(*this, c);
    } else if (std::strcmp(key, kEquipmentKeys("lGold")) == 0) {
        lGold = LoadEquipmentWidget<GUILabel>(*this, c);
        // Label and shownGold start out agreeing on 0, so Render leaves the label alone until the
        // gold differs.
        lGold->SetNumber(0, true);
        shownGold = 0;
    } else if (std::strcmp(key, kEquipmentKeys("bComb")) == 0) {
        bComb = LoadEquipmentWidget<CombineButton>(*this, c);
    } else {
        return EquipmentWindow::LoadKeyword(c);
    }
    return true;
}

// The label is rewritten only when the number has changed, and before the base class draws, so a
// new amount shows in the same frame.
void HeroEquipment::Render() {
    if (lGold) {
        const int32_t gold = actor ? actor->gold : 0;
        if (gold != shownGold) {
            lGold->SetNumber(gold, true);
            shownGold = gold;
        }
    }
    EquipmentWindow::Render();
}

// The place is read without a null test, so the caller must check it first, as OnPlaceItemAdded
// does. Ring bits follow from the index: pRing[2] gives 16 << 2 = 64.
int32_t HeroEquipment::SlotMask(const GUIPlace* place) const {
    if (place->mirrorRole == 1) return Actor::kCodeRight;
    if (place->mirrorRole == 2) return Actor::kCodeLeft;
    for (int32_t i = 0; i < 4; ++i)
        if (place == pRing[i]) return 16 << i;
    return 0;
}

// The call names GUIWindow so that its plain pick-up runs instead of the window's own override; a
// shop's override, for example, would open the buy dialog.
void HeroEquipment::HandOver(GUIDynamic* cell) {
    if (cell->ownerWindow) cell->ownerWindow->GUIWindow::PickUp(cell, false);
}

// Runs with the widget already in the place and brings the actor into line with it. The place
// decides what happens: pMain stashes the item, another place asks the actor to wear it in the
// slot that SlotMask names and may push out the item worn there.
void HeroEquipment::OnPlaceItemAdded(GUIPlace* place, GUIDynamic* cell) {
    EquipmentWindow::OnPlaceItemAdded(place, cell);
    if (!actor || !place || !cell || !cell->item) return;
    Item* item = cell->item;
    if (place == pMain) {
        actor->StashItem(item);
        return;
    }
    Item* displaced = nullptr;
    if (actor->AddItem(item, true, SlotMask(place), &displaced, -1) == 0 || !displaced) return;
    // The displaced item must leave the actor before it goes on: its widget is handed to the drag,
    // or, without a widget, it is switched off and perhaps deleted, and the actor must not still
    // refer to it then.
    actor->RemoveItem(displaced, true);
    if (displaced->guiObject) {
        HandOver(displaced->guiObject);
        return;
    }
    displaced->SetOff(true);
    // An item no location's object manager holds would be lost: nobody else deletes it.
    if (!displaced->location || displaced->id == 0) delete displaced;
}

void HeroEquipment::OnVisibilityChanged(bool notify) {
    EquipmentWindow::OnVisibilityChanged(notify);
    // ShowActiveHandSet ignores calls while the window is hidden, so a hand set switched in the
    // meantime is caught up with here.
    if (actor) ShowActiveHandSet(actor->ActiveHandSet());
}

void HeroEquipment::ShowActiveHandSet(int32_t set) {
    if (visible && tcHands && actor && set >= 0) tcHands->SetActiveTab(set);
}

int32_t HeroEquipment::CanAcceptItem(GUIPlace* place, GUIDynamic* cell) {
    // The requirements are tested for equipment places but not for pMain, so the hero can carry an
    // item he cannot use yet.
    if (place && place != pMain && cell && cell->item && actor && !actor->MeetsRequirements(cell->item)) return 2;
    return EquipmentWindow::CanAcceptItem(place, cell);
}

bool HeroEquipment::DropItem(GUIObject* target, GUIDynamic* held, const GUIPlaceArea* area) {
    // Once the actor has consumed the item, the held widget is not touched again and the base
    // class never gets to place it.
    if (actor && held && held->item && actor->ConsumeOnPickup(held->item)) return true;
    return EquipmentWindow::DropItem(target, held, area);
}

// The item is used by its own owner, not by the window's actor, so an item no actor owns is left
// alone. True is returned even for a cell without an item.
bool HeroEquipment::PickUp(GUIObject* cell, bool alternative) {
    Item* item = ItemOfCell(cell);
    if (!item) return true;
    if (!alternative) {
        GUIWindow::PickUp(cell, false);
    } else if (Actor* owner = AsActor(item->owner)) {
        owner->UseItem(item);
    }
    return true;
}

bool HeroEquipment::IdentifyItem(GUIObject* cell, bool /*clicked*/, bool /*flag*/) {
    Item* item = ItemOfCell(cell);
    // The conditions are tested before anything changes, so a refused identification costs
    // nothing. Gold equal to the price is enough and leaves 0.
    if (!actor || !item || !item->unidentified || actor->gold < Item::kIdentifyPrice) return false;
    item->unidentified = 0;
    actor->gold -= Item::kIdentifyPrice;
    // The flag is cleared before this call so that the new stats count the item as identified.
    actor->RecomputeStats();
    return true;
}

// False means there is nothing to repair or no actor to pay. Past that test the click counts as
// handled, even when RepairCost finds no repair the gold could pay for and the item stays as it
// was.
bool HeroEquipment::RepairItem(GUIObject* cell, bool clicked, bool flag) {
    Item* item = ItemOfCell(cell);
    if (!actor || !item || item->FullRepairPrice() <= 0) return false;
    if (clicked || flag) {
        float reached = item->durability.low;
        int32_t cost = 0;
        // A free repair goes as far as the gold would pay for, and only when it could pay.
        if (RepairCost(item, actor->gold, &reached, &cost, 1)) {
            // The lower limit keeps gold from going negative: 30 gold and a cost of 31 leave 0.
            if (!flag) actor->gold = std::max(actor->gold - cost, 0);
            item->durability.low = reached;
        }
        return true;
    }
    auto dialog = std::make_unique<ItemRepairDialog>();
    // The dialog is given up by the unique_ptr only when the clone succeeds; otherwise it is
    // deleted on return. The cursor modes end either way.
    if (guiManager.CloneWindow("sizeable", nullptr, dialog.get())) {
        ItemRepairDialog* shown = dialog.release();
        float x = 0.0f, y = 0.0f;
        TradeDialogPoint(&x, &y);
        shown->Run(x, y, item, actor);
        guiManager.ShowWindow(shown, true, 1, true);
    }
    guiManager.SetCursorMode(GUIManager::kCursorAllModes, false, true);
    return true;
}

void HeroEquipment::DescribeItem(GUIMemo* memo, Item* item, int32_t flags) {
    EquipmentWindow::DescribeItem(memo, item, DescribeFlags(flags));
}

// With a shop one trade flag is added, and repair wins when both mode bits are set. The
// combination flag comes on top of it: the identify cursor together with a weapon as main item
// adds 0x100 and 0x400, together 0x500.
int32_t HeroEquipment::DescribeFlags(int32_t flags) const {
    if (tradeShop) {
        const int32_t mode = guiManager.cursorMode;
        if (mode & GUIManager::kCursorRepair) {
            flags |= kDescribeRepair;
        } else if (mode & GUIManager::kCursorIdentify) {
            flags |= kDescribeIdentify;
        } else {
            flags |= kDescribeSellValue;
        }
    }
    if (combineWindow) {
        if (combineWindow->mainTypeMask & kItemWeapon) {
            flags |= kDescribeWeaponBonus;
        } else if (combineWindow->mainTypeMask & kItemArmour) {
            flags |= kDescribeArmourBonus;
        }
    }
    return flags;
}

std::unique_ptr<GUIWindow> HeroEquipment::Clone() const {
    auto copy = std::make_unique<HeroEquipment>();
    copy->CopyFrom(*this);
    return copy;
}

// The caller owns the copy. The cast holds because Clone without arguments builds a HeroEquipment,
// and the actor is set last so that it replaces whatever the copy took from the source.
HeroEquipment* HeroEquipment::Clone(Actor* newActor) const {
    auto* copy = static_cast<HeroEquipment*>(Clone().release());
    copy->actor = newActor;
    return copy;
}

void HeroEquipment::CopyFrom(const GUIWindow& source) {
    if (&source == this) return;
    // The widgets must be copied before FindFields looks for them. Copying the source's pointers
    // instead would tie this window to widgets that another window owns.
    EquipmentWindow::CopyFrom(source);
    FindFields();
}

// A widget missing under its name leaves its field null, and the other methods allow for that.
// ForgetFields also resets shownGold, so the next Render fills the copied label.
void HeroEquipment::FindFields() {
    ForgetFields();
    const auto place = [this](const char* widgetName) {
        return static_cast<GUIPlace*>(FindWidget(widgetName, kGuiPlaceKind));
    };
    pMain = place("pMain");
    pHead = place("pHead");
    pTrunk = place("pTrunk");
    char widgetName[16];
    for (int32_t set = 0; set < 2; ++set) {
        std::snprintf(widgetName, sizeof widgetName, "pHandL_%d", set);
        pHand[set][kLeft] = place(widgetName);
        std::snprintf(widgetName, sizeof widgetName, "pHandR_%d", set);
        pHand[set][kRight] = place(widgetName);
    }
    for (int32_t ring = 0; ring < 4; ++ring) {
        std::snprintf(widgetName, sizeof widgetName, "pRing%d", ring);
        pRing[ring] = place(widgetName);
    }
    // The kind bits only tell that this is a tab control, so the cast checks the class; a plain
    // tab control gives null here.
    tcHands = dynamic_cast<HandSetTabControl*>(FindWidget("tcHands", kGuiTabControlKind));
    lGold = static_cast<GUILabel*>(FindWidget("lGold", kGuiLabelKind));
    bComb = dynamic_cast<CombineButton*>(FindWidget("bComb", kGuiButtonExKind));
}

bool HeroEquipment::CanAfford(int32_t price) { return !actor || actor->gold >= price; }

// Answers from the fields rather than from the widget lists, so a known name whose field is empty
// also gives null. "pHandR_1" leads to pHand[1][kRight].
GUIPlace* HeroEquipment::FindPlace(const std::string& placeName) const {
    if (placeName == kEquipmentKeys("pMain")) return pMain;
    if (placeName == kEquipmentKeys("pHead")) return pHead;
    if (placeName == kEquipmentKeys("pTrunk")) return pTrunk;
    char widgetName[16];
    for (int32_t set = 0; set < 2; ++set)
        for (int32_t side = 0; side < 2; ++side) {
            std::snprintf(widgetName, sizeof widgetName, side == kLeft ? "pHandL_%d" : "pHandR_%d", set);
            if (placeName == widgetName) return pHand[set][side];
        }
    for (int32_t ring = 0; ring < 4; ++ring) {
        std::snprintf(widgetName, sizeof widgetName, "pRing%d", ring);
        if (placeName == widgetName) return pRing[ring];
    }
    return nullptr;
}

// A missing place writes no chunk. Because PlaceOfTag finds places by tag, reading does not depend
// on the order used here.
void HeroEquipment::WriteSave(ChunkWriter& writer) const {
    const auto save = [&writer](const GUIPlace* place, const char* tag) {
        if (place) place->SaveItems(writer, tag, false);
    };
    save(pMain, kMainTag);
    save(pHead, kHeadTag);
    save(pTrunk, kTrunkTag);
    for (const SaveSlot& slot : kHandSlots) save(pHand[slot.set][slot.side], slot.tag);
    for (int32_t ring = 0; ring < 4; ++ring) save(pRing[ring], kRingTags[ring]);
}

GUIPlace* HeroEquipment::PlaceOfTag(uint32_t tag) const {
    if (tag == MakeTag(kMainTag)) return pMain;
    if (tag == MakeTag(kHeadTag)) return pHead;
    if (tag == MakeTag(kTrunkTag)) return pTrunk;
    for (const SaveSlot& slot : kHandSlots)
        if (tag == MakeTag(slot.tag)) return pHand[slot.set][slot.side];
    for (int32_t ring = 0; ring < 4; ++ring)
        if (tag == MakeTag(kRingTags[ring])) return pRing[ring];
    return nullptr;
}

void HeroEquipment::ReadSave(Chunk* list) {
    if (!actor || !list) return;
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        GUIPlace* place = PlaceOfTag(reader.tag);
        if (!place) continue;
        place->ApplyArrangement(reader, place == pMain ? actor->carriedItems : actor->equippedItems);
    }
}

void TradeDialogPoint(float* x, float* y) {
    // Without a render device the GUI manager's height stands in. The vertical axis is turned
    // over: a height of 768 and a mouseY of 100 give y = 668.
    const int32_t screenHeight = renderDevice ? renderDevice->height : guiManager.screenHeight;
    *x = static_cast<float>(guiManager.mouseX);
    *y = static_cast<float>(screenHeight - guiManager.mouseY);
}
