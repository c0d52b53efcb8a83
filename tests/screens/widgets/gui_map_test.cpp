// The mini map's quad, clip planes, zoom, drag and hero symbol, and the compass's needle and map
// window, on the Null trace.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/system/mouse.h"
#include "foundation/math/vector.h"
#include "gui/widgets/gui_image.h"
#include "magic/spells/magic_effect.h"
#include "magic/spells/spell.h"
#include "screens/hud_fixture.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_types.h"
#include "screens/widgets/gui_compas.h"
#include "screens/widgets/gui_map.h"

namespace {

// A spell whose effect counts its casts.
class CountedCastEffect : public MagicEffect {
public:
    uint8_t Cast(Actor*, GameObject*, const Vec3*) override {
        ++casts;
        return kCastDone;
    }
    int casts = 0;
};

class CountedSpell : public Spell {
public:
    CountedSpell() {
        auto made = std::make_unique<CountedCastEffect>();
        counted = made.get();
        effect = std::move(made);
        effect->spell = this;
    }
    CountedCastEffect* counted = nullptr;
};

class GuiMapTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        mouse.Reset();
    }
    void TearDown() override {
        mouse.Reset();
        HudTest::TearDown();
    }

    // The map widget at (100, 100) .. (300, 300): its centre is (200, 200), (200, 400) bottom-up.
    GUIMap& Map(const std::string& extra = "") {
        GUIWindow& w = Shown("map", " (field MAP (name map) (pos 100 300) (size 200 200)" + extra + ")");
        auto* map = dynamic_cast<GUIMap*>(w.FindWidget("map", kGuiMapKind));
        EXPECT_NE(map, nullptr);
        return *map;
    }
    std::vector<SharedVertex> Frame(GUIMap& map) {
        nd.backend->trace.clear();
        map.Render();
        return Last();
    }
};

TEST_F(GuiMapTest, TheZoomedMapIsOneTurnedQuadBetweenTheClipPlanes) {
    GiveMapPicture();
    GUIMap& map = Map();
    location->camera.yaw = 0.5f;  // radians: the map turns by -28.6479 degrees
    const std::vector<SharedVertex> quad = Frame(map);

    ASSERT_EQ(Draws().size(), 1u);  // without a hero symbol and a font only the map
    EXPECT_NE(Draws()[0].find("texture0=" + std::to_string(location->fogMapTexture->handle)), std::string::npos);
    ASSERT_EQ(nd.backend->lastRenderStates.size(), static_cast<size_t>(kRenderStateCount));
    EXPECT_EQ(nd.backend->lastRenderStates[D3DRENDERSTATE_CLIPPLANEENABLE], 15u);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE), 0u);

    // The hero stands in the middle of the map: the 32 x 32 quad is centred on the widget, turned
    // about it, and samples the map's part of the texture.
    ASSERT_EQ(quad.size(), 4u);
    const float corners[4][2] = {{184, 416}, {184, 384}, {216, 384}, {216, 416}};
    const float uv[4][2] = {{0, 0}, {0, 0.5f}, {0.25f, 0.5f}, {0.25f, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        float ex = 0, ey = 0;
        RotatePointDeg(corners[i][0], corners[i][1], -0.5f * 57.29578f, 200, 400, &ex, &ey);
        EXPECT_NEAR(quad[i].x, ex, 1e-3f);
        EXPECT_NEAR(quad[i].y, ey, 1e-3f);
        EXPECT_FLOAT_EQ(quad[i].u, uv[i][0]);
        EXPECT_FLOAT_EQ(quad[i].v, uv[i][1]);
    }
}

