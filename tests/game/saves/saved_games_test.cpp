// Saved games on a tiny generated location with a hero and a destructible object: the tree written
// and read back, what a load keeps and restores, the writes that fail, and the paths refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/draw/screen_capture.h"
#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/objects/destructible_object.h"
#include "characters/companions/hero_tag.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "foundation/images/image_desc.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "items/item_generator.h"
#include "level/dynamic_object_manager.h"
#include "support/file_size_limit.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"
#include "world/location/location.h"
#include "world/location/shortcut_keys.h"
#include "world/sky/time_environment_table.h"

namespace {
// Named apart: the folder's test files share one translation unit in the unity build.
namespace saved_games {

constexpr const char* kRoad = "data\\levels\\t\\road.trn";
constexpr const char* kRidge = "data\\levels\\t\\ridge.trn";

std::vector<std::string> Tags(const Chunk* list) {
    std::vector<std::string> tags;
    for (uint32_t i = 0; list && i < list->Count(); ++i) tags.push_back(list->Child(i)->NameString());
    return tags;
}

class SavedGameTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMathTables();
        RegisterCharacterKinds();
    }
    void SetUp() override {
        data.Write(kRoad, "(size 4 4)\n");
        data.Write(kRidge, "(size 4 4)\n");
        data.Write("data\\objects\\barrel.todestroy", "(hp 40)\n");
        data.Write("data\\heroes\\walker.hero", "(expLevel1 1000)\n");
        const char* previous = std::getenv("VELTOR_DATA_DIR");
        if (previous) previousDataDir = previous;
        setenv("VELTOR_DATA_DIR", user.path.c_str(), 1);
        gameSession.SetSaveDir("Saves");
        gameSession.UserFolder(true);  // made as the save screens and scripts have it made
    }
    void TearDown() override {
        gameSession.ReleaseLocations();
        gameSession.FreeSaveTree();
        gameSession.SelectUser(nullptr, nullptr, 0);
        gameSession.users.clear();
        gameSession.SetSaveDir(nullptr);
        gameSpeed = 1.0;
        if (previousDataDir) setenv("VELTOR_DATA_DIR", previousDataDir->c_str(), 1);
        else unsetenv("VELTOR_DATA_DIR");
    }

    // The road with a barrel (its first object) and the hero, current. The hero is made from its file,
    // as a game's is: a save keeps it among the location's objects.
    Location* Road() {
        Location* road = gameSession.LoadLocation(kRoad, 1);
        if (!road) return nullptr;
        DynamicObject* barrel = DynamicObjectManager::CreateByName("data\\objects\\barrel.todestroy", 0, nullptr);
        if (barrel) {
            barrel->position = {75.0f, 0.0f, 50.0f};
            road->dynamicObjects->Add(barrel, true);
        }
        Actor* hero = AsActor(DynamicObjectManager::CreateByName("data\\heroes\\walker.hero", 0, nullptr));
        if (!hero) return nullptr;
        hero->position = {25.0f, 0.0f, 25.0f};
        road->dynamicObjects->Add(hero, true);
        road->SetHero(hero);
        return road;
    }
    std::string File(const std::string& relative) const { return user.Read(relative); }
    static ChunkTree Read(const std::filesystem::path& file) {
        ChunkTree tree(new Chunk());
        EXPECT_TRUE(BinFile::Load(tree.get(), file.c_str()));
        return tree;
    }

    DataFolder data;
    TempFolder user{"veltor_user"};
    std::optional<std::string> previousDataDir;
    ScopedValue<uint32_t> keepHeroTag{currentHeroTag};
    ScopedValue<uint32_t> keepActiveTag{activeHeroTag};
};

