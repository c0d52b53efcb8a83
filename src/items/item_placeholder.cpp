/*
 * Carries out an item's copying, saving, loading and removal, and its move from an owner to the
 * ground. The item is linked both ways with its GUI widget, and the destructor cuts both
 * directions before it deletes the widget. Dropping takes the item from its owner first and then
 * registers it with a location's object manager.
 */
#include "items/item_placeholder.h"

#include "characters/actor.h"
#include "foundation/chunk.h"
#include "foundation/chunk_reader.h"
#include "foundation/chunk_writer.h"
#include "game/game_session.h"
#include "gui/gui_place.h"
#include "gui/gui_window.h"
#include "level/dynamic_object_manager.h"
#include "screens/widgets/gui_dynamic.h"
#include "world/location/location.h"

Item::~Item() {
    // Kept in a local because DetachGuiObject clears guiObject. With both links cut first,
    // removing the widget from its place or window cannot lead back to the dying item.
    GUIDynamic* widget = guiObject;
    if (!widget) return;
    DetachGuiObject(widget);
    widget->item = nullptr;
    if (widget->place) {
        widget->place->RemoveItem(widget, nullptr);
    } else if (widget->ownerWindow) {
        widget->ownerWindow->RemoveWidget(widget);
    }
    delete widget;
}

GameObject* Item::Clone() {
    auto* copy = new Item;
    copy->CopyFrom(*this);
    copy->unidentified = unidentified;
    copy->reserved = reserved;
    copy->durability = durability;
    copy->containerId = containerId;
    return copy;
}

void Item::SaveState(ChunkWriter& writer) {
    DynamicObject::SaveState(writer);
    // The owner's id is written only while no owner is linked. The flags are written only when
    // set, so on loading an absent chunk leaves the field as it was.
    if (!owner && ownerId != 0) writer.AddInt("lown", ownerId);
    if (unidentified) writer.AddByte("unid", 1);
    if (reserved) writer.AddByte("rese", 1);
}

void Item::LoadState(ChunkReader& reader) {
    for (; !reader.AtEnd(); reader.Next()) {
        if (reader.tag == MakeTag("lown")) {
            ownerId = reader.GetInt(0, false);
        } else if (reader.tag == MakeTag("unid")) {
            unidentified = reader.GetInt(0, false) != 0 ? 1 : 0;
        } else if (reader.tag == MakeTag("rese")) {
            reserved = reader.GetInt(0, false) != 0 ? 1 : 0;
        } else {
            LoadStateChunk(reader);
        }
    }
}

void Item::DetachGuiObject(GUIDynamic* widget) {
    if (!widget || widget == guiObject) guiObject = nullptr;
}

bool Item::DropToGround(const Vec3& point, float /*height*/, const Vec3* /*towards*/, float /*radius*/) {
    // An actor has to give the item up through RemoveItem; for other owners clearing the link is
    // enough. This comes before the location check, so it has happened even when false is
    // returned.
    if (Actor* actor = AsActor(owner)) {
        actor->RemoveItem(this, true);
    } else if (owner) {
        owner = nullptr;
    }
    Location* target = location ? location : gameSession.currentLocation;
    if (!target || !target->dynamicObjects) return false;
    SetPosition(point);
    // Ids are looked up per location, so the same id may there belong to another object. Only when
    // the lookup returns this very item is its cell updated; otherwise the id is cleared and the
    // item is added anew.
    if (id < 1 || target->dynamicObjects->FindById(id) != this) {
        id = 0;
        target->dynamicObjects->Add(this, true);
    } else {
        target->dynamicObjects->UpdateCell(this);
    }
    return true;
}
