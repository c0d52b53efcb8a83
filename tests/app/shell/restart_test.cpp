// Starts after starts in one process: what a start or a session left behind must neither outlive the
// textures it points into nor change how the next start runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/shell/shell_state.h"
#include "app/shell_fixture.h"
#include "app/textures/texture_manager.h"
#include "characters/objects/dynamic_object.h"
#include "characters/ai/level_scaling.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "fx/kinds/light_effect.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "world/sky/weather.h"

namespace {
namespace restart_test {

// Every registered texture with its count of references.
std::map<std::string, int> TextureCounts() {
    std::map<std::string, int> counts;
    for (Texture* texture : textureManager.registry) counts[texture->name] = texture->refCount;
    return counts;
}

// The records the save's "item" list names: those the drops have made items of.
std::vector<std::string> SavedItemRecords() {
    std::vector<std::string> names;
    for (const ItemBaseRecord* record : ItemGenerator::Instance().baseRecords)
        if (record->generatedCount != 0) names.push_back(record->name);
    return names;
}

using RestartTest = ShellTest;

// The kit prototypes the configuration makes carry an item cell whose picture holds a texture. A
// session whose configuration was read and let go on its own, and then the device with its textures,
// left the prototypes pointing at freed texture records, which the next start's shutdown released
// again.
TEST_F(RestartTest, TheKitPrototypesLetTheirPicturesGoWithTheConfiguration) {
    data.Write("data\\config\\config.txt", "(items (dirName data\\items) (properties data\\items\\items.txt))\n");
    data.Write("data\\items\\items.txt",
               "type\tfile\tprob\tprop\tspeed\treqStr\treqDex\treqKn\trange\tdur\tprice\tattr\twhen\tdistFact\n"
               "MEDKIT\t\t1\n"
               "\tmedkit.item\t1\t40\n");
    data.Write("data\\items\\medkit.item",
               "(name medkit)\n(itemType MEDKIT)\n(property 40)\n"
               "(guiObject (size 50 50)\n"
               "    (img (name face) (alpha 255) (def (screenSize 1024 768) (coords 64 0 128 64) "
               "(fileName data\\gui\\kit))))\n");
    RegisterItemKinds();
    gameSession.Init();
    const Item* kit = ItemGenerator::Instance().medKitPrototype.get();
    ASSERT_NE(kit, nullptr);
    ASSERT_NE(kit->guiObject, nullptr) << "the kit has no item cell";
    EXPECT_GT(TextureCounts()["data\\gui\\kit"], 0) << "the cell's picture holds no texture";

    gameSession.Shutdown();
    EXPECT_EQ(ItemGenerator::Instance().medKitPrototype, nullptr);
    EXPECT_TRUE(ItemGenerator::Instance().baseRecords.empty());
    for (const auto& [name, count] : TextureCounts()) EXPECT_LE(count, 0) << name << " is still held";

    ReleaseRenderDevice();  // the texture records go with the device
    Start();                 // reads the configuration again: a new kit, a new picture
    ASSERT_NE(ItemGenerator::Instance().medKitPrototype, nullptr);
    ShutdownApplication();  // ASan: nothing gives a freed texture back
    EXPECT_EQ(ItemGenerator::Instance().medKitPrototype, nullptr);
}

// Two starts over the demo's data in one process: the second begins as the first did, whatever
// the first's frames, drops and kills left.
class RestartDemoTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        const std::filesystem::path repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(repository / "data" / "levels" / "demo" / "demo.trn"))
            GTEST_SKIP() << "the demo content is made by the build's demo_content and demo_location targets";
        SetDataRoot(repository.string());  // the data folder puts its own root back at the end
        ClearPathCache();
    }

    struct State {
        std::map<std::string, int> textures;
        std::vector<std::string> savedItems;
        int frameTimerResetRequest = 0;
        int frameCounter = 0;
        int lastUniqueId = 0;
        int scaledExperience = 0, previousExperience = 0;
        int randomCursor = 0, nextCrtRand = 0;
        bool lightSwingGrowing = true;
        float lightSwingSpeed = 0.0f, lightCycleSpeed = 0.0f;
        float thunderTimer = 0.0f, flashTimer = 0.0f;
    };

    static State Now() {
        return {TextureCounts(),
                SavedItemRecords(),
                gameSession.frameTimerResetRequest,
                frameCounter,
                DynamicObject::lastUniqueId,
                levelScaling.scaledExperience,
                levelScaling.previousExperience,
                randomTable.cursor,
                CrtRand(),
                LightEffect::swingGrowing,
                LightEffect::swingSpeed,
                LightEffect::cycleSpeed,
                ::thunderTimer,
                ::flashTimer};
    }

    void PlayFrames(int count) {
        for (int i = 0; i < count; ++i) {
            Advance(0.05);
            FrameTick();
            FrameRender(true);
        }
    }
};

TEST_F(RestartDemoTest, TheSecondStartBeginsAsTheFirstDid) {
    Start();
    const State first = Now();
    ASSERT_FALSE(first.textures.empty());
    // What a played game leaves: frames, a drop of the bow, a kill, the lights' flicker at the top
    // of a swing, a storm's lightning half-way.
    PlayFrames(5);
    ItemBaseRecord* bow = ItemGenerator::FindBaseRecord("bow.weapon");
    ASSERT_NE(bow, nullptr);
    ++bow->generatedCount;
    levelScaling.previousExperience += 60;
    LightEffect::swingGrowing = false;
    LightEffect::swingSpeed = LightEffect::cycleSpeed = 0.5f;
    ::thunderTimer = -1.0f;
    ::flashTimer = 0.3f;
    ShutdownApplication();
    EXPECT_TRUE(textureManager.registry.count == 0) << "textures outlive the shutdown";

    shellClock = 100.0;  // the random table is read at the same time of the clock
    Start();
    const State second = Now();
    EXPECT_EQ(second.textures, first.textures);
    EXPECT_EQ(second.savedItems, first.savedItems);
    EXPECT_EQ(second.frameTimerResetRequest, first.frameTimerResetRequest);
    EXPECT_EQ(second.frameCounter, first.frameCounter);
    EXPECT_EQ(second.lastUniqueId, first.lastUniqueId);
    EXPECT_EQ(second.scaledExperience, first.scaledExperience);
    EXPECT_EQ(second.previousExperience, first.previousExperience);
    EXPECT_EQ(second.randomCursor, first.randomCursor);
    EXPECT_EQ(second.nextCrtRand, first.nextCrtRand) << "the configuration drew from the earlier run's random table";
    EXPECT_EQ(second.lightSwingGrowing, first.lightSwingGrowing);
    EXPECT_EQ(second.lightSwingSpeed, first.lightSwingSpeed);
    EXPECT_EQ(second.lightCycleSpeed, first.lightCycleSpeed);
    EXPECT_EQ(second.thunderTimer, first.thunderTimer);
    EXPECT_EQ(second.flashTimer, first.flashTimer);
}

}  // namespace restart_test
}  // namespace