TEST_F(SavedGameTest, SaveLoadSaveGivesTheSameFileWithTheTreeInOrder) {
    const int32_t uniqueIds = DynamicObject::lastUniqueId;
    ASSERT_NE(Road(), nullptr);
    ASSERT_TRUE(gameSession.WriteSave("saves\\one.sav", "first", false));
    ChunkTree tree = Read(user / "saves/one.sav");
    // The empty lists of the flags, notes, quests and generator are left out of the file; the
    // scaling always holds its experience totals.
    EXPECT_EQ(Tags(tree.get()), (std::vector<std::string>{"cfg", "acto", "trns", "trnL", "aTrn"}));
    EXPECT_EQ(Tags(tree->Child(0)), (std::vector<std::string>{"hero", "moti", "dayT", "time", "msc"}));

    // Each load runs as a new process would: the objects get the unique ids they had. The first
    // load settles what the location's own readers derive (the barrel stands on the ground, the
    // camera's direction follows its angles); from then on a save of a load is the loaded file.
    DynamicObject::lastUniqueId = uniqueIds;
    ASSERT_TRUE(gameSession.LoadGame("SAVES\\one.sav", true));
    ASSERT_TRUE(gameSession.WriteSave("saves\\two.sav", "first", false));
    const std::string second = File("saves/two.sav");
    ASSERT_FALSE(second.empty());
    DynamicObject::lastUniqueId = uniqueIds;
    ASSERT_TRUE(gameSession.LoadGame("saves\\two.sav", true));
    ASSERT_NE(gameSession.currentLocation, nullptr);
    EXPECT_EQ(gameSession.currentLocation->dynamicObjects->objects.size(), 2u) << "the hero and the barrel";
    ASSERT_TRUE(gameSession.WriteSave("saves\\three.sav", "first", false));
    EXPECT_EQ(File("saves/three.sav"), second);

    SaveInfo info;
    ASSERT_TRUE(info.Read((user / "saves/one.inf").c_str()));
    EXPECT_EQ(info.name, "first");
    EXPECT_EQ(info.flags, 0);
    EXPECT_NE(info.time, 0);
}

TEST_F(SavedGameTest, TheTreeInMemoryIsUsedUntilALocationIsLeftAndABadFileCostsNothing) {
    ASSERT_NE(Road(), nullptr);
    ASSERT_TRUE(gameSession.WriteSave("saves\\a.sav", nullptr, false));
    // Damaged on disk: a load of the path just saved applies the tree in memory.
    user.Write("saves/a.sav", "BIN");
    EXPECT_TRUE(gameSession.LoadGame("saves\\A.SAV", false));

    // Leaving the road stores its state and forgets the path: the file is read again and refused,
    // and the stored states stay.
    ASSERT_NE(gameSession.LoadLocation(kRidge, 1), nullptr);
    ASSERT_NE(gameSession.FindStoredLocation(kRoad), nullptr);
    EXPECT_FALSE(gameSession.LoadGame("saves\\a.sav", false));
    EXPECT_NE(gameSession.FindStoredLocation(kRoad), nullptr);
    EXPECT_EQ(gameSession.currentLocation, gameSession.FindLocation(kRidge));
    EXPECT_FALSE(gameSession.LoadGame("saves\\missing.sav", true));
    EXPECT_NE(gameSession.FindStoredLocation(kRoad), nullptr);
}

TEST_F(SavedGameTest, AFailedWriteKeepsTheOldSaveRecordAndPicture) {
    ASSERT_NE(Road(), nullptr);
    ASSERT_TRUE(gameSession.SaveGame("keep", "old", false));
    user.Write("saves/keep.tga", "picture");
    const std::string sav = File("saves/keep.sav"), inf = File("saves/keep.inf");
    ASSERT_FALSE(sav.empty());

    // The new file cannot grow past a few bytes: its write fails after the temporary file began.
    bool written;
    {
        const FileSizeLimit small(16);
        written = gameSession.SaveGame("keep", "new", false);
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(File("saves/keep.sav"), sav);
    EXPECT_EQ(File("saves/keep.inf"), inf);
    EXPECT_EQ(File("saves/keep.tga"), "picture");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(user / "saves"), {}), 3);
}

// A save whose picture cannot be written is saved without one: the old picture goes with the old
// save, or the save list would show the older scene beside the newer game.
TEST_F(SavedGameTest, APictureThatCannotBeWrittenLeavesNoOldOne) {
    ASSERT_NE(Road(), nullptr);
    ImageDesc picture;
    void* pixels = ImageCreate(picture, pixelFormatR5G6B5, 256, 256, 1, true);
    ASSERT_NE(pixels, nullptr);
    const ScopedValue<ImageDesc*> held(heldScreenImage, &picture);
    ASSERT_TRUE(gameSession.SaveGame("keep", "old", false));
    ASSERT_EQ(File("saves/keep.tga").size(), 18u + 256 * 256 * 2);
    const std::string sav = File("saves/keep.sav");
    ASSERT_LT(sav.size(), 65536u);

    // Files cannot grow past 64 KB: the save and its record are written, the picture is not.
    bool written;
    {
        const FileSizeLimit small(65536);
        written = gameSession.SaveGame("keep", "new", false);
    }
    std::free(pixels);

    EXPECT_TRUE(written);
    EXPECT_NE(File("saves/keep.inf").find("new"), std::string::npos) << "the record is the new save's";
    EXPECT_FALSE(std::filesystem::exists(user / "saves" / "keep.tga")) << "the old picture stays beside the new save";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(user / "saves"), {}), 2);
}

