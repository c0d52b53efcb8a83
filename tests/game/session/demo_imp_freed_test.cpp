// Kesh frees the imp at the ridge's shrine (one play, demo_run.h): a new game begun as Kesh by
// clicks on the new-game page; he takes the imp's orb by the valley's entry (its spell joins his
// magic book), goes through the portal to the ridge, watches the pass's scene, and from the crest
// calls the imp with a right click on the ground by the shrine. There it goes free: a line tells
// him so, its call leaves his book, and it stays by the shrine past its time, unfaded, neither
// following him nor shooting at anyone; a quick save and load keep it so.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/companions/demon.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "game/demo_magic.h"
#include "game/demo_run.h"
#include "gui/manager/gui_manager.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "magic/spells/spell.h"
#include "platform/render/render_device.h"
#include "screens/windows/gui_magic.h"
#include "world/location/location.h"

namespace {
namespace imp_freed {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::OnTheRidge;
using demo_run::RunApart;
namespace fs = std::filesystem;

class DemoImpFreedTest : public demo_run::DemoTest {
protected:
    DemoImpFreedTest() : DemoTest("veltor_imp_freed") {}
};

// The first demon in the location: the imp, once called.
Demon* TheImp() {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (auto* demon = dynamic_cast<Demon*>(object)) return demon;
    return nullptr;
}

constexpr const char* kImpSpell = "data\\magic\\spell_imp.spell";

// The shrine's point of the ridge's event that frees an imp brought there.
Vec3 ImpShrinePoint() {
    for (const BehaviourEvent* event : Here()->behaviours->events)
        if (event->name && *event->name == "Imp at the shrine" && !event->points.points.empty())
            return event->points.points[0].base;
    ADD_FAILURE() << "the ridge has no event for an imp at its shrine";
    return Hero()->position;
}

// The magic book, opened from the HUD, shows an icon of the spell.
bool BookShows(DemoRun& run, const std::string& file) {
    if (!guiManager.FindVisibleWindow("magics")) run.ClickWidget("main", "magic");
    auto* book = dynamic_cast<GUIMagic*>(guiManager.FindVisibleWindow("magics"));
    EXPECT_NE(book, nullptr) << "the magic button opened no magic book";
    bool shown = false;
    if (book)
        for (const auto& group : book->groups)
            for (Spell* spell : group) shown = shown || (spell->fileName == file && spell->currentIcon);
    // The button again closes the book.
    if (book) run.ClickWidget("main", "magic");
    return shown;
}

// The fire bolts in flight (the imp's missiles).
int FireBoltsFlying() {
    int count = 0;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (Missile* missile = AsMissile(object); missile && missile->fileName == "firebolt.missile") ++count;
    return count;
}

// The quick save F5 writes in the player's folder; empty before it is written.
fs::path QuickSave(DemoRun& run) {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(run.UserFolder(), error))
        if (entry.path().filename() == "quick_save.sav") return entry.path();
    return {};
}

// The distance on the ground.
float Across(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(DemoImpFreedTest, KeshCallsHisImpToTheShrineWhereItGoesFree) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::OpenTheNewGamePage(run, "Kesh");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.ClickWidget("menu", "heroKESH"));
        ASSERT_TRUE(run.ClickWidget("menu", "play"));
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after Play";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        Actor* hero = Hero();
        ASSERT_NE(hero->baseName.find("kesh"), std::string::npos) << "Kesh's face chose " << hero->baseName;

