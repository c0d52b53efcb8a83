// The HUD's bars, switches and buttons against a stub hero: the factors and pictures they show, and
// what their presses ask of the hero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/key_bindings.h"
#include "foundation/text/localisation.h"
#include "foundation/system/mouse.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "screens/hud_fixture.h"
#include "items/hero_equipment.h"
#include "items/hero_equipment_widgets.h"
#include "items/item.h"
#include "screens/hud/gui_hud_bars.h"
#include "screens/hud/gui_hud_buttons.h"
#include "screens/hud/gui_hud_switches.h"
#include "screens/widgets/gui_map.h"

namespace {

// Builds HUD elements from window text, sets values on the stub hero and reads back what the
// elements make of them: a height or width factor for how full a bar is, and a target alpha of 255
// or 0 for which picture is chosen. Presses are made by calling OnDown or OnShortcutKey directly,
// while hovering goes through the GUI manager's input with a moved mouse. Local objects lent to
// the hero or the GUI manager, such as the equipment and the memo, are detached before their test
// ends.
class HudButtonsTest : public HudTest {
protected:
    template <class T>
    T* Element(const char* subKind, const std::string& pictures, const std::string& keys = "") {
        // Each call opens a window under a new name, so a test can hold several elements at once
        // even though they share one place and size.
        GUIWindow& w = Shown(std::string("w") + std::to_string(++windowCount),
                             std::string(" (field BUTTON_GAME ") + subKind + " (name e) (pos 100 200) (size 40 100)" +
                                 pictures + keys + ")");
        // The cast also proves that the factory made the class the test expects, since a widget of
        // another class gives null too.
        auto* element = dynamic_cast<T*>(w.FindWidget("e", kGuiButtonGameKind));
        EXPECT_NE(element, nullptr) << subKind;
        return element;
    }
    // The picture has to be one of the names the element was built with, because the result of the
    // lookup is used directly.
    static float HeightOf(GUIObject* e, const char* picture) { return e->images.Find(picture)->heightFactor; }
    static int AlphaOf(GUIObject* e, const char* picture) { return e->images.Find(picture)->targetAlpha; }
    int windowCount = 0;
};

TEST_F(HudButtonsTest, TheFactoryKnowsTheSubKindsOfThisHud) {
    for (const char* word : {"LIFE_BAR", "MANA_BAR", "BELIEF_BAR", "STAMINA_BAR", "LEVEL_BAR", "RUN_SWITCH",
                             "WEAPON_SWITCH", "ADD_POINT", "ZOOM_MAP", "DEFAULT_KEYS"}) {
        auto element = CreateHudButton(word);
        ASSERT_NE(element, nullptr) << word;
        EXPECT_TRUE(element->kindBits & kGuiButtonGameKind);
        EXPECT_TRUE(element->kindBits & kGuiButtonExKind);
    }
    // Lower case does not match, and an unknown, empty or null word gives no element.
    for (const char* word : {"life_bar", "magic", "skill_tree", "", "NONE"}) EXPECT_EQ(CreateHudButton(word), nullptr);
    EXPECT_EQ(CreateHudButton(nullptr), nullptr);
    EXPECT_FALSE(CreateHudButton("LIFE_BAR")->autoImages);
    EXPECT_TRUE(CreateHudButton("ADD_POINT")->autoImages);
}

TEST_F(HudButtonsTest, BarsFillWithTheHerosValues) {
    auto* life = Element<GUILifeBar>("LIFE_BAR", Picture("img", "full"));
    auto* mana = Element<GUIManaBar>("MANA_BAR", Picture("img", "full"));
    auto* level = Element<GUILevelBar>("LEVEL_BAR", Picture("img", "full"));
    // This bar reads helper slot 1, which stays empty, so it has to remain at 0 while the hero's
    // own level bar changes.
    auto* helperLevel = Element<GUILevelBar>("LEVEL_BAR", Picture("img", "full"), " (helper 1)");
    // The factors are the value over its maximum, held within 0 and 1. In the first row life is 50
    // / 100 = 0.5, mana 10 / 40 = 0.25 and level (750 - 500) / (1000 - 500) = 0.5. In the third
    // row the experience lies below the level's start, which would give -1 and has to show as 0.
    const struct {
        const char* what;
        float hp, hpMax, mp, mpMax;
        int exp, start, next;
        float life, mana, level;
    } cases[] = {
        {"half", 50, 100, 10, 40, 750, 500, 1000, 0.5f, 0.25f, 0.5f},
        {"over the maximum is full", 130, 100, 50, 40, 1500, 500, 1000, 1, 1, 1},
        {"no maximum is empty", 50, 0, 10, 0, 0, 500, 1000, 0, 0, 0},
        // At the level cap the span is 0: full once the level is passed, else empty.
        {"level cap passed", 1, 100, 0, 40, 600, 500, 500, 0.01f, 0, 1},
        {"level cap reached", 1, 100, 0, 40, 500, 500, 500, 0.01f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hero.hitPoints = c.hp, hero.maxHitPoints = c.hpMax, hero.mana = c.mp, hero.maxMana = c.mpMax;
        hero.experience = c.exp, hero.levelStartExperience = c.start, hero.nextLevelExperience = c.next;
        // The casts give the list a single element type, which a braced list in a range-based for
        // needs when the bars are of different classes.
        for (GUIObject* e : {static_cast<GUIObject*>(life), static_cast<GUIObject*>(mana),
                             static_cast<GUIObject*>(level), static_cast<GUIObject*>(helperLevel)})
            e->Render();
        EXPECT_FLOAT_EQ(HeightOf(life, "full"), c.life);
        EXPECT_FLOAT_EQ(HeightOf(mana, "full"), c.mana);
        EXPECT_FLOAT_EQ(HeightOf(level, "full"), c.level);
        EXPECT_FLOAT_EQ(HeightOf(helperLevel, "full"), 0.0f);  // the helper slot is empty
    }
    // Without a hero every bar shows 0.
    location->hero = nullptr;
    // The last row left this bar at 0.01, so a 0 here has to come from the new render.
    life->Render();
    EXPECT_FLOAT_EQ(HeightOf(life, "full"), 0.0f);
}

TEST_F(HudButtonsTest, BeliefAndStaminaChooseTheirPictures) {
    auto* belief = Element<GUIBeliefBar>("BELIEF_BAR", Picture("img", "enough") + Picture("img", "low", 8));
    auto* stamina = Element<GUIStaminaBar>("STAMINA_BAR",
                                          Picture("img", "much") + Picture("img", "mid", 8) + Picture("img", "low", 16));
    hero.maxBelief = 200;
    // Only a hero with knowsDemon set can get the "low" picture: at 50 of 200 it shows "low" and
    // at 100 "enough". Without the flag even a belief of 0 shows "enough".
    const struct {
        bool demon;
        float belief;
        int enough, low;
    } beliefs[] = {{false, 50, 255, 0}, {true, 50, 0, 255}, {true, 100, 255, 0}, {false, 0, 255, 0}};
    for (const auto& c : beliefs) {
        // Adding 1000 for the demon rows keeps the two rows with belief 50 apart in a failure
        // message, as 50 and 1050.
        SCOPED_TRACE(c.belief + (c.demon ? 1000 : 0));
        hero.knowsDemon = c.demon;
        hero.belief = c.belief;
        belief->Render();
        EXPECT_EQ(AlphaOf(belief, "enough"), c.enough);
        EXPECT_EQ(AlphaOf(belief, "low"), c.low);
        const char* shown = c.enough ? "enough" : "low";
        EXPECT_FLOAT_EQ(belief->images.Find(shown)->widthFactor, c.belief / 200);  // horizontal by default
    }

    hero.maxStamina = 1000;
    // With a maximum of 1000 the rows pin the lower edge of "mid": 121 still shows it and 120 is
    // already "low". At 0 no picture is shown at all.
    const struct {
        float stamina;
        const char* shown;  // null: none
    } staminas[] = {{500, "much"}, {320, "mid"}, {121, "mid"}, {120, "low"}, {1, "low"}, {0, nullptr}};
    for (const auto& c : staminas) {
        SCOPED_TRACE(c.stamina);
        hero.stamina = c.stamina;
        stamina->Render();
        // One bar serves every row, so all three names are checked: a picture left on from the row
        // before would fail.
        for (const char* name : {"much", "mid", "low"}) {
            const bool on = c.shown && std::string(c.shown) == name;
            EXPECT_EQ(AlphaOf(stamina, name), on ? 255 : 0) << name;
            if (on) {
                EXPECT_FLOAT_EQ(HeightOf(stamina, name), c.stamina / 1000);
            }
        }
    }
}

TEST_F(HudButtonsTest, SwitchesFollowAndChangeTheHero) {
    const std::string pictures = Picture("img", "on") + Picture("img", "off", 8) + Picture("img", "on_over", 16) +
                                 Picture("img", "off_over", 24) + Picture("img", "disable", 32);
    auto* run = Element<GUIRunSwitch>("RUN_SWITCH", pictures);
    // Joins the names of all the pictures at full alpha, so two shown at once would read as
    // "onoff" and none as an empty text, and both fail the comparison.
    const auto shown = [&] {
        std::string name;
        for (const char* n : {"on", "off", "on_over", "off_over", "disable"})
            if (AlphaOf(run, n) == 255) name += n;
        return name;
    };
    EXPECT_EQ(shown(), "off");
    run->OnDown();
    EXPECT_EQ(hero.runWish, 1);
    run->Render();
    EXPECT_EQ(shown(), "on");
    // No input runs here, so the hover flag is set by hand and OnChangeOver is called to choose
    // the picture again.
    run->over = true;
    run->OnChangeOver();
    EXPECT_EQ(shown(), "on_over");
    // The switch is still hovered, which shows that the disabled picture wins over the hover one.
    run->SetEnabled(false, true);
    run->OnChangeOver();
    EXPECT_EQ(shown(), "disable");
    // A switch without the picture of its state shows none.
    auto* bare = Element<GUIRunSwitch>("RUN_SWITCH", Picture("img", "on") + Picture("img", "off", 8));
    // The hero's run wish is still 1 from the press above, but Render has not been called on this
    // switch, and it is expected to stand at "off".
    EXPECT_EQ(AlphaOf(bare, "off"), 255);
    bare->over = true;
    bare->OnChangeOver();
    EXPECT_EQ(AlphaOf(bare, "off"), 0) << "\"off_over\" has no picture";
    EXPECT_EQ(AlphaOf(bare, "on"), 0);

    // "hands" is clamped to the two sets; a press switches the living hero and shows the set.
    auto* weapons = Element<GUIWeaponSwitch>("WEAPON_SWITCH", Picture("img", "_empty") + Picture("img", "on", 8) +
                                                                  Picture("img", "off", 16),
                                             " (hands 7)");
    EXPECT_EQ(weapons->hands, 1);
    // The equipment is linked to a tab control, to the hero and to a visible state, so that a
    // change of set made by the switch can be seen in the tabs as well as in the hero.
    HeroEquipment equipment;
    HandSetTabControl tabs;  // the shown window's tabs follow the set
    equipment.tcHands = &tabs;
    equipment.actor = &hero;
    equipment.visible = true;
    hero.equipment = &equipment;
    hero.activeHandSet = 0;
    // Emptying the trace leaves only the draws of the next render to be counted.
    nd.backend->trace.clear();
    weapons->Render();
    ASSERT_EQ(Draws().size(), 2u);  // the frame and "off": set 1 is not the one in hand
    // The texture coordinate tells which picture was drawn last.
    EXPECT_NEAR(Last()[0].u, weapons->images.Find("off")->texCoords[0], 1e-5f);
    weapons->OnDown();
    EXPECT_EQ(hero.ActiveHandSet(), 1);
    EXPECT_EQ(tabs.activeTab, 1);
    // The dead bit is added and the set put back to 0, so a shortcut that still worked would show
    // as a change to set 1.
    hero.actionState |= DestructibleObject::kActionDead;
    hero.activeHandSet = 0;
    weapons->OnShortcutKey();
    EXPECT_EQ(hero.ActiveHandSet(), 0);
    // The equipment and its tabs are local to this test, so the hero has to let go of them.
    hero.equipment = nullptr;
}

// The mouse moved over the switch's drawn place shows its hint and then the set's weapon: the first
// hand's when it is a weapon, else the second hand's.
TEST_F(HudButtonsTest, HoveringAWeaponSwitchDescribesTheSetsWeapon) {
    // The widget's text carries only the key; the memo is expected to show the string stored under
    // it.
    localStrings.Set("hint.weapons", "Second set");
    auto* weapons = Element<GUIWeaponSwitch>("WEAPON_SWITCH", Picture("img", "_empty"), " (hands 1) (hint hint.weapons)");
    GUIMemo info;
    guiManager.defaultMemo = &info;
    Item sword, shield, axe;
    sword.SetName("Sword");
    axe.SetName("Axe");
    shield.SetName("Shield");
    // The shield is left without the weapon bit, so a set with the shield in the first hand has to
    // fall through to the axe in the second.
    sword.kindMask |= kKindWeaponBit;
    axe.kindMask |= kKindWeaponBit;
    struct Case {
        // Indexed by set, then hand. The switch has hands 1, so only the second pair should matter
        // to it.
        Item* hands[2][2];
        // The positions test the edges of the drawn place: 139, 101 and 100, 200 are opposite
        // corners still inside, and x 140 is the first column outside.
        int mouseX, mouseY;
        std::vector<std::string> shown;
    };
    // The switch is drawn at x 100 .. 139, y 101 .. 200 (its place counts up from the bottom).
    const Case cases[] = {
        {{{nullptr, nullptr}, {&sword, &axe}}, 120, 150, {"Second set", "Sword"}},
        {{{nullptr, nullptr}, {&shield, &axe}}, 139, 101, {"Second set", "Axe"}},
        {{{&sword, nullptr}, {&shield, nullptr}}, 100, 200, {"Second set"}},  // the other set's weapon is not shown
        {{{nullptr, nullptr}, {&sword, nullptr}}, 140, 150, {}},              // beside the switch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mouseX << ", " << c.mouseY);
        for (int set = 0; set < 2; ++set)
            for (int hand = 0; hand < 2; ++hand) hero.handSets[set][hand] = c.hands[set][hand];
        // Lines kept from the row before would otherwise be counted again.
        info.ClearText();
        mouse.x = c.mouseX;
        mouse.y = c.mouseY;
        guiManager.mouseFree = guiManager.keysFree = true;
        guiManager.HandleInput();
        ASSERT_EQ(weapons->over, !c.shown.empty());
        std::vector<std::string> shown;
        for (const MemoKeptText& kept : info.keptTexts) shown.push_back(kept.text);
        // Resizing could also lengthen the list with empty texts, so a list that is too short is
        // caught first.
        ASSERT_GE(shown.size(), c.shown.size());
        shown.resize(c.shown.size());  // the lines of the weapon's other parts follow its name
        EXPECT_EQ(shown, c.shown);
    }
    for (auto& set : hero.handSets) set[0] = set[1] = nullptr;
    // The mouse leaves the switch while the memo is still attached; only then is the memo, a local
    // object, taken from the GUI manager.
    mouse.x = mouse.y = -1000;
    guiManager.HandleInput();
    guiManager.defaultMemo = nullptr;
}

TEST_F(HudButtonsTest, PressesActOnTheHero) {
    // The life bar drinks a potion whatever the hero's state; the stand-in hero counts them.
    auto* life = Element<GUILifeBar>("LIFE_BAR", Picture("img", "full"));
    life->OnDown();
    life->OnShortcutKey();
    EXPECT_EQ(hero.potionsUsed, 2);

    auto* add = Element<GUIAddPointButton>("ADD_POINT", "", " (valType KNOWLEDGE)");
    // KNOWLEDGE is attribute 2. With no number after the word the helper is -1 and the points are
    // the hero's own; the loop below adds a 1 and gets helper 1.
    EXPECT_EQ(add->attribute, 2);
    EXPECT_EQ(add->helper, -1);
    hero.freePoints = 1;
    const int knowledge = hero.baseAttributes[2];
    // The button's enabled state is worked out in Render from the free points, so it is rendered
    // again after the only point is spent.
    add->Render();
    EXPECT_TRUE(add->enabled);
    add->OnDown();
    EXPECT_EQ(hero.baseAttributes[2], knowledge + 1);
    EXPECT_EQ(hero.freePoints, 0);
    add->Render();
    EXPECT_FALSE(add->enabled);
    // With no points left a direct press must change nothing, so the attribute stays one above its
    // start.
    add->OnDown();
    EXPECT_EQ(hero.baseAttributes[2], knowledge + 1);
    // ENDURANCE and VITALITY name the same attribute, 3, and an unknown word falls back to 0, as
    // STRENGTH does.
    for (const auto& [word, attribute] : std::initializer_list<std::pair<const char*, int>>{
             {"STRENGTH", 0}, {"DEXTERITY", 1}, {"ENDURANCE", 3}, {"VITALITY", 3}, {"x", 0}}) {
        auto* b = Element<GUIAddPointButton>("ADD_POINT", "", std::string(" (valType ") + word + " 1)");
        EXPECT_EQ(b->attribute, attribute) << word;
        EXPECT_EQ(b->helper, 1) << word;
    }
}

TEST_F(HudButtonsTest, ZoomButtonsFollowTheMapAndTheDevice) {
    Shown("map", " (field MAP (name map) (pos 100 300) (size 200 200))");
    // The lookup takes no argument and finds the map among the shown windows, so the map's window
    // has to be opened first.
    GUIMap* map = GUIZoomMapButton::FindMap();
    ASSERT_NE(map, nullptr);
    auto* in = Element<GUIZoomMapButton>("ZOOM_MAP", "", " (zoom IN)");
    auto* out = Element<GUIZoomMapButton>("ZOOM_MAP", "", " (zoom OUT)");
    auto* other = Element<GUIZoomMapButton>("ZOOM_MAP", "", " (zoom SIDEWAYS)");
    // An unknown zoom word falls back to zooming in.
    EXPECT_EQ(other->direction, GUIZoomMapButton::kZoomIn);
    // The presses end at a zoom of 2, the upper limit, where the next render turns off the "in"
    // button but not the "out" one.
    for (int i = 0; i < 5; ++i) in->OnDown();
    EXPECT_NEAR(map->zoom, 2.0f, 1e-4f);
    in->Render();
    out->Render();
    EXPECT_FALSE(in->enabled);
    EXPECT_TRUE(out->enabled);
    // One step out leaves the limit, and the "in" button comes back at its next render.
    out->OnShortcutKey();
    in->Render();
    EXPECT_TRUE(in->enabled);

    in->UpdateBinding();
    EXPECT_TRUE(in->visible);
    // Visibility is worked out in UpdateBinding, so it has to be called again after the value
    // changes; with 0 clip planes the button hides.
    d.maxUserClipPlanes = 0;
    in->UpdateBinding();
    EXPECT_FALSE(in->visible);
}

TEST_F(HudButtonsTest, DefaultKeysAreRestoredAtOnceWithoutAWarningText) {
    data.Write("data\\default.keys", "[pause p]\n");
    ASSERT_TRUE(keyBindings.LoadFile("data\\default.keys"));
    // The key is moved from p to f9 so that restoring the defaults makes a change that can be
    // seen.
    keyBindings.Find("pause")->SetKeyAt(KeyCode("f9"), 0);
    // The test depends on the warning text being absent: that is the case in which the defaults
    // are restored at once.
    ASSERT_EQ(localStrings.Get("msg.defKeysWarning"), nullptr);
    auto* keys = Element<GUIDefaultKeysButton>("DEFAULT_KEYS", "");
    keys->OnShortcutKey();
    EXPECT_EQ(keyBindings.Find("pause")->keys[0], KeyCode("p"));
    // The bindings are shared beyond this test, so they are emptied again.
    keyBindings.Clear();
}

}  // namespace
