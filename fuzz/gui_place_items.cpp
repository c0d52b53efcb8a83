// Saved item places from arbitrary BIN bytes: the root's "plc0" list is loaded into a 4 x 3 place
// and its "plc1" list into the 1 x 2 place paired with it. The items are made from two definitions
// (a small item and a wide one that takes both places); what reads back is written again, and once
// read a second time saving gives the same bytes for ever.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "game/session/game_session.h"
#include "gui/places/gui_place.h"
#include "gui/windows/gui_window.h"
#include "gui_fuzz_scene.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "screens/widgets/gui_dynamic.h"

namespace fuzz_gui_place_items {

namespace {

class FuzzItem : public Item {
public:
    FuzzItem(float across, uint8_t mirror) {
        guiObject = new GUIDynamic;
        guiObject->item = this;
        guiObject->width = across * 100.0f;
        guiObject->height = 100.0f;
        guiObject->mirror = mirror;
        guiManager.holderWindow.AddWidget(guiObject);
    }
};

GUIPlace* AddPlace(GUIWindow& window, const char* name, float x, int columns, int rows) {
    auto* place = new GUIPlace;
    place->name = name;
    place->x = x;
    place->y = 500;
    place->width = 100.0f * static_cast<float>(columns);
    place->height = 100.0f * static_cast<float>(rows);
    window.AddWidget(place);
    place->SetGrid(columns, rows);
    for (GUIPlaceCell& cell : place->cells) cell.usable = 1;
    place->SetScreenSize(800, 600, 800, 600);
    return place;
}

struct Scene {
    Scene() : scene(MakeGuiFuzzScene("gui_place_items")) {
        std::filesystem::create_directories(scene.folder / "data" / "items");
        std::ofstream(scene.folder / "data" / "items" / "a.fzitem") << "(name a)\n";
        std::ofstream(scene.folder / "data" / "items" / "b.fzwide") << "(name b)\n";
        ClearPathCache();
        gameSession.useDynTemplates = 0;
        DynamicObjectManager::RegisterKind("FZITEM", [] { return static_cast<DynamicObject*>(new FuzzItem(1, 0)); });
        DynamicObjectManager::RegisterKind("FZWIDE", [] { return static_cast<DynamicObject*>(new FuzzItem(2, 1)); });
        guiManager.holderWindow.SetScreenSize(800, 600, false);
        window.referenceWidth = window.width = 800;
        window.referenceHeight = window.height = 600;
        window.SetScreenSize(800, 600, false);
        bag = AddPlace(window, "bag", 50, 4, 3);
        hand = AddPlace(window, "hand", 500, 2, 1);
        bag->mirrorPartner = hand;
        bag->mirrorRole = 1;
        hand->mirrorPartner = bag;
        hand->mirrorRole = 2;
    }

    FuzzScene scene;
    GUIWindow window;
    GUIPlace* bag = nullptr;
    GUIPlace* hand = nullptr;
};

// Every item that a reading made goes, with its widget.
void Empty(Scene& s) {
    s.bag->RemoveAllItems(nullptr, true);
    s.hand->RemoveAllItems(nullptr, true);
    GUIWidgetList& held = guiManager.holderWindow.dynamicWidgets;
    while (held.widgets.count > 0) {
        auto* widget = static_cast<GUIDynamic*>(held.widgets[0]);
        if (widget->item) {
            delete widget->item;
        } else {
            guiManager.holderWindow.RemoveWidget(widget);
            delete widget;
        }
    }
}

std::vector<uint8_t> Cycle(Scene& s, const std::string& path) {
    // Each reading makes its items afresh: numbered alike, they save the same unique ids.
    DynamicObject::lastUniqueId = 0;
    Chunk root;
    std::vector<uint8_t> bytes;
    if (BinFile::Load(&root, path.c_str())) {
        for (ChunkReader reader(&root); !reader.AtEnd(); reader.Next()) {
            if (reader.tag == MakeTag("plc0")) s.bag->LoadItems(reader.Current());
            if (reader.tag == MakeTag("plc1")) s.hand->LoadItems(reader.Current());
        }
        ChunkWriter writer;
        writer.BeginList("root", 0);
        s.bag->SaveItems(writer, "plc0", true);
        s.hand->SaveItems(writer, "plc1", true);
        writer.EndList(false);
        if (!SaveBinFile(writer.openLists[0], path.c_str())) std::abort();
        writer.Destroy();
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    root.Free();
    Empty(s);
    return bytes;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    const std::string path = WriteFuzzInput(scene.scene.folder, data, size);
    if (path.empty()) return 0;
    if (!Cycle(scene, path).empty()) {
        const std::vector<uint8_t> second = Cycle(scene, path);
        if (second != Cycle(scene, path)) std::abort();
    }
    return 0;
}

}  // namespace fuzz_gui_place_items
