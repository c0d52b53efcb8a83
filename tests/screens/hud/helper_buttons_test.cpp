// The HUD's helper and portal buttons against a stub hero: the helper's health picture, the hints
// by the helper's state, the helper's face, a helper called by a click, and when the portal can be
// used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_library.h"
#include "characters/behaviour_fixture.h"
#include "foundation/text/localisation.h"
#include "foundation/draw/texture_ref.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/mouse.h"
#include "screens/hud_fixture.h"
#include "screens/hud/gui_hud_helper_buttons.h"
#include "level/dynamic_object_manager.h"
#include "level/nav_route_fixture.h"
#include "support/scoped_value.h"

namespace {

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
        textureLibrary.Clear();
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
        helperHero.states[1] = c.state;
        const char* hint = button->GetHint();
        if (c.hint) EXPECT_STREQ(hint, c.hint) << c.state;
        else EXPECT_EQ(hint, nullptr) << c.state;
    }
}

// The face of the helper in the widget's slot is drawn over the base pictures from the faces
// library, by the first of its names that is set; an unknown name or an empty slot draws no face.
TEST_F(HelperButtonsTest, TheHelperFaceShowsThePortraitOfTheSlotsHelper) {
    textureLibrary.Add("data\\gui\\big", "orb");
    textureLibrary.Add("data\\gui\\btn", "guardian");
    LoadPendingTextures();
    const int orb = textureLibrary.Find("orb")->handle, guardian = textureLibrary.Find("guardian")->handle;
    ASSERT_NE(orb, 0);
    ASSERT_NE(guardian, 0);
    // The base picture covers an 8-pixel column of btn; the face is the last "img", with no file.
    GUIWindow& w = Shown("faces", " (field BUTTON_GAME HELPER_FACE (name f) (helperId 7) (pos 100 200) (size 40 50)" +
                                      Picture("img", "frame") + " (img (name face) (pos 20 30) (size 16 20)))");
    auto* face = dynamic_cast<GUIHelperFace*>(w.FindWidget("f", kGuiButtonGameKind));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->helperId, 1) << "clamped to the second slot";
    ASSERT_NE(face->face, nullptr);

    Actor mate;
    struct Case {
        int slot;  // the hero's slot the helper stands in
        const char *own, *base, *definition;
        int texture;  // 0: no face drawn
    };
    const Case cases[] = {
        {1, "orb", "guardian", "x", orb},
        {1, "", "guardian", "orb", guardian},
        {1, "", "", "orb", orb},
        {1, "Orb", "", "", orb},  // the library ignores case
        {1, "nobody", "orb", "", 0},
        {1, "", "", "", 0},
        {0, "orb", "", "", 0},  // the other slot's helper
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " '" << c.own << "' '" << c.base << "' '" << c.definition << "'");
        mate.ownName = c.own;
        mate.baseName = c.base;
        mate.definitionName = c.definition;
        helperHero.helpers[0] = helperHero.helpers[1] = nullptr;
        helperHero.helpers[c.slot] = &mate;
        nd.backend->trace.clear();
        face->Render();
        std::vector<std::string> draws = Draws();
        ASSERT_EQ(draws.size(), c.texture ? 2u : 1u) << "the base first, then the face";
        EXPECT_EQ(draws[0].substr(draws[0].find("texture0=")), "texture0=" + std::to_string(textureLibrary.Find("guardian")->handle))
            << "the base picture is btn";
        if (!c.texture) continue;
        EXPECT_EQ(draws[1].substr(draws[1].find("texture0=")), "texture0=" + std::to_string(c.texture));
        const std::vector<SharedVertex> quad = Last();
        ASSERT_EQ(quad.size(), 4u);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minU = 1e9f, maxU = -1e9f, minV = 1e9f, maxV = -1e9f;
        for (const SharedVertex& v : quad) {
            EXPECT_EQ(v.colour, 0xFFFFFFFFu) << "in white";
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
            minU = std::min(minU, v.u), maxU = std::max(maxU, v.u), minV = std::min(minV, v.v), maxV = std::max(maxV, v.v);
        }
        EXPECT_FLOAT_EQ(maxX - minX, face->face->screenWidth) << "the face picture's rectangle";
        EXPECT_FLOAT_EQ(maxY - minY, face->face->screenHeight);
        EXPECT_FLOAT_EQ(minU, 0.0f) << "over the whole texture";
        EXPECT_FLOAT_EQ(maxU, 1.0f);
        EXPECT_FLOAT_EQ(minV, 0.0f);
        EXPECT_FLOAT_EQ(maxV, 1.0f);
    }
    helperHero.helpers[0] = helperHero.helpers[1] = nullptr;
    location->hero = nullptr;
    nd.backend->trace.clear();
    face->Render();
    EXPECT_EQ(Draws().size(), 1u) << "no hero: the base alone";
}