// The counts of the items the drops made are the save's own: a load sets the counts the save holds
// and clears the rest, so a unique item made after the save was written may drop again.
TEST_F(SavedGameTest, ALoadBringsBackTheSavesGeneratedCountsAndNoOthers) {
    ItemBaseRecord axe, crown;
    axe.name = "axe";
    crown.name = "crown";
    crown.unique = true;
    std::vector<ItemBaseRecord*>& records = ItemGenerator::Instance().baseRecords;
    const ScopedValue<std::vector<ItemBaseRecord*>> listed(records);
    records.insert(records.end(), {&axe, &crown});  // in name order, as the generator keeps them
    axe.generatedCount = 2;
    ASSERT_NE(Road(), nullptr);
    ASSERT_TRUE(gameSession.WriteSave("saves\\counts.sav", nullptr, false));
    axe.generatedCount = 5;
    crown.generatedCount = 1;  // the crown dropped after the save
    ASSERT_TRUE(gameSession.LoadGame("saves\\counts.sav", true));
    EXPECT_EQ(axe.generatedCount, 2);
    EXPECT_EQ(crown.generatedCount, 0) << "the crown would never drop again";
}

TEST_F(SavedGameTest, PathsOutsideTheSaveFolderAreRefused) {
    ASSERT_NE(Road(), nullptr);
    for (const char* path : {"..\\x.sav", "/tmp/x.sav", "c:\\x.sav", "saves\\..\\x.sav", "other\\x.sav", "saves",
                             "saves\\..\\..\\x.sav"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(gameSession.WriteSave(path, nullptr, false));
        EXPECT_FALSE(gameSession.LoadGame(path, true));
    }
    EXPECT_FALSE(std::filesystem::exists(user / "x.sav"));
    EXPECT_FALSE(std::filesystem::exists(user / "other"));
    EXPECT_TRUE(gameSession.WriteSave("saves\\sub\\..\\in.sav", nullptr, false));
    EXPECT_TRUE(std::filesystem::exists(user / "saves/in.sav"));
}

// Damaged numbers of the session's own values in a save file: the game speed ("moti"), the day clock
// ("dayT": the phase, then the bits of the part of it passed) and the play time ("time"); and of the
// road's list: its counts of frames ("updN"), visits ("actC") and the experience its actors scale by
// ("mExp"), the camera's eye ("cam" "pos") and the barrel's place and life ("obj" "pos", "hp"). A
// value that is no finite number, or a day clock that is no time of day, is refused (what the load
// gives without the chunk); one outside what its field means is held there. Each gives a warning
// naming the save file and the chunk, and the rest of the save loads: the road with its barrel.
TEST_F(SavedGameTest, DamagedSessionNumbersAreRefusedOrHeldWithAWarning) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    constexpr auto kMin = static_cast<float>(INT32_MIN), kMax = static_cast<float>(INT32_MAX);
    auto bits = [](float value) {
        int32_t result;
        std::memcpy(&result, &value, 4);
        return result;
    };
    ScopedValue<DayClock> keepClock{dayClock};
    ScopedValue<double> keepPlayTime{gameSession.playTime};
    ASSERT_NE(Road(), nullptr);
    gameSpeed = 0.5;
    dayClock.phase = 1;
    dayClock.phaseFraction = 0.25f;
    gameSession.playTime = 100.0;
    ASSERT_TRUE(gameSession.WriteSave("saves\\one.sav", "first", false));
    const struct {
        const char* tag;
        uint32_t index;
        int32_t value;  // the element's bits
        // The game speed (which the location entered at the end of the load sets to 1 again), the
        // phase and the part passed, or the play time (0 before the load applies the chunk); the
        // road's count, the camera's or the barrel's value (NaN: none of the saved).
        double expected;
        double expectedPart;
        const char* list = "cfg";  // "trn": the road's list; "cam", "obj": lists in it
    } cases[] = {
        {"moti", 0, bits(kNan), 1.0, 0},   {"moti", 0, bits(-kInf), 1.0, 0},
        {"moti", 0, bits(kMax), 1.0, 0},   {"moti", 0, bits(kMin), 1.0, 0},
        {"dayT", 0, INT32_MIN, 2, 0.75},   {"dayT", 0, INT32_MAX, 2, 0.75},
        {"dayT", 1, bits(kNan), 2, 0.75},  {"dayT", 1, bits(kInf), 2, 0.75},
        {"dayT", 1, bits(kMax), 1, 1.0},   {"dayT", 1, bits(kMin), 1, 0.0},
        {"time", 0, bits(kNan), 0.0, 0},   {"time", 0, bits(kInf), 0.0, 0},
        {"time", 0, bits(kMax), kLongestSavedTime, 0}, {"time", 0, bits(kMin), 0.0, 0},
        {"updN", 0, INT32_MAX, kLargestSavedCount, 0, "trn"}, {"mExp", 0, INT32_MAX, kLargestSavedCount, 0, "trn"},
        {"mExp", 0, INT32_MIN, 0, 0, "trn"},                   {"actC", 0, INT32_MAX, kLargestSavedCount, 0, "trn"},
        {"pos", 0, bits(kNan), 0, 0, "cam"},                   {"pos", 2, bits(kMax), kFarthestSavedCoordinate, 0, "cam"},
        {"pos", 0, bits(kNan), kNan, 0, "obj"},                {"pos", 2, bits(-kInf), kNan, 0, "obj"},
        {"pos", 0, bits(kMin), -kFarthestSavedCoordinate, 0, "obj"},
        {"hp", 0, bits(kNan), 40.0, 0, "obj"},                 {"hp", 0, bits(kMax), kLargestSavedStat, 0, "obj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.index << " = " << c.value);
        ChunkTree tree = Read(user / "saves/one.sav");
        const std::string list = c.list;
        Chunk* parent = tree->FindChildByTag("cfg", Chunk::kMaxCount);
        if (list != "cfg") {
            Chunk* states = tree->FindChildByTag("trns", Chunk::kMaxCount);
            ASSERT_TRUE(states && states->Count() == 1);
            parent = states->Child(0);
            if (list == "cam") parent = parent->FindChildByTag("cam", Chunk::kMaxCount);
            if (list == "obj") {
                Chunk* objects = parent->FindChildByTag("dyn", Chunk::kMaxCount);
                parent = objects ? objects->FindChildByTag("obj", Chunk::kMaxCount) : nullptr;
            }
        }
        ASSERT_NE(parent, nullptr);
        Chunk* chunk = parent->FindChildByTag(c.tag, Chunk::kMaxCount);
        ASSERT_TRUE(chunk && chunk->Count() > c.index);
        std::memcpy(static_cast<int32_t*>(chunk->Data(nullptr, nullptr)) + c.index, &c.value, 4);
        ASSERT_TRUE(SaveBinFile(tree.get(), (user / "saves/bad.sav").c_str()));
        dayClock.phase = 2;
        dayClock.phaseFraction = 0.75f;
        gameSession.playTime = 7.0;

        LogCapture log;
        ASSERT_TRUE(gameSession.LoadGame("saves\\bad.sav", true));
        const std::string tag = c.tag;
        Location* road = gameSession.currentLocation;
        ASSERT_NE(road, nullptr);
        const DynamicObject* barrel = road->dynamicObjects->objects.empty() ? nullptr : road->dynamicObjects->objects[0];
        if (list == "trn") {
            const int32_t value = tag == "updN" ? road->frameNumber : tag == "mExp" ? road->experienceBasis : road->visitCount;
            EXPECT_EQ(value, c.expected);
        } else if (list == "cam") {
            // The eye held (or kept) is where the camera of the road entered looks from.
            const float eye[3] = {road->camera.eye.x, road->camera.eye.y, road->camera.eye.z};
            EXPECT_TRUE(std::isfinite(eye[c.index]));
            if (c.expected != 0) {
                EXPECT_EQ(eye[c.index], static_cast<float>(c.expected));
            }
        } else if (list == "obj") {
            ASSERT_NE(barrel, nullptr);
            const float value = tag == "hp" ? static_cast<const DestructibleObject*>(barrel)->hitPoints
                                            : (c.index == 0 ? barrel->position.x : barrel->position.z);
            // A point refused leaves the barrel where one made afresh stands.
            if (std::isnan(c.expected)) {
                EXPECT_TRUE(std::isfinite(value) && std::fabs(value) < 1.0f) << value;
            } else {
                EXPECT_EQ(value, static_cast<float>(c.expected));
            }
        } else if (tag == "moti") {
            EXPECT_EQ(gameSpeed, c.expected);
        } else if (tag == "dayT") {
            EXPECT_EQ(dayClock.phase, static_cast<int8_t>(c.expected));
            EXPECT_EQ(dayClock.phaseFraction, static_cast<float>(c.expectedPart));
        } else {
            EXPECT_EQ(gameSession.playTime, c.expected);
        }
        const std::string chunkName = (list == "cfg" || list == "cam" || list == "obj" ? list : std::string("trn")) + "/" + tag;
        EXPECT_NE(log.Text().find("warning: saves\\bad.sav: chunk \"" + chunkName + "\": "), std::string::npos)
            << log.Text();
        ASSERT_NE(gameSession.currentLocation, nullptr);
        EXPECT_EQ(gameSession.currentLocation->dynamicObjects->objects.size(), 2u) << "the hero and the barrel";
    }
}

// Trees made by hand, applied as a load would.
class ApplySaveTreeTest : public SavedGameTest {
protected:
    void Apply(const std::function<void(ChunkWriter&)>& cfg, bool withActive) {
        gameSession.BuildSaveTree(1);
        ChunkWriter writer;
        writer.Attach(gameSession.saveTree);
        writer.OpenChildList("cfg", Chunk::kMaxCount, false, true, 0);
        cfg(writer);
        writer.EndList(false);
        writer.Detach();
        if (!withActive) {
            Chunk* active = gameSession.saveTree->FindChildByTag("aTrn", Chunk::kMaxCount);
            ASSERT_NE(active, nullptr);
            active->Free();
            gameSession.saveTree->Compact(true, false);
        }
        ASSERT_TRUE(gameSession.ApplySaveTree());
    }
};

TEST_F(ApplySaveTreeTest, SessionValuesShortElementsAndTheLocationChangedTo) {
    ASSERT_NE(gameSession.LoadLocation(kRidge, 1), nullptr);
    ASSERT_NE(Road(), nullptr);
    const uint32_t hero = currentHeroTag;
    const DayClock before = dayClock;
    Apply(
        [hero](ChunkWriter& w) {
            w.AddInt("hero", static_cast<int32_t>(hero));
            w.AddIntArray(10, "msc", std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}.data());
            w.AddInts(1, "dayT", 2);                 // short: skipped
            w.AddFloats(2, "moti", 0.5f, 0.25f);     // the first value
            w.BeginList("port", 0);
            w.AddFloats(2, "bPos", 1.0f, 2.0f);      // short: skipped
            w.AddFloats(3, "bDir", 0.0f, 0.0f, 1.0f);
            w.AddString("bTrn", "home");
            w.AddChar("blok", 5);
            w.EndList(false);
        },
        false);
    for (int i = 0; i < kShortcutSlots; ++i) EXPECT_EQ(shortcutAssignments[i], i + 1);
    EXPECT_EQ(dayClock.phase, before.phase);
    EXPECT_FALSE(gameSession.backLinkPosition.has_value());
    ASSERT_TRUE(gameSession.backLinkDirection.has_value());
    EXPECT_EQ(gameSession.backLinkDirection->z, 1.0f);
    EXPECT_EQ(gameSession.backLinkName, "home");
    EXPECT_EQ(gameSession.portalBlocked, 1);
    // Without "aTrn" the first visited location is entered.
    ASSERT_EQ(gameSession.visited.size(), 2u);
    EXPECT_EQ(gameSession.currentLocation, gameSession.visited[0]);
    for (int32_t& slot : shortcutAssignments) slot = 0;
}

