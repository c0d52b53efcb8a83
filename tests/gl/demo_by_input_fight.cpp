// The guardian called after the intro, and steps 8 .. 10 of the demo played by mouse and keys: the
// guardian sent away and called back, a spell, the first fight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "gl/demo_by_input.h"
#include "gui/places/gui_object.h"
#include "gui/widgets/gui_widget_list.h"
#include "gui/windows/gui_window.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "screens/windows/gui_info.h"
#include "world/location/location.h"

namespace demo_by_input {

namespace {

// The guardian stands near enough to be seen beside the hero.
constexpr float kBesideTheHero = 200.0f;

// Whether the actor shows in the location, and how far from the hero.
bool InTheLocation(const Actor* actor) {
    if (!actor || !Here() || !Here()->dynamicObjects) return false;
    for (const DynamicObject* object : Here()->dynamicObjects->objects)
        if (object == actor) return true;
    return false;
}

// The nearest living enemy (of the enemies' sides) that shows in the location.
Actor* NearestEnemy() {
    Actor* hero = Hero();
    Actor* nearest = nullptr;
    if (!hero || !Here() || !Here()->dynamicObjects) return nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor || actor == hero || actor->IsDead() || !(actor->GetSide() & kSideEnemyGroup)) continue;
        if (!nearest || GroundDistance(actor->position, hero->position) < GroundDistance(nearest->position, hero->position))
            nearest = actor;
    }
    return nearest;
}

// The actor of that id while the location holds it: a dead body fades and is gone.
Actor* Present(int32_t id) {
    return Here() && Here()->dynamicObjects ? AsActor(Here()->dynamicObjects->FindById(id, 0)) : nullptr;
}

// The height of a HUD bar's filling as drawn, in pixels.
float BarHeight(InputDriver& d, const char* bar) {
    const auto full = d.DrawnPicture("main", bar, "full");
    return full ? full->height : 0.0f;
}

// The mean colour of a round button's ring: the pixels inside the ring picture's circle and outside
// the face's, but for those where the cursor's picture (right of and below its spot) lies in either
// of two screenshots.
struct RingColour {
    double mean[3] = {0, 0, 0};
    int pixels = 0;
    // How far the brightest channel lies above the darkest: near 0 for a grey.
    double Spread() const { return std::max({mean[0], mean[1], mean[2]}) - std::min({mean[0], mean[1], mean[2]}); }
};

RingColour RingMean(const InputDriver::Picture& shot, const InputDriver::Rect& ring, const InputDriver::Rect& face,
                    const int mouseA[2], const int mouseB[2]) {
    const float cx = ring.left + ring.width * 0.5f, cy = ring.top + ring.height * 0.5f;
    // A pixel in from each edge, for the filtered edges.
    const float outer = ring.width * 0.5f - 1.0f, inner = face.width * 0.5f + 1.0f;
    RingColour colour;
    for (int y = std::max(0, static_cast<int>(ring.top)); y < std::min(shot.height, static_cast<int>(ring.top + ring.height)); ++y)
        for (int x = std::max(0, static_cast<int>(ring.left)); x < std::min(shot.width, static_cast<int>(ring.left + ring.width)); ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            const float r = std::sqrt(dx * dx + dy * dy);
            const auto underCursor = [&](const int* m) { return x >= m[0] - 1 && y >= m[1] - 1 && x < m[0] + 32 && y < m[1] + 32; };
            if (r < inner || r > outer || underCursor(mouseA) || underCursor(mouseB)) continue;
            const uint32_t pixel = shot.rgb[static_cast<size_t>(y) * shot.width + x];
            for (int channel = 0; channel < 3; ++channel) colour.mean[channel] += (pixel >> (8 * (2 - channel))) & 0xFF;
            ++colour.pixels;
        }
    for (double& mean : colour.mean) mean /= std::max(1, colour.pixels);
    return colour;
}

// The HUD's opaque buttons in the bottom-left corner: nothing the world draws may show on them.
constexpr const char* kOpaqueHudButtons[] = {"inventory", "questLog"};

// Whether a pixel differs between two screenshots by more than filtering noise in any colour.
bool PixelDiffers(const InputDriver::Picture& a, const InputDriver::Picture& b, int x, int y) {
    constexpr int kTolerance = 2;
    const uint32_t p = a.rgb[static_cast<size_t>(y) * a.width + x];
    const uint32_t q = b.rgb[static_cast<size_t>(y) * b.width + x];
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > kTolerance)
            return true;
    return false;
}

