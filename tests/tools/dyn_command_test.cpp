// datatool dyn: a list file that the registry wrote, read back without creating objects.

#include <gtest/gtest.h>

#include <string>

#include "characters/actor/actor.h"
#include "datatool_fixture.h"
#include "foundation/math/fast_math.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace {

class DynCommand : public DatatoolDataTest {
protected:
    DynCommand() : DatatoolDataTest("dyn") {}
    // The test creates objects in this process, so cached prototypes, the data root and resolved
    // paths would outlive it and send a later test to this test's folder.
    void TearDown() override {
        PrototypeCache::ClearAll();
        SetDataRoot("");
        ClearPathCache();
    }
};

TEST_F(DynCommand, PrintsAListTheRegistryWrote) {
    InitMathTables();
    Write("dyn/barrel.dynamic", "(name barrel)\n");
    SetDataRoot(root);
    ClearPathCache();
    {
        Location location;
        DynamicObjectManager& m = *location.dynamicObjects;
        DynamicObject* a = m.CreateAndAdd("data\\dyn\\barrel.dynamic", true);
        DynamicObject* b = m.CreateAndAdd("data\\dyn\\barrel.dynamic", true);
        ASSERT_TRUE(a && b);
        // Each object leaves other fields untouched: a has no scale and prints null, while b,
        // which is never moved, still prints position 0,0,0 and angle 0.
        a->position = {1.5f, 2, -3};
        a->yaw = 45;
        b->scale = {1, 1, 2};
        b->disabled = 1;
        b->ownName = "Tonne";
        location.heroId = 2;
        ASSERT_TRUE(m.WriteListFile("data\\level.dyn"));
    }
    // The appended lines hold what the reader must cope with: the unknown key is passed over, (off
    // 0) reads as false, absent keys print null, (gr 4 6 5) becomes leader 4 with members 6 and 5
    // in file order, and the empty (gr) adds no group. The active id printed is this 7, not the 2
    // set above.
    Write("extra.dyn", std::string(ReadWholeFile(folder / "data/level.dyn")) +
                           "(obj \"x.item\" (id 9) (off 0) (unknown 1))\n(gr 4 6 5)\n(gr)\n(active 7)\n");
    std::string out, err;
    ASSERT_EQ(Run({"data\\extra.dyn"}, out, err), 0) << err;
    EXPECT_EQ(out,
              "{\"objects\":["
              "{\"file\":\"data\\\\dyn\\\\barrel.dynamic\",\"id\":1,\"pos\":[1.5,2,-3],\"ang\":45,\"scale\":null,"
              "\"off\":false,\"name\":null},"
              "{\"file\":\"data\\\\dyn\\\\barrel.dynamic\",\"id\":2,\"pos\":[0,0,0],\"ang\":0,\"scale\":[1,1,2],"
              "\"off\":true,\"name\":\"Tonne\"},"
              "{\"file\":\"x.item\",\"id\":9,\"pos\":null,\"ang\":null,\"scale\":null,\"off\":false,\"name\":null}],"
              "\"active\":7,\"groups\":[{\"leader\":4,\"members\":[6,5]}]}\n");
}

TEST_F(DynCommand, FailuresExitTwoNamingTheFileAndLine) {
    Write("noname.dyn", "(obj \"a.dynamic\" (id 1))\n\n(obj)\n");
    Write("nohero.dyn", "(active)\n");
    ExpectFailures({{"data\\noname.dyn", "data\\noname.dyn\", line 3"},
                    {"data\\nohero.dyn", "data\\nohero.dyn\", line 1"},
                    {"data\\none.dyn", "data\\none.dyn"}});
}

}  // namespace