// A click on the portal button fades the hero out toward the base location, unless an event blocks
// the way back: then the hero stays as it is and no travel waits.
TEST_F(HelperButtonsTest, AClickOnThePortalLeadsHomeUnlessTheWayBackIsBlocked) {
    // Drawn at x 100 .. 139, y 161 .. 200 (its place counts up from the bottom).
    Shown("portal", " (field BUTTON_GAME PORTAL (name p) (pos 100 200) (size 40 40))");
    helperHero.location = location.get();
    gameSession.baseLocation = "home";
    for (const bool blocked : {true, false}) {
        SCOPED_TRACE(blocked ? "blocked" : "open");
        gameSession.portalBlocked = blocked ? 1 : 0;
        gameSession.locationLink.Clear();
        location->heroFadeTimer = 0.0f;
        mouse.x = 120;
        mouse.y = 180;
        mouse.pressed = mouse.buttons = MouseLeft;
        guiManager.mouseFree = guiManager.keysFree = true;
        guiManager.HandleInput();
        mouse.Reset();
        guiManager.HandleInput();
        if (blocked) {
            EXPECT_EQ(location->heroFadeTimer, 0.0f) << "the hero fades out";
            EXPECT_FALSE(gameSession.locationLink.targetName.has_value()) << "a travel waits";
        } else {
            EXPECT_LT(location->heroFadeTimer, 0.0f) << "the hero does not fade out";
            EXPECT_EQ(gameSession.locationLink.targetName, "home");
        }
    }
    location->heroFadeTimer = 0.0f;
    gameSession.locationLink.Clear();
    helperHero.location = nullptr;
}

// A hero on 'm' of a walkable map, with a guardian it has adopted; the camera looks at the hero from
// low z, so the guardian is called toward high z.
class GuardianScene {
public:
    explicit GuardianScene(const std::vector<std::string>& rows) : map{walkable, rows} {
        walkable.dynamicObjects->SetGrid(4, 4);
        hero->definitionName = "hero";
        walkable.dynamicObjects->Add(hero, true);
        hero->EnsureWalker();
        hero->PlaceAt(nullptr, map.A('m'), map.Centre('m'));
        walkable.hero = hero;
        walkable.camera.Eye() = Vec3{map.Centre('m').x, 200.0f, map.Centre('m').z - 40.0f};
        guardian->definitionName = guardian->ownName = "guardian";
        guardian->hitPoints = guardian->maxHitPoints = 40.0f;
        adopted = hero->AdoptHelper(guardian) == 0;
    }
    ~GuardianScene() {
        walkable.hero = nullptr;
        walkable.dynamicObjects->Clear();  // the hero, and the guardian kept or standing by it
    }
    GuardianScene(const GuardianScene&) = delete;
    GuardianScene& operator=(const GuardianScene&) = delete;

    Location walkable;
    route_test::RouteMap map;
    ScopedValue<Location*> current{gameSession.currentLocation, &walkable};
    Actor* hero = new Actor;  // the location's
    behaviour_test::ScriptedActor* guardian = new behaviour_test::ScriptedActor;  // its "arise" plays
    bool adopted = false;
};

// A left click on the helper button, drawn at x 100 .. 139, y 161 .. 200, through the GUI's input.
void ClickHelperButton() {
    mouse.x = 120;
    mouse.y = 180;
    mouse.pressed = mouse.buttons = MouseLeft;
    guiManager.mouseFree = guiManager.keysFree = true;
    guiManager.HandleInput();
    mouse.Reset();
    guiManager.HandleInput();
}

