/*
 * Runs a trader's window: it stocks its places with generated goods, sells and reserves them for
 * the customer, and buys what he drops. The list places, gathered as widgets are added or copied,
 * is the shared state; stocking, sales, saving and loading work through it. Goods enter through
 * PutIntoPlaces, which pays only for a real sale, and leave through PickUp or a trade dialog. The
 * customer is needed for the money side and is forgotten when the window closes, whereas actor,
 * the shop's owner, sets the level of the stock.
 */
#include "items/gui_shop.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/formats/key_table.h"
#include "foundation/math/float_to_int.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_button.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/trade_dialogs.h"

namespace {

// Opens a trade dialog copied from the "sizeable" template for the item and the customer at the mouse.
template <class Dialog>
void OpenTradeDialog(Item* item, Actor* customer) {
    // The dialog is owned here until the template has been copied into it, so a failed copy
    // deletes it. After release nothing here frees it. It gets its position, item and customer
    // before it is shown.
    auto dialog = std::make_unique<Dialog>();
    if (!guiManager.CloneWindow("sizeable", nullptr, dialog.get())) return;
    Dialog* shown = dialog.release();
    float x = 0.0f, y = 0.0f;
    TradeDialogPoint(&x, &y);
    shown->Run(x, y, item, customer);
    guiManager.ShowWindow(shown, true, 1, true);
}

constexpr const char* kShownPlaceTag = "aPlc";

// The keyword of a shop window, below those of every equipment window.
constexpr auto kShopKeys = MakeKeyTable("shop window", "*.GUIShop", "items");
const KeyTableRegistration kShopKeysRegistered(kShopKeys);

}  // namespace

GUIShop::GUIShop() {
    // CopyFrom tests this bit before it treats a source window as a shop.
    kindBits |= kGuiShopKind;
    // Hidden, the shop leaves the manager; its owner keeps it.
    destroyFlags = 2;
}

GUIShop::~GUIShop() {
    // The owner may be going too: the stock is no item of his anyway.
    actor = nullptr;
    // Must run here, while the base class still has its widgets: emptying the places calls into
    // them.
    ForgetStock();
}

// The places are emptied before the list is cleared, because ClearPlaces finds them through that
// list.
void GUIShop::ForgetStock() {
    ClearPlaces();
    places.Clear();
    stockList.reset();
    customer = nullptr;
}

void GUIShop::Clear() {
    ForgetStock();
    EquipmentWindow::Clear();
}

bool GUIShop::LoadKeyword(ParconCursor& cursor) {
    const char* key = cursor.CurrentText();
    if (key && std::strcmp(key, kShopKeys("items")) == 0) {
        // A fresh list each time, so a second "items" key replaces the first instead of adding to
        // it.
        stockList = std::make_unique<RandomItemDefList>();
        stockList->Parse(cursor);
        return true;
    }
    return EquipmentWindow::LoadKeyword(cursor);
}

// The kind bit is what makes the cast to GUIPlace valid. The Contains test keeps a place from
// being listed twice, which would give it two save tags.
void GUIShop::AddWidget(GUIObject* widget) {
    EquipmentWindow::AddWidget(widget);
    if (widget && (widget->kindBits & kGuiPlaceKind) && !places.Contains(static_cast<GUIPlace*>(widget)))
        places.Append(static_cast<GUIPlace*>(widget));
}

GUIObject* GUIShop::CreateWidget(ParconCursor& cursor, const char* kindWord) {
    // The window's own operation adds the widget through AddWidget, which collects the places.
    return EquipmentWindow::CreateWidget(cursor, kindWord);
}

void GUIShop::OnVisibilityChanged(bool notify) {
    EquipmentWindow::OnVisibilityChanged(notify);
    guiManager.SetCursorMode(GUIManager::kCursorRepair | GUIManager::kCursorIdentify, false, false);
    if (visible || !customer) return;
    // Only an equipment window still trading with this shop is closed along with it. Its link is
    // cut before it is hidden, so its own visibility change no longer finds this shop there.
    HeroEquipment* window = customer->equipment;
    if (window && window->tradeShop == this) {
        window->tradeShop = nullptr;
        guiManager.ShowWindow(window, false, 0, true);
    }
    customer = nullptr;
}