// The pixels inside a widget's drawn place (a few pixels in from its edge, where the face is opaque)
// that differ between two screenshots; -1 when the mouse rests there in either, as a hover may
// change the face.
int ChangedPixels(const InputDriver::Picture& a, const InputDriver::Picture& b, const InputDriver::Rect& r,
                  const int mouseA[2], const int mouseB[2]) {
    constexpr int kInset = 3;
    const int x0 = static_cast<int>(r.left) + kInset, y0 = static_cast<int>(r.top) + kInset;
    const int x1 = static_cast<int>(r.left + r.width) - kInset, y1 = static_cast<int>(r.top + r.height) - kInset;
    const auto inside = [&](const int* m) {
        return m[0] >= x0 - kInset && m[0] < x1 + kInset && m[1] >= y0 - kInset && m[1] < y1 + kInset;
    };
    if (inside(mouseA) || inside(mouseB)) return -1;
    int changed = 0;
    for (int y = std::max(y0, 0); y < std::min({y1, a.height, b.height}); ++y)
        for (int x = std::max(x0, 0); x < std::min({x1, a.width, b.width}); ++x)
            if (PixelDiffers(a, b, x, y)) ++changed;
    return changed;
}

// The bare pixels of the HUD's panel (a few pixels away from every widget's drawn place and from
// the cursor's picture in either screenshot) and how many of them differ between two screenshots.
struct PanelChange {
    int compared = 0;
    int changed = 0;
};

PanelChange BarePanelChange(const InputDriver::Picture& a, const InputDriver::Picture& b, const InputDriver::Rect& panel,
                            const GUIWindow& hud, const int mouseA[2], const int mouseB[2]) {
    constexpr int kMargin = 4;  // text shadows and filtered edges reach a little beyond a widget
    constexpr int kCursor = 32;
    std::vector<InputDriver::Rect> covered;
    for (const GUIWidgetList* list : {&hud.widgets, &hud.dynamicWidgets})
        for (const GUIObject* widget : list->widgets) covered.push_back(InputDriver::DrawnRectOf(*widget));
    for (const int* mouse : {mouseA, mouseB})
        covered.push_back({static_cast<float>(mouse[0]), static_cast<float>(mouse[1]), kCursor, kCursor});
    const auto bare = [&](int x, int y) {
        for (const InputDriver::Rect& r : covered)
            if (x >= r.left - kMargin && x < r.left + r.width + kMargin && y >= r.top - kMargin && y < r.top + r.height + kMargin)
                return false;
        return true;
    };
    PanelChange change;
    const int x0 = std::max(0, static_cast<int>(panel.left)), y0 = std::max(0, static_cast<int>(panel.top));
    const int x1 = std::min({static_cast<int>(panel.left + panel.width), a.width, b.width});
    const int y1 = std::min({static_cast<int>(panel.top + panel.height), a.height, b.height});
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!bare(x, y)) continue;
            ++change.compared;
            if (PixelDiffers(a, b, x, y)) ++change.changed;
        }
    return change;
}

// The notices the info window shows, one a line (it draws nothing, memo and frame, without one).
std::string InfoNotices(InputDriver& d) {
    std::string notices;
    if (const auto* info = dynamic_cast<const GUIInfo*>(d.Shown("info")))
        for (const GUIInfo::InfoLine& line : info->lines) notices += std::string(line.text ? line.text : "") + "\n";
    return notices;
}

}  // namespace

// After the intro: the guardian by the entry joins the hero as its helper and leaves at once; the
// info window tells of it until the HUD's helper button, clicked, calls the guardian to the hero's
// side.
void CallTheGuardian(InputDriver& d) {
    Actor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(d.FramesUntil([&] { return hero->helpers[0] != nullptr; }, 300))
        << "the guardian did not join the hero as its helper";
    Actor* guardian = hero->helpers[0];
    EXPECT_TRUE(d.FramesUntil([&] { return !InTheLocation(guardian); }, 300))
        << "the guardian did not leave when it joined the hero; it stands "
        << GroundDistance(guardian->position, hero->position) << " from the hero";
    const std::string kGuardianNotice = "The guardian serves you";
    EXPECT_NE(InfoNotices(d).find(kGuardianNotice), std::string::npos)
        << "the info window shows \"" << InfoNotices(d) << "\"";
    // Resting on the helper button tells what a click does.
    ASSERT_TRUE(d.MoveToWidget("main", "helper0"));
    d.Frames(3);
    EXPECT_EQ(d.InfoText(), "Call the guardian") << "the helper button's hint while the guardian is away";
    ASSERT_TRUE(d.ClickWidget("main", "helper0", 1, 5));
    EXPECT_TRUE(d.FramesUntil(
        [&] { return InTheLocation(guardian) && GroundDistance(guardian->position, hero->position) < kBesideTheHero; }, 300))
        << "the helper button did not call the guardian";
    EXPECT_EQ(InfoNotices(d).find(kGuardianNotice), std::string::npos)
        << "the notice stayed after the helper button was used";
}