        // The imp's orb by the entry, clicked until he holds its spell.
        Item* orb = nullptr;
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (auto* item = dynamic_cast<Item*>(object); item && !item->owner && item->definitionName == "demon_imp") orb = item;
        ASSERT_NE(orb, nullptr) << "no imp's orb lies by the entry";
        ASSERT_FALSE(BookShows(run, kImpSpell)) << "Kesh knows the imp before he takes its orb";
        const Vec3 orbAt{orb->position.x, orb->position.y + 3.0f, orb->position.z};
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                for (Spell* spell : hero->spellBook)
                    if (spell->fileName == kImpSpell) return true;
                if (hero->actionState & Actor::kActionIdle)
                    if (!run.ClickWorld(orbAt, 3)) demo_run::StepTowards(run, orbAt);
                return false;
            },
            900))
            << "clicks on the orb did not take it";
        ASSERT_TRUE(BookShows(run, kImpSpell)) << "the orb gave Kesh no imp in his book";

        demo_run::TakeThePortal(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return OnTheRidge() && Hero() && Here()->viewActive; }, 600));
        // Past the ridge's slide show.
        run.Frames(40);
        run.Click(renderDevice->width / 2, renderDevice->height / 2);
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 300));
        run.Frames(30);
        hero = Hero();
        const Vec3 shrine = ImpShrinePoint();
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        // Clicks on the ground walk Kesh up the track until the pass's scene starts; it plays to its
        // end, when the creatures' minds wake.
        ASSERT_TRUE(demo_run::WalkUpToThePassScene(run))
            << "the scene did not start on the pass";
        ASSERT_TRUE(run.FramesUntil([] { return !Here()->behaviours->HasActiveCutscene(nullptr) && guiManager.cutSceneBars == 0.0f; }, 3000))
            << "the pass's scene never ended";

        // Up to the crest above the shrine.
        ASSERT_TRUE(demo_run::WalkToward(run, -35.0f, -10.0f, 15.0f, 900)) << "Kesh did not come up to the crest";

        // The imp chosen in the book and called with a right click on open ground by the shrine.
        ASSERT_NE(demo_run::ChooseInMagicBook(run, kImpSpell), nullptr);
        ASSERT_EQ(TheImp(), nullptr);
        std::vector<Vec3> spots;
        for (const auto& [dx, dz] : {std::pair{0.0f, -20.0f}, {20.0f, -10.0f}, {-20.0f, -10.0f}, {0.0f, 0.0f}, {25.0f, 10.0f}})
            spots.push_back({shrine.x + dx, Here()->GroundHeightAt(shrine.x + dx, shrine.z + dz), shrine.z + dz});
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (TheImp()) return true;
                if (!(hero->actionState & Actor::kActionIdle)) return false;
                for (const Vec3& spot : spots) {
                    const auto shown = run.ScreenPointOf(spot);
                    if (!shown) continue;
                    run.MoveTo(shown->first, shown->second, 1);
                    if (Here()->cursorObject.Get() || Here()->levelObjects->pickedAreaObject) continue;
                    run.Click(shown->first, shown->second, demo_run::kRightButton, 1, 3);
                    return false;
                }
                ADD_FAILURE() << "no open ground by the shrine shows";
                return true;
            },
            300))
            << "right clicks by the shrine called no imp";
        Demon* imp = TheImp();
        ASSERT_NE(imp, nullptr);
        const int32_t impId = imp->id;
        const auto impHere = [impId] { return dynamic_cast<Demon*>(Here()->dynamicObjects->FindById(impId, 0)); };
        const int calledAt = run.frames;

        // It lands by the shrine and goes free there: the player is told, and its call is gone from
        // Kesh's book.
        ASSERT_TRUE(run.FramesUntil([] { return Here()->IsTextShowing("ridge.impFreed"); }, 150))
            << "nothing tells that the imp went free at the shrine";
        Demon* freed = impHere();
        ASSERT_NE(freed, nullptr) << "the imp left as it went free";
        const Vec3 landed = freed->position;
        EXPECT_LT(Across(landed, shrine), 60.0f) << "the imp went free away from the shrine";
        EXPECT_FALSE(BookShows(run, kImpSpell)) << "the freed imp's call is still in Kesh's book";

        // Kesh goes down the east slope, beyond the reach at which a called imp follows its summoner,
        // and waits past the end of the imp's time (twenty seconds, then a second's fade); every
        // frame the fire bolts the imp spits are looked for. The freed imp still stands by the
        // shrine, unfaded, and has shot at no one (the sentry at his stone is in its reach).
        int boltFrames = 0;
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                boltFrames += FireBoltsFlying() > 0 ? 1 : 0;
                return demo_run::WalkToward(run, 150.0f, -150.0f, 10.0f, 1);
            },
            900))
            << "Kesh did not go down the east slope";
        EXPECT_GT(Across(hero->position, landed), 250.0f) << "Kesh did not go far from the imp";
        run.FramesUntil(
            [&] {
                boltFrames += FireBoltsFlying() > 0 ? 1 : 0;
                return run.frames >= calledAt + 25 * 30;
            },
            25 * 30);
        freed = impHere();
        ASSERT_NE(freed, nullptr) << "the freed imp faded out with its time";
        EXPECT_TRUE(freed->IsShown()) << "the freed imp is not shown";
        EXPECT_EQ(freed->alpha, 255) << "the freed imp is fading";
        EXPECT_LT(Across(freed->position, landed), 5.0f) << "the freed imp followed Kesh";
        EXPECT_EQ(boltFrames, 0) << "the freed imp shot fire bolts";

        // F5 saves; Kesh walks on; F9 loads: he is back where he saved, the imp stands freed by the
        // shrine as it did, its call still gone from his book, and it does not fade later.
        const Vec3 savedAt = hero->position;
        run.Strike("f5");
        ASSERT_TRUE(run.FramesUntil([&] { return fs::exists(QuickSave(run)); }, 30)) << "F5 wrote no quick save";
        ASSERT_TRUE(demo_run::WalkToward(run, 150.0f, -105.0f, 15.0f, 300)) << "Kesh did not walk on after the save";
        run.Strike("f9");
        ASSERT_TRUE(run.FramesUntil(InGame, 300)) << "no game after F9";
        run.Frames(5);
        hero = Hero();
        EXPECT_LT(Across(hero->position, savedAt), 15.0f) << "F9 did not bring back the saved game";
        Demon* loaded = nullptr;
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (auto* demon = dynamic_cast<Demon*>(object); demon && demon->definitionPath == "data\\actors\\imp.demon") loaded = demon;
        ASSERT_NE(loaded, nullptr) << "the loaded game lost the freed imp";
        EXPECT_LT(Across(loaded->position, landed), 5.0f) << "the loaded imp is not by the shrine";
        EXPECT_FALSE(BookShows(run, kImpSpell)) << "the loaded game gave Kesh the freed imp's call again";
        const int32_t loadedId = loaded->id;
        run.Frames(3 * 30);
        loaded = dynamic_cast<Demon*>(Here()->dynamicObjects->FindById(loadedId, 0));
        ASSERT_NE(loaded, nullptr) << "the loaded imp faded out";
        EXPECT_EQ(loaded->alpha, 255) << "the loaded imp is fading";
    });
}

}  // namespace imp_freed
}  // namespace
