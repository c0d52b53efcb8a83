// The extended button's pictures, presses, radio groups, controlled windows and cursor modes, and
// the sound button's playing state and file check. Pictures are told apart on the Null trace by
// their texture column: each state picture covers its own 8-pixel column of data\gui\btn.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "gui/manager/gui_manager.h"
#include "gui/gui_window_fixture.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/gui_screen.h"

namespace {

const char* const kStateNames[] = {"off",         "on",          "off_over",         "on_over",        "disable",
                                   "off_play",    "on_play",     "off_over_play",    "on_over_play",   "disable_play"};

// The state pictures, each in its own column of the 64-pixel-wide texture, one to a line (a
// definition line holds at most 1019 characters).
std::string StatePictures() {
    std::string text;
    int column = 0;
    for (const char* name : kStateNames) {
        text += "\n (img (name " + std::string(name) + ") (alpha 0) (def (screenSize 800 600) (coords " +
                std::to_string(column) + " 0 " + std::to_string(column + 4) + " 8) (fileName data\\gui\\btn)))";
        column += 6;
    }
    return text;
}

class GuiButtonExTest : public GuiWindowTest {
protected:
    void SetUp() override {
        GuiWindowTest::SetUp();
        RegisterGameScreenClasses();
        mouse.Reset();
        guiManager.cursorMode = 0;
    }
    void TearDown() override {
        guiManager.cursorMode = 0;
        mouse.Reset();
        GuiWindowTest::TearDown();
    }

    // A button of the kind at (x, 100) .. (x + 100, 150) with the state pictures and the keys.
    static std::string Button(const char* kind, const char* buttonName, int x, const std::string& keys = "") {
        return std::string(" (field ") + kind + " (name " + buttonName + ") (pos " + std::to_string(x) +
               " 150) (size 100 50)" + StatePictures() + " " + keys + ")";
    }

    GUIWindow& Window(const std::string& windowName, const std::string& fields) {
        GUIWindow& w = LoadWindow("(name " + windowName + ") (screenSize 800 600) (size 800 600)" + fields,
                                  windowName + ".win");
        return w;
    }

    template <class T = GUIButtonEx>
    static T* Find(GUIWindow& w, const char* buttonName) {
        return dynamic_cast<T*>(w.FindWidget(buttonName, kGuiButtonExKind));
    }

    // One frame of input for the button with the mouse over it or away, the left button held or not.
    static void Frame(GUIButtonEx& b, bool over, bool down) {
        MouseAt(over ? b.left + 10 : 790, over ? b.top + 10 : 590);
        mouse.pressed = down && !mouse.IsDown(GUIButton::kLeftButton) ? GUIButton::kLeftButton : 0;
        mouse.buttons = down ? GUIButton::kLeftButton : 0;
        b.HandleInput(true, true);
    }
    static void Click(GUIButtonEx& b) {
        Frame(b, true, true);
        Frame(b, true, false);
    }