// 8. The guardian: the HUD's helper buttons send it away and call it back; a weapon switch shows the
// wielded weapon, and hovering it shows its description.
void SendAwayAndCallTheGuardian(InputDriver& d) {
    Actor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    // The guardian, called when the game began, follows the hero.
    Actor* guardian = hero->helpers[0];
    ASSERT_NE(guardian, nullptr) << "the guardian is not the hero's helper";
    const auto beside = [&] {
        return InTheLocation(guardian) && GroundDistance(guardian->position, hero->position) < kBesideTheHero;
    };
    EXPECT_TRUE(d.FramesUntil(beside, 600)) << "the guardian does not follow the hero: it stands "
                                            << GroundDistance(guardian->position, hero->position) << " away";
    // Resting on the helper button tells what a click does.
    ASSERT_TRUE(d.MoveToWidget("main", "helper0"));
    d.Frames(3);
    EXPECT_EQ(d.InfoText(), "Send the guardian away") << "the helper button's hint while the guardian is here";
    const auto button = d.DrawnRect("main", "helper0");
    ASSERT_TRUE(button.has_value());
    d.Screenshot("08_guardian_here");

    // A click sends it away: it sinks and leaves the location.
    ASSERT_TRUE(d.ClickWidget("main", "helper0", 1, 5));
    EXPECT_TRUE(d.FramesUntil([&] { return !InTheLocation(guardian); }, 300))
        << "the helper button did not send the guardian away; it stands "
        << GroundDistance(guardian->position, hero->position) << " from the hero";
    d.MoveTo(button->CentreX() + 60, button->CentreY() - 80, 3);
    ASSERT_TRUE(d.MoveToWidget("main", "helper0"));
    d.Frames(3);
    EXPECT_EQ(d.InfoText(), "Call the guardian") << "the helper button's hint while the guardian is away";
    const InputDriver::Picture away = InputDriver::ReadPicture(d.Screenshot("08_guardian_away"));
    const int mouseAway[2] = {d.MouseX(), d.MouseY()};

    // A second click calls it back: it rises beside the hero and follows again.
    ASSERT_TRUE(d.ClickWidget("main", "helper0", 1, 5));
    EXPECT_TRUE(d.FramesUntil(beside, 300)) << "the helper button did not call the guardian back";
    d.Frames(30);
    EXPECT_TRUE(InTheLocation(guardian)) << "the called guardian left again";

    // The ring round the guardian's face tells where it is: grey while it is away, coloured by its
    // life once it is back. The face in the middle stays the same (it blinks only until the button
    // is first used), so only the ring is compared, in the step's last screenshot.
    const auto ring = d.DrawnPicture("main", "helper0", "much");
    const auto face = d.DrawnPicture("main", "helper0", "face_on");
    ASSERT_TRUE(ring && face) << "the helper button has no health ring or no face";
    const auto lookAtTheRing = [&](const std::filesystem::path& shot) {
        const InputDriver::Picture back = InputDriver::ReadPicture(shot);
        const int mouseBack[2] = {d.MouseX(), d.MouseY()};
        const RingColour awayRing = RingMean(away, *ring, *face, mouseAway, mouseBack);
        const RingColour backRing = RingMean(back, *ring, *face, mouseAway, mouseBack);
        ASSERT_GT(awayRing.pixels, 0) << "the ring round the face is hidden";
        std::printf("the helper ring: away %.0f %.0f %.0f, back %.0f %.0f %.0f\n", awayRing.mean[0], awayRing.mean[1],
                    awayRing.mean[2], backRing.mean[0], backRing.mean[1], backRing.mean[2]);
        double change = 0;
        for (int channel = 0; channel < 3; ++channel) change += std::abs(awayRing.mean[channel] - backRing.mean[channel]);
        EXPECT_GT(change, 60.0) << "the helper button's ring looks the same with the guardian away and back";
        EXPECT_LT(awayRing.Spread(), 30.0) << "the helper button's ring is not grey while the guardian is away";
        EXPECT_GT(backRing.Spread(), 60.0)
            << "the helper button's ring is grey, not green, yellow or red, once the guardian is back";
    };

    // The weapon switch of the set in hand shows its weapon; resting on it describes the weapon.
    int set = hero->ActiveHandSet();
    if (set < 0 || !hero->HandSetWeapon(set)) set = hero->HandSetWeapon(0) ? 0 : 1;
    Item* weapon = hero->HandSetWeapon(set);
    if (!weapon) {
        // Only the inventory step (7) puts a weapon into the hands; played without it, there is none.
        std::printf("the hero wields no weapon: the weapon switch is not looked at\n");
        lookAtTheRing(d.Screenshot("08_guardian"));
        return;
    }
    const std::string switchName = set == 0 ? "hands0" : "hands1";
    ASSERT_TRUE(d.ClickWidget("main", switchName, 1, 5));
    EXPECT_EQ(hero->ActiveHandSet(), set) << "a click on the weapon switch did not take that set in hand";
    ASSERT_TRUE(d.MoveToWidget("main", switchName));
    d.Frames(3);
    const std::string description = d.InfoText();
    std::printf("resting on the weapon switch shows: %s\n", description.c_str());
    EXPECT_FALSE(description.empty()) << "resting on the weapon switch shows no description";
    EXPECT_EQ(description.find("not found"), std::string::npos) << description;
    EXPECT_NE(weapon->guiObject, nullptr) << "the wielded weapon has no picture for the switch to show";
    lookAtTheRing(d.Screenshot("08_guardian"));
}