// Gives the widget back as a place only if it belongs to this shop; null for null, for other kinds
// of widget and for places of other windows.
GUIPlace* GUIShop::OwnPlace(GUIObject* widget) const {
    if (!widget || !(widget->kindBits & kGuiPlaceKind)) return nullptr;
    auto* place = static_cast<GUIPlace*>(widget);
    return places.Contains(place) ? place : nullptr;
}

// 0 for a place of another window, 1 if at least one of the shop's places accepts the cell,
// otherwise 2. An item with base price 0 gets 2 without the places being asked. The given place
// need not be the one that accepts.
int32_t GUIShop::CanAcceptItem(GUIPlace* place, GUIDynamic* cell) {
    if (place && !OwnPlace(place)) return 0;
    if (cell && cell->item && cell->item->basePrice == 0) return 2;
    for (GUIPlace* own : places)
        if (own->AcceptsItem(cell)) return 1;
    return 2;
}

// A drop on one of the shop's places, or with no target, is a sale. It also succeeds when there is
// no room and the item is discarded, so the caller must not use the cell afterwards without
// checking.
bool GUIShop::DropItem(GUIObject* target, GUIDynamic* held, const GUIPlaceArea* area) {
    if (target && !OwnPlace(target)) return EquipmentWindow::DropItem(target, held, area);
    return PutIntoPlaces(OwnPlace(target), held, area, true) != PutResult::kRefused;
}

// Tries the wanted place at the given area, then all places in list order without an area, so a
// blocked spot can still lead to another one in the same place. On kRefused the cell is untouched
// and nothing is paid; on kDiscarded the cell has been deleted.
GUIShop::PutResult GUIShop::PutIntoPlaces(GUIPlace* target, GUIDynamic* held, const GUIPlaceArea* area, bool pay) {
    if (!held) return PutResult::kRefused;
    bool accepted = false;
    if (target && target->AcceptsItem(held)) {
        accepted = true;
        if (target->PlaceItem(held, area, true)) {
            if (pay) PayForItem(held->item);
            return PutResult::kPlaced;
        }
    }
    // Walks a copy, so that a change to the list during these calls cannot disturb the loop.
    for (GUIPlace* place : std::vector<GUIPlace*>(places.begin(), places.end())) {
        if (!place->AcceptsItem(held)) continue;
        accepted = true;
        if (place->PlaceItem(held, nullptr, true)) {
            ShowPlace(place);
            if (pay) PayForItem(held->item);
            return PutResult::kPlaced;
        }
    }
    if (!accepted) return PutResult::kRefused;
    // Taken but no room anywhere: the customer is paid and the item leaves the game.
    if (pay) PayForItem(held->item);
    Discard(held);
    return PutResult::kDiscarded;
}

// Takes the cell out of its place or window and cuts the links between cell and item before either
// is deleted. An item with both a location and an id is only set off and stays alive.
void GUIShop::Discard(GUIDynamic* held) {
    Item* item = held->item;
    if (held->place) {
        held->place->RemoveItem(held, nullptr);
    } else if (held->ownerWindow) {
        held->ownerWindow->RemoveWidget(held);
    }
    held->item = nullptr;
    if (item) {
        item->DetachGuiObject(held);
        item->SetOff(true);
        // An item no location's object manager holds would be lost: nobody else deletes it.
        if (!item->location || item->id == 0) delete item;
    }
    delete held;
}

// The plain way opens the buying dialog; the alternative one buys at once. With a price of 100, a
// purse of 250 drops to 150, while one of 80 buys nothing. The result is true in every case, so it
// does not tell whether a sale took place.
bool GUIShop::PickUp(GUIObject* cell, bool alternative) {
    Item* item = ItemOfCell(cell);
    if (!item) return true;
    if (!alternative) {
        OpenTradeDialog<ItemBuyDialog>(item, customer);
        return true;
    }
    if (!customer) return true;
    // The price is taken before the item changes hands, so the amount checked is the amount
    // charged.
    const int32_t price = item->Price();
    if (customer->gold < price) return true;
    GUIWindow::PickUp(cell, false);
    customer->TakeItem(item, false);
    item->reserved = 0;
    customer->gold -= price;
    return true;
}

