// The GUI's part of a saved game: the info notices and the held items written under "gui", read
// back into the hand, and reset before a save is applied.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/gui_manager_fixture.h"
#include "items/item.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/gui_info.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

// An item that makes its widget once it is loaded, the way the items do.
class HandItem : public Item {
public:
    void AfterLoad() override {
        if (guiObject) return;
        guiObject = new GUIDynamic;
        guiObject->name = definitionPath;
        guiObject->item = this;
    }
};

DynamicObject* MakeHandItem() { return new HandItem; }
DynamicObject* MakePlainItem() { return new Item; }
DynamicObject* MakeChest() {
    auto* chest = new DynamicObject;
    chest->kindMask = 16;
    return chest;
}

class GuiStateTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        DynamicObjectManager::RegisterKind("HANDITEM", MakeHandItem);
        DynamicObjectManager::RegisterKind("PLAINITEM", MakePlainItem);
        DynamicObjectManager::RegisterKind("CHEST", MakeChest);
        noTemplates.emplace(gameSession.useDynTemplates, 0);
        for (const char* name : {"sword.handitem", "shield.handitem", "rope.plainitem", "box.chest"})
            data.Write(std::string("data\\items\\") + name, "(weight 1)\n");
        info = new GUIInfo;
        info->SetName("info");
        guiManager.AddWindow(info, false);
        guiManager.infoWindow = info;
        // Notices show only keys that have a text.
        for (const char* key : {"info.portal", "info.quest", "info.bridge"}) localStrings.Set(key, key);
    }
    void TearDown() override {
        guiManager.ResetState();
        localStrings.Clear();
        noTemplates.reset();
        GuiManagerTest::TearDown();
    }

    // A held item made from its definition, the way loading makes it.
    static Item* Hold(const char* name, float x) {
        auto* item = dynamic_cast<Item*>(
            DynamicObjectManager::CreateByName((std::string("data\\items\\") + name).c_str(), 1, nullptr));
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        item->AfterLoad();
        item->scale = {x, 50, 50};  // a marker that is saved without a location
        item->guiObject->MoveToWindow(&guiManager.dragWindow);
        return item;
    }

    // The "gui" list as the session writes it, saved to a BIN file; its bytes.
    std::string Save() {
        ChunkWriter writer;
        writer.BeginList("gui", 0);
        guiManager.SaveState(writer);
        writer.EndList(false);
        EXPECT_TRUE(SaveBinFile(writer.openLists[0], Path().c_str()));
        writer.Destroy();
        std::ifstream file(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // Reset, then the saved file read back.
    void Load() {
        guiManager.ResetState();
        Chunk root;
        ASSERT_TRUE(BinFile::Load(&root, Path().c_str()));
        ChunkReader reader(&root);
        guiManager.LoadState(reader);
        root.Free();
        // The loaded items stand for the saved ones: their unique ids are saved again.
        for (GUIObject* widget : guiManager.dragWindow.dynamicWidgets.widgets)
            if (Item* item = static_cast<GUIDynamic*>(widget)->item) item->uniqueId = item->savedUniqueId;
    }
    std::string Path() const { return (data.dir / "gui.bin").string(); }

    // The tags of the file's top list, in order.
    std::string Tags() const {
        Chunk root;
        std::string tags;
        if (BinFile::Load(&root, Path().c_str())) {
            for (ChunkReader reader(&root); !reader.AtEnd(); reader.Next())
                tags += (tags.empty() ? "" : " ") + std::string(reinterpret_cast<const char*>(&reader.tag), 4);
        }
        root.Free();
        return tags;
    }

    static std::string Held() {
        std::string held;
        for (const GUIObject* widget : guiManager.dragWindow.dynamicWidgets.widgets) {
            const Item* item = static_cast<const GUIDynamic*>(widget)->item;
            held += (held.empty() ? "" : " ") + (item ? item->definitionPath + "@" + std::to_string(int(item->scale.x))
                                                      : widget->name);
        }
        return held;
    }

    std::vector<std::string> Notices() const {
        std::vector<std::string> keys;
        for (const GUIInfo::InfoLine& line : info->lines) keys.push_back(line.key);
        return keys;
    }

    GUIInfo* info = nullptr;
    std::optional<ScopedValue<int32_t>> noTemplates;
};

TEST_F(GuiStateTest, TwoHeldItemsAndThreeNoticesComeBackInTheirOrder) {
    for (const char* notice : {"info.portal", "info.quest", "info.bridge"}) guiManager.ShowInfo(notice);
    Hold("sword.handitem", 5);
    Hold("shield.handitem", 7);
    auto* bare = new GUIDynamic;  // held, but no item to save
    bare->name = "bare";
    guiManager.dragWindow.AddWidget(bare);

    const std::string first = Save();
    EXPECT_EQ(Tags(), "info info info item item");
    Load();
    EXPECT_EQ(Notices(), (std::vector<std::string>{"info.portal", "info.quest", "info.bridge"}));
    EXPECT_EQ(Held(), "data\\items\\shield.handitem@7 data\\items\\sword.handitem@5");
    EXPECT_EQ(Save(), first);  // save, load, save: the same bytes
}

TEST_F(GuiStateTest, ResetEmptiesTheHandTheNoticesAndTheLeftOversOfLoadedPlaces) {
    Location location;
    gameSession.currentLocation = &location;
    guiManager.ShowInfo("info.portal");
    Hold("sword.handitem", 1);
    // A place's loading left one item over; one the holder keeps lies on the ground.
    Item* leftOver = Hold("shield.handitem", 2);
    leftOver->guiObject->MoveToWindow(&guiManager.holderWindow);
    Item* dropped = Hold("sword.handitem", 3);
    dropped->guiObject->MoveToWindow(&guiManager.holderWindow);
    location.dynamicObjects->Add(dropped, true);

    guiManager.ResetState();
    EXPECT_TRUE(info->lines.empty());
    EXPECT_EQ(guiManager.dragWindow.dynamicWidgets.widgets.count, 0);
    ASSERT_EQ(guiManager.holderWindow.dynamicWidgets.widgets.count, 1);
    EXPECT_EQ(guiManager.holderWindow.dynamicWidgets.widgets[0], dropped->guiObject);
    gameSession.currentLocation = nullptr;
}

TEST_F(GuiStateTest, ItemListsThatMakeNoHeldItemAreSkipped) {
    ChunkWriter writer;
    writer.BeginList("gui", 0);
    const auto item = [&writer](const char* file) {
        writer.BeginList("item", 0);
        if (file) writer.AddString("file", file);
        writer.AddInt("id", 4);
        writer.EndList(false);
    };
    item("data\\items\\nothing.handitem");  // no such definition
    item("..\\..\\etc\\sword.handitem");     // outside the data roots
    item("data\\items\\box.chest");          // not an item
    item("data\\items\\rope.plainitem");     // an item without a widget
    item(nullptr);                          // no name at all
    writer.AddInt("item", 3);               // not a list
    writer.AddString("info", "info.portal");
    writer.AddString("note", "info.quest");  // unknown children are ignored
    item("data\\items\\sword.handitem");
    writer.EndList(false);
    ASSERT_TRUE(SaveBinFile(writer.openLists[0], Path().c_str()));
    writer.Destroy();

    Load();
    EXPECT_EQ(Notices(), std::vector<std::string>{"info.portal"});
    EXPECT_EQ(Held(), "data\\items\\sword.handitem@50");
}

}  // namespace
