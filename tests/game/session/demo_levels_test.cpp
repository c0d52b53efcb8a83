// Levels and fights as a first play meets them: the goblin struck turns on the hero and claws back
// (its attack motion plays, the life the HUD shows falls); the hero and the guardian rise levels from
// the valley's foes (the big messages, the HUD's points and the
// sheet's belief say so), the archer's arrow is seen flying before it hurts, and the raiders on the
// ridge, a type first met there, stand scaled to the experience of the valley's foes. The whole
// program headless on the repository's data, played by clicks and keys.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "platform/render/render_device.h"
#include "support/draw_recorder.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace demo_levels_play {

using demo_run::BeginAGamePastTheIntro;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::NearestOf;
using demo_run::RunApart;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Shows(const char* window, const char* widget) {
    auto* label = dynamic_cast<GUILabel*>(DemoRun::VisibleWidget(window, widget));
    return label ? label->text.ShownText() : "(not shown)";
}

// The big messages' lines as one text.
std::string BigMessages() {
    auto* window = dynamic_cast<GUIBigText*>(guiManager.bigTextWindow);
    std::string text;
    if (!window || !window->bigText) return text;
    for (const MemoLine& line : window->bigText->lines) text += (text.empty() ? "" : "|") + line.text;
    return text;
}

// The hint line's lines as one text.
std::string HintLine() {
    const GUIMemo* memo = guiManager.defaultMemo;
    std::string text;
    if (!memo) return text;
    for (const MemoLine& line : memo->lines) text += (text.empty() ? "" : "|") + line.text;
    return text;
}

// The hero's life as the HUD's number shows it; -1 when it shows none.
int LifeShown() {
    const std::string text = Shows("main", "hpValue");
    return text.empty() || text.find_first_not_of("0123456789") != std::string::npos ? -1 : std::stoi(text);
}

// A line typed into the console (Tab opens it with "-cheat") and run with Enter.
void ConsoleLine(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    run.Type(line, 1);
    run.Return(2);
}

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// What the play saw of the level-up messages, frame by frame.
struct Messages {
    bool heroLevel = false, guardianLevel = false, heroText = false;
    void Look() {
        heroLevel |= Here()->IsTextShowing("msg.newLevel");
        heroText |= Contains(BigMessages(), "A new level!");
        guardianLevel |= Here()->IsTextShowing("msg.guardian.newLevel");
    }
};

// The living actor of the id in the location; null when gone or dead.
Actor* Living(int32_t id) {
    Actor* actor = AsActor(Here()->dynamicObjects->FindById(id, 0));
    return actor && !actor->IsDead() ? actor : nullptr;
}


// Strikes the foe by clicks on it until it falls, the hero drinking (his life set full) when low and
// the gateway's question refused; look is called each frame.
bool Fell(DemoRun& run, int32_t id, const std::function<void()>& look, int frames) {
    Actor* hero = Hero();
    return run.FramesUntil(
        [&] {
            look();
            Actor* foe = Living(id);
            if (!foe) return true;
            if (hero->hitPoints < 0.4f * hero->maxHitPoints) hero->SetHitPoints(hero->maxHitPoints);
            if (guiManager.FindVisibleWindow("gateway")) run.Strike("esc", 5);
            if (hero->actionState & Actor::kActionIdle)
                if (!demo_run::ClickWherePointedAt(run, foe) && (foe = Living(id))) StepTowards(run, foe->position);
            return false;
        },
        frames);
}

class DemoLevelsTest : public demo_run::DemoTest {
protected:
    DemoLevelsTest() : DemoTest("veltor_demo_levels") {}
    void TearDown() override {
        demo_run::extraSwitches.clear();
        demo_run::nullBackendMaker = nullptr;
    }
};

