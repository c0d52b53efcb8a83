// datatool dynobj: a dynamic object's definition as the game reads it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "datatool_fixture.h"
#include "datatool_run.h"

namespace {

class DynObjCommand : public DatatoolDataTest {
protected:
    DynObjCommand() : DatatoolDataTest("dynobj") {}
};

TEST_F(DynObjCommand, PrintsTheKeysOfAWrittenDefinition) {
    Write("fx/a.glow", "(size 5)\n");
    Write("layers/warm.txt", "(dist 0.5)\n");
    Write("dyn/lamp.dynamic",
          "(nameByFile)\n(radius 20 5)\n(shadow 0)\n(renderMirror 1)\n(noShadowState IDLE LURK)\n"
          "(fx data\\fx\\a.glow)\n(fx data\\fx\\a.glow 40)\n"
          "(fxCall [(name zeta) data\\fx\\a.glow] [data\\fx\\a.glow] [(name beta) data\\fx\\a.glow])\n"
          "(layerCall data\\layers\\warm.txt)\n");
    std::string out, err;
    ASSERT_EQ(Run({"data/dyn/lamp.dynamic"}, out, err), 0) << err;
    EXPECT_EQ(out,
              "{\"class\":\"DYNAMIC\",\"name\":\"lamp\",\"display\":null,\"radius\":[20,5,5],\"shadow\":0,"
              "\"noShadowStates\":8320,\"mirror\":1,\"model\":false,\"fx\":2,\"fxCall\":[\"beta\",\"zeta\"],"
              "\"layerCall\":[\"warm\"]}\n");
}

// The road's torch only burns; the burning torch by the gateway is a thing to strike that keeps the
// spark and the glow its model's motions call by name.
TEST_F(DynObjCommand, TheDemoTorchesBurnAndTheStrikableOneFlaresAndGlows) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"data\\dynamic\\torch.dynamic",
         "{\"class\":\"DYNAMIC\",\"name\":\"torch\",\"display\":null,\"radius\":[6,8,10],\"shadow\":1,"
         "\"noShadowStates\":128,\"mirror\":0,\"model\":true,\"fx\":1,\"fxCall\":[],\"layerCall\":[]}\n"},
        {"data\\objects\\burning_torch.todestroy",
         "{\"class\":\"TODESTROY\",\"name\":\"burning_torch\",\"display\":null,\"radius\":[6,8,10],\"shadow\":1,"
         "\"noShadowStates\":128,\"mirror\":0,\"model\":true,\"fx\":1,\"fxCall\":[\"flare\"],"
         "\"layerCall\":[\"glow\"],\"hp\":[100000,100000],\"character\":0,\"removeTime\":null,\"drops\":[]}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out, err;
        ASSERT_EQ(RunSubcommand(ProjectRoot(), "dynobj", {c.path}, out, err), 0) << err;
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(DynObjCommand, TheDemoBarrelBreaksAndGoes) {
    std::string out, err;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "dynobj", {"data\\objects\\barrel.todestroy"}, out, err), 0) << err;
    // The coin is listed: the game knows items.
    EXPECT_EQ(out,
              "{\"class\":\"TODESTROY\",\"name\":\"barrel\",\"display\":null,\"radius\":[8,8,9],"
              "\"shadow\":1,\"noShadowStates\":128,\"mirror\":0,\"model\":true,\"fx\":0,\"fxCall\":[],"
              "\"layerCall\":[],\"hp\":[40,40],\"character\":0,\"removeTime\":[2,5],"
              "\"drops\":[\"data\\\\items\\\\demo\\\\coin.item\"]}\n");
}

TEST_F(DynObjCommand, TheDemoGoblinIsAnActorOnTheWorm) {
    std::string out, err;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "dynobj", {"data\\actors\\goblin.actor"}, out, err), 0) << err;
    // A creature that is neither hero nor helper keeps no attribute points after its definition.
    EXPECT_EQ(out,
              "{\"class\":\"ACTOR\",\"name\":\"goblin\",\"display\":null,\"radius\":[14,12,13],"
              "\"shadow\":1,\"noShadowStates\":128,\"mirror\":0,\"model\":true,\"fx\":0,\"fxCall\":[],"
              "\"layerCall\":[],\"hp\":[60,60],\"character\":1048576,\"removeTime\":null,\"drops\":[],"
              "\"speed\":[80,150,80],\"points\":[0,0,0,0],\"resist\":[30,0,0],\"tag\":\"GOBL\"}\n");
}

