// datatool dynobj on the demo companions: the guardian helper and the imp demon with their own keys.

#include <gtest/gtest.h>

#include <string>

#include "datatool_run.h"

namespace {

TEST(DynObjCompanions, TheDemoGuardianAndImpShowTheirOwnKeys) {
    struct Case {
        const char* path;
        const char* expected;
    } const cases[] = {
        // 10 VITALITY x 12 + 60: the maximum hit points without a master.
        {"data\\actors\\guardian.helper",
         "{\"class\":\"HELPER\",\"name\":\"guardian\",\"display\":null,\"radius\":[14,12,13],\"shadow\":1,"
         "\"noShadowStates\":128,\"mirror\":0,\"model\":true,\"fx\":0,\"fxCall\":[],\"layerCall\":[],"
         "\"hp\":[180,180],\"character\":524288,\"removeTime\":null,\"drops\":[],\"speed\":[90,170,90],"
         "\"points\":[12,10,5,10],\"resist\":[0,0,0],\"tag\":\"GUAR\",\"helper\":{\"helperId\":0,\"fight\":45,"
         "\"hp\":60,\"damage\":2,\"fightPowFactor\":2,\"fightEnFactor\":2,\"damPowFactor\":0.5,\"hpEnFactor\":12,"
         "\"hpLevFactor\":6}}\n"},
        // A demon casts no shadow unless its definition says so.
        {"data\\actors\\imp.demon",
         "{\"class\":\"DEMON\",\"name\":\"imp\",\"display\":null,\"radius\":[14,12,13],\"shadow\":0,"
         "\"noShadowStates\":128,\"mirror\":0,\"model\":true,\"fx\":0,\"fxCall\":[],\"layerCall\":[],"
         "\"hp\":[45,45],\"character\":1048576,\"removeTime\":null,\"drops\":[],\"speed\":[90,170,90],"
         "\"points\":[0,0,0,0],\"resist\":[0,0,0],\"tag\":\"IMP\",\"demon\":{\"flySpeed\":150,"
         "\"demonLifeTime\":20,\"demonHideTime\":1,\"beliefReq\":5,\"fxFly\":1,\"fxStop\":2}}\n"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        ASSERT_EQ(RunSubcommand(ProjectRoot(), "dynobj", {c.path}, out, err), 0) << c.path << ": " << err;
        EXPECT_EQ(out, c.expected) << c.path;
    }
}

}  // namespace