TEST_F(DemoLevelsTest, ArrowsFlyAndTheValleysFoesRaiseTheHeroAndTheGuardian) {
    demo_run::extraSwitches = {"-cheat"};
    demo_run::nullBackendMaker = draw_recording::MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        Messages messages;
        const auto look = [&] { messages.Look(); };

        const int32_t heroLevel = hero->level;
        EXPECT_EQ(Shows("main", "freePoints"), "0");

        {
            SCOPED_TRACE("the goblin felled");
            Actor* goblin = NearestOf("data\\actors\\goblin.actor");
            ASSERT_NE(goblin, nullptr);
            const int32_t id = goblin->id;
            const float goblinLife = goblin->hitPoints;
            bool struck = false, swung = false, clawed = false, finishing = false;
            int life = LifeShown();
            ASSERT_GT(life, 0) << "the HUD shows no life";
            const bool felled = Fell(
                run, id,
                [&] {
                    look();
                    Actor* g = Living(id);
                    if (g && g->hitPoints < goblinLife) struck = true;
                    // Struck, it turns on the hero: its swing plays, and the life shown falls at a
                    // blow of its.
                    if (g && struck && demo_run::Playing(g).rfind("attack", 0) == 0) swung = true;
                    const int shown = LifeShown();
                    clawed |= struck && shown >= 0 && shown < life && hero->lastAttackerId == id;
                    life = shown;
                    // Once it has answered, heavy blows finish it before a poison of Velt's blows
                    // can, which would leave him none of its experience.
                    if (swung && clawed && !finishing && g) {
                        finishing = true;
                        ConsoleLine(run, "Cheat(\"damage 20\")");
                    }
                },
                1800);
            EXPECT_TRUE(struck) << "the hero's blows never hurt the goblin";
            EXPECT_TRUE(swung) << "the struck goblin never swung at the hero";
            EXPECT_TRUE(clawed) << "the life the HUD shows never fell at the goblin's blows";
            ASSERT_TRUE(felled) << "the goblin was not felled";
            if (finishing) ConsoleLine(run, "Cheat(\"damage 0\")");
            run.Frames(5);
            look();
        }

        {
            SCOPED_TRACE("the hero's levels");
            EXPECT_TRUE(messages.heroLevel) << "no \"msg.newLevel\" shown";
            run.FramesUntil([&] { return look(), messages.heroText; }, 300);
            const int32_t levels = hero->level - heroLevel;
            EXPECT_GE(hero->level, 2) << "the first goblin's " << hero->experience << " experience";
            EXPECT_TRUE(messages.heroText) << "the big messages never read \"A new level!\"";
            EXPECT_EQ(Shows("main", "levelValue"), std::to_string(hero->level));
            EXPECT_EQ(Shows("main", "freePoints"), std::to_string(5 * levels));
            EXPECT_EQ(Shows("main", "freeSkillPoints"), std::to_string(levels));
            // The sheet (U) shows the belief a level gives: 25 and 5 a level above the first.
            run.Strike("u", 5);
            EXPECT_EQ(Shows("sheet", "beliefMax"), std::to_string(25 + 5 * hero->level));
            run.Strike("u", 5);
        }

        {
            SCOPED_TRACE("the archer's arrow");
            // The recorder names the arrow's picture among a frame's draws.
            Texture* paint = textureManager.GetTexture(0, "data\\models\\demo\\arrow\\arrow_paint");
            ASSERT_NE(paint, nullptr);
            const uint32_t arrowTexture = renderDevice->BackendTexture(paint->handle);
            textureManager.ReleaseTexture(paint);
            Actor* archer = NearestOf("data\\actors\\archer.actor");
            ASSERT_NE(archer, nullptr);
            const int32_t id = archer->id;
            // Up the road by clicks on open ground to just beyond its hearing.
            EXPECT_TRUE(demo_run::WalkToward(run, archer->position.x, archer->position.z, 200.0f, 1800))
                << "the hero did not come up the road to the archer";
            bool seen = false, hurtFirst = false, hurt = false, shot = false;
            float life = hero->hitPoints;
            for (int frame = 0; frame < 1800 && !hurt; ++frame) {
                look();
                Actor* a = Living(id);
                if (!a) break;
                if (hero->hitPoints < 0.5f * hero->maxHitPoints) hero->SetHitPoints(hero->maxHitPoints);
                life = hero->hitPoints;
                if (guiManager.FindVisibleWindow("gateway")) run.Strike("esc", 5);
                // The hero walks up the road toward the archer until it hears him and shoots, then
                // stands in its reach.
                if (!shot) {
                    demo_run::WalkToward(run, a->position.x, a->position.z, 100.0f, 1);
                    if (!(a = Living(id))) break;  // the walk's frames passed
                }
                draw_recording::recorder->draws.clear();
                run.Frame();
                const bool drawn = std::any_of(draw_recording::recorder->draws.begin(), draw_recording::recorder->draws.end(),
                                               [&](const draw_recording::Drawn& d) { return d.texture == arrowTexture; });
                const float apart = Flat(hero->position, a->position);
                for (DynamicObject* object : Here()->dynamicObjects->objects) {
                    const Missile* arrow = AsMissile(object);
                    if (!arrow || arrow->ownerId != id) continue;
                    shot = true;
                    if (drawn && Flat(arrow->position, hero->position) < apart && Flat(arrow->position, a->position) < apart)
                        seen = true;
                }
                if (hero->hitPoints < life && hero->lastAttackerId == id) {
                    hurt = true;
                    hurtFirst = !seen;
                }
            }
            EXPECT_TRUE(hurt) << "the archer never hurt the hero";
            EXPECT_TRUE(seen) << "no arrow was drawn between the archer and the hero";
            EXPECT_FALSE(hurtFirst) << "the hero lost life to the archer before an arrow was seen";
        }

        // The guardian called by the HUD's button, to fight beside the hero from here on.
        ASSERT_TRUE(run.FramesUntil([&] { return hero->helpers[0] && hero->HelperState(0) == Actor::kHelperKept; }, 300))
            << "the guardian did not join the hero";
        Actor* guardian = hero->helpers[0];
        ASSERT_TRUE(run.ClickWidget("main", "helper0"));
        ASSERT_TRUE(run.FramesUntil([&] { return hero->HelperState(0) == Actor::kHelperPlaced; }, 60))
            << "the helper button did not call the guardian";
        const int32_t guardianLevel = guardian->level;

        {
            SCOPED_TRACE("the guardian's level");
            // The brawler up the road fought together, then the nearest foe left, as a player goes on
            // until the guardian's share of their worth raises it (how much a fight gives it hangs on
            // the blows' chance).
            for (int fights = 0; fights < 4 && !messages.guardianLevel && guardian->level <= guardianLevel; ++fights) {
                Actor* foe = fights == 0 ? NearestOf("data\\actors\\brawler.actor") : demo_run::NearestEnemy();
                if (!foe) break;
                EXPECT_TRUE(Fell(run, foe->id, look, 2400)) << "the " << foe->definitionPath << " was not felled";
            }
            EXPECT_GT(guardian->level, guardianLevel) << "the guardian's " << guardian->experience << " experience";
            EXPECT_TRUE(messages.guardianLevel) << "no \"msg.guardian.newLevel\" shown";
        }

    });
}

