// The ridge's scene, played as a player meets it (the whole program headless, demo_run.h): clicks
// take the hero through the portal to the ridge, where the ridge's own slide show greets him, and
// walk him up the track to the pass, and the scene plays there. What a person sees and hears is
// checked on the way: the sleeping shrine, which the pointer passes over before the scene, the text,
// the chime and the wind, the far thunder (its emitter's state: the test's sound device plays no 3D
// source), the sliding crate, the sentry at its stone, the goblin
// gone and the archer fallen, the info line, the woken shrine, and the storm's effects ended when
// the scene is over; in the pictures drawn, the vapour rising from the vent by the arrival point,
// the storm's cloud bank, grey light and snow flurry and the rain the tree's gust brings while the
// scene plays, and the day's clear light it ends in. Then clicks use the woken shrine, which names
// the sentry as the teller of the ridge's warning and becomes a portal home to the valley; on the
// way to it, past the bed where the scene lit embers, none burn on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/behaviour_command.h"
#include "events/active_box.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/notes_manager.h"
#include "events/slide_show.h"
#include "gui/widgets/gui_memo.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "app/shell/frame_loop.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "game/demo_run.h"
#include "game/demo_magic.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/text/screen_text.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "fx/core/effect_instance.h"
#include "fx/kinds/random_generator_effect.h"
#include "models/objects/dev_fx.h"
#include "models/objects/dev_sound.h"
#include "platform/render/render_device.h"
#include "screens/windows/gui_info.h"
#include "sound/location_sounds.h"
#include "sound/sound3d.h"
#include "sound/sound3d_source.h"
#include "sound/sound_channel.h"
#include "sound/sound_manager.h"
#include "support/draw_recorder.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace ridge_showcase {

using demo_run::BeginAGamePastTheIntro;
using demo_run::DemoRun;
using demo_run::InfoShows;
using demo_run::OnTheRidge;
using demo_run::ClickWhereTheWorldShows;
using demo_run::TakeThePortal;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

bool SamplePlays(const std::string& name) {
    for (int i = 0; i < soundManager->channelCount; ++i) {
        SoundChannel& channel = *soundChannels[i];
        if (channel.IsPlaying() && channel.name == name) return true;
    }
    return false;
}

LevelObject* Named(const char* name) { return Here()->levelObjects->FindByName(name, 0); }

Actor* ActorFrom(const char* file) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->fileName == file) return AsActor(object);
    return nullptr;
}

// Where the scene stands: its next action and the sentry's next command.
std::string Stuck(Actor* sentry) {
    std::string text;
    for (const BehaviourEvent* event : Here()->behaviours->runningCutscenes) {
        const size_t at = static_cast<size_t>(event->cutscenePosition);
        text += "; the scene waits at " + (at < event->actions.size() && event->actions[at]->name ? *event->actions[at]->name : std::string("?"));
    }
    if (sentry->aiController && sentry->aiController->behaviour) {
        const BehaviourCommandList& list = *sentry->aiController->behaviour;
        if (list.step >= 0 && static_cast<size_t>(list.step) < list.commands.size())
            text += "; the sentry at " + std::string(list.commands[static_cast<size_t>(list.step)].name);
    }
    return text;
}


// The playing time, in the game's frames (30 a second), of one of the demo's 16-bit mono 22050 Hz
// voices, from its file's size.
int VoiceFrames(const std::string& name) {
    const auto path = demo_run::Repository() / "data" / "speech" / name;
    return static_cast<int>(std::ceil(static_cast<double>(std::filesystem::file_size(path) - 44) / 2.0 / 22050.0 * 30.0));
}

constexpr uint32_t kSpeechBox = 0x66000000u;  // the shaded box a line above a head is drawn on

// The draws of the last frame's line above the speaker's head: the index of its box, whose corner
// lies left of the speaker's label point and just above it (screenY and the draws' y count up from
// the bottom), and -1 when there is none.
int SpeechBoxOver(const Actor& speaker) {
    const auto& draws = draw_recording::recorder->draws;
    for (size_t i = 0; i < draws.size(); ++i) {
        const draw_recording::Drawn& d = draws[i];
        if (d.colour == kSpeechBox && d.x <= speaker.screenX && speaker.screenX - d.x < 320.0f &&
            d.y >= speaker.screenY && d.y < speaker.screenY + 60.0f)
            return static_cast<int>(i);
    }
    return -1;
}

