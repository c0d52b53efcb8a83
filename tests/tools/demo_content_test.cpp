// The demo's people as the demo location lists them: the location's hero file reads as the hero the
// player chose, each with its model and its own tag, and every spell, skill and starting item it names
// is found; the three enemy kinds fight in their own ways, one runs off, one drops a generated sword;
// the guardian follows the hero and the kits can be carried (a misspelt path or key word would
// silently leave a hero without a spell, an enemy without its answer, or a kit on the ground for good);
// every kind of magic, every skill and every missile is held by something a player meets.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <typeinfo>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "characters/companions/demon.h"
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
#include "items/magic_item.h"
#include "items/weapon.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "gui/widgets/gui_image.h"
#include "magic/kinds/missile_magic.h"
#include "magic/kinds/summon_magic.h"
#include "magic/missiles/missile.h"
#include "magic/skills/skill.h"
#include "magic/spells/magic_effect.h"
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
         {"data\\magic\\spell_fireball.spell", "data\\magic\\spell_multishot.spell",
          "data\\magic\\spell_possession.spell", "data\\magic\\spell_hologram.spell"},
         {"data\\items\\medkit.item"},
         {"STRONG_HIT", "STAMINA", "DODGE", "GIFT", "FINISH_HIT", "SWIRL_OF_DEAD", "SACRIFICE", "SHAKE", "REBUKE_HIT",
          "POISON_KNOWLEDGE", "INTIMIDATE", "DIVINE_PUNISHMENT", "BRAVE_LOOK", "ENERGY_CONCENTRATION"}},
        {"MIRE",
         "mirel",
         {"data\\magic\\spell_thunder.spell", "data\\magic\\spell_storm.spell", "data\\magic\\spell_flash.spell",
          "data\\magic\\spell_iceflash.spell", "data\\magic\\spell_firewall.spell", "data\\magic\\spell_heal.spell",
          "data\\magic\\spell_manashield.spell", "data\\magic\\spell_demon.spell", "data\\magic\\spell_damflash.spell",
          "data\\magic\\spell_mend.spell"},
         {"data\\items\\ring.item", "data\\items\\manakit.item", "data\\items\\magic\\scroll_venom.magicitem"},
         {"MANA_REGENERATION", "ENERGY_CONCENTRATION", "RESIST_MAGIC", "GIFT", "REDUCE_RESIST1", "REDUCE_RESIST2",
          "REDUCE_RESIST3", "STEADFAST_FAITH",
          "THICK_AIR", "HEAL_FRIEND", "DARING_COMMAND", "PRUDENT_COMMAND", "CARE_VIRTUE", "FAITH_LIGHT"}},
        {"KESH",
         "kesh",
         {"data\\magic\\spell_call.spell", "data\\magic\\spell_earthcrack.spell", "data\\magic\\spell_icering.spell",
          "data\\magic\\spell_teleport.spell", "data\\magic\\spell_stone.spell",
          "data\\magic\\spell_decoy.spell"},
         {"data\\items\\weapons\\bow.weapon", "data\\items\\medkit.item"},
         {"PUNCTURE", "SPEED", "CAMOUFLAGE", "DODGE", "HAPPINESS", "IMPRISON"}},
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

// What the demo puts before a player: the heroes (their books, skills and things), the creatures the
// locations list (their attacks, the spells their minds cast, what their summonings call up) and the
// items that lie about or that drops and the shop draw from the base item table.
struct HeldKinds {
    std::set<std::string> magicKinds, spells, missiles;
    std::set<int32_t> skills;
    bool streakMissile = false;
    std::set<const void*> seen;
};

const char* const kMagicKindWords[] = {"MISSILE", "WALL",    "HEALING",  "STONE",    "FLASH",    "ICEFLASH",
                                       "POSSESSION", "MANA_SHIELD", "RESURRECT_OTHER", "DEMON", "THUNDER",
                                       "DUMMY",   "CALL",    "GROUND_MISSILE", "TELEPORT", "HOLOGRAM", "DAM_FLASH"};

void HoldObject(DynamicObject* object, HeldKinds& held);

void HoldMissile(const Missile* missile, HeldKinds& held) {
    if (!missile) return;
    if (!missile->definitionPath.empty()) held.missiles.insert(missile->definitionPath);
    held.streakMissile |= missile->streakLength > 0.0f;
}

void HoldSpell(const Spell* spell, HeldKinds& held) {
    if (!spell || !held.seen.insert(spell).second) return;
    held.spells.insert(spell->fileName);
    const MagicEffect* effect = spell->effect.get();
    if (!effect) return;
    for (const char* word : kMagicKindWords) {
        const std::unique_ptr<MagicEffect> made = CreateMagicEffect(word);
        if (!made) continue;
        const MagicEffect& kind = *effect;
        const MagicEffect& candidate = *made;
        if (typeid(candidate) == typeid(kind)) held.magicKinds.insert(word);
    }
    if (const auto* missiles = dynamic_cast<const MissileMagic*>(effect)) HoldMissile(missiles->missilePrototype.get(), held);
    if (const auto* summon = dynamic_cast<const SummonMagic*>(effect)) HoldObject(summon->demon, held);
}