// The raiders camped west of the ridge's arrival point are a type first met there: on the way in
// they are scaled to the level the valley's foes give (their worth, over 330 experience, is level 3 or
// more on the curve of config.txt), with more life than their balance row's 70, and a player pointing
// at one reads its name. They are one band under their chief, and the equipment window's description
// of one tells its resistances.
TEST_F(DemoLevelsTest, TheRidgesRaidersStandScaledToTheValleysFoes) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        demo_run::TakeThePortal(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return demo_run::OnTheRidge() && Hero() && Here()->viewActive; }, 600));
        run.Frames(10);
        Actor* raider = NearestOf("data\\actors\\raider.actor");
        ASSERT_NE(raider, nullptr) << "no raider on the ridge";
        EXPECT_GE(raider->GetLevel(), 3);
        EXPECT_GT(raider->maxHitPoints, 100.0f);
        // The hero walks west toward their camp until they hear him and come, and a raider pointed
        // at names itself.
        EXPECT_TRUE(demo_run::WalkToward(run, raider->position.x, raider->position.z, 140.0f, 900))
            << "the hero did not come near the raiders' camp";
        std::string hint = "(never on the screen)";
        run.FramesUntil(
            [&] {
                for (float height : {12.0f, 20.0f, 6.0f, 30.0f}) {
                    const auto shown = run.ScreenPointOf({raider->position.x, raider->position.y + height, raider->position.z});
                    if (!shown) continue;
                    run.MoveTo(shown->first, shown->second, 2);
                    hint = HintLine();
                    if (Contains(hint, "Raider")) return true;
                }
                return false;
            },
            150);
        EXPECT_TRUE(Contains(hint, "Raider")) << hint;

        // The three are one band led by their chief, who stands apart by his own definition.
        const ActorGroupList* band = raider->groupList;
        ASSERT_NE(band, nullptr) << "the raider belongs to no band";
        EXPECT_EQ(band->members.size(), 3u);
        ASSERT_NE(band->leader, nullptr);
        EXPECT_EQ(band->leader->definitionPath, "data\\actors\\raider_chief.actor");

        // With the equipment window open (I), pointing at a raider reads its resistances in the
        // description: water does it no harm and it shrugs off some ether. The camera turns (its key
        // held) until the raider shows left of the window.
        PlatformEvent turn;
        turn.scanCode = demo_run::ScanCodeOf("eright");
        std::string described = "(the raider never showed left of the window)";
        for (int step = 0; step < 24 && !Contains(described, "Immune to: water"); ++step) {
            const auto at = run.ScreenPointOf({raider->position.x, raider->position.y + 12.0f, raider->position.z});
            if (at && at->first > 40 && at->first < 300 && at->second > 60 && at->second < 380) {
                run.Strike("i", 3);
                for (float height : {12.0f, 6.0f, 20.0f}) {
                    const auto shown = run.ScreenPointOf({raider->position.x, raider->position.y + height, raider->position.z});
                    if (!shown) continue;
                    run.MoveTo(shown->first, shown->second, 2);
                    described = HintLine();
                    if (Contains(described, "Immune to: water")) break;
                }
                run.Strike("i", 3);
                if (Contains(described, "Immune to: water")) break;
            }
            turn.type = PlatformEventType::KeyDown;
            run.Post(turn);
            run.Frames(8);
            turn.type = PlatformEventType::KeyUp;
            run.Post(turn);
            run.Frames(1);
        }
        EXPECT_TRUE(Contains(described, "Immune to: water")) << described;
        EXPECT_TRUE(Contains(described, "Resists: ether")) << described;
    });
}

}  // namespace demo_levels_play