float Across(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The draws of the picture in the next frame.
int NextFrameDrawsOf(DemoRun& run, uint32_t picture) {
    draw_recording::recorder->draws.clear();
    run.Frame();
    int count = 0;
    for (const draw_recording::Drawn& draw : draw_recording::recorder->draws) count += picture != 0 && draw.texture == picture;
    return count;
}

// The draws of the frame just drawn made with the picture in the world within the embers' bed
// (their point's x, -50, give or take their 40 of spread), short of the hero's side of the track,
// where sparks of the same picture fly from blows.
int EmbersDrawn(uint32_t picture) {
    int count = 0;
    for (const draw_recording::Drawn& draw : draw_recording::recorder->draws)
        count += picture != 0 && draw.texture == picture && !draw.screen && draw.x > -88.0f && draw.x < -14.0f;
    return count;
}

SlideShowWindow* ShownSlideShow() {
    for (GUIWindow* window : guiManager.visibleStack)
        if (auto* show = dynamic_cast<SlideShowWindow*>(window)) return show;
    return nullptr;
}

class RidgeShowcaseTest : public demo_run::DemoTest {
protected:
    RidgeShowcaseTest() : DemoTest("veltor_ridge_showcase") {}
};

TEST_F(RidgeShowcaseTest, WalkingUpThePassPlaysTheSceneThePlayerSeesAndHears) {
    demo_run::nullBackendMaker = draw_recording::MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        TakeThePortal(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return OnTheRidge() && Hero() && Here()->viewActive; }, 600))
            << "no hero on the ridge";
        // The first arrival shows the ridge's own slide show: its picture, with its name over it. A
        // click moves past the picture, and the show closes.
        SlideShowWindow* show = ShownSlideShow();
        ASSERT_NE(show, nullptr) << "the ridge's slide show did not greet the first arrival";
        ASSERT_TRUE(run.FramesUntil([&] { return show->current == 0 && !show->textMemos.empty(); }, 60));
        run.Frames(30);  // faded in
        ASSERT_EQ(show->textMemos.size(), 1u);
        const GUIMemo* words = show->textMemos[0];
        ASSERT_FALSE(words->lines.empty());
        EXPECT_EQ(words->lines[0].text, "The Ridge") << "the slide does not name the ridge";
        EXPECT_EQ(words->lines[0].colour, 0xFFFFD890u) << "the ridge's name is not in the heading's gold";
        const uint32_t picture = demo_run::DrawnAs("data\\levels\\demo\\ridge");
        ASSERT_NE(picture, 0u);
        EXPECT_GT(NextFrameDrawsOf(run, picture), 0) << "the slide does not show the ridge's picture";
        const int screenW = renderDevice->width, screenH = renderDevice->height;
        run.Click(screenW / 2, screenH / 2);
        ASSERT_TRUE(run.FramesUntil([] { return ShownSlideShow() == nullptr; }, 150)) << "a click did not end the ridge's slide show";
        run.Frames(30);
        // The shrine sleeps until the scene: the pointer over it finds nothing to use.
        LevelObject* sleeping = Named("ridge_shrine");
        ASSERT_NE(sleeping, nullptr);
        const auto shrineShown = run.ScreenPointOf({sleeping->position.x, sleeping->position.y + 30.0f, sleeping->position.z});
        ASSERT_TRUE(shrineShown) << "the shrine is out of view from the arrival point";
        run.MoveTo(shrineShown->first, shrineShown->second, 2);
        EXPECT_EQ(Here()->areaObject, nullptr) << "the pointer finds the shrine before the scene wakes it";
        LevelObject* wind = Named("ridge_wind");
        LevelObject* crate = Named("ridge_crate");
        ASSERT_NE(wind, nullptr);
        ASSERT_NE(crate, nullptr);
        auto* windSound = dynamic_cast<DevSound*>(wind);
        ASSERT_NE(windSound, nullptr);
        // The emitter's own state: the test's sound device plays no 3D source.
        const auto blows = [windSound] { return windSound->enabled && windSound->state == DevSound::kPlaying; };
        EXPECT_FALSE(blows()) << "the wind blows before the scene";
        // Distant thunder rolls over the pass every few seconds, before any scene.
        auto* farThunder = dynamic_cast<DevSound*>(Named("ridge_far_thunder"));
        ASSERT_NE(farThunder, nullptr);
        EXPECT_TRUE(run.FramesUntil([&] { return farThunder->state == DevSound::kRandomPlaying; }, 400))
            << "no distant thunder over the pass";
        const Vec3 crateFrom = crate->position;
        Actor* sentry = ActorFrom("sentry.actor");
        Actor* archer = ActorFrom("archer.actor");
        ASSERT_NE(sentry, nullptr);
        ASSERT_NE(archer, nullptr);
        ASSERT_NE(ActorFrom("goblin.actor"), nullptr);
        const Vec3 sentryFrom = sentry->position;
        run.Frames(60);
        EXPECT_LT(Across(sentry->position, sentryFrom), 5.0f) << "the sentry moved before the scene";

        // Vapour rises from the vent beside the arrival point, drawn as its grey wisps; the storm's
        // cloud bank is not in the sky before the scene.
        const uint32_t wisp = demo_run::DrawnAs("data\\fx\\demo\\smoke0");
        const uint32_t stormClouds = demo_run::DrawnAs("data\\sky\\demo_sky_plane_night");
        const uint32_t flake = demo_run::DrawnAs("data\\bitmap\\fx\\particle");
        ASSERT_NE(wisp, 0u);
        ASSERT_NE(stormClouds, 0u);
        ASSERT_NE(flake, 0u);
        // The rain's picture is loaded only when the rain begins: held from here, it keeps the one
        // texture the rain's drops will draw with.
        Texture* rainPicture = textureManager.GetTexture(0, "data\\fx\\demo\\raindrop");
        ASSERT_NE(rainPicture, nullptr);
        LoadPendingTextures();
        const uint32_t raindrop = renderDevice->BackendTexture(rainPicture->handle);
        ASSERT_NE(raindrop, 0u);
        // So is the embers' picture: their fire bed burns only while the scene plays.
        Texture* emberPicture = textureManager.GetTexture(0, "data\\fx\\demo\\spark");
        ASSERT_NE(emberPicture, nullptr);
        LoadPendingTextures();
        const uint32_t ember = renderDevice->BackendTexture(emberPicture->handle);
        ASSERT_NE(ember, 0u);
        EXPECT_EQ(NextFrameDrawsOf(run, ember), 0) << "embers burn on the pass before the scene";
        EXPECT_GT(NextFrameDrawsOf(run, wisp), 3) << "no vapour rises by the arrival point";
        EXPECT_EQ(NextFrameDrawsOf(run, stormClouds), 0) << "the storm's clouds show before the scene";
        EXPECT_EQ(NextFrameDrawsOf(run, raindrop), 0) << "rain falls on the pass before the scene";
        auto* vent = dynamic_cast<DevFx*>(Named("ridge_vent"));
        ASSERT_NE(vent, nullptr);
        ASSERT_EQ(vent->effects.size(), 1u);
        auto* vapour = dynamic_cast<RandomGeneratorEffect*>(vent->effects[0].get());
        ASSERT_NE(vapour, nullptr);
        // The newest wisp leaves the ground at the vent and climbs.
        ASSERT_FALSE(vapour->flying.empty());
        const EffectInstance* newest = vapour->flying.back().get();
        ASSERT_NE(newest->effect, nullptr);
        const float leftAt = newest->effect->position.y;
        EXPECT_LT(leftAt, vent->position.y + 30.0f) << "the vapour starts high above its vent";
        run.Frames(15);
        bool climbed = false;
        for (const auto& puff : vapour->flying)
            climbed = climbed || (puff.get() == newest && puff->effect && puff->effect->position.y > leftAt + 5.0f);
        EXPECT_TRUE(climbed) << "the vapour does not rise from its vent";

        // Clicks on the ground walk the hero up the track to the pass.
        bool said = false, chimed = false, blew = false, stormLight = false;
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                said = said || Here()->IsTextShowing("ridge.showcase");
                chimed = chimed || SamplePlays("data\\sounds\\beep8.wav");
                if (said) return true;
                demo_run::ClickUpThePass(run);
                return false;
            },
            1800))
            << "the scene did not start on the pass; the hero stands at " << Hero()->position.x << " "
            << Hero()->position.z;
        EXPECT_TRUE(chimed) << "no chime as the scene began";
        // The scene plays to its end: the sentry reports, the info line tells of the shrine. On the
        // way the storm's clouds gather in the sky and a flurry of flakes falls, far more than the
        // ridge's light snow, which is drawn at once.
        const std::string info = "The shrine on the pass has woken: touch it to go home.";
        int mostClouds = 0, mostFlakes = 0, mostDrops = 0;
        // At its stone the sentry calls to the hero: each line's first and last frame, its words
        // and the draws of its glyphs over the sentry's head, and whether its voice is heard.
        struct Line {
            std::string key, words;
            int from = -1, to = -1, glyphs = 0;
            bool voiced = false, overHead = false, waited = true;
        } call[2] = {{"sentry_call_@01", ""}, {"sentry_call_@02", ""}};
        bool boxAfter = false;
        const auto listen = [&] {
            for (Line& line : call) {
                if (sentry->IsSaying(line.key.c_str())) {
                    if (line.from < 0) line.from = run.frames;
                    line.voiced = line.voiced || demo_run::SoundHeard(line.key + ".wav");
                    if (sentry->speechText && !sentry->speechText->lines.empty()) line.words = sentry->speechText->lines[0].text;
                    // The sentry stands at its wait, the scene going on only when the line ends.
                    line.waited = line.waited && Stuck(sentry).find("the sentry at WAIT_FOR_HEAD_DIALOG") != std::string::npos;
                    const int box = SpeechBoxOver(*sentry);
                    const auto& draws = draw_recording::recorder->draws;
                    if (box >= 0 && static_cast<size_t>(box) + 1 < draws.size()) {
                        // The words follow their box, in the font's glyphs.
                        const draw_recording::Drawn& words = draws[static_cast<size_t>(box) + 1];
                        if (words.texture != 0) {
                            line.overHead = true;
                            line.glyphs = words.vertices;
                        }
                    }
                } else if (line.from >= 0 && line.to < 0) {
                    line.to = run.frames;
                    if (&line == &call[1]) boxAfter = SpeechBoxOver(*sentry) >= 0;
                }
            }
        };
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                listen();
                blew = blew || blows();
                stormLight = stormLight || Here()->backgroundColour.packed == 0xFF6C7480u;
                int clouds = 0, flakes = 0, drops = 0;  // in the frame just drawn
                for (const draw_recording::Drawn& draw : draw_recording::recorder->draws) {
                    clouds += draw.texture == stormClouds;
                    flakes += draw.texture == flake;
                    drops += draw.texture == raindrop;
                }
                mostClouds = std::max(mostClouds, clouds);
                mostFlakes = std::max(mostFlakes, flakes);
                mostDrops = std::max(mostDrops, drops);
                draw_recording::recorder->draws.clear();
                return InfoShows(info);
            },
            3000))
            << "the scene never ended with the info line" << Stuck(sentry);
        EXPECT_TRUE(blew) << "the wind never blew during the scene";
        // Its call: two lines over its head, each with its voice and lasting as long as it, the
        // second once the first is heard out, and nothing left over its head after them.
        const char* spoken[2] = {"Hold there, traveller!", "A storm comes over the pass. Keep to the track."};
        for (int i = 0; i < 2; ++i) {
            const Line& line = call[i];
            SCOPED_TRACE(line.key);
            ASSERT_GE(line.from, 0) << "the sentry never spoke the line";
            ASSERT_GE(line.to, 0) << "the line never ended";
            EXPECT_EQ(line.words, spoken[i]);
            EXPECT_TRUE(line.overHead) << "the line was not drawn above the sentry's head";
            // Two triangles a letter: the words drawn are the line's.
            EXPECT_EQ(line.glyphs, 6 * static_cast<int>(std::string(spoken[i]).size())) << "other words drawn over its head";
            EXPECT_TRUE(line.voiced) << "the line was shown without its voice";
            EXPECT_TRUE(line.waited) << "the sentry went on while the line showed";
            const int frames = VoiceFrames(line.key + ".wav");
            EXPECT_GE(line.to - line.from, frames);
            EXPECT_LE(line.to - line.from, frames + 2);
        }
        EXPECT_GE(call[1].from, call[0].to) << "the second line began before the first ended";
        EXPECT_LE(call[1].from, call[0].to + 1) << "the sentry paused between its lines";
        EXPECT_FALSE(boxAfter) << "the box stays over the sentry's head after its call";
        EXPECT_GT(mostClouds, 0) << "the storm's clouds never showed in the sky during the scene";
        EXPECT_GT(mostFlakes, 20) << "no flurry fell during the scene";
        // The gust over the tree, once played, brings rain over the track.
        EXPECT_GE(mostDrops, 3) << "no rain fell after the gust";
        EXPECT_TRUE(stormLight) << "the storm's grey light never fell during the scene";
        run.Frames(30);
        EXPECT_FALSE(blows()) << "the wind still blows after the scene";
        EXPECT_GT(Across(crate->position, crateFrom), 20.0f) << "the crate did not slide";
        const Vec3 stone{60.0f, 0.0f, -60.0f};
        EXPECT_LT(Across(sentry->position, stone), 60.0f) << "the sentry did not walk to its stone";
        EXPECT_TRUE(archer->IsDead()) << "the archer did not fall";
        Actor* goblin = ActorFrom("goblin.actor");
        EXPECT_EQ(goblin, nullptr) << "the goblin is still on the pass";
        auto* shrine = dynamic_cast<ActiveBox*>(Named("ridge_shrine"));
        ASSERT_NE(shrine, nullptr);
        EXPECT_EQ(shrine->kind, kBoxEvent) << "the shrine did not wake";
        EXPECT_EQ(shrine->parInt0, 4);
        EXPECT_DOUBLE_EQ(gameSpeed, 1.0) << "the game runs at another speed after the scene";
        EXPECT_EQ(guiManager.cutSceneBars, 0.0f) << "the scene's bars stay";

        // The storm's grey light has given way to the day's clear light again, and with the scene
        // over the storm's clouds are gone.
        run.Frames(120);
        EXPECT_EQ(Here()->backgroundColour.packed, 0xFFA8C0D8u) << "the day's clear light did not return after the scene";
        EXPECT_EQ(NextFrameDrawsOf(run, stormClouds), 0) << "the storm's clouds stay after the scene";
        EXPECT_EQ(NextFrameDrawsOf(run, raindrop), 0) << "the rain goes on after the scene";
        textureManager.ReleaseTexture(rainPicture);

        // The woken shrine, used by clicks, names the sentry as the teller of the ridge's warning and
        // becomes a portal home, which the next click takes to the valley.
        const std::string sentryName = sentry->RawName() ? sentry->RawName() : "";
        const Vec3 shrineAt = shrine->position;
        bool becamePortal = false;
        int embersAfter = 0;  // drawn on the way to the shrine, which passes their bed
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (!OnTheRidge()) return Here() && Hero() && Here()->viewActive;
                embersAfter += EmbersDrawn(ember);
                draw_recording::recorder->draws.clear();
                becamePortal = becamePortal || shrine->kind == kBoxPortal;
                if (!Hero() || !(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f) return false;
                std::vector<Vec3> points;
                for (const float lift : {30.0f, 20.0f, 45.0f}) points.push_back({shrineAt.x, shrineAt.y + lift, shrineAt.z});
                ClickWhereTheWorldShows(run, points);
                return false;
            },
            1800))
            << "clicks on the shrine did not lead home";
        EXPECT_TRUE(becamePortal) << "the shrine did not become a portal";
        EXPECT_EQ(embersAfter, 0) << "the embers burned on after the scene";
        textureManager.ReleaseTexture(emberPicture);
        EXPECT_EQ(std::string(Here()->baseName), "demo") << "the shrine's portal did not lead to the valley";
        const Dialogue* warning = notesManager.FindAnyDialogue("ridge_warning");
        ASSERT_NE(warning, nullptr) << "the shrine gave the ridge's warning to nobody";
        EXPECT_EQ(warning->toldBy, sentryName) << "the warning is not told by the sentry";
    });
    demo_run::nullBackendMaker = nullptr;
}

}  // namespace ridge_showcase
}  // namespace
