// The cheat box through the scripts' Cheat: each line from cleared cheat values and a known hero,
// and what the values, the hero, the global flags and the frame-rate display are afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "events/dialogue/flag_set.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "game/bindings/script_bindings.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "world/hero_control_fixture.h"

namespace {
namespace cheat_box {

// Runs cheat lines through the script function Cheat or straight through gameSession.RunCheat,
// then compares everything a line may touch as one string. The results land in globals that
// outlive a test (gameSession, globalFlags, the static hero speed and the script's fps), so each
// row and each test has to put them back, or the next one starts from leftovers.
class CheatBoxTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        InitMathTables();
        Start();
        RegisterScriptFunctions();
        // This ShowFps records its argument in the script global fps instead of displaying
        // anything. 'unset' means it was not called, and 'nil' that it was called with nil or
        // false, which a bare nil in the global would not show.
        ASSERT_EQ(Run("fps = 'unset'\nfunction ShowFps(on) fps = on or 'nil' end"), 0);
    }
    // A failed ASSERT leaves the test body before the loop's own cleanup, so the location pointer,
    // which would then point into a destroyed scene, and the flags are cleared here as well.
    void TearDown() override {
        gameSession.ResetCheatValues();
        gameSession.currentLocation = nullptr;
        globalFlags.Destroy();
        ScriptTest::TearDown();
    }
    // Everything a cheat line may change, in one line.
    std::string State(const Actor& hero) {
        char text[256];
        // %g drops trailing zeros, so 2.5f prints as "2.5" and 0.0f as "0"; the expected strings
        // rely on that. Foo and foo are looked up separately to show which case a flag was stored
        // under.
        std::snprintf(text, sizeof text, "nodamage %d spell %d damage %g speed %g master %d | gold %d points %d "
                      "ignored %d hp %g | Foo %d foo %d | fps %s",
                      gameSession.cheatNoDamage, gameSession.cheatSpellLevelBonus, gameSession.cheatDamageFactor,
                      Actor::heroSpeedMultiplier, gameSession.masterMode, hero.gold, hero.freePoints, hero.aiIgnores,
                      hero.hitPoints, globalFlags.Lookup("Foo", nullptr), globalFlags.Lookup("foo", nullptr),
                      Global("fps").c_str());
        return text;
    }
};

TEST_F(CheatBoxTest, EachWordChangesItsValueOrTheHero) {
    // The lines run in order on one hero, and state is compared only after the last, so a two-line
    // row can show that the second line undoes the first or leaves it alone.
    struct Case {
        std::vector<const char*> lines;
        const char* state;
    };
    // Gold 5, points 3 and hp 0 come from the hero the loop sets up; the other values are what a
    // reset leaves.
    constexpr const char* kCleared =
        "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 5 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset";
    // A missing argument does not act alike everywhere: "spelllevel" alone puts the bonus back to
    // 0, while "gold" alone leaves the 5. "points -4" ends at 0, not -4.
    const Case cases[] = {
        {{""}, kCleared},
        {{"nonsense 1"}, kCleared},
        // No damage is on for the argument 0 and off for any other, or for none.
        {{"nodamage 0"}, "nodamage 1 spell 0 damage 0 speed 0 master 0 | gold 5 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"NoDamage 0"}, "nodamage 1 spell 0 damage 0 speed 0 master 0 | gold 5 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"nodamage 0", "nodamage 1"}, kCleared},
        {{"nodamage 0", "nodamage"}, kCleared},
        {{"nodamage 0", "nodamagex 1"}, "nodamage 1 spell 0 damage 0 speed 0 master 0 | gold 5 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"spelllevel 3"}, "nodamage 0 spell 3 damage 0 speed 0 master 0 | gold 5 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"spelllevel 3", "spelllevel"}, kCleared},
        // Numbers are read as far as they go; text that is none reads as 0.
        {{"GOLD 250"}, "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 250 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"gold 12abc"}, "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 12 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"gold abc"}, "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 0 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"gold"}, kCleared},
        {{"points 7"}, "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 5 points 7 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"points -4"}, "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 5 points 0 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"visible 0"}, "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 5 points 3 ignored 1 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"visible 0", "visible 2"}, kCleared},
        {{"damage 2.5"}, "nodamage 0 spell 0 damage 2.5 speed 0 master 0 | gold 5 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"speed 1.5"}, "nodamage 0 spell 0 damage 0 speed 1.5 master 0 | gold 5 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"master 1"}, "nodamage 0 spell 0 damage 0 speed 0 master 1 | gold 5 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps unset"},
        {{"master 1", "master 0"}, kCleared},
        // Resurrect is the whole line or nothing.
        {{"resurrect now"}, kCleared},
        {{"Resurrect"}, "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 5 points 3 ignored 0 hp 100 | Foo 0 foo 0 | fps unset"},
        // The flag keeps the case it was typed in.
        {{"FLAG Foo"}, "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 5 points 3 ignored 0 hp 0 | Foo 1 foo 0 | fps unset"},
        {{"fps 1"}, "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 5 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps 1"},
        {{"fps x"}, "nodamage 0 spell 0 damage 0 speed 0 master 0 | gold 5 points 3 ignored 0 hp 0 | Foo 0 foo 0 | fps nil"},
    };
    for (const Case& c : cases) {
        // A new scene for each row, so gold, points and hit points never carry over.
        hero_test::HeroScene scene;
        gameSession.currentLocation = &scene.location;
        Actor& hero = *scene.hero;
        hero.gold = 5;
        hero.freePoints = 3;
        hero.maxHitPoints = 100.0f;
        hero.hitPoints = 0.0f;
        // The hero starts dead with 0 of 100 hit points, so that Resurrect has a visible effect:
        // hp goes to 100.
        hero.actionState |= DynamicObject::kActionDead;
        // The line is pasted into a double-quoted script string, so a row must not hold a quote or
        // a backslash.
        for (const char* line : c.lines) ASSERT_EQ(Run(std::string("Cheat(\"") + line + "\")"), 0) << line;
        EXPECT_EQ(State(hero), c.state) << c.lines.back();
        gameSession.ResetCheatValues();
        // Cleared before the scene, which owns the location, is destroyed at the end of the
        // iteration.
        gameSession.currentLocation = nullptr;
        globalFlags.Destroy();
        ASSERT_EQ(Run("fps = 'unset'"), 0);
    }
}

TEST_F(CheatBoxTest, LongLinesAreCutAndTheHerosCommandsNeedAHero) {
    // 127 bytes are kept: the flag's name is what is left of them after "flag ".
    gameSession.RunCheat(("flag " + std::string(200, 'N')).c_str());
    // 127 kept bytes less the 5 of "flag " leave 122 of the 200 Ns.
    EXPECT_EQ(globalFlags.Lookup(std::string(122, 'N').c_str(), nullptr), 1);
    EXPECT_EQ(globalFlags.Count(), 1);

    // No location is set in this test, so there is no hero to act on; these calls only have to
    // return.
    for (const char* line : {"gold 5", "points 5", "visible 0", "resurrect"}) gameSession.RunCheat(line);
    gameSession.RunCheat("speed 2");
    EXPECT_EQ(Actor::heroSpeedMultiplier, 2.0f) << "the values need no hero";
    EXPECT_EQ(Eval(L, "Cheat()"), "none");
}

}  // namespace cheat_box
}  // namespace
