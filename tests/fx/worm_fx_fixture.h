#pragma once
// Effects on the demo worm's bones (worm_0 .. worm_2, 12 units apart along x at rest): the worm's
// files written into the fixture's data root with a model definition beside them, and a skeletal
// model manager of the test's own as the program's while the test runs.

#include <string>

#include "demo_models.h"
#include "fx/fx_instance_fixture.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "support/scoped_value.h"

class WormFxTest : public FxListTest {
protected:
    static constexpr const char* kWorm = "data\\models\\demo\\worm\\worm.mdl";

    void SetUp() override {
        FxListTest::SetUp();
        for (const DemoModel& model : DemoModels()) {
            const std::string path = std::string("data/") + model.path;
            if (path.find("/worm/") != std::string::npos) data.Write(path, model.make());
        }
        WriteWorm("(skeleton worm_skeleton.raw)(mesh worm_mesh.raw)");
    }
    // The worm's model definition, in place of the plain one.
    void WriteWorm(const std::string& definition) { data.Write(kWorm, definition); }

    // Outlives what the test makes of it: put back only after the test's own members are gone.
    SkeletalModelManager manager;

private:
    ScopedValue<SkeletalModelManager*> managerInUse{skeletalModelManager, &manager};
};
