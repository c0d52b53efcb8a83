// Talking to the demo location's smith on headless GL: the hero accosts him, the gate greeting opens
// in "dialog_view" (written as a TGA for a person to look at); closing it sets the gate flag, which
// makes the smith's own dialogue available; closing that one hands the ring to the hero and sets its
// flag. The smith shows a talk marker while he has something to say, and keeps a shop.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/textures/texture_library.h"
#include "app/textures/tga_file_writer.h"
#include "characters/actor/actor.h"
#include "characters/companions/hero_tag.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/images/image_desc.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui_gl_fixture.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "platform/render/render_device.h"
#include "screens/windows/views.h"
#include "support/scoped_value.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace demo_npc_talk_tests {

// The hero of the conversation: keeps what it is given, and says so, so that the GUI's reset leaves
// the item (the ring has a cell) to it.
class TakingHero : public Actor {
public:
    bool TakeItem(Item* item, bool /*allowDrop*/) override {
        item->keptByOwner = true;
        taken.emplace_back(item);
        return true;
    }
    std::vector<std::unique_ptr<Item>> taken;
};

class DemoNpcTalkGl : public GuiGlTest {
protected:
    void LoadMore() override {
        ASSERT_TRUE(notesManager.LoadNotes("data\\config\\dialogs\\demo.txt"));
        ASSERT_TRUE(notesManager.LoadDialogues("data\\config\\dialogs\\dialogs.def"));
        notesManager.BuildIndexes();
        textureLibrary.Load("data\\gui\\faces.lib");
        localStrings.Add("data\\local\\strings.txt");
        SetHeroTag(0);
        RegisterItemKinds();
    }
    void ReleaseMore() override {
        textureLibrary.Clear();
        localStrings.Clear();
        globalFlags.Destroy();
    }
    void TearDown() override {
        guiManager.Clear();
        guiManager.HandleInput();
        gameSession.currentLocation = nullptr;
        location.reset();
        notesManager.Destroy();
        textures.Clear();
        models.Clear();
        GuiGlTest::TearDown();
    }
    Actor* FindSmith() {
        for (DynamicObject* object : location->dynamicObjects->objects)
            if (Actor* actor = AsActor(object); actor && actor->CopyRawName() == "smith") return actor;
        return nullptr;
    }
    // Flags change what is available: the location refreshes its actors' notes as its update would.
    void Refresh() { location->RefreshActorNotes(); }

    ScopedValue<uint32_t> keepHeroTag{currentHeroTag};
    ScopedValue<uint32_t> keepActiveTag{activeHeroTag};
    TerrainTextureLibrary textures;
    TerrainModelLibrary models;
    std::unique_ptr<Location> location;
};

TEST_F(DemoNpcTalkGl, TheSmithGreetsThenGivesTheRing) {
    if (!std::filesystem::exists(std::filesystem::path(DataRoot()) / "data" / "levels" / "demo" / "demo.trn"))
        GTEST_SKIP() << "the demo location is made by the build's demo_location target";
    ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\gui.cfg"));
    ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\default.txrs"));
    models.Load("data\\Terrain_Mdl\\default.mdls");
    location = std::make_unique<Location>();
    location->terrainTextureLibrary = &textures;
    location->terrainModelLibrary = &models;
    ASSERT_TRUE(location->Load("data\\levels\\demo\\demo.trn", nullptr, 0, 0));
    gameSession.currentLocation = location.get();

    Actor* smith = FindSmith();
    ASSERT_NE(smith, nullptr) << "the demo's NPC";
    EXPECT_NE(smith->shop, nullptr) << "he keeps the trader's shop";
    Refresh();
    ASSERT_NE(smith->TalkMarker(), nullptr) << "the gate greeting waits";

    auto* hero = new TakingHero;  // the location owns it
    hero->hitPoints = hero->maxHitPoints = 50.0f;
    hero->position = Vec3{smith->position.x + 10.0f, smith->position.y, smith->position.z};
    location->dynamicObjects->Add(hero, true);

    ASSERT_TRUE(hero->Accost(smith));
    auto* view = dynamic_cast<GUIDialView*>(guiManager.FindVisibleWindow("dialog_view"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->dialogue, nullptr);
    EXPECT_EQ(view->dialogue->name, "welcome");
    EXPECT_EQ(view->giftReceiver, hero);

    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    Begin2D();
    ApplyBlendString("sa 1-sa");
    guiManager.Render();
    End2D();
    ImageDesc picture;
    ASSERT_TRUE(device->LockBackBuffer(picture, 0));
    const int letters = BrightPixels(picture, 368, 254, 768, 504);
    const std::filesystem::path file = std::filesystem::absolute("demo_npc_talk_gl.tga");
    EXPECT_TRUE(WriteTgaFile(file.string().c_str(), picture));
    device->UnlockBackBuffer();
    std::printf("frame written to %s\n", file.string().c_str());
    EXPECT_GT(letters, 200) << "the greeting's letters";

    EXPECT_EQ(globalFlags.Lookup("gate_passed", nullptr), 0);
    ASSERT_TRUE(guiManager.ShowWindow(view, false, 0, true));
    EXPECT_EQ(globalFlags.Lookup("gate_passed", nullptr), 1);
    EXPECT_TRUE(hero->taken.empty()) << "the greeting gives nothing";

    // The reopened talk found nothing new before the refresh; close whatever it opened and talk again.
    guiManager.HideAll();
    Refresh();
    ASSERT_TRUE(hero->Accost(smith));
    view = dynamic_cast<GUIDialView*>(guiManager.FindVisibleWindow("dialog_view"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->dialogue, nullptr);
    EXPECT_EQ(view->dialogue->name, "smith_work");
    EXPECT_EQ(globalFlags.Lookup("smith_met", nullptr), 0);
    ASSERT_TRUE(guiManager.ShowWindow(view, false, 0, true));
    EXPECT_EQ(globalFlags.Lookup("smith_met", nullptr), 1);
    EXPECT_EQ(hero->taken.size(), 1u) << "the ring";
    guiManager.HideAll();
}

}  // namespace demo_npc_talk_tests
