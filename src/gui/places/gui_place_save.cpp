// A place's arrangement in saved games: the items with their save chunks, and per item its id and
// its area packed into one integer (first column in the lowest byte, then first row, last column,
// last row).
#include <vector>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "gui/windows/gui_window.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "screens/widgets/gui_dynamic.h"

namespace {

int32_t PackArea(const GUIPlaceArea& area) {
    const uint32_t packed = (static_cast<uint32_t>(area.x0) & 0xFF) | (static_cast<uint32_t>(area.y0) & 0xFF) << 8 |
                            (static_cast<uint32_t>(area.x1) & 0xFF) << 16 |
                            (static_cast<uint32_t>(area.y1) & 0xFF) << 24;
    return static_cast<int32_t>(packed);
}

GUIPlaceArea UnpackArea(int32_t value) {
    const auto packed = static_cast<uint32_t>(value);
    return GUIPlaceArea{static_cast<int32_t>(packed & 0xFF), static_cast<int32_t>((packed >> 8) & 0xFF),
                        static_cast<int32_t>((packed >> 16) & 0xFF), static_cast<int32_t>(packed >> 24)};
}

}  // namespace

void GUIPlace::SaveItems(ChunkWriter& writer, const char* listName, bool withItems) const {
    if (placedWidgets.count == 0) return;
    std::vector<int32_t> arrangement;
    auto* self = const_cast<GUIPlace*>(this);
    for (GUIDynamic* widget : placedWidgets) {
        if (!widget->item) continue;
        GUIPlaceArea area;
        arrangement.push_back(widget->item->id);
        arrangement.push_back(self->GetItemBounds(widget, area) ? PackArea(area) : 0);
    }
    const auto values = static_cast<int>(arrangement.size());
    if (!withItems) {
        if (values > 0) writer.AddIntArray(values, listName, arrangement.data());
        return;
    }
    writer.BeginList(listName, 0);
    writer.BeginList("itms", 0);
    for (GUIDynamic* widget : placedWidgets) {
        if (!widget->item) continue;
        writer.BeginList("item", 0);
        widget->item->SaveState(writer);
        writer.EndList(true, false);
    }
    writer.EndList(true, false);
    if (values > 0) writer.AddIntArray(values, "set", arrangement.data());
    writer.EndList(true, false);
}

void GUIPlace::LoadItems(Chunk* list) {
    if (!list || list->type != 'L') return;
    DynArray<Item*> loaded;
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        Chunk* child = reader.Current();
        if (reader.tag == MakeTag("itms") && child->type == 'L') {
            for (ChunkReader entries(child); !entries.AtEnd(); entries.Next()) {
                Chunk* entry = entries.Current();
                if (entry->type != 'L') continue;
                ChunkReader fields(entry);
                // The saved name is a definition name, no more: the factory keeps it inside the data.
                const char* definition = fields.GetString(nullptr, false);
                if (!definition) continue;
                fields.Next();
                DynamicObject* object = DynamicObjectManager::CreateByName(definition, 1, nullptr);
                auto* item = dynamic_cast<Item*>(object);
                if (!item) {
                    delete object;
                    continue;
                }
                item->LoadState(fields);
                item->id = item->fileId;
                item->AfterLoad();
                loaded.Append(item);
            }
        } else if (reader.tag == MakeTag("set")) {
            ApplyArrangement(reader, loaded);
        }
    }
    // The rest are kept by the manager's holder window until the GUI state is reset; an item without
    // a widget cannot be shown anywhere.
    for (Item* item : loaded) {
        GUIDynamic* widget = item->guiObject;
        if (widget && widget->place) continue;
        if (!widget) {
            delete item;
        } else if (widget->ownerWindow != &guiManager.holderWindow) {
            if (widget->ownerWindow) {
                widget->MoveToWindow(&guiManager.holderWindow);
            } else {
                guiManager.holderWindow.AddWidget(widget);
            }
        }
    }
}

void GUIPlace::ApplyArrangement(ChunkReader& reader, const DynArray<Item*>& items) {
    // Pairs are read only while both values are there.
    while (reader.readPos + 2 <= reader.valueCount) {
        const int32_t id = reader.GetInt(0, true);
        const GUIPlaceArea area = UnpackArea(reader.GetInt(0, true));
        for (Item* item : items) {
            // Items kept outside a location (a trader's stock) share the id 0: each pair takes the
            // first of them not yet in this place, in the order both were written.
            if (!item || item->id != id || (item->guiObject && item->guiObject->place == this)) continue;
            // An item already in another place of this window stays there: with the shared id 0 the
            // pair may name another item (a ring's pair would take the sword out of the hand).
            if (item->guiObject && item->guiObject->place && item->guiObject->place->ownerWindow == ownerWindow)
                continue;
            if (item->guiObject) PlaceItem(item->guiObject, &area, false);
            break;
        }
    }
}
