// The demo's people as the demo location lists them: the location's hero file reads as the hero the
// player chose, each with its model and its own tag, and every spell and starting item it names is
// found; the three enemy kinds fight in their own ways (a misspelt path would silently leave a hero
// without a spell, or a caster without its spell).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "characters/actor.h"
#include "characters/dynamic_object.h"
#include "characters/hero.h"
#include "characters/hero_tag.h"
#include "datatool_run.h"
#include "foundation/fast_math.h"
#include "fx/effect_library.h"
#include "characters/ai_controller.h"
#include "characters/object_side.h"
#include "items/item.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "magic/spell.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "null_render_scope.h"
#include "platform/path_resolver.h"

namespace {

struct DemoHeroCase {
    const char* tag;
    const char* name;
    std::vector<std::string> spells;  // paths, in book order
    std::vector<std::string> items;   // definition paths, in any order
};

std::vector<std::string> DemoHeroItems(const Actor& actor) {
    std::vector<std::string> paths;
    for (const DynArray<Item*>* list : {&actor.equippedItems, &actor.carriedItems})
        for (int32_t i = 0; i < list->count; ++i) paths.push_back((*list)[i]->definitionPath);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The demo data as the game reads definitions: its root, the kinds, the Null device and a model manager.
class DemoContentTest : public testing::Test {
protected:
    void SetUp() override {
        root = ProjectRoot();
        if (!std::filesystem::exists(std::filesystem::path(root) / "data" / "levels" / "demo" / "demo.dyn") ||
            !std::filesystem::exists(std::filesystem::path(root) / "data" / "models" / "demo" / "worm" / "kesh_mesh.raw"))
            GTEST_SKIP() << "the demo location and models are made by the build's demo_location target";
        previousRoot = DataRoot();
        previousTag = currentHeroTag;
        SetDataRoot(root);
        ClearPathCache();
        InitMathTables();
        RegisterCharacterKinds();
        RegisterItemKinds();
        render = std::make_unique<NullRenderScope>();
        previousModels = skeletalModelManager;
        skeletalModelManager = &models;
    }
    void TearDown() override {
        if (!render) return;
        effectLibrary.Clear();
        skeletalModelManager = previousModels;
        render.reset();
        SetHeroTag(previousTag);
        SetDataRoot(previousRoot);
        ClearPathCache();
    }

    std::string root, previousRoot;
    uint32_t previousTag = 0;
    std::unique_ptr<NullRenderScope> render;
    SkeletalModelManager models;
    SkeletalModelManager* previousModels = nullptr;
};

TEST_F(DemoContentTest, EachChoiceReadsAsItsOwnHeroWithItsSpellsAndItems) {
    const DemoHeroCase cases[] = {
        {"VELT", "veltor", {"data\\magic\\spell_fireball.spell"}, {}},
        {"MIRE",
         "mirel",
         {"data\\magic\\spell_thunder.spell", "data\\magic\\spell_flash.spell", "data\\magic\\spell_iceflash.spell"},
         {"data\\items\\ring.item"}},
        {"KESH", "kesh", {"data\\magic\\spell_call.spell"}, {"data\\items\\weapons\\bow.weapon"}},
    };
    // Each earlier hero stays, as the hero of the location behind the menu stays while the player
    // chooses: the next reading must still follow the tag.
    std::vector<std::unique_ptr<DynamicObject>> read;
    for (const DemoHeroCase& c : cases) {
        SCOPED_TRACE(c.tag);
        SetHeroTagFromString(c.tag, 4);
        read.emplace_back(DynamicObjectManager::CreateByName("data\\heroes\\player.hero", 0, nullptr));
        Hero* hero = AsHeroClass(read.back().get());
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->baseName, c.name);
        EXPECT_EQ(hero->actorType, MakeTag(c.tag, 4));
        ASSERT_NE(hero->model, nullptr) << "its model is read";
        std::vector<std::string> spells;
        for (int32_t i = 0; i < hero->spellBook.count; ++i) spells.push_back(hero->spellBook[i]->fileName);
        EXPECT_EQ(spells, c.spells);
        std::vector<std::string> items = c.items;
        std::sort(items.begin(), items.end());
        EXPECT_EQ(DemoHeroItems(*hero), items);
    }
}

// Melee, ranged and caster: each is listed in the demo location, hunts the hero and fights with its
// own natural weapon: the brawler strikes, the archer shoots from afar, the shaman casts the thunder.
TEST_F(DemoContentTest, TheThreeEnemyKindsFightEachInTheirOwnWay) {
    const std::string list = ReadWholeFile(std::filesystem::path(root) / "data" / "levels" / "demo" / "demo.dyn");
    const struct {
        const char* path;
        uint32_t kind;      // Weapon::kMelee, kRanged or kMagic
        const char* spell;  // the spell its attack casts; null none
    } cases[] = {
        {"data\\actors\\brawler.actor", Weapon::kMelee, nullptr},
        {"data\\actors\\archer.actor", Weapon::kRanged, nullptr},
        {"data\\actors\\shaman.actor", Weapon::kMagic, "data\\magic\\spell_thunder.spell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_NE(list.find(std::string("(obj \"") + c.path + "\""), std::string::npos) << "placed in the demo location";
        std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName(c.path, 0, nullptr));
        Actor* actor = AsActor(object.get());
        ASSERT_NE(actor, nullptr);
        ASSERT_NE(actor->aiController, nullptr);
        EXPECT_NE(actor->aiController->enemySides & ObjectSideFromName("HERO"), 0u) << "it hunts the hero";
        Weapon* weapon = AsWeapon(actor->NaturalWeapon(0));
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->attackFlags & (Weapon::kMelee | Weapon::kRanged | Weapon::kMagic), c.kind);
        if (c.spell) {
            ASSERT_NE(weapon->magic, nullptr);
            EXPECT_EQ(weapon->magic->fileName, c.spell);
        } else {
            EXPECT_EQ(weapon->magic, nullptr);
        }
    }
}

}  // namespace
