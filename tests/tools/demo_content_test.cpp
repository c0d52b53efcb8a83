// The demo's people as the demo location lists them: the location's hero file reads as the hero the
// player chose, each with its model and its own tag, and every spell, skill and starting item it names
// is found; the three enemy kinds fight in their own ways, one runs off, one drops a generated sword;
// the guardian follows the hero and the kits can be carried (a misspelt path or key word would
// silently leave a hero without a spell, an enemy without its answer, or a kit on the ground for good).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "characters/companions/hero.h"
#include "characters/companions/hero_tag.h"
#include "datatool_run.h"
#include "game_options.h"
#include "foundation/math/fast_math.h"
#include "fx/core/effect_library.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/ai_profile_table.h"
#include "characters/objects/object_side.h"
#include "characters/objects/attribute_rule.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/weapon.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "gui/widgets/gui_image.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "null_render_scope.h"
#include "platform/path_resolver.h"
#include "support/scoped_value.h"

namespace {

struct DemoHeroCase {
    const char* tag;
    const char* name;
    std::vector<std::string> spells;  // paths, in book order
    std::vector<std::string> items;   // definition paths, in any order
    std::vector<const char*> skills;  // type words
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
        SetDataRoot(root);
        ClearPathCache();
        InitMathTables();
        RegisterCharacterKinds();
        RegisterItemKinds();
        render = std::make_unique<NullRenderScope>();
        modelsInUse.emplace(skeletalModelManager, &models);
    }
    void TearDown() override {
        if (!render) return;
        // Item tables and prototypes hold pictures of this test's device: they go before it.
        ItemGenerator::Clear();
        ItemMagicTable::Clear();
        ResetGameOptions();
        PrototypeCache::ClearAll();
        effectLibrary.Clear();
        modelsInUse.reset();
        render.reset();
        SetDataRoot(previousRoot);
        ClearPathCache();
    }

    std::string root, previousRoot;
    ScopedValue<uint32_t> keepHeroTag{currentHeroTag};
    ScopedValue<uint32_t> keepActiveTag{activeHeroTag};
    std::unique_ptr<NullRenderScope> render;
    SkeletalModelManager models;
    std::optional<ScopedValue<SkeletalModelManager*>> modelsInUse;
};

TEST_F(DemoContentTest, EachChoiceReadsAsItsOwnHeroWithItsSpellsAndItems) {
    const DemoHeroCase cases[] = {
        {"VELT",
         "veltor",
         {"data\\magic\\spell_fireball.spell", "data\\magic\\spell_multishot.spell"},
         {"data\\items\\medkit.item"},
         {"STRONG_HIT", "STAMINA", "DODGE", "GIFT"}},
        {"MIRE",
         "mirel",
         {"data\\magic\\spell_thunder.spell", "data\\magic\\spell_flash.spell", "data\\magic\\spell_iceflash.spell",
          "data\\magic\\spell_firewall.spell", "data\\magic\\spell_heal.spell", "data\\magic\\spell_manashield.spell",
          "data\\magic\\spell_demon.spell"},
         {"data\\items\\ring.item", "data\\items\\manakit.item"},
         {"MANA_REGENERATION", "ENERGY_CONCENTRATION", "RESIST_MAGIC", "GIFT"}},
        {"KESH",
         "kesh",
         {"data\\magic\\spell_call.spell", "data\\magic\\spell_earthcrack.spell", "data\\magic\\spell_icering.spell",
          "data\\magic\\spell_teleport.spell"},
         {"data\\items\\weapons\\bow.weapon", "data\\items\\medkit.item"},
         {"PUNCTURE", "SPEED", "CAMOUFLAGE", "DODGE"}},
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
        for (int32_t i = 0; i < hero->spellBook.count; ++i) {
            spells.push_back(hero->spellBook[i]->fileName);
            // The magic book shows only spells with icons: without one the player could never choose it.
            // The book only moves them: each has the size of its own, the book's cell.
            const Spell* spell = hero->spellBook[i];
            EXPECT_TRUE(spell->iconOn && spell->iconOff) << spell->fileName;
            for (const GUIImage* icon : {spell->iconOn.get(), spell->iconOff.get()}) {
                if (icon) {
                    EXPECT_TRUE(icon->width == 64 && icon->height == 64) << spell->fileName;
                }
            }
        }
        // The skill window likewise shows each picture at its own size: the window's cell.
        for (int32_t i = 0; i < hero->skills.count; ++i)
            for (const auto& picture : hero->skills[i]->images) {
                if (picture) {
                    EXPECT_TRUE(picture->width == 48 && picture->height == 48) << hero->skills[i]->ident;
                }
            }
        EXPECT_EQ(spells, c.spells);
        std::vector<std::string> items = c.items;
        std::sort(items.begin(), items.end());
        EXPECT_EQ(DemoHeroItems(*hero), items);
        std::vector<int32_t> skills, expectedSkills;
        for (int32_t i = 0; i < hero->skills.count; ++i) skills.push_back(hero->skills[i]->id);
        for (const char* word : c.skills) expectedSkills.push_back(SkillIdFromName(word));
        std::sort(skills.begin(), skills.end());
        std::sort(expectedSkills.begin(), expectedSkills.end());
        EXPECT_EQ(skills, expectedSkills);
        EXPECT_EQ(std::count(expectedSkills.begin(), expectedSkills.end(), 0), 0) << "every type word is known";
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
        bool runsOff;       // it flees when a fellow falls to its target nearby
    } cases[] = {
        {"data\\actors\\brawler.actor", Weapon::kMelee, nullptr, false},
        {"data\\actors\\archer.actor", Weapon::kRanged, nullptr, false},
        {"data\\actors\\shaman.actor", Weapon::kMagic, "data\\magic\\spell_thunder.spell", true},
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
        const uint8_t anyFellowFalls = static_cast<uint8_t>(AiEventCode("ANY_ACTOR_DIE_BACK"));
        EXPECT_EQ((actor->aiController->backEvents & anyFellowFalls) == anyFellowFalls, c.runsOff);
    }
}

