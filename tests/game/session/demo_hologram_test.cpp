// The hologram as a player meets it in the demo (the whole program, headless, driven by keys and
// clicks, demo_run.h): a hero who knows HOLOGRAM as the first spell of the book casts it with the
// right button at the ground beside him, waits until the likeness has vanished, saves with F5 and
// casts it again. Each cast stands a hologram; the vanished one is deleted by its location, and
// neither the save nor the second cast reaches it. A hologram stood on its caster's own burning
// trail strikes back at him; when that kills him, his death deletes it in its own step.

#include "game/demo_run.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/companions/hologram.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_image.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "screens/windows/gui_magic.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_hologram {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;
namespace fs = std::filesystem;

int Holograms() {
    int count = 0;
    for (DynamicObject* object : Here()->dynamicObjects->objects) count += dynamic_cast<Hologram*>(object) ? 1 : 0;
    return count;
}

// A right click on the ground a little beside the hero, where it shows; false when off the screen.
bool RightClickBesideTheHero(DemoRun& run) {
    const Vec3 at = Hero()->position;
    Vec3 ground{at.x + 60.0f, 0.0f, at.z + 20.0f};
    ground.y = Here()->GroundHeightAt(ground.x, ground.z);
    const auto point = run.ScreenPointOf(ground);
    if (!point) return false;
    run.Click(point->first, point->second, 3, 1, 5);
    return true;
}

Vec3 GroundBesideTheHero(float dx, float dz) {
    Vec3 at{Hero()->position.x + dx, 0.0f, Hero()->position.z + dz};
    at.y = Here()->GroundHeightAt(at.x, at.z);
    return at;
}

// The magic book opened from the HUD and the spell's icon clicked; false when it did not choose it.
bool ChooseSpell(DemoRun& run, const std::string& file) {
    if (!guiManager.FindVisibleWindow("magics")) run.ClickWidget("main", "magic");
    auto* book = dynamic_cast<GUIMagic*>(guiManager.FindVisibleWindow("magics"));
    if (!book) return false;
    for (const auto& group : book->groups)
        for (Spell* spell : group)
            if (spell->fileName == file && spell->currentIcon) {
                const GUIImage& icon = *spell->currentIcon;
                run.Click(static_cast<int>(icon.screenX + icon.screenMoveX + icon.screenWidth / 2),
                          static_cast<int>(icon.screenY - icon.screenMoveY - icon.screenHeight / 2), 1, 1, 5);
                return Hero()->activeSpell == spell;
            }
    return false;
}

class DemoHologramTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        // A data root of its own: the repository's data, read only, with heroes who know HOLOGRAM
        // first of their spells (the demo's heroes do not know it).
        const fs::path data = demo_run::Repository() / "data";
        fs::create_directories(root_ / "data/heroes");
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path().filename() != "heroes")
                fs::create_directory_symlink(entry.path(), root_ / ("data/" + entry.path().filename().string()));
        for (const auto& entry : fs::directory_iterator(data / "heroes")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text{std::istreambuf_iterator<char>(in), {}};
            const size_t firstMagic = text.find("(magic ");
            if (firstMagic != std::string::npos)
                text.insert(firstMagic, "(magic data\\magic\\spell_hologram.spell)\n");
            std::ofstream(root_ / "data/heroes" / entry.path().filename(), std::ios::binary) << text;
        }
        demo_run::dataRootOverride = root_.path;
    }
    void TearDown() override { demo_run::dataRootOverride.clear(); }

    TempFolder root_{"veltor_demo_hologram_root"};
    TempFolder home_{"veltor_demo_hologram"};
};

TEST_F(DemoHologramTest, TheHologramCastAgainAfterTheFirstHasVanished) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        Actor* hero = Hero();
        ASSERT_TRUE(hero->activeSpell && hero->activeSpell->fileName.find("hologram") != std::string::npos)
            << "the hero's first spell is not the hologram";

        ASSERT_TRUE(RightClickBesideTheHero(run)) << "the ground beside the hero is off the screen";
        ASSERT_TRUE(run.FramesUntil([] { return Holograms() == 1; }, 150)) << "the right click stood no hologram";
        EXPECT_TRUE(run.FramesUntil([] { return Holograms() == 0; }, 40 * 30)) << "the hologram never vanished";
        ASSERT_EQ(Hero(), hero);

        const auto saves = [&run] {
            size_t n = 0;
            for (const auto& entry : fs::recursive_directory_iterator(run.UserFolder()))
                n += entry.path().extension() == ".sav" ? 1 : 0;
            return n;
        };
        const size_t before = saves();
        run.Strike("f5", 10);
        EXPECT_GT(saves(), before) << "F5 wrote no save";

        run.Frames(60);  // the cast's mana comes back a little
        ASSERT_TRUE(RightClickBesideTheHero(run)) << "the ground beside the hero is off the screen";
        EXPECT_TRUE(run.FramesUntil([] { return Holograms() == 1; }, 150)) << "the second right click stood no hologram";
        run.Frames(30);
    });
}

// Kesh, low on life, stands his likeness ahead of him and draws his earth crack from his feet to it.
// The crack burns the likeness each step it stands there; the likeness pays with his mana and
// strikes back at the crack's caster, Kesh himself, who dies of it. His death deletes the likeness
// inside its own step on the burning ground, which then reads nothing more of it.
TEST_F(DemoHologramTest, ALikenessWhoseAnswerOnItsOwnersTrailKillsHimIsReadNoMore) {
    RunApart(home_.path / "trail", [](DemoRun& run) {
        run.Frames(5);
        for (const char* key : {"enter", "h", "f3", "enter"}) run.Strike(key);  // Kesh
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        Actor* hero = Hero();
        // A path starts where the hero stands on the walk network: a few steps onto it first.
        ASSERT_TRUE(run.ClickWorld(GroundBesideTheHero(60.0f, 0.0f)));
        run.Frames(60);

        ASSERT_TRUE(hero->activeSpell && hero->activeSpell->fileName == "data\\magic\\spell_hologram.spell");
        hero->SetMana(hero->maxMana);
        const auto spot = run.ScreenPointOf(GroundBesideTheHero(150.0f, 30.0f));
        ASSERT_TRUE(spot) << "the ground ahead of the hero is off the screen";
        run.Click(spot->first, spot->second, 3, 1, 5);
        ASSERT_TRUE(run.FramesUntil([] { return Holograms() == 1; }, 150)) << "the right click stood no hologram";
        Vec3 likeness{};
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (dynamic_cast<Hologram*>(object)) likeness = object->position;

        ASSERT_TRUE(ChooseSpell(run, "data\\magic\\spell_earthcrack.spell")) << "the book did not choose the crack";
        hero->SetMana(hero->maxMana);
        hero->SetHitPoints(hero->maxHitPoints * 0.2f);
        ASSERT_TRUE(run.DragPath(GroundBesideTheHero(30.0f, 0.0f), likeness, [](const std::vector<std::string>&) {}))
            << "the path's ends are off the screen";
        ASSERT_TRUE(run.FramesUntil([&] { return hero->IsDead(); }, 300)) << "the likeness's answer did not kill Kesh";
        EXPECT_EQ(Holograms(), 0) << "the likeness outlived its caster";
        run.Frames(30);
    });
}

}  // namespace demo_hologram
}  // namespace