    // The name of the one picture the button draws, known by its texture column; "" when it draws
    // none.
    std::string Drawn(GUIButtonEx& b) {
        nd.backend->trace.clear();
        b.Render();
        const size_t count = Draws().size();
        if (count == 0) return "";
        EXPECT_EQ(count, 1u);
        const float u = Last()[0].u;
        for (const char* name : kStateNames) {
            const GUIImage* picture = b.images.Find(name);
            if (picture && std::fabs(u - picture->texCoords[0]) < 1e-5f) return name;
        }
        return "?";
    }
};

TEST_F(GuiButtonExTest, ThePictureIsNamedAfterTheState) {
    GUIWindow& w = Window("w", Button("BUTTON_EX", "b", 100));
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    GUIButtonEx* b = Find(w, "b");
    ASSERT_NE(b, nullptr);
    const struct {
        bool switchMode, on, pressed, over, enabled;
        const char* suffix;
        const char* drawn;
    } cases[] = {
        {false, false, false, false, true, nullptr, "off"},
        {false, false, false, true, true, nullptr, "off_over"},
        {false, false, true, true, true, nullptr, "on_over"},    // a plain button lights while pressed over it
        {false, false, true, false, true, nullptr, "off_over"},  // pressed, the mouse gone
        {false, true, false, false, true, nullptr, "off"},       // a plain button has no state
        {true, true, false, false, true, nullptr, "on"},
        {true, true, false, true, true, nullptr, "on_over"},
        {true, false, true, true, true, nullptr, "off_over"},
        {true, true, false, false, false, nullptr, "disable"},
        {true, true, false, true, true, "play", "on_over_play"},
        {false, false, false, false, false, "play", "disable_play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn);
        b->switchMode = c.switchMode;
        b->on = c.on;
        b->pressed = c.pressed;
        b->over = c.over;
        b->enabled = c.enabled;
        b->SetImageSuffix(c.suffix, true);
        EXPECT_EQ(b->StateImageName(), c.drawn);
        EXPECT_EQ(Drawn(*b), c.drawn);
    }
    // A button that chooses its pictures itself keeps them.
    b->autoImages = false;
    b->SetImageSuffix(nullptr, true);
    EXPECT_EQ(Drawn(*b), "disable_play");
}

// The state picture shows and every other picture is hidden; a state the button has no picture for
// shows none at all, whatever showed before. The mouse moves over a button with only "off" and "on"
// pictures and a "face", and away again.
TEST_F(GuiButtonExTest, AStateWithoutAPictureShowsNone) {
    const std::string pictures =
        " (img (name off) (alpha 255) (def (screenSize 800 600) (coords 0 0 4 8) (fileName data\\gui\\btn)))"
        " (img (name on) (alpha 0) (def (screenSize 800 600) (coords 6 0 10 8) (fileName data\\gui\\btn)))"
        " (img (name face) (alpha 255) (def (screenSize 800 600) (coords 40 0 44 8) (fileName data\\gui\\btn)))";
    GUIWindow& w = Window("w", " (field BUTTON_EX (name b) (pos 100 150) (size 100 50)" + pictures + ")");
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    GUIButtonEx* b = Find(w, "b");
    ASSERT_NE(b, nullptr);
    const auto alphas = [&] {
        std::string text;
        for (const char* name : {"off", "on", "face"}) text += std::to_string(b->images.Find(name)->alpha) + " ";
        return text;
    };
    EXPECT_EQ(alphas(), "255 0 0 ") << "shown: the face is no state's picture";
    EXPECT_EQ(Drawn(*b), "off");
    Frame(*b, true, false);  // "off_over" has no picture
    EXPECT_EQ(alphas(), "0 0 0 ");
    EXPECT_EQ(Drawn(*b), "");
    Frame(*b, false, false);
    EXPECT_EQ(alphas(), "255 0 0 ");
}

TEST_F(GuiButtonExTest, PressesFlipSwitchesAndRadioGroupsKeepOneOn) {
    GUIWindow& w = Window("w", Button("BUTTON_EX", "s", 0, "(switch 1)") + Button("BUTTON_EX", "r1", 100, "(switch 1) (toggle 1)") +
                                   Button("BUTTON_EX", "r2", 200, "(switch 1) (toggle 1)") +
                                   Button("BUTTON_EX", "other", 300, "(switch 1) (toggle 2)") +
                                   Button("BUTTON_EX", "odd", 400, "(cursorMode sharpen)"));
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    GUIButtonEx *s = Find(w, "s"), *r1 = Find(w, "r1"), *r2 = Find(w, "r2"), *other = Find(w, "other"),
                *odd = Find(w, "odd");
    ASSERT_TRUE(s && r1 && r2 && other && odd);
    EXPECT_EQ(odd->cursorMode, 0u);
    EXPECT_FALSE(odd->switchMode);
    int clicks = 0;
    for (GUIButtonEx* b : {r1, r2})
        b->SetClickAction([](GUIButton*, void* n) { ++*static_cast<int*>(n); }, UnownedCloseObject(&clicks));
    other->SwitchOn();

    Click(*s);
    EXPECT_TRUE(s->on);
    EXPECT_EQ(Drawn(*s), "on_over");
    Click(*s);
    EXPECT_FALSE(s->on);

    Click(*r1);
    EXPECT_TRUE(r1->on);
    EXPECT_FALSE(r2->on);
    EXPECT_EQ(clicks, 1);
    Click(*r1);  // an "on" radio button cannot be pressed: no down, no click
    EXPECT_TRUE(r1->on);
    EXPECT_FALSE(r1->pressed);
    EXPECT_EQ(clicks, 1);
    Click(*r2);
    EXPECT_TRUE(r2->on);
    EXPECT_FALSE(r1->on);
    EXPECT_EQ(Drawn(*r1), "off_over");  // the mouse was last over it
    EXPECT_TRUE(other->on);  // another group
}

// A radio button is pressed: switching its group-mate off hides the window the mate controls, whose
// closing deletes the third of the group (as a script that frees the windows an actor keeps deletes
// their widgets). The walk over the group passes the deleted button by.
TEST_F(GuiButtonExTest, ARadioGroupPassesOverAMateTheSwitchingOffDeleted) {
    GUIWindow& bag = Window("bag", "");
    GUIWindow& w = Window("w", Button("BUTTON_EX", "r1", 0, "(switch 1) (toggle 1) (controlGUI bag)") +
                                   Button("BUTTON_EX", "r2", 100, "(switch 1) (toggle 1)") +
                                   Button("BUTTON_EX", "r3", 200, "(switch 1) (toggle 1)"));
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    GUIButtonEx *r1 = Find(w, "r1"), *r2 = Find(w, "r2"), *r3 = Find(w, "r3");
    ASSERT_TRUE(r1 && r2 && r3);
    Click(*r1);
    ASSERT_TRUE(bag.visible);
    struct Doomed {
        GUIWindow* window;
        GUIObject* widget;
    } doomed{&w, r3};
    bag.closeFunction = [](void* object) {
        auto* d = static_cast<Doomed*>(object);
        d->window->widgets.Remove(d->widget);
        delete d->widget;
    };
    bag.closeObject = UnownedCloseObject(&doomed);
    Click(*r2);
    EXPECT_TRUE(r2->on);
    EXPECT_FALSE(r1->on);
    EXPECT_FALSE(bag.visible);
    EXPECT_EQ(Find(w, "r3"), nullptr) << "the closing deleted the third";
}

TEST_F(GuiButtonExTest, ButtonsFollowTheirWindowsAndCursorModes) {
    GUIWindow& bag = Window("bag", "");
    RunScript("checkOn = 0 function CheckOn() return checkOn end");
    GUIWindow& w = Window("panel", Button("BUTTON_EX", "bagButton", 0, "(switch 1) (controlGUI BAG)") +
                                       Button("BUTTON_EX", "lost", 100, "(switch 1) (controlGUI nowhere)") +
                                       Button("BUTTON_EX", "checked", 200, "(switch 1) (controlGUI chest) (onCheckOn CheckOn)") +
                                       Button("BUTTON_EX", "repair", 300, "(cursorMode REPAIR)"));
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    GUIButtonEx *bagButton = Find(w, "bagButton"), *lost = Find(w, "lost"), *checked = Find(w, "checked"),
                *repair = Find(w, "repair");
    ASSERT_TRUE(bagButton && lost && checked && repair);
    EXPECT_EQ(w.visibilityWatchWidgets.count, 3);

    // The button opens and closes its window and follows it when something else does.
    Click(*bagButton);
    EXPECT_TRUE(bag.visible);
    EXPECT_TRUE(bagButton->on);
    ASSERT_TRUE(guiManager.ShowWindow(&bag, false, 0, true));
    EXPECT_FALSE(bagButton->on);
    EXPECT_EQ(Drawn(*bagButton), "off_over");
    // The script's answer wins: the button follows it on any window's change.
    EXPECT_FALSE(checked->on);
    RunScript("checkOn = 1");
    guiManager.ShowWindowByName("bag", true, 0, true);
    EXPECT_TRUE(checked->on);
    RunScript("checkOn = 0");
    guiManager.ShowWindowByName("bag", false, 0, true);
    EXPECT_FALSE(checked->on);
    EXPECT_FALSE(bag.visible);
    // Sync reads the window.
    bag.visible = true;
    w.SyncToggles();
    EXPECT_TRUE(bagButton->on);
    bag.visible = false;
    w.SyncToggles();
    EXPECT_FALSE(bagButton->on);

    // A window that does not exist: only the state flips.
    Click(*lost);
    EXPECT_TRUE(lost->on);

    // A cursor-mode button sets the mode; hiding its window ends it for good.
    Click(*repair);
    EXPECT_TRUE(repair->on);
    EXPECT_EQ(guiManager.cursorMode & GUIManager::kCursorRepair, GUIManager::kCursorRepair);
    guiManager.SetCursorMode(GUIManager::kCursorIdentify, true, true);
    Frame(*repair, false, false);
    EXPECT_FALSE(repair->on);
    guiManager.SetCursorMode(GUIManager::kCursorRepair, true, true);
    Frame(*repair, false, false);
    EXPECT_TRUE(repair->on);
    ASSERT_TRUE(guiManager.ShowWindow(&w, false, 0, true));
    EXPECT_FALSE(repair->on);
    EXPECT_EQ(guiManager.cursorMode & GUIManager::kCursorRepair, 0);
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    EXPECT_FALSE(repair->on);
    EXPECT_EQ(guiManager.cursorMode & GUIManager::kCursorRepair, 0);
}

TEST_F(GuiButtonExTest, NewLevelObjectButtonsAreListedWhileTheyLive) {
    data.Write("data\\gui\\level.win", "(screenSize 800 600) (size 800 600)" +
                                              Button("BUTTON_EX", "a", 0, "(newLevelObject)") + Button("BUTTON_EX", "b", 100));
    GUIWindow* w = guiManager.CreateWindow("data\\gui\\level.win", nullptr, false);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(guiManager.newLevelObjectButtons.count, 1);
    EXPECT_EQ(guiManager.newLevelObjectButtons[0], w->FindWidget("a", 0));
    guiManager.RemoveWindow(w);
    delete w;
    EXPECT_EQ(guiManager.newLevelObjectButtons.count, 0);
}

// Notes the bound button's clicks and its own actions.
class ActionScreen : public GUIScreen {
public:
    void OnWidgetClick(GUIObject* widget) override { Note("click:" + widget->name); }
    void Execute() override { Note("execute"); }
};

TEST_F(GuiButtonExTest, ClicksAndShortcutsRunTheBoundScreen) {
    const GuiScreenMaker previous =
        SetGuiScreenMaker("USERS", [] { return std::unique_ptr<GUIScreen>(std::make_unique<ActionScreen>()); });
    GUIWindow& w = Window("w", "(action USERS s)" + Button("BUTTON_EX", "go", 0, "(switch 1) (action s tag) (shortcutKey q)"));
    SetGuiScreenMaker("USERS", previous);
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    GUIButtonEx* go = Find(w, "go");
    ASSERT_NE(go, nullptr);
    Trail().clear();
    Click(*go);
    EXPECT_EQ(Trail(), "click:go execute");
    EXPECT_TRUE(go->on);
    // The shortcut flips a switching button too, and runs the action without a click.
    Trail().clear();
    keyboard.Reset();
    keyboard.snapshot.SetDown('q', true);
    keyboard.snapshot.SetPressed('q', true);
    Frame(*go, false, false);
    EXPECT_EQ(Trail(), "execute");
    EXPECT_FALSE(go->on);
}

TEST_F(GuiButtonExTest, ASoundButtonPlaysOnlyAFileAndDropsPlayWhenItEnds) {
    GUIWindow& w = Window("w", Button("BUTTON_SOUND", "voice", 0, "(soundType OGG) (switch 1) (closer 1)") +
                                   Button("BUTTON_SOUND", "wave", 100, "(soundType NOISE)"));
    ASSERT_TRUE(guiManager.ShowWindow(&w, true, 0, true));
    auto* voice = Find<GUIButtonSound>(w, "voice");
    auto* wave = Find<GUIButtonSound>(w, "wave");
    ASSERT_TRUE(voice && wave);
    EXPECT_EQ(voice->kindBits, kGuiLabelKind | kGuiButtonKind | kGuiButtonExKind | kGuiButtonSoundKind);
    EXPECT_EQ(voice->soundType, GUIButtonSound::kOgg);
    EXPECT_EQ(wave->soundType, GUIButtonSound::kWave);

    // Without a file nothing plays and no picture takes the suffix; the click has no closer effect.
    Click(*voice);
    EXPECT_EQ(voice->playing, 0);
    EXPECT_TRUE(voice->imageSuffix.empty());
    EXPECT_TRUE(w.visible);
    EXPECT_FALSE(voice->Play());

    // A sound that ended by itself (here: no sound device plays anything) drops "play" at once.
    wave->playing = 7;
    wave->SetImageSuffix(GUIButtonSound::kPlayingSuffix, true);
    EXPECT_EQ(Drawn(*wave), "off_play");
    Frame(*wave, false, false);
    EXPECT_EQ(wave->playing, 0);
    EXPECT_EQ(Drawn(*wave), "off");
    // Hiding the window stops it.
    wave->playing = 7;
    wave->SetImageSuffix(GUIButtonSound::kPlayingSuffix, true);
    ASSERT_TRUE(guiManager.ShowWindow(&w, false, 0, true));
    EXPECT_EQ(wave->playing, 0);
    EXPECT_TRUE(wave->imageSuffix.empty());

    // A clone is an extended button without the sound.
    wave->SetSound("data\\sounds\\a.wav");
    std::unique_ptr<GUIObject> clone = wave->Clone();
    EXPECT_EQ(clone->kindBits & kGuiButtonSoundKind, 0u);
    EXPECT_NE(dynamic_cast<GUIButtonEx*>(clone.get()), nullptr);
    EXPECT_EQ(dynamic_cast<GUIButtonSound*>(clone.get()), nullptr);
}

TEST_F(GuiButtonExTest, SetSoundIfExistsTakesOnlyPlainFilesInsideTheDataRoot) {
    data.Write("data\\sounds\\hello.wav", "RIFF");
    data.Write("outside.wav", "RIFF");
    const std::string absolute = (data.dir / "data" / "sounds" / "hello.wav").string();
    GUIButtonSound b;
    const struct {
        std::string path;
        bool taken;
    } cases[] = {
        {"data\\sounds\\hello.wav", true},
        {"DATA\\Sounds\\HELLO.WAV", true},
        {"data\\sounds\\missing.wav", false},
        {"data\\sounds", false},  // a folder
        {"data\\..\\..\\outside.wav", false},
        {absolute, false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        b.SetSound("data\\sounds\\earlier.wav");
        EXPECT_EQ(b.SetSoundIfExists(c.path.c_str()), c.taken);
        EXPECT_EQ(b.soundFile, c.taken ? c.path : "");
    }
}

}  // namespace