void HoldObject(DynamicObject* object, HeldKinds& held) {
    if (!object || !held.seen.insert(object).second) return;
    if (auto* weapon = dynamic_cast<Weapon*>(object)) {
        HoldSpell(weapon->magic.get(), held);
        HoldMissile(weapon->missile.get(), held);
    }
    if (auto* magicItem = dynamic_cast<MagicItem*>(object)) HoldSpell(magicItem->spell, held);
    Actor* actor = AsActor(object);
    if (!actor) return;
    for (int32_t i = 0; i < actor->spellBook.count; ++i) HoldSpell(actor->spellBook[i], held);
    if (Hero* hero = AsHeroClass(object))
        for (int32_t i = 0; i < hero->skills.count; ++i) held.skills.insert(hero->skills[i]->id);
    for (int32_t i = 0; i < actor->naturalWeapons.count; ++i) HoldObject(actor->naturalWeapons[i], held);
    for (const DynArray<Item*>* list : {&actor->equippedItems, &actor->carriedItems})
        for (int32_t i = 0; i < list->count; ++i) HoldObject((*list)[i], held);
    if (actor->aiController) HoldSpell(actor->aiController->resurrectSpell.get(), held);
}

TEST_F(DemoContentTest, EveryKindOfMagicSkillAndMissileIsHeldBySomethingAPlayerMeets) {
    GameOptions options;
    options.config = "data\\config\\config.txt";
    std::string error;
    ASSERT_TRUE(ApplyGameOptions(options, error)) << error;
    RegisterMagicKinds();  // the missiles that weapons name
    HeldKinds held;
    std::vector<std::unique_ptr<DynamicObject>> made;
    const auto hold = [&](const std::string& path) {
        made.emplace_back(DynamicObjectManager::CreateByName(path.c_str(), 0, nullptr));
        HoldObject(made.back().get(), held);
    };
    for (const char* tag : {"VELT", "MIRE", "KESH"}) {
        SetHeroTagFromString(tag, 4);
        hold("data\\heroes\\player.hero");
    }
    const std::regex listed("\\(obj \"([^\"]+)\"");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(root) / "data" / "levels")) {
        if (entry.path().extension() != ".dyn") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        for (std::sregex_iterator m(text.begin(), text.end(), listed), end; m != end; ++m) hold((*m)[1].str());
    }
    for (const ItemBaseRecord* record : ItemGenerator::Instance().baseRecords)
        if (record->probability > 0.0f) hold(record->path);

    for (const char* word : kMagicKindWords) EXPECT_TRUE(held.magicKinds.count(word)) << "no one holds a " << word << " spell";
    // Every spell of the demo, but the imp's demon form that only its demon item carries.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(root) / "data" / "magic")) {
        if (entry.path().extension() != ".spell" || entry.path().filename() == "spell_imp.spell") continue;
        const std::string path = "data\\magic\\" + entry.path().filename().string();
        EXPECT_TRUE(held.spells.count(path)) << "no one holds " << path;
    }
    // The 29 kinds of skill: the three weakenings are one kind (fire, water, ether), met as the first.
    for (const char* word :
         {"BRAVE_LOOK", "DARING_COMMAND", "SACRIFICE", "POISON_KNOWLEDGE", "REBUKE_HIT", "STRONG_HIT", "FAITH_LIGHT",
          "FINISH_HIT", "SWIRL_OF_DEAD", "PUNCTURE", "ENERGY_CONCENTRATION", "STAMINA", "PRUDENT_COMMAND",
          "CAMOUFLAGE", "THICK_AIR", "INTIMIDATE", "IMPRISON", "RESIST_MAGIC", "HEAL_FRIEND", "SHAKE", "DODGE",
          "DIVINE_PUNISHMENT", "HAPPINESS", "REDUCE_RESIST1", "MANA_REGENERATION", "SPEED", "CARE_VIRTUE",
          "STEADFAST_FAITH", "GIFT"})
        EXPECT_TRUE(held.skills.count(SkillIdFromName(word))) << "no hero has the skill " << word;
    for (const char* path : {"data\\items\\missiles\\arrow.missile", "data\\items\\missiles\\firebolt.missile"})
        EXPECT_TRUE(held.missiles.count(path)) << "nothing shoots " << path;
    EXPECT_TRUE(held.streakMissile) << "nothing shoots a streak missile";
}

}  // namespace
