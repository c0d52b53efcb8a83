// The hologram drawn on the Null backend: its owner's model (the demo club) at the hologram's place
// with the hologram's own model effect, the owner's running effect put back afterwards, and nothing
// once the owner is gone.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characters/actor/actor.h"
#include "characters/companions/hologram.h"
#include "level/dynamic_object_manager.h"
#include "models/library_layer.h"
#include "models/effects/model_effect_instance.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_node.h"
#include "models/skeletal_scene.h"
#include "platform/render/render_device.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

// The owner is loaded from a definition file, because the hologram has no model of its own and
// needs a real one to borrow. SetUp writes the model files before the definition that names one of
// them.
class HologramDrawTest : public SkeletalSceneTest {
protected:
    void SetUp() override {
        SkeletalSceneTest::SetUp();
        WriteWormAndClub();
        data.Write("data\\dyn\\owner.actor", "(model data\\models\\demo\\club\\club.mdl)\n");
        location.dynamicObjects->SetGrid(4, 4);
        owner = new Actor;
        ASSERT_TRUE(owner->LoadDefinitionFile("data\\dyn\\owner.actor"));
        ASSERT_NE(owner->model, nullptr);
        owner->position = {0.0f, 0.0f, 0.0f};
        location.dynamicObjects->Add(owner, true);
    }
    void TearDown() override {
        // The objects go before the base class takes down the scene their models belong to. The
        // effect library is emptied so that its layers do not reach the next test.
        location.dynamicObjects->Clear();
        modelEffectLibrary.Clear();
        SkeletalSceneTest::TearDown();
    }

    Location location;
    Actor* owner = nullptr;
    // Loading a model goes through the global manager, so the fixture's own is put there for its
    // lifetime and the former one comes back afterwards.
    ScopedValue<SkeletalModelManager*> managerInUse{skeletalModelManager, &manager};
};

TEST_F(HologramDrawTest, TheOwnersModelIsDrawnAtTheHologramsPlaceWithItsOwnEffect) {
    // The layer must be in the library before Place looks it up by name.
    ModelEffectDefinition* shimmer = AddLibraryLayer("shimmer");
    ModelEffectInstance ownersEffect;
    owner->model->currentEffect = &ownersEffect;

    auto* hologram = new Hologram;
    hologram->Setup(10.0f, 0.0f, 0.5f, FxAttachmentList{});
    owner->AddOwnedObject(hologram);
    hologram->Place(owner, Vec3{200.0f, 0.0f, 50.0f}, "shimmer");
    ASSERT_NE(hologram->modelEffect, nullptr);
    EXPECT_EQ(hologram->modelEffect->definition, shimmer);

    nd.backend->trace.clear();
    hologram->Render(8, 0, 0, 0);
    EXPECT_FALSE(Draws().empty()) << "the owner's look, in the translucent pass";
    // The owner stands at the origin, so these numbers can only come from the hologram's place.
    EXPECT_FLOAT_EQ(renderDevice->worldMatrix.pos.x, 200.0f);
    EXPECT_FLOAT_EQ(renderDevice->worldMatrix.pos.z, 50.0f);
    EXPECT_EQ(owner->model->currentEffect, &ownersEffect) << "the owner's own effect is put back";
    // ownersEffect is a local object, so the model must let go of it before the test ends.
    owner->model->currentEffect = nullptr;

    // Emptied first, so that removing the owner does not take the hologram with it; the hologram
    // is still needed for the next call.
    owner->ownedObjects.clear();
    ASSERT_TRUE(location.dynamicObjects->RemoveById(owner->id, true));
    nd.backend->trace.clear();
    hologram->Render(8, 0, 0, 0);
    EXPECT_TRUE(Draws().empty()) << "without its owner it has nothing to show";
}

}  // namespace