// The brawler always leaves a sword whose properties are generated when it is made, with the demo's
// item tables: its name and price follow from them.
TEST_F(DemoContentTest, TheBrawlerDropsASwordWithGeneratedProperties) {
    GameOptions options;
    options.config = "data\\config\\config.txt";
    std::string error;
    ASSERT_TRUE(ApplyGameOptions(options, error)) << error;
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName("data\\actors\\brawler.actor", 0, nullptr));
        auto* brawler = dynamic_cast<DestructibleObject*>(object.get());
        ASSERT_NE(brawler, nullptr);
        ASSERT_EQ(brawler->attributeRules.count, 1);
        std::unique_ptr<Item> drop(brawler->attributeRules[0]->MakeDropItem());
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(drop->definitionPath, "data\\items\\weapons\\sword.weapon");
        EXPECT_GT(drop->propertyValue, 0) << "it carries generated properties";
    }
}

// The guardian stands in the demo location beside the entry, takes the nearest hero for its commander
// and goes for the enemies; the kits have a picture for the equipment grid, so a hero can carry them,
// and one lies in the grass.
TEST_F(DemoContentTest, TheGuardianFollowsTheHeroAndTheKitsCanBeCarried) {
    const std::string list = ReadWholeFile(std::filesystem::path(root) / "data" / "levels" / "demo" / "demo.dyn");
    EXPECT_NE(list.find("(obj \"data\\actors\\guardian.helper\""), std::string::npos);
    EXPECT_NE(list.find("(obj \"data\\items\\medkit.item\""), std::string::npos);
    std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName("data\\actors\\guardian.helper", 0, nullptr));
    Actor* guardian = AsActor(object.get());
    ASSERT_NE(guardian, nullptr);
    ASSERT_NE(guardian->aiController, nullptr);
    EXPECT_NE(guardian->aiController->commanderSides & ObjectSideFromName("HERO"), 0u);
    EXPECT_GT(guardian->aiController->commanderDistance, 0.0f);
    EXPECT_NE(guardian->aiController->enemySides & ObjectSideFromName("ENEMY0"), 0u);
    EXPECT_EQ(guardian->aiController->enemySides & ObjectSideFromName("HERO"), 0u) << "it never turns on the hero";
    for (const char* path : {"data\\items\\medkit.item", "data\\items\\manakit.item"}) {
        SCOPED_TRACE(path);
        std::unique_ptr<DynamicObject> kit(DynamicObjectManager::CreateByName(path, 0, nullptr));
        auto* item = dynamic_cast<Item*>(kit.get());
        ASSERT_NE(item, nullptr);
        EXPECT_NE(item->guiObject, nullptr);
    }
}

}  // namespace