// A click on the helper button calls the helper to a hero standing on a walkable map: it arises
// facing the way the hero wants to go, and the hero keeps its own heading.
TEST_F(HelperButtonsTest, AClickCallsTheHelperFacingTheWayTheHeroWantsToGo) {
    InitMathTables();
    Shown("helpers", " (field BUTTON_GAME HELPER (name h) (helper 0) (pos 100 200) (size 40 40))");
    GuardianScene scene({"..........", "....m.....", "..........", "..........", ".........."});
    ASSERT_TRUE(scene.adopted);
    scene.guardian->SetYaw(200.0f);
    scene.hero->SetYaw(30.0f);
    scene.hero->wantedYaw = 75.0f;  // turning toward 75
    ClickHelperButton();
    ASSERT_EQ(scene.hero->HelperState(0), Actor::kHelperPlaced) << "the click did not call the guardian";
    ASSERT_EQ(scene.guardian->plays.back(), "arise");
    EXPECT_FLOAT_EQ(scene.guardian->yaw, 75.0f);
    EXPECT_FLOAT_EQ(scene.hero->yaw, 30.0f) << "the hero turned";
    EXPECT_FLOAT_EQ(scene.hero->wantedYaw, 75.0f);
}

// The guardian rises at the free spot nearest the point behind the hero, whatever stands between:
// a wall behind the hero does not refuse the call. An object standing on the point moves the spot to
// the nearest clear ground on the hero's side, still beyond the wall.
TEST_F(HelperButtonsTest, AClickCallsTheHelperToAFreeSpotBehindTheHeroBeyondAWall) {
    InitMathTables();
    Shown("helpers", " (field BUTTON_GAME HELPER (name h) (helper 0) (pos 100 200) (size 40 40))");
    const struct {
        const char* name;
        const char* wall;
        bool occupied;
    } cases[] = {
        {"a stone on the point", "..........", true},
        {"a wall", "xxxxxxxxxx", false},
        {"a wall with a gap", "xxxxxxxx.x", false},
        {"a wall, and a stone on the point", "xxxxxxxxxx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Behind the hero, beyond the wall, lies the last row.
        GuardianScene scene({"..........", "....m.....", c.wall, "..........", ".........."});
        ASSERT_TRUE(scene.adopted);
        // The point behind the hero, twice the camera's distance from it.
        const Vec3 behind{scene.map.Centre('m').x, 0.0f, scene.map.Centre('m').z + 80.0f};
        Actor* stone = nullptr;
        if (c.occupied) {
            stone = new Actor;  // the location's
            stone->definitionName = "stone";
            stone->radius = 10.0f;
            scene.walkable.dynamicObjects->Add(stone, true);
            stone->SetPosition(behind);
            scene.walkable.dynamicObjects->UpdateCell(stone);
        }
        ClickHelperButton();
        ASSERT_EQ(scene.hero->HelperState(0), Actor::kHelperPlaced) << "the call was refused";
        const Vec3 at = scene.guardian->position;
        EXPECT_GT(at.z, 75.0f) << "not beyond the wall";
        if (!stone) {
            EXPECT_NEAR(at.x, behind.x, 0.01f);
            EXPECT_NEAR(at.z, behind.z, 0.01f);
        } else {  // the nearest clear quad toward the hero, a quad's width nearer
            const float apart = std::hypot(at.x - stone->position.x, at.z - stone->position.z);
            EXPECT_GE(apart - stone->radius, 12.5f) << "the guardian rose on the stone";
            EXPECT_NEAR(at.x, behind.x, 0.1f);  // the quad's centre, nudged off its diagonal
            EXPECT_LT(at.z, behind.z);
        }
    }
}

TEST_F(HelperButtonsTest, ThePortalIsOffWhileBlockedOrWhereTheLocationForbidsIt) {
    EXPECT_FALSE(GUIPortalButton::IsAvailable()) << "no base location";
    gameSession.baseLocation = "home";
    EXPECT_TRUE(GUIPortalButton::IsAvailable());
    gameSession.portalBlocked = 1;
    EXPECT_FALSE(GUIPortalButton::IsAvailable());
    gameSession.portalBlocked = 0;
    location->portalsEnabled = 0;
    EXPECT_FALSE(GUIPortalButton::IsAvailable());
}

}  // namespace
