// The weapon: its definition keys, the attack mode rules, the magazine, the bonuses and their lines,
// the generated ranges, the save chunks and the fire bone found again in a copy's own model.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo_models.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_memo.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/weapon.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"
#include "support/item_magic_text.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace {

// Builds weapons from short definition texts and checks what the reader, the copy, the generator
// and the save code make of them. Make writes each text to a file of its own and has the object
// factory load it, while Save and FindChunk turn a weapon into a chunk tree and pick one chunk out
// of it. The data folder, the model manager and the switched-off templates last for one test. The
// prototype cache and the magic table are static, so TearDown empties them between tests.
class WeaponTest : public testing::Test {
protected:
    // Runs once, before the first test of the suite. The item kinds have to be registered by then,
    // since Make asks the factory for a "WEAPON" by its type name.
    static void SetUpTestSuite() {
        InitMathTables();
        RegisterItemKinds();
    }
    // The spell serves the magic keys and the club model serves the fire bone test. The .mdl names
    // its skeleton and mesh by bare file name, so the three club files stay in one folder.
    void SetUp() override {
        data.Write("data/magic/fire.spell", "(type SPELL MISSILE (type FIR 1))\n(magic_energy FIRE)\n");
        data.Write("data/models/test/club/club_skeleton.raw", MakeClubSkeleton());
        data.Write("data/models/test/club/club_mesh.raw", MakeClubMesh());
        data.Write("data/models/test/club/club.mdl", "(skeleton club_skeleton.raw)(mesh club_mesh.raw)");
    }
    // Runs before the fixture's members are destroyed, so cached prototypes go while the data
    // folder and the model manager still exist.
    void TearDown() override {
        PrototypeCache::ClearAll();
        ItemMagicTable::Clear();
    }
    // Returns the weapon read from the text, owned by the caller, or null when the factory gives
    // no weapon. The counter gives each call a new path (w1.weapon, w2.weapon and so on), so a
    // prototype cached for an earlier text is not found again for this one.
    std::unique_ptr<Weapon> Make(const std::string& text) {
        const std::string path = "data/items/w" + std::to_string(++count) + ".weapon";
        data.Write(path, text);
        // The file is written under a path with forward slashes but asked for with backslashes,
        // the form the game's own paths have.
        std::string game = path;
        for (char& c : game)
            if (c == '/') c = '\\';
        DynamicObject* made = DynamicObjectManager::CreateByName(game.c_str(), 0, "WEAPON");
        auto* weapon = AsWeapon(made);
        // An object of another kind would have no owner after this point, so it is deleted here;
        // deleting null does nothing.
        if (!weapon) delete made;
        return std::unique_ptr<Weapon>(weapon);
    }
    DataFolder data;
    SkeletalModelManager models;
    // Declared after the manager it points to, so it is destroyed first and the global pointer is
    // put back before the manager goes.
    ScopedValue<SkeletalModelManager*> modelsInUse{skeletalModelManager, &models};
    int count = 0;
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
};

// SaveState writes its chunks into a list that is already open. The "obj" list gives them a
// parent, and FindChunk then looks among its children.
ChunkTree Save(Weapon& weapon) {
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    weapon.SaveState(writer);
    writer.EndList(false);
    return writer.Take();
}

// Looks at direct children only and returns the first of that name, or null. The chunk belongs to
// the tree, so the tree must be kept as long as the result is used.
const Chunk* FindChunk(const Chunk* list, const char* name) {
    for (uint32_t i = 0; i < list->Count(); ++i)
        if (std::string(list->Child(i)->NameString()) == name) return list->Child(i);
    return nullptr;
}

