// The GUI's part of a saved game: the info window's notices and the items held in the hand.
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/gui_info.h"

namespace {

// An item that nothing else keeps: no actor carries it and no location has it.
// Items that the definitions' cache or a destructible's drop list keep have cells too, but are not
// the GUI's to free.
bool IsUnkept(const Item* item) { return item && !item->owner && !item->location && !item->keptByOwner; }

}  // namespace

void GUIManager::SaveState(ChunkWriter& writer) {
    if (auto* info = dynamic_cast<GUIInfo*>(infoWindow))
        for (const GUIInfo::InfoLine& line : info->lines) writer.AddString("info", line.key.c_str());
    for (GUIObject* widget : dragWindow.dynamicWidgets.widgets) {
        Item* item = ItemOfCell(widget);
        if (!item) continue;
        writer.BeginList("item", 0);
        item->SaveState(writer);
        writer.EndList();
    }
}

void GUIManager::LoadState(ChunkReader& reader) {
    const uint32_t itemTag = MakeTag("item");
    const uint32_t infoTag = MakeTag("info");
    for (; !reader.AtEnd(); reader.Next()) {
        Chunk* child = reader.Current();
        if (reader.tag == infoTag && child->type != 'L') {
            if (const char* text = reader.GetString(nullptr, false)) ShowInfo(text);
            continue;
        }
        if (reader.tag != itemTag || child->type != 'L') continue;
        ChunkReader itemReader(child);
        DynamicObject* object = DynamicObjectManager::CreateFromChunk(itemReader, DynamicObject::kKindItem, nullptr);
        if (!object) continue;
        object->AfterLoad();
        auto* item = dynamic_cast<Item*>(object);
        if (!item || !item->guiObject) {
            delete object;
            continue;
        }
        item->guiObject->MoveToWindow(&dragWindow);
    }
}

void GUIManager::ResetState() {
    CloseMenuOverLocation();
    if (auto* info = dynamic_cast<GUIInfo*>(infoWindow)) info->ClearInfo();
    DeleteHeldWidgets();
    FreeUnkeptItems(holderWindow);
}

void GUIManager::DeleteHeldWidgets() {
    FreeUnkeptItems(dragWindow);
    dragWindow.dynamicWidgets.DeleteAll();
}

void GUIManager::FreeUnkeptItems(GUIWindow& window) {
    const std::vector<WeakRef<GUIObject>> cells(window.dynamicWidgets.widgets.begin(),
                                                window.dynamicWidgets.widgets.end());
    for (GUIObject* widget : cells) {
        // Deleting one item may take other widgets with it.
        if (!widget || !window.dynamicWidgets.widgets.Contains(widget)) continue;
        Item* item = ItemOfCell(widget);
        if (IsUnkept(item)) delete item;
    }
}