TEST_F(GuiMapTest, PlacementByDeviceZoomAndHeroPosition) {
    GiveMapPicture();
    GUIMap& map = Map();
    const struct {
        const char* what;
        uint32_t planes;
        float zoom, heroX, heroZ;
        float left, bottom, width;  // bottom-up pixels of the unturned quad
        uint32_t clipState;
    } cases[] = {
        {"zoom 1, hero centred", 6, 1.0f, 0, 0, 184, 384, 32, 15},
        {"zoom 2", 6, 2.0f, 0, 0, 168, 368, 64, 15},
        // Outside the grid the hero is held on the map's edge: u 1, v 1.
        {"hero beyond the far corner", 6, 1.0f, 1000, -1000, 168, 368, 32, 15},
        {"hero beyond the near corner", 6, 1.0f, -1000, 1000, 200, 400, 32, 15},
        // Without clip planes the map's diagonal fits the widget's smaller side, centred.
        {"fit", 0, 2.0f, 1000, 1000, 129.289f, 329.289f, 141.421f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d.maxUserClipPlanes = c.planes;
        map.zoom = c.zoom;
        hero.position = {c.heroX, 0, c.heroZ};
        const std::vector<SharedVertex> quad = Frame(map);
        ASSERT_EQ(quad.size(), 4u);
        EXPECT_NEAR(quad[1].x, std::round(c.left), 1e-3f);
        EXPECT_NEAR(quad[1].y, std::round(c.bottom), 1e-3f);
        EXPECT_NEAR(quad[2].x - quad[1].x, c.width, 1e-3f);
        EXPECT_EQ(nd.backend->lastRenderStates[D3DRENDERSTATE_CLIPPLANEENABLE], c.clipState);
    }
}

TEST_F(GuiMapTest, TheExploredAreaCoversTheMapOnlyForAHeroOutsideEditing) {
    AttachDirectDraw(d);  // the explored layer is a device surface
    GiveMapPicture();
    ASSERT_TRUE(location->CreateFogSurface());
    GUIMap& map = Map();
    const struct {
        bool hero, editing;
        size_t quads;
    } cases[] = {{true, false, 2}, {true, true, 1}, {false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hero * 10 + c.editing);
        location->hero = c.hero ? &hero : nullptr;
        location->editMode = c.editing ? 1 : 0;
        Frame(map);
        EXPECT_EQ(Draws().size(), c.quads);
        if (c.quads == 2) {
            EXPECT_EQ(d.stageTextures[0], 0u);  // the explored layer leaves the stage cleared
        }
    }
    location->editMode = 0;
    location->hero = &hero;
    location->ReleaseFogMap();
    DetachDirectDraw(d);
}

TEST_F(GuiMapTest, ZoomStepsStopAtTheirEnds) {
    GUIMap& map = Map();
    for (float expected : {1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.0f}) {
        map.ZoomIn();
        EXPECT_NEAR(map.zoom, expected, 1e-4f);
    }
    EXPECT_FALSE(map.CanZoomIn());
    EXPECT_TRUE(map.CanZoomOut());
    for (int i = 0; i < 10; ++i) map.ZoomOut();
    EXPECT_NEAR(map.zoom, 0.4f, 1e-4f);
    EXPECT_FALSE(map.CanZoomOut());
    EXPECT_TRUE(map.CanZoomIn());

    // The wheel zooms over the map only where the device can clip.
    map.zoom = 1.0f;
    MouseAt(200, 200);
    mouse.pressed = GUIButton::kWheelUp;
    map.HandleInput(true, true);
    EXPECT_NEAR(map.zoom, 1.2f, 1e-4f);
    EXPECT_EQ(mouse.pressed & GUIButton::kWheelUp, 0u);  // consumed
    d.maxUserClipPlanes = 0;
    mouse.pressed = GUIButton::kWheelUp;
    map.HandleInput(true, true);
    EXPECT_NEAR(map.zoom, 1.2f, 1e-4f);
}

TEST_F(GuiMapTest, ADragShiftsTheMapAndHidesTheHeroBeyondHalfTheWidget) {
    GiveMapPicture();
    GUIMap& map = Map(Picture("heroMarker", "marker"));
    ASSERT_NE(map.heroMarker, nullptr);
    MouseAt(200, 200);
    mouse.pressed = mouse.buttons = GUIButton::kLeftButton;
    map.HandleInput(true, true);
    ASSERT_TRUE(map.dragging);

    const struct {
        int mouseX, mouseY;
        size_t draws;  // the map, then the hero symbol while it stays inside
    } cases[] = {{250, 200, 2}, {299, 200, 2}, {301, 200, 1}, {200, 80, 1}, {200, 120, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mouseX * 1000 + c.mouseY);
        MouseAt(c.mouseX, c.mouseY);
        Frame(map);
        EXPECT_EQ(Draws().size(), c.draws);
    }
    // The release ends the drag: the map returns to the hero.
    mouse.pressed = mouse.buttons = 0;
    map.HandleInput(true, true);
    EXPECT_FALSE(map.dragging);
    Frame(map);
    EXPECT_EQ(Draws().size(), 2u);
    // Without clip planes a press starts no drag.
    d.maxUserClipPlanes = 0;
    MouseAt(200, 200);
    mouse.pressed = mouse.buttons = GUIButton::kLeftButton;
    map.HandleInput(true, true);
    EXPECT_FALSE(map.dragging);
}

// Whole input passes of the manager, the mouse as a person moves it: a drag of the map shows the drag
// cursor while it lasts, and once the button is let go nothing of it stays: the manager has no cursor
// mode left, so a right click that a window took casts the hero's spell again.
TEST_F(GuiMapTest, ADraggedMapShowsTheDragCursorAndLeavesNoCursorModeBehind) {
    GiveMapPicture();
    Map();
    auto* dragCursor = new GUIImage;
    dragCursor->name = "drag";
    guiManager.cursorWindow.images.Insert(dragCursor);
    CountedSpell spell;
    hero.activeSpell = &spell;
    location->entered = 1;
    const auto pass = [](int32_t x, int32_t y, uint32_t held, uint32_t pressed) {
        mouse.x = x;
        mouse.y = y;
        mouse.buttons = held;
        mouse.pressed = pressed;
        guiManager.mouseFree = guiManager.keysFree = true;
        guiManager.HandleInput();
    };

    pass(200, 200, MouseLeft, MouseLeft);  // the press on the map starts the drag
    for (int x = 220; x <= 260; x += 20) {
        SCOPED_TRACE(x);
        pass(x, 200, MouseLeft, 0);
        EXPECT_EQ(guiManager.cursor, "drag");
        EXPECT_EQ(dragCursor->alpha, 255);
        EXPECT_EQ(guiManager.cursorMode, 0) << "the drag mode outlasted its pass";
    }
    pass(260, 200, 0, 0);  // let go
    pass(260, 200, 0, 0);
    EXPECT_EQ(guiManager.cursorMode, 0);

    // The right button over the map window (which takes the mouse and acts on nothing) casts.
    pass(260, 200, MouseRight, MouseRight);
    EXPECT_EQ(spell.counted->casts, 1) << "the right button no longer casts after the drag";

    hero.activeSpell = nullptr;
    guiManager.cursorWindow.images.Clear();
    guiManager.cursor.clear();
}

TEST_F(GuiMapTest, WithoutAMapPictureNothingIsDrawnAndTheCompassOpensNothing) {
    GUIMap& map = Map();
    Frame(map);
    EXPECT_TRUE(Draws().empty());

    GUIWindow& hud = Shown("hud", " (field COMPAS (name c) (pos 0 100) (size 50 50)" + Picture("imgOff", "off", 0) +
                                      Picture("imgOn", "on", 16) + ")");
    auto* compas = dynamic_cast<GUICompas*>(hud.FindWidget("c", kGuiCompasKind));
    ASSERT_NE(compas, nullptr);
    GUIWindow* mapWindow = guiManager.FindWindow("map", false);
    ASSERT_NE(mapWindow, nullptr);
    guiManager.ShowWindow(mapWindow, false, 0, true);
    GUICompas::ToggleMap();
    EXPECT_FALSE(mapWindow->visible);

    GiveMapPicture();
    GUICompas::ToggleMap();
    EXPECT_TRUE(mapWindow->visible);
    // The needle shows the open map and turns by north less the camera's yaw.
    location->northAngle = 30.0f;
    location->camera.yaw = 0.5f;
    nd.backend->trace.clear();
    compas->Render();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_NEAR(Last()[0].u, compas->imgOn->texCoords[0], 1e-5f);
    EXPECT_NEAR(compas->imgOn->angle, 30.0f - 0.5f * 57.29578f, 1e-3f);

    // Without a map picture the compass still closes the window.
    textureManager.ReleaseTexture(location->fogMapTexture);
    location->fogMapTexture = nullptr;
    GUICompas::ToggleMap();
    EXPECT_FALSE(mapWindow->visible);
    nd.backend->trace.clear();
    compas->Render();
    EXPECT_NEAR(Last()[0].u, compas->imgOff->texCoords[0], 1e-5f);
}

}  // namespace