// A click toggles the reservation: at a fee of 20 a purse of 50 falls to 30. With flag set the fee
// is 0. With neither, the dialog opens instead. Restock treats reserved items separately from the
// rest.
bool GUIShop::ReserveItem(GUIObject* cell, bool clicked, bool flag) {
    Item* item = ItemOfCell(cell);
    if (!customer || !item) return false;
    if (clicked || flag) {
        if (item->reserved) {
            item->reserved = 0;  // nothing is paid back
            return false;
        }
        const int32_t price = flag ? 0 : item->ReservePrice();
        if (customer->gold >= price) {
            item->reserved = 1;
            customer->gold -= price;
        }
        return false;
    }
    OpenTradeDialog<ItemReserveDialog>(item, customer);
    guiManager.SetCursorMode(GUIManager::kCursorAllModes, false, true);
    return false;
}

void GUIShop::DescribeItem(GUIMemo* memo, Item* item, int32_t flags) {
    flags |= (guiManager.cursorMode & GUIManager::kCursorReserve) ? kDescribeReservePrice : kDescribeBuyPrice;
    EquipmentWindow::DescribeItem(memo, item, flags);
}

std::unique_ptr<GUIWindow> GUIShop::Clone() const {
    auto copy = std::make_unique<GUIShop>();
    copy->CopyFrom(*this);
    return copy;
}

// The caller receives ownership of the raw pointer. The new owner matters to Restock, which takes
// the stock level from him, and to ReadSave, which does nothing without one.
GUIShop* GUIShop::Clone(Actor* newOwner) const {
    auto* copy = static_cast<GUIShop*>(Clone().release());
    copy->actor = newOwner;
    return copy;
}

// Copying onto itself must stop at once, or the shop would empty its own places first. The order
// of places is carried over because WriteSave numbers them by position.
void GUIShop::CopyFrom(const GUIWindow& source) {
    if (&source == this) return;
    // The old places and their stock go with the widgets the copy replaces.
    ClearPlaces();
    places.Clear();
    EquipmentWindow::CopyFrom(source);
    const auto* shop = (source.kindBits & kGuiShopKind) ? static_cast<const GUIShop*>(&source) : nullptr;
    // Each copied place takes the position its original has among the source's places.
    std::vector<GUIPlace*> ordered(shop ? static_cast<size_t>(shop->places.count) : 0, nullptr);
    const GUIWidgetList& own = widgets;
    for (int32_t i = own.widgets.count - 1; i >= 0; --i) {
        GUIObject* widget = own.widgets[i];
        if (!widget || !(widget->kindBits & kGuiPlaceKind)) continue;
        int32_t index = -1;
        // Copy and original are matched by their index in the widget lists. If the source's
        // widgets are B, A but its places are A, B, the copy of A goes to slot 0 and that of B to
        // slot 1.
        if (shop && i < source.widgets.widgets.count) {
            const GUIObject* original = source.widgets.widgets[i];
            for (int32_t k = 0; k < shop->places.count; ++k)
                if (shop->places[k] == original) index = k;
        }
        if (index >= 0) {
            ordered[static_cast<size_t>(index)] = static_cast<GUIPlace*>(widget);
        } else {
            // A place without a counterpart goes behind the matched ones.
            ordered.push_back(static_cast<GUIPlace*>(widget));
        }
    }
    for (GUIPlace* place : ordered)
        if (place) places.Append(place);
    stockList = shop && shop->stockList ? shop->stockList->Clone() : nullptr;
}

bool GUIShop::CanAfford(int32_t price) { return !customer || customer->gold >= price; }

void GUIShop::ClearPlaces() {
    for (GUIPlace* place : places) place->RemoveAllItems(nullptr, true);
}

GUIPlace* GUIShop::VisiblePlace() const {
    const int32_t index = VisiblePlaceIndex();
    return index >= 0 ? places[index] : nullptr;
}