TEST_F(ApplySaveTreeTest, AnotherHeroReleasesTheLocationsAndUnlistedOnesGo) {
    ASSERT_NE(Road(), nullptr);
    SetHeroTag(MakeTag("one"));
    Apply([](ChunkWriter& w) { w.AddInt("hero", static_cast<int32_t>(MakeTag("two"))); }, true);
    EXPECT_EQ(currentHeroTag, MakeTag("two"));
    // The road was released and loaded again from its stored state.
    ASSERT_EQ(gameSession.visited.size(), 1u);
    EXPECT_EQ(gameSession.currentLocation, gameSession.visited[0]);

    // A location in memory that the tree does not list is deleted.
    ASSERT_NE(gameSession.LoadLocation(kRidge, 1), nullptr);
    gameSession.FreeSaveTree();
    gameSession.saveTree = new Chunk();
    ChunkWriter writer;
    writer.Attach(gameSession.saveTree);
    writer.BeginList("trnL", 0);
    writer.AddString("trn", kRoad);
    writer.EndList(false);
    writer.Detach();
    ASSERT_TRUE(gameSession.ApplySaveTree());
    EXPECT_EQ(gameSession.FindLocation(kRidge), nullptr);
    EXPECT_EQ(gameSession.FindLocation(kRoad), nullptr) << "listed, but no state stored";
}

