// The GUI's part of a saved game from arbitrary BIN bytes: the root list is read as the "gui" list
// (notices into an info window, "item" lists made again as held items of two small definitions),
// then written back. Once read a second time, saving gives the same bytes for ever.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "gui/manager/gui_manager.h"
#include "gui_fuzz_scene.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/gui_info.h"

namespace fuzz_gui_save_state {

namespace {

// An item that makes its widget once it is loaded. Widget lists keep their widgets sorted by name,
// so each widget gets a name after the last one's: the hand then keeps the order of the file.
class HandItem : public Item {
public:
    void AfterLoad() override {
        if (guiObject) return;
        static unsigned long long made = 0;
        char widgetName[32];
        std::snprintf(widgetName, sizeof widgetName, "held%012llu", made++);
        guiObject = new GUIDynamic;
        guiObject->name = widgetName;
        guiObject->item = this;
    }
};

DynamicObject* MakeHandItem() { return new HandItem; }

struct Scene {
    Scene() : fuzz(MakeGuiFuzzScene("gui_save_state")) {
        DynamicObjectManager::RegisterKind("HANDITEM", MakeHandItem);
        gameSession.useDynTemplates = 0;
        std::filesystem::create_directories(fuzz.folder / "data" / "items");
        // A plain item definition too: it makes no widget, so it is never held.
        for (const char* name : {"sword.handitem", "ring.item"})
            std::ofstream(fuzz.folder / "data" / "items" / name) << "(weight 1)\n";
        info = new GUIInfo;
        info->SetName("info");
        guiManager.AddWindow(info, false);
        guiManager.infoWindow = info;
    }
    FuzzScene fuzz;
    GUIInfo* info = nullptr;
};

std::vector<uint8_t> Write(const std::string& path) {
    ChunkWriter writer;
    writer.BeginList("gui", 0);
    guiManager.SaveState(writer);
    writer.EndList(false);
    if (!SaveBinFile(writer.openLists[0], path.c_str())) std::abort();
    writer.Destroy();
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The bytes of a restore of the file at path, written back to it.
std::vector<uint8_t> Cycle(const std::string& path) {
    // Each reading makes its items afresh: numbered alike, they save the same unique ids.
    DynamicObject::lastUniqueId = 0;
    Chunk root;
    std::vector<uint8_t> bytes;
    if (BinFile::Load(&root, path.c_str())) {
        guiManager.ResetState();
        ChunkReader reader(&root);
        guiManager.LoadState(reader);
        bytes = Write(path);
    }
    root.Free();
    return bytes;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    const std::string path = WriteFuzzInput(scene.fuzz.folder, data, size);
    if (path.empty()) return 0;
    // The first reading settles what the input left out (an item's id, a default position); from
    // the second on the bytes must not change.
    if (!Cycle(path).empty()) {
        const std::vector<uint8_t> second = Cycle(path);
        if (second != Cycle(path)) std::abort();
    }
    guiManager.ResetState();
    return 0;
}

}  // namespace fuzz_gui_save_state
