/*
 * Checks the record of what a magic hit does: its setters, its deep copy and its way through a
 * save file. The setters fill groups of fields and mark the groups in flags, and the save and load
 * tests compare those flags as well as the values. The fixture writes small missile and effect
 * files into a data folder, because a record holds real objects made from them. SaveBytes and
 * LoadBytes form a pair: one writes a record to a BIN file, the other restores it from there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/formats/bin_file.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/magic_hit_record.h"
#include "magic/missiles/missile.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

constexpr char kHitRecordSparkPath[] = "data\\magic\\spark.missile";

class HitRecordTest : public testing::Test {
protected:
    // Runs once, before the first SetUp, because Spark and the restoring of a saved missile both
    // create objects by kind.
    static void SetUpTestSuite() { RegisterMagicKinds(); }
    void SetUp() override {
        data.Write("data/magic/spark.missile", "(speed 300)\n(maxLife 2)\n");
        data.Write("data/fx/t/mark.glow", "(size 3)\n");
        data.Write("data/fx/t/ring.glow", "(size 5)\n");
    }
    // Drops the prototypes made from this test's files, so that the next test starts from the
    // files it writes itself.
    void TearDown() override { PrototypeCache::ClearAll(); }

    static FxAttachmentList Effects(std::initializer_list<const char*> files) {
        FxAttachmentList list;
        for (const char* file : files) {
            auto entry = std::make_unique<FxAttachment>();
            EXPECT_TRUE(entry->Set(file, nullptr, nullptr, nullptr, 0)) << file;
            list.push_back(std::move(entry));
        }
        return list;
    }
    // The caller owns the missile. The result may be null if it can't be made, so the tests assert
    // on it before use.
    std::unique_ptr<Missile> Spark() {
        DynamicObject* made = DynamicObjectManager::CreateByName(kHitRecordSparkPath, 4, "MISSILE");
        return std::unique_ptr<Missile>(AsMissile(made));
    }
    // The record saved as the list "par" of a BIN file; the file's bytes.
    std::string SaveBytes(MagicCallback& record, const char* name) {
        TestChunkWriter writer;
        writer.BeginList("par", 0);
        record.WriteState(writer);
        writer.EndList(false);
        ChunkTree tree = writer.Take();
        const std::string path = (data.dir / name).string();
        // Going through a real file lets a test compare two saves byte for byte and leaves the
        // file in place for LoadBytes.
        EXPECT_TRUE(SaveBinFile(tree.get(), path.c_str()));
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The record restored from a BIN file written by SaveBytes.
    std::unique_ptr<MagicHitRecord> LoadBytes(const char* name) {
        ChunkTree root(new Chunk);
        EXPECT_TRUE(BinFile::Load(root.get(), (data.dir / name).string().c_str()));
        std::unique_ptr<MagicCallback> restored(MagicCallback::RestoreFromSave(root.get(), 0));
        auto* record = dynamic_cast<MagicHitRecord*>(restored.get());
        // Ownership moves only if the cast succeeded. Otherwise restored still deletes the object
        // and the caller gets null.
        if (record) restored.release();
        return std::unique_ptr<MagicHitRecord>(record);
    }

    DataFolder data;
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
};

TEST_F(HitRecordTest, SettersSetTheirGroupsFlags) {
    MagicHitRecord record;
    EXPECT_EQ(record.type, MagicCallback::TagFromString("ump"));
    // Without a name the whole call is dropped, the time included: layerTime stays 0 although 3
    // was passed.
    record.SetLayer(3.0f, nullptr);
    record.SetRecoil(0.0f);
    EXPECT_EQ(record.flags, 0u) << "a layer without a name and recoil 0 add no group";
    EXPECT_EQ(record.layerTime, 0.0f);
    // Action flags are stored without marking a group, so flags alone does not tell whether any
    // were set. They land in immunityFlags, as the round trip below shows.
    record.SetActionFlags(4);
    EXPECT_EQ(record.flags, 0u);
    record.SetDamage(7.0f);
    record.SetMotion(2.0f, 0.5f, 0.3f);
    record.SetAway(50.0f, 40.0f, 1.5f);
    record.SetRecoil(2.0f);
    record.SetLayer(1.0f, "frozen");
    record.SetElement(2);
    // A null missile still marks the generator group, so code that sees kHitGenerator must check
    // generatorMissile before using it.
    record.SetGenerator(nullptr, 3.0f, 20.0f, 0.5f);
    EXPECT_EQ(record.flags, kHitDamage | kHitMotion | kHitAway | kHitRecoil | kHitLayer | kHitElement | kHitGenerator);
    EXPECT_EQ(record.generatorMissile, nullptr);

    // The effects and the poison share one list: the later call wins.
    record.SetFx(Effects({"data\\fx\\t\\mark.glow", "data\\fx\\t\\ring.glow"}));
    // This replaces the two effects with one but leaves kHitEffects set. Both flags can therefore
    // stand while the list holds only what the later call gave.
    record.SetPoison(4.0f, 6.0f, Effects({"data\\fx\\t\\ring.glow"}));
    ASSERT_EQ(record.effects.size(), 1u);
    EXPECT_TRUE(record.flags & kHitEffects);
    EXPECT_TRUE(record.flags & kHitPoison);
    // The same file given twice makes two entries; duplicates are not merged.
    record.SetFx(Effects({"data\\fx\\t\\mark.glow", "data\\fx\\t\\mark.glow"}));
    EXPECT_EQ(record.effects.size(), 2u);
}

TEST_F(HitRecordTest, CloneCopiesEveryFieldAndOwnsItsMissileAndEffects) {
    Location place;
    Location* somewhere = &place;
    auto spark = Spark();
    ASSERT_NE(spark, nullptr);
    // The link is set before SetGenerator because the record takes its own copy of the missile at
    // that moment, location included.
    spark->location = somewhere;
    MagicHitRecord record;
    record.SetGenerator(spark.get(), 3.0f, 20.0f, 0.5f);
    // The location never had this missile added to it; the bare link is taken off before the
    // missile is destroyed. The record's and the clone's missiles get the same treatment at the
    // end of the test.
    spark->location = nullptr;
    record.SetFx(Effects({"data\\fx\\t\\mark.glow"}));
    record.SetLayer(1.5f, "frozen");
    record.ownerId = 12;
    record.life = 4.0f;
    ASSERT_NE(record.generatorMissile, nullptr);
    EXPECT_NE(record.generatorMissile.get(), spark.get());

    auto copy = record.Clone();
    ASSERT_NE(copy->generatorMissile, nullptr);
    EXPECT_NE(copy->generatorMissile.get(), record.generatorMissile.get());
    EXPECT_EQ(copy->generatorMissile->location, somewhere) << "the clone keeps the location link";
    EXPECT_EQ(copy->generatorMissile->speedMin, 300.0f);
    ASSERT_EQ(copy->effects.size(), 1u);
    EXPECT_NE(copy->effects[0].get(), record.effects[0].get());
    EXPECT_EQ(copy->flags, record.flags);
    EXPECT_EQ(copy->layerName, "frozen");
    EXPECT_EQ(copy->ownerId, 12);
    EXPECT_EQ(copy->life, 4.0f);
    record.generatorMissile->location = nullptr;
    copy->generatorMissile->location = nullptr;
}

TEST_F(HitRecordTest, RoundTripWithEveryGroupKeepsFlagsMissileAndEffects) {
    auto spark = Spark();
    ASSERT_NE(spark, nullptr);
    MagicHitRecord record;
    record.SetDamage(7.5f);
    record.SetMotion(2.0f, 0.5f, 0.3f);
    record.SetLayer(1.25f, "frozen");
    record.SetRecoil(2.0f);
    record.SetGenerator(spark.get(), 3.0f, 20.0f, 0.5f);
    record.SetPoison(4.0f, 6.0f, Effects({"data\\fx\\t\\ring.glow"}));
    // Called after SetPoison, so the shared list ends with these two effects while both group
    // flags stay set. The loaded record is expected to have the same two.
    record.SetFx(Effects({"data\\fx\\t\\mark.glow", "data\\fx\\t\\ring.glow"}));
    record.SetAway(50.0f, 40.0f, 1.5f);
    record.SetElement(4);
    record.SetActionFlags(0x0C);
    record.damageRange = 30.0f;
    record.life = 9.0f;
    record.ownerId = 77;

    const std::string first = SaveBytes(record, "first.bin");
    auto loaded = LoadBytes("first.bin");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->flags, record.flags);
    EXPECT_EQ(loaded->damage, 7.5f);
    EXPECT_EQ(loaded->motionTime, 2.0f);
    EXPECT_EQ(loaded->motionSpeed, 0.5f);
    EXPECT_EQ(loaded->motionValue, 0.3f);
    EXPECT_EQ(loaded->layerName, "frozen");
    EXPECT_EQ(loaded->layerTime, 1.25f);
    EXPECT_EQ(loaded->recoil, 2.0f);
    EXPECT_EQ(loaded->poisonDamage, 4.0f);
    EXPECT_EQ(loaded->poisonTime, 6.0f);
    EXPECT_EQ(loaded->damageRange, 30.0f);
    EXPECT_EQ(loaded->life, 9.0f);
    EXPECT_EQ(loaded->generatorQuantity, 3.0f);
    EXPECT_EQ(loaded->generatorRange, 20.0f);
    EXPECT_EQ(loaded->generatorScale, 0.5f);
    ASSERT_NE(loaded->generatorMissile, nullptr);
    EXPECT_EQ(loaded->generatorMissile->speedMin, 300.0f) << "made again from its file";
    EXPECT_EQ(loaded->effects.size(), 2u);
    EXPECT_EQ(loaded->element, 4);
    EXPECT_EQ(loaded->immunityFlags, 0x0C);
    EXPECT_EQ(loaded->ownerId, 77);
    EXPECT_EQ(loaded->awayRange, 50.0f);
    EXPECT_EQ(loaded->awayDistance, 40.0f);
    EXPECT_EQ(loaded->awayTime, 1.5f);
    // The unique id is this run's own: a loaded object keeps the saved one aside and takes a new one.
    EXPECT_EQ(loaded->generatorMissile->savedUniqueId, record.generatorMissile->uniqueId);
    // With the old id lent to the loaded missile, the second save can match the first exactly. The
    // byte comparison also catches a lost or altered value that no expectation above names.
    loaded->generatorMissile->uniqueId = record.generatorMissile->uniqueId;
    EXPECT_EQ(SaveBytes(*loaded, "second.bin"), first) << "saved again, the bytes stay";
}

// The "type" chunk holds the flags as one number. Here it is left out, so each flag expected at
// the end must come from reading its own group's chunk.
TEST_F(HitRecordTest, GroupsReadBackSetTheirFlagsWithoutTheTypeChunk) {
    TestChunkWriter writer;
    writer.BeginList("par", 0);
    writer.AddInt("cbtp", static_cast<int32_t>(MagicCallback::TagFromString("ump")));
    writer.AddFloat("dam", 3.0f);
    writer.AddFloats(3, "moti", 1.0f, 0.5f, 0.2f);
    // The layer list has a name but no time, and the name is enough to mark the group.
    writer.BeginList("layr", 0);
    writer.AddString("name", "burn");
    writer.EndList(false);
    writer.AddFloat("reco", 2.0f);
    writer.AddFloats(2, "pois", 1.0f, 2.0f);
    writer.EndList(false);
    ChunkTree tree = writer.Take();
    std::unique_ptr<MagicCallback> restored(MagicCallback::RestoreFromSave(tree.get(), 0));
    auto* record = dynamic_cast<MagicHitRecord*>(restored.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->flags, kHitDamage | kHitMotion | kHitLayer | kHitRecoil | kHitPoison);
    EXPECT_EQ(record->layerName, "burn");
}

// A saved generator missile is made again only from a file inside the data folders that loads; the
// rest of the record comes back either way.
TEST_F(HitRecordTest, ASavedMissileOutsideTheDataOrMissingIsLeftOut) {
    // The first two paths lead out of the data folders and must be logged as such. The third lies
    // inside but names a file that SetUp never writes; its null means that the log is not checked.
    const struct {
        const char* file;
        const char* logged;
    } cases[] = {{"..\\..\\etc\\spark.missile", "outside the data folders"},
                 {"/etc/spark.missile", "outside the data folders"},
                 {"data\\magic\\gone.missile", nullptr}};
    for (const auto& c : cases) {
        LogCapture log;
        TestChunkWriter writer;
        writer.BeginList("par", 0);
        writer.AddInt("cbtp", static_cast<int32_t>(MagicCallback::TagFromString("ump")));
        // The flags claim a generator although no missile can be made, so the restored record has
        // the generator's numbers with a null missile.
        writer.AddInt("type", kHitGenerator | kHitDamage);
        writer.AddFloat("dam", 5.0f);
        writer.BeginList("misg", 0);
        writer.BeginList("mis", 0);
        writer.AddString("file", c.file);
        writer.EndList(false);
        // This inner "par" holds the generator's quantity, range and scale; it is separate from
        // the outer list of the same name.
        writer.AddFloats(3, "par", 2.0f, 10.0f, 1.0f);
        writer.EndList(false);
        // Written after the missile group, so getting owner 5 back shows that reading went on past
        // the missile that failed.
        writer.AddInt("oId", 5);
        writer.EndList(false);
        ChunkTree tree = writer.Take();
        std::unique_ptr<MagicCallback> restored(MagicCallback::RestoreFromSave(tree.get(), 0));
        auto* record = dynamic_cast<MagicHitRecord*>(restored.get());
        ASSERT_NE(record, nullptr) << c.file;
        EXPECT_EQ(record->generatorMissile, nullptr) << c.file;
        EXPECT_EQ(record->generatorQuantity, 2.0f) << c.file;
        EXPECT_EQ(record->damage, 5.0f) << c.file;
        EXPECT_EQ(record->ownerId, 5) << c.file;
        if (c.logged) {
            EXPECT_NE(LogCapture::Text().find(c.logged), std::string::npos) << LogCapture::Text();
        }
    }
}

}  // namespace