// 9. Magic: a spell chosen in the magic book is cast with the right button on an enemy; the mana falls.
void CastASpell(InputDriver& d) {
    Actor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(d.ClickWidget("main", "magic", 1, 10));
    ASSERT_TRUE(d.FramesUntil([&] { return d.Shown("magics") != nullptr; }, 30))
        << "the magic button did not open the magic book; " << d.ShownNames();
    const auto icon = d.MagicIcon(0);
    ASSERT_TRUE(icon.has_value()) << "the magic book shows no spell";
    d.ClickAt(icon->CentreX(), icon->CentreY(), 1, 10);
    EXPECT_EQ(d.Shown("magics"), nullptr) << "a click on a spell did not close the book; " << d.ShownNames();
    ASSERT_NE(hero->activeSpell, nullptr) << "a click on a spell in the book did not choose it";
    const float manaBefore = BarHeight(d, "mana");
    ASSERT_GT(manaBefore, 0.0f) << "the mana bar shows no mana";
    const Actor* nearest = NearestEnemy();
    ASSERT_NE(nearest, nullptr) << "no enemy in the demo";
    int32_t target = nearest->id;
    // The right button casts at the enemy where it shows, until the spell has gone off. One the
    // guardian kills first gives way to the nearest left; one out of the spell's reach (a right click
    // on it starts no cast) is walked towards, a step at a time.
    int tries = 0;
    EXPECT_TRUE(d.FramesUntil(
        [&] {
            if (BarHeight(d, "mana") < manaBefore) return true;
            Actor* enemy = Present(target);
            if (!enemy || enemy->IsDead()) {
                enemy = NearestEnemy();
                if (!enemy) return false;
                target = enemy->id;
            }
            if (hero->actionState & Actor::kActionCasting) return false;
            if (++tries % 4 == 0 && (hero->actionState & Actor::kActionIdle) &&
                GroundDistance(hero->position, enemy->position) > 60.0f) {
                StepTowards(d, enemy->position);
                d.Frames(20);
            } else {
                d.ClickWorld(Above(enemy->position), 3);
            }
            return false;
        },
        900))
        << "a right click on the enemy with a spell chosen did not use mana";
    std::printf("the mana bar fell from %.0f to %.0f pixels\n", manaBefore, BarHeight(d, "mana"));
}

