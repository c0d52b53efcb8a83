// A saved effect instance read back over a fresh instance of its file: what the save leaves out
// because it is 0 does not come back as the file's value.

#include "fx/core/effect_instance.h"
#include "fx/fx_instance_fixture.h"

namespace {

using EffectInstanceSaveTest = FxListTest;

TEST_F(EffectInstanceSaveTest, ValuesSavedAsZeroDoNotComeBackFromTheFile) {
    struct Case {
        const char* name;
        float life;
        int8_t free, rot;
    } cases[] = {
        {"a timed effect that ran out", 0.0f, 0, 0},
        {"one still counting down", 1.5f, 0, 0},
        {"one left free without turning", 0.0f, 2, 0},
    };
    const std::string path = File("spark.fx", "(dyn (life 2) (free 1) (rot 1))\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EffectInstance> running = effectLibrary.Instantiate(path.c_str());
        ASSERT_NE(running, nullptr);
        running->life = c.life;
        running->free = c.free;
        running->rot = c.rot;
        TreeWriter first;
        first.BeginList("dfx", 0);
        running->WriteSave(first);
        first.EndList();

        std::unique_ptr<EffectInstance> restored = EffectInstance::RestoreFromSave(first.Root()->Child(0), nullptr);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->life, c.life);
        EXPECT_EQ(restored->free, c.free);
        EXPECT_EQ(restored->rot, c.rot);
        TreeWriter second;
        second.BeginList("dfx", 0);
        restored->WriteSave(second);
        second.EndList();
        EXPECT_EQ(Bytes(second.Root()), Bytes(first.Root()));
    }
}

}  // namespace