// Index of the first place visible together with its parents, or -1 when none is.
int32_t GUIShop::VisiblePlaceIndex() const {
    for (int32_t i = 0; i < places.count; ++i)
        if (places[i]->IsVisibleInTree()) return i;
    return -1;
}

// Brings a place into view by pressing the button it sits under. A place whose parent is not a
// button is left as it is.
void GUIShop::ShowPlace(GUIPlace* place) {
    if (!place || !place->parent || !(place->parent->kindBits & kGuiButtonKind)) return;
    static_cast<GUIButton*>(place->parent)->OnDown();
}

// Prefers the place already in view, so the display changes only when needed. Otherwise the first
// accepting place is shown, and Restock relies on that when it asks for VisiblePlace next.
GUIPlace* GUIShop::FindPlaceFor(GUIDynamic* cell) {
    GUIPlace* visiblePlace = VisiblePlace();
    if (visiblePlace && visiblePlace->AcceptsItem(cell)) return visiblePlace;
    for (GUIPlace* place : places) {
        if (!place->AcceptsItem(cell)) continue;
        ShowPlace(place);
        return place;
    }
    return nullptr;
}

void GUIShop::PayForItem(Item* item) {
    if (!customer || !item) return;
    // A purse at its top stays full.
    customer->gold = DoubleToInt32(static_cast<double>(customer->gold) + std::max(item->SellPrice(), 0));
    if (item->durability.high != 0.0f) item->durability.low = item->durability.high;
    item->unidentified = 0;
}

// Reserved items are taken out before the places are cleared, and the kept ones start the new
// stock that Generate works on. Without a stock list or places, they are deleted too.
void GUIShop::Restock() {
    DynArray<Item*> kept;
    DynArray<Item*> discarded;
    for (GUIPlace* place : places) place->TakeOutReserved(&kept, &discarded);
    ClearPlaces();
    if (stockList && places.count > 0) {
        std::vector<Item*> stock(kept.begin(), kept.end());
        const int32_t count = stockList->Generate(stock, RandomItemDefList::OwnerLevel(actor));
        for (int32_t i = 0; i < count; ++i) {
            Item* item = stock[static_cast<size_t>(i)];
            if (!item) continue;
            GUIDynamic* cell = item->guiObject;
            // Only a refused item is deleted here. After kDiscarded, Discard has already dealt
            // with it, and a second delete would be an error.
            if (!cell || !FindPlaceFor(cell) || PutIntoPlaces(VisiblePlace(), cell, nullptr, false) == PutResult::kRefused)
                delete item;
        }
        ShowPlace(places[0]);
    } else {
        for (Item* item : kept) delete item;
    }
    for (Item* item : discarded) delete item;
}

// Place 0 is saved under "plc0", place 1 under "plc1" and so on; the index of the visible place
// follows if there is one.
void GUIShop::WriteSave(ChunkWriter& writer) const {
    if (places.count == 0) return;
    char tag[5] = {'p', 'l', 'c', '0', '\0'};
    for (int32_t i = 0; i < places.count; ++i) {
        tag[3] = static_cast<char>('0' + i);
        places[i]->SaveItems(writer, tag, true);
    }
    const int32_t shown = VisiblePlaceIndex();
    if (shown >= 0) writer.AddInt(kShownPlaceTag, shown);
}

void GUIShop::ReadSave(Chunk* list) {
    if (!actor || places.count == 0 || !list) return;
    int32_t shown = -1;
    const uint32_t placeTag = MakeTag("plc");
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        if (reader.tag == MakeTag(kShownPlaceTag)) {
            shown = reader.GetInt(-1, false);
        } else if ((reader.tag & 0xFFFFFFu) == placeTag) {
            // The tag's first character is in its lowest byte, so the digit is on top: "plc2"
            // gives 2. An index beyond the present places is skipped.
            const int32_t index = static_cast<int32_t>(reader.tag >> 24) - '0';
            if (index >= 0 && index < places.count) places[index]->LoadItems(reader.Current());
        }
    }
    // Done after the loop, once the items are in; a missing or unusable index shows the first
    // place.
    ShowPlace(shown >= 0 && shown < places.count ? places[shown] : places[0]);
}
