// The demo's game saved and loaded again with the numbers of its locations damaged, as a save broken
// on disk or edited by hand holds them: every value of every object, the hero's and the actors'
// (positions, angles, life, mana, stamina, belief, idle time, experience, level, gold, their AI's
// times and points, their magic's positions), the items' (a trader's stock among them), the camera's
// and the location's counts, made no number, the largest its type holds, or the lowest. Only the ids
// by which objects name each other are left as saved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/saved_values.h"
#include "game/demo_run.h"
#include "game/session/game_session.h"
#include "gui/places/gui_place.h"
#include "items/gui_shop.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "support/chunk_tree.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace damaged_demo_save {

using demo_run::DemoRun;
using demo_run::RunApart;

struct Damage {
    const char* what;
    float floatValue;
    int32_t intValue;  // 0: the whole numbers stay as saved
};

// Every number under the list but the ids objects find each other by.
void DamageNumbers(Chunk* list, const Damage& damage) {
    for (uint32_t i = 0; i < list->Count(); ++i) {
        Chunk* element = list->Child(i);
        if (element->tag == MakeTag("id") || element->tag == MakeTag("actA")) continue;
        if (element->type == 'L') {
            DamageNumbers(element, damage);
        } else if (element->type == 'F') {
            for (uint32_t v = 0; v < element->Count(); ++v) *ChunkFloats(element, v) = damage.floatValue;
        } else if (element->type == 'I' && damage.intValue != 0) {
            for (uint32_t v = 0; v < element->Count(); ++v) *ChunkInts(element, v) = damage.intValue;
        } else if (element->type == 'i' && damage.intValue != 0) {
            for (uint32_t v = 0; v < element->Count(); ++v) *ChunkUInts(element, v) = static_cast<uint32_t>(damage.intValue);
        }
    }
}

// The chunks ("LIST/TAG") the log warned about.
std::set<std::string> WarnedChunks(const std::string& log) {
    std::set<std::string> chunks;
    const std::string mark = ".sav: chunk \"";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const size_t start = at + mark.size(), end = log.find('"', start);
        if (end != std::string::npos) chunks.insert(log.substr(start, end - start));
    }
    return chunks;
}

bool Within(float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; }

void ExpectHeld(const Vec3& point, const char* what) {
    for (float value : {point.x, point.y, point.z})
        EXPECT_TRUE(Within(value, kFarthestSavedCoordinate)) << what << " " << value;
}

// The items the actors carry and wear and the traders' stock, priced as the shop's descriptions
// price them; how many were priced.
int PriceTheItems(Location& location) {
    int priced = 0;
    auto price = [&priced](Item* item) {
        EXPECT_GE(item->SellPrice(), 0);
        item->Price();
        item->RepairPrice(item->durability.high - item->durability.low, item->durability.high, 1.0f);
        ++priced;
    };
    for (DynamicObject* object : location.dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor) continue;
        for (Item* item : actor->carriedItems) price(item);
        for (Item* item : actor->equippedItems) price(item);
        if (!actor->shop) continue;
        for (GUIPlace* place : actor->shop->places) {
            DynArray<Item*> items;
            place->CollectItems(items);
            for (Item* item : items) price(item);
        }
    }
    return priced;
}

