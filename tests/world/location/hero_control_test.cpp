// The hero's mouse control: mouse and key events go through the input layer into the frame's
// snapshot, the hero control runs once per frame, and the hero writes down the orders it got.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "world/hero_control_fixture.h"
#include "items/item.h"
#include "models/nodes/model_node.h"
#include "level/area_fixture.h"
#include "level/navigation_map.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"

namespace hero_test {
namespace {

struct MouseCase {
    const char* name;
    std::function<void(HeroScene&, RecordingHero&)> setup;
    // One entry per frame, events separated by spaces: L+ L- (left), R+ R- (right), S+ S- (Shift),
    // C+ C- (Ctrl), "." none.
    std::vector<const char*> frames;
    const char* orders;  // the hero's log joined by "; "
    const char* cursor;  // the cursor asked for last; "" none
};

// Feeds each frame's events, takes the frame's snapshot and runs the hero control.
void Play(Location& location, const std::vector<const char*>& frames) {
    for (const char* frame : frames) {
        std::istringstream events(frame);
        std::string event;
        while (events >> event) {
            const bool down = event[1] == '+';
            switch (event[0]) {
            case 'L': Button(down, SDL_BUTTON_LEFT); break;
            case 'R': Button(down, SDL_BUTTON_RIGHT); break;
            case 'S': Key(down, SDL_SCANCODE_LSHIFT); break;
            case 'C': Key(down, SDL_SCANCODE_LCTRL); break;
            default: break;
            }
        }
        NextInputFrame();
        location.UpdateHeroControl();
    }
}

TEST(HeroControl, MouseCases) {
    static PathSpell instantSpell(0), pathSpell(6);
    const std::vector<MouseCase> cases = {
        {"a click on the ground walks there", nullptr, {"L+"}, "walk 50 50 cell 60", ""},
        {"a click the GUI took gives no order", [](auto&, auto&) { guiManager.mouseFree = false; }, {"L+"}, "", ""},
        {"no orders while the bars move", [](auto& t, auto&) { t.location.cutsceneBlend = 0.25f; }, {"L+"}, "", ""},
        {"a hero under another's control takes no order", [](auto&, auto& h) { h.stateFlags = 0x80000; }, {"L+"}, "", ""},
        {"holding left while standing walks once", nullptr, {"L+", ".", "."}, "walk 50 50 cell 60", ""},
        {"holding left while walking re-targets every frame", [](auto&, auto& h) { h.stateFlags = 2; }, {"L+", ".", "L-"},
         "walk 50 50 cell 60; walk 50 50 cell 60", ""},
        {"a busy walker is not re-targeted", [](auto&, auto& h) { h.stateFlags = 2 | 0x400; }, {"L+", "."},
         "walk 50 50 cell 60", ""},
        {"Shift stops the hero and shows stop", [](auto&, auto& h) { h.stateFlags = 2; }, {"S+ L+"}, "idle", "stop"},
        {"off the walk network nothing walks", [](auto& t, auto&) { t.CursorOffMap(); }, {"L+"}, "", ""},
        {"a hostile object beyond reach", [](auto& t, auto&) { t.AddTarget("crate", false, 8); }, {"L+"}, "attack crate",
         "target_tofar"},
        {"a missile weapon reaches twice as far", [](auto& t, auto& h) { t.AddTarget("crate", false, 8), h.weaponFlags = 0x400; },
         {"L+"}, "attack crate", "target_far"},
        {"within reach", [](auto& t, auto& h) { t.AddTarget("crate", false, 8), h.reach = 150.0f; }, {"L+"},
         "attack crate", "target"},
        {"Shift attacks standing", [](auto& t, auto& h) { t.AddTarget("crate", false, 8), h.reach = 150.0f; }, {"S+ L+"},
         "attack crate hold", "target"},
        // An object that is not an actor is a foe by its sides as well.
        {"an attackable object of the hero's party is no foe",
         [](auto& t, auto& h) { t.AddTarget("cart", false, 8)->SetSide(kSideHero), h.SetSide(kSideHero); }, {"L+"}, "",
         ""},
        {"an attackable object of an enemy side is a foe",
         [](auto& t, auto& h) { t.AddTarget("cart", false, 8)->SetSide(kSideEnemy0), h.SetSide(kSideHero); }, {"L+"},
         "attack cart", "target_tofar"},
        {"a usable object is used", [](auto& t, auto&) { t.AddTarget("lever", false, 1); }, {"L+"}, "use lever", ""},
        {"an actor to deal with is approached", [](auto& t, auto&) { t.AddTarget("guard", true, 0)->talks = true; },
         {"L+"}, "approach guard", ""},
        {"right without an indicator casts at once", [](auto&, auto& h) { h.activeSpell = &instantSpell; }, {"R+", "R-"},
         "cast - ground nav", ""},
        {"releasing right casts along the route", [](auto&, auto& h) { h.activeSpell = &pathSpell; }, {"R+", ".", "R-"},
         "cast - ground nav route 5", ""},
        {"an indicator off the network casts nothing", [](auto&, auto& h) {
             h.activeSpell = &pathSpell;
             h.currentCell = nullptr;
         },
         {"R+", "R-"}, "", ""},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeroScene scene;
        scene.CursorAt({50.0f, 0.0f, 50.0f});
        if (c.setup) c.setup(scene, *scene.hero);
        Play(scene.location, c.frames);
        EXPECT_EQ(scene.Orders(), c.orders);
        EXPECT_EQ(guiManager.cursor, c.cursor);
    }
}

TEST(HeroControl, CooldownsFollowTheOrders) {
    HeroScene scene;
    Location& location = scene.location;
    scene.CursorAt({50.0f, 0.0f, 50.0f});
    scene.AddTarget("crate", false, 8);
    Play(location, {"L+"});
    // The attack raises both; hovering an attackable target keeps attackCooldown at 3 or more.
    EXPECT_FLOAT_EQ(location.attackCooldown, 5.0f);
    EXPECT_FLOAT_EQ(location.useCooldown, 0.6f);
    Play(location, {"L-", "."});
    EXPECT_FLOAT_EQ(location.attackCooldown, 4.9f);
    EXPECT_FLOAT_EQ(location.useCooldown, 0.5f);
}

TEST(HeroControl, CtrlRunsAndTheRouteIsShownWhileRightIsHeld) {
    static PathSpell pathSpell(6);
    HeroScene scene;
    Location& location = scene.location;
    RecordingHero* hero = scene.hero;
    hero->activeSpell = &pathSpell;
    scene.CursorAt({50.0f, 0.0f, 50.0f});
    Play(location, {"C+ R+"});
    EXPECT_TRUE(hero->runMode);
    EXPECT_EQ(location.spellRange, 6);
    EXPECT_FALSE(location.routePoints.empty());
    EXPECT_FLOAT_EQ(location.routeStart.x, hero->position.x);
    {
        // The location draws the route as the spell's ribbon: a pair of crossed quads a segment.
        NullDevice nd;
        ScopedValue<RenderDevice*> deviceInUse{renderDevice, nd.device.get()};
        SharedVertexBuffers buffers{*nd.device, SharedVertexBuffers::kShared};
        nd.backend->trace.clear();
        hero->activeSpell->DrawIndicator(location.routePoints, location.routeStart, location.routeEnd, 0, &location);
        int segments = 0;
        for (const std::string& line : nd.backend->trace)
            segments += line.rfind("draw type=4 ", 0) == 0 && line.find("vertices=8 indices=12") != std::string::npos;
        EXPECT_GE(segments, 1);
        EXPECT_LE(segments, static_cast<int>(location.routePoints.size()) - 1);
    }
    Play(location, {"C- R-"});
    EXPECT_FALSE(hero->runMode);
    EXPECT_EQ(location.spellRange, 0);
}

TEST(HeroControl, LeavingAnAreaForTheNetworkTakesTwoLegs) {
    // The hero stands on a walkable area of its own (a floor over x 0 .. 40, z 0 .. 20); a click on
    // the network walks to the area's border first and then on to the clicked point.
    HeroScene scene;
    RecordingHero* hero = scene.hero;
    area_test::Grid floor = area_test::MakeGrid({".."}, 20.0f);
    hero->position = {10.0f, 0.0f, 10.0f};
    hero->currentArea = floor.area.get();
    scene.CursorAt({75.0f, 0.0f, 75.0f});
    Play(scene.location, {"L+"});
    ASSERT_EQ(hero->ownLog.size(), 1u);
    EXPECT_NE(hero->ownLog[0].find(" area 60"), std::string::npos) << hero->ownLog[0];
    EXPECT_EQ(hero->move.stateFlags & 0x20, 0x20u);
    EXPECT_EQ(hero->move.moveKind, 0x20000u);
    EXPECT_NE(hero->move.finalCellId, -1) << "the second leg ends on a cell";
}

// The first leg ends where the hero's area is nearest to the network's point found for the area's
// border point, not nearest to the clicked point: here the network is open only beyond the area's
// far side (and under the cursor), so the hero leaves by the far side.
TEST(HeroControl, TheFirstLegLeavesTheAreaWhereTheNetworkIsOpen) {
    HeroScene scene;
    RecordingHero* hero = scene.hero;
    // A floor of three by two cells of 20 over x 0 .. 60, z 0 .. 40.
    area_test::Grid floor = area_test::MakeGrid({"...", "..."}, 20.0f);
    hero->position = {30.0f, 0.0f, 20.0f};
    hero->currentArea = floor.area.get();
    const Vec3 clicked = {90.0f, 0.0f, -90.0f};
    NavQuad* underCursor = scene.QuadAt(clicked);
    ASSERT_NE(underCursor, nullptr);
    NavigationMap& map = *scene.location.navigationMap;
    int open = 0;
    for (NavCell* cell : map.cells) {
        if (!cell) continue;
        for (NavQuad* quad : cell->quads) {
            const bool keep = quad == underCursor || quad->centre.z > 50.0f;
            quad->SetBlocked(keep ? 0 : 1);
            open += keep;
        }
    }
    ASSERT_GT(open, 1);
    scene.CursorAt(clicked);
    ASSERT_EQ(map.lastQuad, underCursor);
    Play(scene.location, {"L+"});
    // The border point nearest the click lies on the near side (z 0); the open network nearest that
    // point lies beyond z 50, and the area's border nearest to it is the far side (z 40).
    EXPECT_EQ(scene.Orders(), "walk 50 40 area 60");
    EXPECT_EQ(hero->move.finalCellId, underCursor->PackedId()) << "the second leg ends at the click";
}

// The pointer picks an item with its pick radius (radius3, the definition's third "radius" value),
// not its smaller body radius: a click whose ray passes 8 units beside the item's middle uses it when
// that radius reaches the ray, and walks to the ground under the cursor when it does not.
TEST(HeroControl, AClickPicksAnItemWithinItsPickRadius) {
    struct Case {
        const char* what;
        float radius2, radius3;
        const char* orders;
    };
    const Case cases[] = {
        {"the pick radius reaches the ray", 2.0f, 12.0f, "use bottle"},
        {"only the body radius would", 12.0f, 4.0f, "walk 50 50 cell 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeroScene scene;
        Location& location = scene.location;
        scene.CursorAt({50.0f, 0.0f, 50.0f});
        // The ray from the eye through the ground point under the cursor, as the view gives it.
        const Vec3& eye = location.camera.eye;
        location.cursorFarPoint = {2.0f * 50.0f - eye.x, -eye.y, 2.0f * 50.0f - eye.z};
        auto* bottle = new Item;
        bottle->ownName = "bottle";
        bottle->position = {58.0f, 0.0f, 50.0f};
        bottle->radius2 = c.radius2;
        bottle->radius3 = c.radius3;
        bottle->model = new ModelNode;
        bottle->model->owner = bottle;
        bottle->model->boundCenter = {58.0f, 5.0f, 50.0f};
        bottle->model->boundHeight = 10.0f;
        location.dynamicObjects->Add(bottle, true);
        location.dynamicObjects->passLists[0].push_back(bottle);  // drawn this frame
        Play(location, {"L+"});
        EXPECT_EQ(scene.Orders(), c.orders);
    }
}

TEST(HeroControlFilters, HostileAndInteractionTargets) {
    RecordingHero hero;
    Target crate("crate", false, 8), guard("guard", true, 0), hidden("hidden", false, 8);
    hidden.alpha = 0;
    EXPECT_TRUE(AcceptHostileTarget(&crate, &hero));
    EXPECT_TRUE(AcceptHostileTarget(&guard, &hero));  // the recording hero is hostile to every actor
    EXPECT_FALSE(AcceptHostileTarget(&hidden, &hero));
    EXPECT_TRUE(AcceptInteractionTarget(&crate, nullptr));
    EXPECT_FALSE(AcceptInteractionTarget(&guard, nullptr));
    guard.talks = true;
    EXPECT_TRUE(AcceptInteractionTarget(&guard, nullptr));
    EXPECT_FALSE(AcceptInteractionTarget(&hidden, nullptr));
}

}  // namespace
}  // namespace hero_test