TEST_F(SavedGameTest, QuickAndAutoSavesNeedALivingHero) {
    Location* road = Road();
    ASSERT_NE(road, nullptr);
    EXPECT_TRUE(gameSession.QuickSave());
    EXPECT_TRUE(std::filesystem::exists(user / "saves/quick_save.sav"));
    SaveInfo info;
    ASSERT_TRUE(info.Read((user / "saves/quick_save.inf").c_str()));
    EXPECT_TRUE(info.IsAuto());
    EXPECT_EQ(info.name, "quick_save");

    auto* hero = dynamic_cast<DestructibleObject*>(road->hero);
    ASSERT_NE(hero, nullptr);
    hero->actionState |= DestructibleObject::kActionDead;
    gameSession.SetAutosaveCountdown(-1);
    EXPECT_EQ(gameSession.autosaveCountdown, 0);
    EXPECT_FALSE(std::filesystem::exists(user / "saves/auto_save.sav"));
    hero->actionState &= ~DestructibleObject::kActionDead;
    gameSession.SetAutosaveCountdown(-1);
    EXPECT_TRUE(std::filesystem::exists(user / "saves/auto_save.sav"));
    gameSession.SetAutosaveCountdown(30);
    EXPECT_EQ(gameSession.autosaveCountdown, 31);
}

