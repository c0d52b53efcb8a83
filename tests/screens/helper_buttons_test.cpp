// The HUD's helper and portal buttons against a stub hero: the helper's health picture, the hints
// by the helper's state, and when the portal can be used.
#include <gtest/gtest.h>

#include "foundation/localisation.h"
#include "hud_fixture.h"
#include "screens/hud/gui_hud_helper_buttons.h"

namespace {

// Checks the helper's health picture as a plain function of presence and fraction, then builds a
// helper button from window text and asks it for hints while the test changes the hero's helper
// state. The portal check calls a static function that reads the game session and the current
// location. The fixture puts its own hero into the location, and the teardown resets the strings
// and session fields the tests write.
TEST(HelperButtonTest, TheHealthPictureFollowsTheFractionAndThePresence) {
    const struct {
        bool present;
        float fraction;
        const char* picture;
    } cases[] = {
        {true, 0.5f, "much"}, {true, 0.33f, "much"}, {true, 0.32f, "mid"}, {true, 0.2f, "mid"},
        {true, 0.12f, "low"}, {true, 0.05f, "low"},  {false, 1.0f, "off"}, {false, 0.05f, "off"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GUIHelperButton::HealthPicture(c.present, c.fraction), c.picture) << c.fraction;
}

// Answers from a plain array, so a test sets a helper's state by writing to a slot.
class HelperHero : public StubHero {
public:
    int32_t HelperState(int32_t slot) override { return states[slot]; }
    int32_t states[2] = {0, 0};
};

class HelperButtonsTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        location->hero = &helperHero;
        localStrings.Set("guiHint.main.bHelper1_Call", "Call the orb");
        localStrings.Set("guiHint.main.bHelper1_Send", "Send the orb away");
    }
    void TearDown() override {
        localStrings.Clear();
        gameSession.baseLocation.reset();
        gameSession.portalBlocked = 0;
        HudTest::TearDown();
    }
    HelperHero helperHero;
};

TEST_F(HelperButtonsTest, TheHintTellsWhatAPressWouldDo) {
    GUIWindow& w = Shown("helpers", " (field BUTTON_GAME HELPER (name h) (helper 7) (size 40 40))");
    auto* button = dynamic_cast<GUIHelperButton*>(w.FindWidget("h", kGuiButtonGameKind));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->helper, 1) << "clamped to the second slot";
    const struct {
        int32_t state;
        const char* hint;
    } cases[] = {{0, nullptr}, {1, "Send the orb away"}, {2, "Call the orb"}};
    for (const auto& c : cases) {
        // The button was clamped to slot 1, so that slot is written. One button serves all three
        // states, so the hint has to follow the state at the time of the call.
        helperHero.states[1] = c.state;
        const char* hint = button->GetHint();
        if (c.hint) EXPECT_STREQ(hint, c.hint) << c.state;
        else EXPECT_EQ(hint, nullptr) << c.state;
    }
}

TEST_F(HelperButtonsTest, ThePortalIsOffWhileBlockedOrWhereTheLocationForbidsIt) {
    EXPECT_FALSE(GUIPortalButton::IsAvailable()) << "no base location";
    // From here each refusal has a single cause: first the block flag, then, with the flag back at
    // 0, the location's own setting.
    gameSession.baseLocation = "home";
    EXPECT_TRUE(GUIPortalButton::IsAvailable());
    gameSession.portalBlocked = 1;
    EXPECT_FALSE(GUIPortalButton::IsAvailable());
    gameSession.portalBlocked = 0;
    location->portalsEnabled = 0;
    EXPECT_FALSE(GUIPortalButton::IsAvailable());
}

}  // namespace