// 10. A fight: the first enemy fought to its death by clicks alone. (The kit is drunk in step 13: the
// kills of this fight lift the hero through levels, and each new level gives him his whole life again.)
void FightTheFirstEnemy(InputDriver& d) {
    Actor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    const Actor* nearest = NearestEnemy();
    ASSERT_NE(nearest, nullptr) << "no enemy left to fight";
    const int32_t target = nearest->id;
    const std::optional<int> enemies = d.HudNumber("enemies");
    ASSERT_TRUE(enemies.has_value()) << "the HUD shows no enemy count: \"" << d.Text("main", "enemies") << "\"";
    // The fallen the shaman may raise meanwhile, who count again.
    std::vector<int32_t> fallen;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (Actor* actor = AsActor(object); actor && actor->IsDead() && (actor->GetSide() & kSideEnemyGroup))
            fallen.push_back(actor->id);
    const auto raised = [&] {
        int count = 0;
        for (const int32_t id : fallen)
            if (Actor* actor = Present(id); actor && !actor->IsDead()) ++count;
        return count;
    };
    // The HUD before the fight, to compare its opaque buttons with once the enemy lies dead nearby.
    const int mouseBefore[2] = {d.MouseX(), d.MouseY()};
    const InputDriver::Picture before = InputDriver::ReadPicture(d.Screenshot("10_before_fight"));
    // Left clicks on the enemy wherever it shows, until it lies dead.
    float left = 0.0f, most = 0.0f;
    const bool won = d.FramesUntil(
        [&] {
            if (Hero() != hero) return true;
            Actor* enemy = Present(target);
            if (!enemy || enemy->IsDead() || hero->IsDead()) return true;
            if (d.frames % 150 == 0)
                std::printf("frame %d: the hero has %.0f life, the enemy %.0f at %.0f\n", d.frames, hero->hitPoints,
                            enemy->hitPoints, GroundDistance(enemy->position, hero->position));
            left = enemy->hitPoints;
            most = enemy->maxHitPoints;
            if (!(hero->actionState & Actor::kActionAttacking)) d.ClickWorld(Above(enemy->position), 1);
            return false;
        },
        1500);
    ASSERT_EQ(Hero(), hero) << "the game went on without the hero; " << d.ShownNames();
    ASSERT_FALSE(hero->IsDead()) << "the hero died in the first fight";
    ASSERT_TRUE(won) << "left clicks did not kill the enemy; it has " << left << " of " << most << " life left";
    EXPECT_TRUE(d.FramesUntil([&] { return d.HudNumber("enemies") < *enemies + raised(); }, 60))
        << "the HUD's enemy count stays " << *enemies << " (" << raised() << " raised meanwhile)";
    const int mouseAfter[2] = {d.MouseX(), d.MouseY()};
    const InputDriver::Picture after = InputDriver::ReadPicture(d.Screenshot("10_fight"));
    // The fight's actors stand about the hero, under the HUD's corner too: the buttons stay as drawn.
    ASSERT_TRUE(before.width > 0 && after.width > 0) << "the screenshots around the fight could not be read";
    for (const char* name : kOpaqueHudButtons) {
        const auto rect = d.DrawnRect("main", name);
        ASSERT_TRUE(rect.has_value()) << "the HUD shows no button " << name << "; " << d.ShownNames();
        const int changed = ChangedPixels(before, after, *rect, mouseBefore, mouseAfter);
        if (changed < 0) std::printf("the mouse rests on the HUD's %s: it is not compared\n", name);
        EXPECT_LE(changed, 0) << changed << " pixels of the HUD's " << name
                              << " button differ after the fight from before it: something is drawn over the HUD";
    }
    // The HUD's backing panel hides the world: where no widget lies on it, it looks the same after the
    // fight as before, though the camera and the actors moved.
    const auto panel = d.DrawnWindowPicture("main", "back");
    ASSERT_TRUE(panel.has_value()) << "the HUD has no backing panel: the world shows through it; " << d.ShownNames();
    const PanelChange bare = BarePanelChange(before, after, *panel, *d.Shown("main"), mouseBefore, mouseAfter);
    EXPECT_GT(bare.compared, 5000) << "the HUD's widgets leave almost nothing of its panel bare";
    EXPECT_EQ(bare.changed, 0) << bare.changed << " of " << bare.compared
                               << " bare pixels of the HUD's panel differ after the fight: the world shows through";
}

}  // namespace demo_by_input