// An autosave and then F5 in the same second (the records' times are whole seconds): the quick
// load takes the quick save, the one written last, and the save list shows it first.
TEST_F(SavedGameTest, TheQuickLoadTakesTheSaveWrittenLastWhenTwoShareTheirSecond) {
    ASSERT_NE(Road(), nullptr);
    gameSession.SetAutosaveCountdown(-1);
    ASSERT_TRUE(gameSession.QuickSave());
    // The same second for both, as a fast machine gives them.
    SaveInfo autoRecord, quickRecord;
    ASSERT_TRUE(autoRecord.Read((user / "saves/auto_save.inf").c_str()));
    ASSERT_TRUE(quickRecord.Read((user / "saves/quick_save.inf").c_str()));
    autoRecord.time = quickRecord.time;
    ASSERT_TRUE(autoRecord.Write((user / "saves/auto_save.inf").c_str()));
    const std::optional<std::string> newest = gameSession.NewestSave(nullptr);
    ASSERT_TRUE(newest.has_value());
    EXPECT_NE(newest->find("quick_save"), std::string::npos) << "the quick load would take " << *newest;
    // And the other way round: the autosave made after the quick save is the newest.
    gameSession.SetAutosaveCountdown(-1);
    ASSERT_TRUE(autoRecord.Read((user / "saves/auto_save.inf").c_str()));
    quickRecord.time = autoRecord.time;
    ASSERT_TRUE(quickRecord.Write((user / "saves/quick_save.inf").c_str()));
    EXPECT_NE(gameSession.NewestSave(nullptr).value_or("").find("auto_save"), std::string::npos);
}

}  // namespace saved_games
}  // namespace