TEST(DamagedDemoSaveTest, EveryNumberOfTheLocationsIsHeldToItsFieldAndTheGameGoesOn) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const TempFolder home("veltor_damaged_save");
    RunApart(home.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil([] { return gameSession.GetHero() != nullptr; }, 600)) << "no game began";
        run.Frames(30);
        // A turn in progress is saved only while someone turns: wait for one, so its numbers are
        // in the save to be damaged too.
        ASSERT_TRUE(run.FramesUntil(
            [] {
                Location* here = gameSession.GetLocation();
                if (!here || !here->dynamicObjects) return false;
                for (DynamicObject* object : here->dynamicObjects->objects) {
                    Actor* actor = AsActor(object);
                    if (actor && !actor->IsDead() && (actor->wantedYaw != actor->yaw || actor->turnSpeed != actor->rotationSpeed))
                        return true;
                }
                return false;
            },
            600))
            << "nobody turned";
        ASSERT_TRUE(gameSession.SaveGame("good", "good", false));
        const std::string folder = gameSession.UserFolder(true);
        std::string host;
        ASSERT_TRUE(gameSession.ResolveSavePath(folder + "good.sav", host));

        // Undamaged, the save loads without a word: no value of a real game lies outside its range.
        LogCapture::Text().clear();
        ASSERT_TRUE(gameSession.LoadGame(folder + "good.sav", true));
        EXPECT_TRUE(WarnedChunks(LogCapture::Text()).empty()) << LogCapture::Text();

        const Damage damages[] = {
            {"no number", std::numeric_limits<float>::quiet_NaN(), 0},
            {"the largest", std::numeric_limits<float>::max(), INT32_MAX},
            {"the lowest", std::numeric_limits<float>::lowest(), INT32_MIN},
        };
        for (const Damage& damage : damages) {
            SCOPED_TRACE(damage.what);
            ChunkTree tree(new Chunk());
            ASSERT_TRUE(BinFile::Load(tree.get(), host.c_str()));
            Chunk* locations = tree->FindChildByTag("trns", Chunk::kMaxCount);
            ASSERT_NE(locations, nullptr);
            DamageNumbers(locations, damage);
            const std::string bad = folder + "bad.sav";
            std::string badHost;
            ASSERT_TRUE(gameSession.ResolveSavePath(bad, badHost));
            ASSERT_TRUE(SaveBinFile(tree.get(), badHost.c_str()));

            LogCapture::Text().clear();
            ASSERT_TRUE(gameSession.LoadGame(bad, true));
            const std::set<std::string> warned = WarnedChunks(LogCapture::Text());
            std::vector<std::string> expected = {"obj/pos", "obj/ang", "obj/rot", "obj/hp", "obj/mana", "obj/beli",
                                                 "obj/stam", "obj/idlT", "ai/time", "mag/rPos", "item/dura",
                                                 "cam/pos", "cam/dir", "cam/dirL", "cam/rxMW", "cam/std"};
            if (damage.intValue != 0)
                expected.insert(expected.end(), {"obj/exp", "obj/lev", "trn/updN", "trn/actC", "trn/mExp"});
            if (damage.intValue < 0) expected.push_back("obj/gold");
            for (const std::string& chunk : expected) EXPECT_EQ(warned.count(chunk), 1u) << "no warning about " << chunk;

            // What came back lies within its field.
            Location* here = gameSession.currentLocation;
            Actor* hero = AsActor(gameSession.GetHero());
            ASSERT_TRUE(here && hero);
            ExpectHeld(here->camera.eye, "the camera");
            ExpectHeld(here->camera.target, "the camera's target");
            EXPECT_LE(here->frameNumber, kLargestSavedCount);
            for (DynamicObject* object : here->dynamicObjects->objects) ExpectHeld(object->position, "an object");
            EXPECT_TRUE(Within(hero->hitPoints, kLargestSavedStat)) << hero->hitPoints;
            EXPECT_TRUE(Within(hero->mana, kLargestSavedStat)) << hero->mana;
            EXPECT_TRUE(Within(hero->stamina, kLargestSavedStat)) << hero->stamina;
            EXPECT_TRUE(Within(hero->belief, kLargestSavedStat)) << hero->belief;
            EXPECT_TRUE(Within(hero->idleTime, kLongestSavedTime)) << hero->idleTime;
            EXPECT_GE(hero->gold, 0);
            EXPECT_LE(hero->experience, kLargestSavedCount);

            // The game goes on: frames are drawn, the hero gains experience and the stock is priced.
            run.Frames(30);
            hero = AsActor(gameSession.GetHero());
            ASSERT_NE(hero, nullptr);
            hero->AddExperience(1000);
            EXPECT_GT(PriceTheItems(*gameSession.currentLocation), 0);
            run.Frames(30);
        }
    });
}

}  // namespace damaged_demo_save
}  // namespace
