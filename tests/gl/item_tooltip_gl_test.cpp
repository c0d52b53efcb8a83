// An item's tooltip for the demo hero Velt on headless GL: the demo sword lies in Velt's equipment
// window and its description goes to the hint line above the HUD, the game's description memo. Velt
// starts with his gift learnt, and it lowers what the sword asks, so the requirement line shows the
// lowered values beside the sword's own. The frame is written as a TGA for a person to look at.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "characters/companions/hero.h"
#include "characters/companions/hero_tag.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "fx/core/effect_library.h"
#include "game/session/game_session.h"
#include "game_options.h"
#include "gui/widgets/gui_memo.h"
#include "gui/places/gui_place.h"
#include "gui/windows/gui_window.h"
#include "gui_gl_fixture.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "magic/skills/skill.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "screens/widgets/gui_dynamic.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

// Runs an item description through the real game data and compares the text and colour the memo
// keeps with values worked out from the hero and the sword. LoadMore registers the object kinds,
// loads strings and options, creates the hero and makes his location current; ReleaseMore undoes
// this, users before what they use. The test opens the equipment and hint windows, places a
// generated sword, triggers its description and compares the frames before and after. The lowered
// requirement, the line's colour and the hero's own equip check must all agree.
class ItemTooltipGl : public GuiGlTest {
protected:
    std::vector<const char*> DemoFiles() const override {
        return {"data/fonts/default.tga", "data/gui/demo/panel.tga", "data/gui/demo/items.tga",
                "data/gui/demo/equipment.tga", "data/models/demo/worm/kesh_mesh.raw"};
    }
    void LoadMore() override {
        InitMathTables();
        // The three kinds are registered before anything is created by file name, since
        // CreateByName needs them to turn the hero and weapon files into objects.
        RegisterCharacterKinds();
        RegisterItemKinds();
        RegisterMagicKinds();
        models = std::make_unique<SkeletalModelManager>();
        // The global model manager is set before the hero is created and stays until he is gone.
        modelsInUse.emplace(skeletalModelManager, models.get());
        localStrings.Add("data\\local\\strings.txt");
        GameOptions options;
        options.config = "data\\config\\config.txt";
        std::string error;
        ASSERT_TRUE(ApplyGameOptions(options, error)) << error;
        // The tag is set before the hero file is loaded. This changes global state, which
        // keepHeroTag and keepActiveTag put back after the test.
        SetHeroTagFromString("VELT", 4);
        velt.reset(AsHeroClass(DynamicObjectManager::CreateByName("data\\heroes\\player.hero", 0, nullptr)));
        ASSERT_NE(velt, nullptr);
        velt->RecomputeStats();
        location.hero = velt.get();
        locationInUse.emplace(gameSession.currentLocation, &location);
    }
    void ReleaseMore() override {
        // The session drops the location and the location drops the hero before he is freed, so
        // neither is left with a dangling pointer. The shared tables and caches follow, and the
        // model manager goes last, after the global pointer to it has been restored.
        locationInUse.reset();
        location.hero = nullptr;
        velt.reset();
        ItemGenerator::Clear();
        ItemMagicTable::Clear();
        ResetGameOptions();
        PrototypeCache::ClearAll();
        effectLibrary.Clear();
        modelsInUse.reset();
        models.reset();  // its textures go before the device's
    }

    ScopedValue<uint32_t> keepHeroTag{currentHeroTag};
    ScopedValue<uint32_t> keepActiveTag{activeHeroTag};
    std::unique_ptr<SkeletalModelManager> models;
    std::optional<ScopedValue<SkeletalModelManager*>> modelsInUse;
    std::unique_ptr<Hero> velt;
    Location location;
    std::optional<ScopedValue<Location*>> locationInUse;
};

