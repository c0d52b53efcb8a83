// Starts after starts in one process: what a start or a session left behind must neither outlive the
// textures it points into nor change how the next start runs.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/shell_fixture.h"
#include "app/textures/texture_manager.h"
#include "foundation/texture_ref.h"
#include "game/game_session.h"
#include "items/item.h"
#include "items/item_generator.h"

namespace {
namespace restart_test {

// Every registered texture with its count of references.
std::map<std::string, int> TextureCounts() {
    std::map<std::string, int> counts;
    for (Texture* texture : textureManager.registry) counts[texture->name] = texture->refCount;
    return counts;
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

}  // namespace restart_test
}  // namespace
