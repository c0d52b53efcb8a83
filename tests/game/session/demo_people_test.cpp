// The demo's people as a player meets them, played by the mouse through the program's window
// procedure (demo_run.h) in one game: the smith, idle at his stall, looks about now and then; when
// the hero walks up to him he hails the hero with two lines above his head, each voiced, the second
// once the voice of the first has been heard out (on the game's frames, so at the same frame in
// every run); the hero, hurt, talks to him and is healed.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "platform/platform_event.h"
#include "sound/location_sounds.h"
#include "sound/sound3d.h"
#include "sound/sound3d_source.h"
#include "support/draw_recorder.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_people {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;
using draw_recording::Drawn;
using draw_recording::MakeRecorder;
using draw_recording::recorder;

constexpr uint32_t kSpeechBox = 0x66000000u;  // the shaded box a line above a head is drawn on

Actor* Named(const char* name) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->ownName == name)
            if (Actor* actor = AsActor(object); actor && !actor->IsDead()) return actor;
    return nullptr;
}

// Whether the frame's draws hold a speech box across the speaker's screen column, its bottom just
// above his label point, the top of his figure (the trace's y and screenY count up from the bottom).
bool SpeechBoxOver(const Actor& speaker) {
    return std::any_of(recorder->draws.begin(), recorder->draws.end(), [&](const Drawn& d) {
        return d.colour == kSpeechBox && d.x <= speaker.screenX && speaker.screenX - d.x < 320.0f &&
               d.y >= speaker.screenY && d.y < speaker.screenY + 40.0f;
    });
}

// Whether a voice of that file name holds one of OpenAL's voices (a person near it hears it).
bool VoiceHeard(const std::string& file) {
    LocationSounds* sounds = sound3D.activeSounds;
    if (!sounds) return false;
    for (int32_t i = 0; i < sounds->sources.count; ++i) {
        const Sound3DSource* s = sounds->sources.data[i];
        if (s->hasSource && s->name.find(file) != std::string::npos) return true;
    }
    return false;
}

// The playing time of one of the demo's 16-bit mono 22050 Hz voices, from its file's size.
double VoiceSeconds(const char* name) {
    const auto path = demo_run::Repository() / "data" / "speech" / name;
    return static_cast<double>(std::filesystem::file_size(path) - 44) / 2.0 / 22050.0;
}

class DemoPeopleTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::nullBackendMaker = MakeRecorder;
    }
    void TearDown() override { demo_run::nullBackendMaker = nullptr; }
    TempFolder home_{"veltor_demo_people"};
};

TEST_F(DemoPeopleTest, TheSmithLooksAboutHailsTheHeroAboveHisHeadAndHealsHim) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        Actor* smith = Named("smith");
        ASSERT_TRUE(hero && smith);

        // Idle at his stall he looks about within his bore time (3 s, at most 1.3 x 3 + 1.5 s away).
        EXPECT_TRUE(run.FramesUntil([&] { return (smith->actionState & Actor::kActionBoring) != 0; }, 180))
            << "the smith never looked about";
        EXPECT_FALSE(smith->IsSaying("")) << "he speaks before the hero comes near";

        // Each frame from here on: which line shows above his head, and whether its voice is heard.
        int first = -1, second = -1, end = -1;
        bool firstVoiced = false, secondVoiced = false, boxAfter = false;
        auto step = [&] {
            recorder->draws.clear();
            run.Frame();
            const bool box = SpeechBoxOver(*smith);
            if (smith->IsSaying("smith_hail_@01")) {
                if (first < 0 && box) first = run.frames;
                firstVoiced = firstVoiced || VoiceHeard("smith_hail_@01.wav");
            } else if (smith->IsSaying("smith_hail_@02")) {
                if (second < 0 && box) second = run.frames;
                secondVoiced = secondVoiced || VoiceHeard("smith_hail_@02.wav");
            } else if (second >= 0 && end < 0) {
                end = run.frames;
                boxAfter = box;
            }
        };

        // The hero is sent, by a click on the ground, to a spot a few steps short of him.
        const float dx = hero->position.x - smith->position.x, dz = hero->position.z - smith->position.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        ASSERT_GT(d, 60.0f) << "the hero starts within the smith's hail";
        const float x = smith->position.x + dx / d * 40.0f, z = smith->position.z + dz / d * 40.0f;
        const auto spot = run.ScreenPointOf({x, Here()->TerrainHeightAt(x, z), z});
        ASSERT_TRUE(spot) << "the spot by the smith is off the screen";
        PlatformEvent move;
        move.type = PlatformEventType::MouseMove;
        move.x = spot->first;
        move.y = spot->second;
        run.Post(move);
        step();
        PlatformEvent press = move;
        press.type = PlatformEventType::MouseDown;
        press.value = 1;
        press.clicks = 1;
        run.Post(press);
        step();
        PlatformEvent release = press;
        release.type = PlatformEventType::MouseUp;
        run.Post(release);
        for (int i = 0; i < 600 && end < 0; ++i) step();

        ASSERT_GE(first, 0) << "no line above the smith's head as the hero came near";
        ASSERT_GE(second, 0) << "the second line never showed";
        ASSERT_GE(end, 0) << "the second line never ended";
        EXPECT_FALSE(boxAfter) << "the box stays after the last line";
        EXPECT_TRUE(firstVoiced && secondVoiced) << "a line was shown without its voice";
        // Each line lasts its voice's length in game frames (30 a second here), whatever the
        // machine's speed: a line timed by OpenAL's wall clock ends many frames off under a sanitizer
        // or in an optimised build.
        const int firstFrames = static_cast<int>(std::ceil(VoiceSeconds("smith_hail_@01.wav") * 30.0));
        const int secondFrames = static_cast<int>(std::ceil(VoiceSeconds("smith_hail_@02.wav") * 30.0));
        EXPECT_GE(second - first, firstFrames);
        EXPECT_LE(second - first, firstFrames + 2);
        EXPECT_GE(end - second, secondFrames);
        EXPECT_LE(end - second, secondFrames + 2);

        // Hurt, the hero talks to him: the talk heals him before it opens.
        hero->SetHitPoints(hero->maxHitPoints * 0.3f);
        const float hurt = hero->hitPoints;
        ASSERT_LT(hurt, hero->maxHitPoints);
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (guiManager.FindVisibleWindow("dialog_view") || guiManager.FindVisibleWindow("actor_list")) return true;
                if (hero->actionState & Actor::kActionIdle)
                    run.ClickWorld({smith->position.x, smith->position.y + 10.0f, smith->position.z});
                return false;
            },
            900))
            << "the smith's talk did not open";
        EXPECT_EQ(hero->hitPoints, hero->maxHitPoints) << "the smith's talk did not heal the hero (he had " << hurt << ")";
    });
}

}  // namespace demo_people
}  // namespace