TEST_F(ItemTooltipGl, VeltSeesTheSwordsRequirementsLoweredByHisGift) {
    const Skill* gift = velt->FindSkill(SkillIdFromName("GIFT"));
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->level, 1) << "Velt starts with his gift learnt";
    const int16_t* reductions = velt->RequirementBonuses();
    ASSERT_NE(reductions, nullptr);
    // A reduction of zero would make the lowered value equal the sword's own, and the text check
    // below would prove nothing.
    ASSERT_GT(reductions[0], 0) << "Velt's gift lowers the strength an item asks";

    auto* equipment = new HeroEquipment;
    ASSERT_TRUE(equipment->LoadFile("data\\gui\\inventory.gui"));
    guiManager.AddWindow(equipment, false);
    equipment->actor = velt.get();
    ASSERT_TRUE(guiManager.ShowWindow(equipment, true, 0, true));
    auto* hint = new GUIWindow;
    ASSERT_TRUE(hint->LoadFile("data\\gui\\hint.txt"));
    guiManager.AddWindow(hint, false);
    ASSERT_TRUE(guiManager.ShowWindow(hint, true, 0, true));
    ASSERT_NE(guiManager.defaultMemo, nullptr) << "the hint line has a memo for descriptions";
    // The memo must belong to the hint window just loaded, not to the equipment window opened
    // before it.
    EXPECT_EQ(guiManager.defaultMemo->ownerWindow, hint);

    Item* sword = dynamic_cast<Item*>(DynamicObjectManager::CreateByName("data\\items\\weapons\\sword.weapon", 1, nullptr));
    ASSERT_NE(sword, nullptr);
    // The generated numbers include the requirements that the expected text is worked out from, so
    // this comes before the description is asked for.
    ASSERT_TRUE(sword->GenerateProperties(1, -1, 0, 0, 0.0f, 100.0f)) << "the sword's base numbers";
    ASSERT_NE(sword->guiObject, nullptr);
    ASSERT_TRUE(equipment->pMain->PlaceItem(sword->guiObject, nullptr, true));

    // The sword already lies in the window here, so the description is what sets the later frame
    // apart from this one.
    const std::vector<uint32_t> before = GuiFrame(nullptr);
    ASSERT_FALSE(before.empty());
    // What the pointer over the sword's cell does: its description goes to the memo.
    equipment->OnItemAction(sword->guiObject, false);
    const std::string heading = localStrings.Get("itemProp.requirements");
    const MemoKeptText* line = nullptr;
    // rfind from position 0 matches only at the start of the text, so a line that merely mentions
    // the heading further on is passed over. If several lines match, the last one is used.
    for (const MemoKeptText& kept : guiManager.defaultMemo->keptTexts)
        if (kept.text.rfind(heading, 0) == 0) line = &kept;
    ASSERT_NE(line, nullptr);
    // With a requirement of 20 and a reduction of 3, for example, the line must contain " (17)".
    // Only the first requirement, strength, is looked for in the text.
    const std::string lowered = " (" + std::to_string(sword->requirements[0] - reductions[0]) + ")";
    EXPECT_NE(line->text.find(lowered), std::string::npos) << line->text;
    // Adding the reduction to the attribute gives the same answer as taking it off the
    // requirement: 18 + 3 >= 20 just as 18 >= 20 - 3. Both attributes have to pass. Either result
    // is accepted, as long as the colour and MeetsRequirements follow it.
    const bool met = velt->attributes[0] + reductions[0] >= sword->requirements[0] &&
                     velt->attributes[1] + reductions[1] >= sword->requirements[1];
    EXPECT_EQ(line->colour, met ? Item::kColourMet : Item::kColourBad) << line->text;
    EXPECT_EQ(met, velt->MeetsRequirements(sword)) << "the colour says what the equip check says";

    const std::vector<uint32_t> frame = GuiFrame("item_tooltip_gl.tga");
    ASSERT_FALSE(frame.empty());
    // The comparison is given the memo, where the description appears. The low limit of 50 asks
    // only that text is visible, not for an exact look.
    EXPECT_GT(ChangedPixels(before, frame, guiManager.defaultMemo), 50) << "the description shows";
}

}  // namespace