// Each weapon is made from the listed keys alone, so any other field a case checks shows its
// default. An animCode keeps at most four letters: "swordx" becomes "swor", and "bw" leaves the
// two upper bytes zero.
TEST_F(WeaponTest, DefinitionKeys) {
    // The definition gives the dispersion in degrees and the weapon holds radians, so 90 is
    // expected as about 1.5708.
    constexpr float kPi = 3.14159265f;
    const struct Case {
        const char* keys;
        std::function<void(const Weapon&)> check;
    } cases[] = {
        {"(range 2 4 6)",
         [](const Weapon& w) {
             EXPECT_EQ(w.attackDistance, 2.0f);
             EXPECT_EQ(w.reach, 4.0f);
             EXPECT_EQ(w.hitRange, 6.0f);
             // With three numbers the middle one serves twice, as reach and as secondRange.
             EXPECT_EQ(w.secondRange, 4.0f);
         }},
        {"(range 2 4 6 8)",
         [](const Weapon& w) {
             // A fourth number shifts the meaning: 2 is still the attack distance, but 4 is now
             // only secondRange, 6 the reach and 8 the hit range.
             EXPECT_EQ(w.attackDistance, 2.0f);
             EXPECT_EQ(w.reach, 6.0f);
             EXPECT_EQ(w.hitRange, 8.0f);
             EXPECT_EQ(w.secondRange, 4.0f);
         }},
        {"(animCode swordx)", [](const Weapon& w) { EXPECT_EQ(w.animCode, MakeTag4("swor")); }},
        {"(animCode bw)", [](const Weapon& w) { EXPECT_EQ(w.animCode, 'b' | ('w' << 8)); }},
        {"(multiDamage -3)", [](const Weapon& w) { EXPECT_EQ(w.multiDamage, 0.0f); }},
        {"(multiDamage 2.5)", [](const Weapon& w) { EXPECT_EQ(w.multiDamage, 2.5f); }},
        {"(dispersion 90)", [=](const Weapon& w) { EXPECT_NEAR(w.dispersion, kPi / 2, 1e-6f); }},
        {"(rangeMin 20)(changeProb 7)(keepProb 9)(distFactor 0.5)",
         [](const Weapon& w) {
             EXPECT_EQ(w.rangeMin, 20.0f);
             EXPECT_EQ(w.changeProb, 7);
             EXPECT_EQ(w.keepProb, 9);
             EXPECT_EQ(w.distFactor, 0.5f);
             EXPECT_EQ(w.attackFlags, 0u);
         }},
        {"(bullets 6)",
         [](const Weapon& w) {
             EXPECT_EQ(w.bullets, 6);
             // The key fills both counts, so a newly read weapon starts with a full magazine.
             EXPECT_EQ(w.bulletsLeft, 6);
         }},
        {"(magic_energy FIRE [x] ETHER nothing)(far)", [](const Weapon& w) { EXPECT_EQ(w.attackFlags, 128u | 512u | 0x400u); }},
        {"(shots (count 3) (other 1))",
         [](const Weapon& w) {
             ASSERT_NE(w.shots, nullptr);
             // The unknown key beside the count does not spoil the list. Having shots makes the
             // weapon ranged, and a ranged weapon without a distFactor key gets 1.
             EXPECT_EQ(w.shots->count, 3);
             EXPECT_EQ(w.attackFlags, Weapon::kRanged);
             EXPECT_EQ(w.distFactor, 1.0f);
         }},
        {"(magic data\\magic\\fire.spell 3)",
         [](const Weapon& w) {
             ASSERT_NE(w.magic, nullptr);
             EXPECT_EQ(w.spellLevel, 3);
             // The text has no magic_energy key of its own; the 128 comes with the fire spell.
             EXPECT_EQ(w.attackFlags, Weapon::kMagic | 128u);
         }},
        {"(magic data\\magic\\missing.spell)",
         [](const Weapon& w) {
             // A spell file that cannot be found leaves the weapon without magic: the level stays
             // at 1 and no attack flag is set.
             EXPECT_EQ(w.magic, nullptr);
             EXPECT_EQ(w.spellLevel, 1);
             EXPECT_EQ(w.attackFlags, 0u);
         }},
        {"(missile data\\items\\missiles\\none.missile)(missile (speed 5))",
         [](const Weapon& w) {
             // The first key names a file that does not exist, yet the second, which describes the
             // missile in place, still gives the weapon one.
             EXPECT_NE(w.missile, nullptr);
             EXPECT_EQ(w.attackFlags, Weapon::kRanged);
         }},
        {"(missile data\\items\\missiles\\none.missile)", [](const Weapon& w) { EXPECT_EQ(w.missile, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto weapon = Make(c.keys);
        ASSERT_NE(weapon, nullptr);
        char buffer[8];
        EXPECT_STREQ(weapon->GetTypeName(buffer), "WEAPON");
        // Both low bits must be set; the mask lets other bits be present too.
        EXPECT_EQ(weapon->kindMask & 3u, 3u);
        c.check(*weapon);
    }
}

TEST_F(WeaponTest, MagicLevelsOutsideOneTo127AreWarnedAndBounded) {
    // The cast level is a signed byte, and a spell has no level below 1 (the field's default).
    const struct {
        const char* keys;
        int level;
        const char* logged;  // nullptr: nothing
    } cases[] = {
        {"(magic data\\magic\\fire.spell 1)", 1, nullptr},
        {"(magic data\\magic\\fire.spell 127)", 127, nullptr},
        {"(magic data\\magic\\fire.spell 128)", 127, ".weapon, line 1: magic level 128 lowered to 127\n"},
        {"(magic data\\magic\\fire.spell 200)", 127, "magic level 200 lowered to 127"},
        {"\n(magic data\\magic\\fire.spell 0)", 1, ".weapon, line 2: magic level 0 raised to 1\n"},
        {"(magic data\\magic\\fire.spell -1)", 1, "magic level -1 raised to 1"},
        {"(magic data\\magic\\fire.spell -2147483648)", 1, "magic level -2147483648 raised to 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Set up before Make, because the warnings are logged while the definition is read.
        LogCapture log;
        auto weapon = Make(c.keys);
        ASSERT_NE(weapon, nullptr);
        EXPECT_NE(weapon->magic, nullptr);
        EXPECT_EQ(weapon->spellLevel, c.level);
        // Searched for as a part of the log, since the file's numbered name stands before the
        // expected words.
        if (c.logged) EXPECT_NE(LogCapture::Text().find(c.logged), std::string::npos) << LogCapture::Text();
        else EXPECT_EQ(LogCapture::Text(), "");
    }
}

// A bow with no distFactor, or with 0, gets 1, while 0.25 is kept. The staff stays at 0, and
// without an item type even -1 is kept as written.
TEST_F(WeaponTest, TheItemTypeDecidesTheAttackMode) {
    const struct {
        const char* keys;
        uint32_t flags;
        float distFactor;
    } cases[] = {
        // Melee replaces every other bit.
        {"(itemType WEAPON_HIT_SWORD1)(magic_energy FIRE)(far)(magic data\\magic\\fire.spell)", 1, 0.0f},
        {"(itemType WEAPON_SHOT_THROW_BOW)", Weapon::kRanged, 1.0f},
        {"(itemType WEAPON_SHOT_THROW_BOW)(distFactor 0)", Weapon::kRanged, 1.0f},
        {"(itemType WEAPON_SHOT_THROW_BOW)(distFactor 0.25)", Weapon::kRanged, 0.25f},
        {"(itemType WEAPON_MAGIC_STAFF)(magic data\\magic\\fire.spell)", Weapon::kMagic | 128u, 0.0f},
        {"(distFactor -1)", 0, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto weapon = Make(c.keys);
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->attackFlags, c.flags);
        EXPECT_EQ(weapon->distFactor, c.distFactor);
    }
    EXPECT_EQ(Weapon().typeMask, 0x40000u);
}

TEST_F(WeaponTest, MagazineCountsDownStopsAtTheByteMinimumAndCopiesStartFull) {
    Weapon pistol;
    pistol.bullets = pistol.bulletsLeft = 6;
    pistol.UseShot();
    EXPECT_EQ(pistol.bulletsLeft, 5);
    EXPECT_TRUE(pistol.CanReload());
    EXPECT_FALSE(pistol.IsEmpty());
    // A partly used magazine shows where the copy's count comes from: 6 is the capacity, not the 2
    // shots left here.
    pistol.bulletsLeft = 2;
    std::unique_ptr<Weapon> copy(AsWeapon(static_cast<DynamicObject*>(pistol.Clone())));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->bulletsLeft, 6);
    EXPECT_FALSE(copy->CanReload());

    // Shots past empty never wrap round to a full-looking magazine.
    for (int i = 0; i < 300; ++i) pistol.UseShot();
    // From 2 the count reaches -128 after 130 shots and the other 170 leave it there. If it
    // wrapped, shot 131 would give 127.
    EXPECT_EQ(pistol.bulletsLeft, INT8_MIN);
    EXPECT_TRUE(pistol.IsEmpty());
    pistol.Reload();
    EXPECT_EQ(pistol.bulletsLeft, 6);

    // A capacity of 0 means no magazine: a shot takes nothing, and the weapon counts neither as
    // empty nor as one to reload.
    Weapon sword;
    sword.UseShot();
    EXPECT_EQ(sword.bulletsLeft, 0);
    EXPECT_FALSE(sword.IsEmpty());
    EXPECT_FALSE(sword.CanReload());
}

TEST_F(WeaponTest, CopiesCarryTheFieldsAndTheGeneratedSpeed) {
    auto source = Make("(range 2 4 6 8)(rangeMin 1)(animCode bow)(far)(dispersion 10)(multiDamage 2)"
                       "(changeProb 3)(keepProb 4)(magic data\\magic\\fire.spell 5)(shots (count 2))");
    ASSERT_NE(source, nullptr);
    // The speed factor and the bonus are not in the definition text, so the copy can have them
    // only from this very weapon, not from its file.
    source->attackSpeedFactor = 1.5f;
    // The high byte is the percentage and the lower three hold the code: 0x0A with "fb" reads back
    // as 10 below.
    source->bonuses[0] = 0x0A000000u | MakeTag4("fb");
    std::unique_ptr<Weapon> copy(AsWeapon(static_cast<DynamicObject*>(source->Clone())));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->animCode, source->animCode);
    EXPECT_EQ(copy->reach, 6.0f);
    EXPECT_EQ(copy->hitRange, 8.0f);
    EXPECT_EQ(copy->secondRange, 4.0f);
    EXPECT_EQ(copy->rangeMin, 1.0f);
    EXPECT_EQ(copy->attackFlags, source->attackFlags);
    EXPECT_EQ(copy->dispersion, source->dispersion);
    EXPECT_EQ(copy->changeProb, 3);
    EXPECT_EQ(copy->keepProb, 4);
    EXPECT_EQ(copy->spellLevel, 5);
    ASSERT_NE(copy->magic, nullptr);
    // The copy has a spell object of its own, not a pointer to the source's.
    EXPECT_NE(copy->magic.get(), source->magic.get());
    ASSERT_NE(copy->shots, nullptr);
    EXPECT_EQ(copy->shots->count, 2);
    EXPECT_EQ(copy->attackSpeedFactor, 1.5f);
    EXPECT_EQ(copy->BonusPercent(MakeTag4("fb")), 10);
}

TEST_F(WeaponTest, FireBoneIsFoundAgainInTheCopysOwnModel) {
    // Three ways to a fire bone: a name the model has, no key at all, and a name the model lacks.
    // The last two both end with null.
    auto named = Make("(model data\\models\\test\\club\\club.mdl)(fireBone club_1)");
    auto fallback = Make("(model data\\models\\test\\club\\club.mdl)");
    auto missing = Make("(model data\\models\\test\\club\\club.mdl)(fireBone nothing)");
    ASSERT_TRUE(named && named->model && named->model->instance);
    EXPECT_EQ(named->fireBone, named->model->instance->FindBone("club_1"));
    EXPECT_NE(named->fireBone, nullptr);
    EXPECT_EQ(fallback->fireBone, nullptr) << "the club has no fire_0";
    EXPECT_EQ(missing->fireBone, nullptr);

    std::unique_ptr<Weapon> copy(AsWeapon(static_cast<DynamicObject*>(named->Clone())));
    ASSERT_TRUE(copy && copy->model && copy->model->instance);
    EXPECT_NE(copy->fireBone, nullptr);
    // A bone belongs to one model instance. A pointer merely copied would lead into the source's
    // skeleton, so the copy must look the name up in its own.
    EXPECT_NE(copy->fireBone, named->fireBone);
    EXPECT_EQ(copy->fireBone, copy->model->instance->FindBone("club_1"));

    // Without an owner shots leave from the weapon's own position.
    copy->position = {1.0f, 2.0f, 3.0f};
    Vec3 point;
    copy->GetFirePoint(point);
    EXPECT_EQ(point.x, 1.0f);
    EXPECT_EQ(point.z, 3.0f);
}

TEST_F(WeaponTest, BonusesAreFoundByCodeAndDescribedWhenTheirEntryHasAText) {
    ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tMANA\nfire\tfb\t2\t1\nice\tic\t3\t1\n"));
    // Only "fire" gets a bonus text, so "ice" is an entry that is found but has nothing to show.
    // The star marks where the number goes.
    ItemMagicTable::Find("fire")->magicBonusText = "Fire +*";
    Weapon weapon;
    EXPECT_EQ(weapon.Bonuses(), nullptr);
    weapon.bonuses[0] = (25u << 24) | MakeTag4("fb");
    weapon.bonuses[1] = (40u << 24) | MakeTag4("ic");  // an entry without a bonus text
    weapon.bonuses[2] = (15u << 24) | MakeTag4("zz");  // no entry at all
    EXPECT_EQ(weapon.BonusPercent(MakeTag4("fb")), 25);
    EXPECT_EQ(weapon.BonusPercent(MakeTag4("ic") | 0x7F000000u), 40) << "the high byte of the code is not compared";
    EXPECT_EQ(weapon.BonusPercent(MakeTag4("xx")), 0);
    ASSERT_NE(weapon.Bonuses(), nullptr);

    GUIMemo memo;
    weapon.DescribeBonuses(&memo, 0xFF00FF00u);
    // Of the three bonuses only "fb" has both an entry and a text, so one line is added. The
    // percent sign is doubled in the kept text.
    ASSERT_EQ(memo.keptTexts.size(), 1u);
    EXPECT_EQ(memo.keptTexts[0].text, "Fire +25%%");
    EXPECT_EQ(memo.keptTexts[0].colour, 0xFF00FF00u);

    // The list ends at the first empty entry.
    weapon.bonuses[0] = 0;
    // "ic" still stands in the second entry, but the search stops at the zero before it.
    EXPECT_EQ(weapon.BonusPercent(MakeTag4("ic")), 0);
    EXPECT_EQ(weapon.Bonuses(), nullptr);
    GUIMemo empty;
    weapon.DescribeBonuses(&empty, 0);
    EXPECT_TRUE(empty.keptTexts.empty());
}

TEST_F(WeaponTest, RangesAndSpeedComeFromTheBaseRecord) {
    Weapon weapon;
    weapon.attackDistance = 9.0f;
    // Without a base record there is nothing to generate from: the call returns false and the
    // distance set above stays.
    EXPECT_FALSE(weapon.GenerateProperties(3, 0, 0, 0, 0.0f, 100.0f));
    EXPECT_EQ(weapon.attackDistance, 9.0f);

    ItemBaseRecord record;
    record.range[0] = 10.0f;
    record.range[1] = 20.0f;
    record.range[2] = 30.0f;
    record.distanceFactor = 0.75f;
    // A speed factor of 0 in the record counts as not given, and the weapon ends with 1 rather
    // than 0.
    record.speedFactor = 0.0f;
    weapon.baseRecord = &record;
    weapon.bonuses[0] = 0x01000000u | MakeTag4("fb");
    EXPECT_TRUE(weapon.GenerateProperties(1, 0, 0, 0, 0.0f, 100.0f));
    EXPECT_EQ(weapon.attackDistance, 10.0f);
    EXPECT_EQ(weapon.reach, 20.0f);
    EXPECT_EQ(weapon.hitRange, 30.0f);
    // Here secondRange takes the third number, unlike a definition's three-number range key, which
    // gives it the second.
    EXPECT_EQ(weapon.secondRange, 30.0f);
    EXPECT_EQ(weapon.attackSpeedFactor, 1.0f);
    EXPECT_EQ(weapon.distFactor, 0.75f);
    EXPECT_NE(weapon.bonuses[0], 0u) << "only the rolling step replaces the bonuses";

    record.speedFactor = 1.25f;
    // With 2 as its first argument the call takes the speed from the record again and also
    // replaces the bonuses, which the call with 1 left alone.
    EXPECT_TRUE(weapon.GenerateProperties(2, 0, 0, 0, 0.0f, 100.0f));
    EXPECT_EQ(weapon.attackSpeedFactor, 1.25f);
    EXPECT_EQ(weapon.bonuses[0], 0u) << "a record without spell bonuses rolls none";
}

TEST_F(WeaponTest, SaveChunks) {
    Weapon sword;
    ChunkTree plain = Save(sword);
    // A weapon with no magazine and no bonuses writes neither chunk, so a reader must cope with
    // their absence.
    EXPECT_EQ(FindChunk(plain.get(), "bulC"), nullptr);
    EXPECT_EQ(FindChunk(plain.get(), "sb"), nullptr);

    Weapon pistol;
    pistol.bullets = 6;
    pistol.bulletsLeft = 2;
    pistol.bonuses[0] = 0x05000000u | MakeTag4("fb");
    pistol.bonuses[1] = 0x06000000u | MakeTag4("ic");
    ChunkTree saved = Save(pistol);
    ASSERT_NE(FindChunk(saved.get(), "bulC"), nullptr);
    const Chunk* bonusChunk = FindChunk(saved.get(), "sb");
    ASSERT_NE(bonusChunk, nullptr);
    // Only the entries in use are written, two here, not all three places.
    EXPECT_EQ(bonusChunk->Count(), 2u);

    Weapon loaded;
    // Starts full, so the 2 found after loading can only come from the saved chunk.
    loaded.bullets = loaded.bulletsLeft = 6;
    ChunkReader reader(saved.get());
    loaded.LoadState(reader);
    EXPECT_EQ(loaded.bulletsLeft, 2);
    EXPECT_EQ(loaded.bonuses[0], pistol.bonuses[0]);
    EXPECT_EQ(loaded.bonuses[1], pistol.bonuses[1]);
    EXPECT_EQ(loaded.bonuses[2], 0u);

    // Five saved values fill only the three bonuses; a weapon with a base record drops its own first.
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    writer.AddInts(5, "sb", 1, 2, 3, 4, 5);
    writer.EndList(false);
    ChunkTree five = writer.Take();
    Weapon many;
    ChunkReader fiveReader(five.get());
    many.LoadState(fiveReader);
    EXPECT_EQ(many.bonuses[0], 1u);
    EXPECT_EQ(many.bonuses[2], 3u);

    ItemBaseRecord record;
    Weapon linked;
    linked.baseRecord = &record;
    // The plain save has no "sb" chunk to overwrite this value, so the zero found after loading
    // shows that the weapon's own bonuses were dropped because it has a base record.
    linked.bonuses[2] = 9;
    ChunkReader plainReader(plain.get());
    linked.LoadState(plainReader);
    EXPECT_EQ(linked.bonuses[2], 0u);
}

// The argument is a single school, not a set of bits: 3 gives 0, not the 384 that the bits of 1
// and 2 would make together. Numbers without an energy bit, 0 among them, give 0.
TEST(TargetKindBit, SchoolsGiveTheirEnergyBits) {
    EXPECT_EQ(TargetKindBit(1), 128u);
    EXPECT_EQ(TargetKindBit(2), 256u);
    EXPECT_EQ(TargetKindBit(4), 512u);
    EXPECT_EQ(TargetKindBit(3), 0u);
    EXPECT_EQ(TargetKindBit(0), 0u);
}

}  // namespace