TEST_F(DynObjCommand, TheDemoHeroAddsItsGrowth) {
    std::string out, err;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "dynobj", {"data\\heroes\\veltor.hero"}, out, err), 0) << err;
    // Its hit points, mana and stamina come from the growth triples and the attributes; its calls are
    // the cast's spark and the warm glow; its thirteen skills are listed by id, each learnt at level 1.
    EXPECT_EQ(out,
              "{\"class\":\"HERO\",\"name\":\"veltor\",\"display\":null,\"radius\":[14,12,13],"
              "\"shadow\":1,\"noShadowStates\":128,\"mirror\":0,\"model\":true,\"fx\":0,\"fxCall\":[\"cast\"],"
              "\"layerCall\":[\"glow\"],\"hp\":[140,140],\"character\":262144,\"removeTime\":null,\"drops\":[],"
              "\"speed\":[90,170,90],\"points\":[15,20,35,20],\"resist\":[0,0,0],\"tag\":\"VELT\","
              "\"hpPlus\":[2,2,100],\"manaPlus\":[2,2,0],\"staminaPlus\":[1,1,100],"
              "\"skills\":[[1,1],[3,1],[4,1],[5,1],[6,1],[8,1],[9,1],[11,1],[12,1],[16,1],[20,1],[21,1],[22,1],[31,1]]}\n");
}

TEST_F(DynObjCommand, FailuresExitTwoNamingTheFile) {
    Write("dyn/short.dynamic", "\n(radius)\n");
    Write("dyn/plain.txt", "(radius 3)\n");
    ExpectFailures({{"data\\dyn\\none.dynamic", "data\\dyn\\none.dynamic"},
                    {"data\\dyn\\short.dynamic", "Linia: 2"},
                    {"data\\dyn\\plain.txt", "names no dynamic-object class"}});
}

TEST_F(DynObjCommand, AFailureInAReferencedFileNamesThatFileAndLineFirstThenTheKeyThatNamedIt) {
    // The damaged file and its line stand first, then the definition's key that named it (once: the
    // innermost key of that definition); the reader's own message follows word for word. The
    // equipment and shop windows are read as the actor's own window classes.
    Write("models/s.mdl", "(skeleton)\n");
    const char* cells = "(screenSize 800 600)\n(%s (name p) (size 100 100)\n  (cells 2 2\n    1 1\n    1))\n";
    char window[256];
    std::snprintf(window, sizeof window, cells, "pMain");
    Write("gui/inv.gui", window);
    std::snprintf(window, sizeof window, cells, "field PLACE");
    Write("gui/stall.GUIShop", window);
    Write("dyn/h.dynamic", "(name h)\n(model data\\models\\s.mdl)\n");
    Write("dyn/a.actor", "(name a)\n(weapon\n (name w)\n\n (model data\\models\\s.mdl))\n");
    Write("dyn/hero.actor", "(name hero)\n(guiInv data\\gui\\inv.gui)\n");
    Write("dyn/trader.actor", "(name trader)\n\n(guiShop data\\gui\\stall.GUIShop)\n");
    const struct {
        const char* path;
        const char* where;
        const char* reader;
    } cases[] = {
        {"data\\dyn\\h.dynamic", "data\\models\\s.mdl, line 1, named by data\\dyn\\h.dynamic, line 2: ",
         "\nPlik: data\\models\\s.mdl\nWartość: skeleton\nNazwa listy: skeleton\nLinia: 1"},
        {"data\\dyn\\a.actor", "data\\models\\s.mdl, line 1, named by data\\dyn\\a.actor, line 5: ",
         "\nPlik: data\\models\\s.mdl\nWartość: skeleton\nNazwa listy: skeleton\nLinia: 1"},
        {"data\\dyn\\hero.actor", "data\\gui\\inv.gui, line 5, named by data\\dyn\\hero.actor, line 2: ",
         "\nPlik: data\\gui\\inv.gui\nWartość: 1\nNazwa listy: cells\nLinia: 5"},
        {"data\\dyn\\trader.actor",
         "data\\gui\\stall.GUIShop, line 5, named by data\\dyn\\trader.actor, line 3: ",
         "\nPlik: data\\gui\\stall.GUIShop\nWartość: 1\nNazwa listy: cells\nLinia: 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out, err;
        EXPECT_EQ(Run({c.path}, out, err), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err.rfind(std::string("datatool dynobj: ") + c.where + "Błąd w Parcon: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.reader), std::string::npos) << err;
    }
}

}  // namespace
