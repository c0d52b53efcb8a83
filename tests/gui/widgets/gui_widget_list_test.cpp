/*
 * Checks a window's widget lists: how entries are ordered and found by name and kind, how they
 * enter and leave, how an input pass walks them, and how a whole list is cloned into another
 * window. Widgets go in through AddProbe, AddWidget, Insert or Load, and results are read through
 * Names, Find and the log each probe keeps. Removing a widget only unlinks it, so the tests delete
 * what they take out. The input callbacks capture nothing and reach their probes through
 * namespace-level pointers, which must be set before HandleInput runs. Insertion stamps the global
 * tickCount into a widget, so tests that change it set it back to 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "gui/widgets/gui_button.h"
#include "gui/widgets/gui_widget_list.h"
#include "gui/gui_widget_fixture.h"
#include "platform/path_resolver.h"

namespace {

std::vector<std::string> Names(const GUIWidgetList& list) {
    std::vector<std::string> names;
    for (const GUIObject* w : list.widgets) names.push_back(w->name);
    return names;
}

TEST_F(GuiWidgetTest, TheListIsSortedWithoutRegardToCaseAndKeepsEqualNames) {
    for (const char* name : {"beta", "", "Alpha", "alpha", "_x", "ALPHA", ""}) AddProbe(name, 0, 0, 0, 0);
    const std::vector<std::string> names = Names(window.widgets);
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[0], "");  // unnamed first
    EXPECT_EQ(names[1], "");
    // The underscore lies between the upper-case and lower-case letters in ASCII, so its place
    // before "alpha" shows that names are compared in lower case.
    EXPECT_EQ(names[2], "_x");
    // The order among names that differ only in case is left open; the test asks only that they
    // stand together.
    for (int i = 3; i < 6; ++i) EXPECT_EQ(CompareNoCase(names[i], "alpha"), 0) << names[i];
    EXPECT_EQ(names[6], "beta");

    // An empty or null name finds nothing, although two unnamed widgets are in the list.
    EXPECT_EQ(window.widgets.Find("", 0), nullptr);
    EXPECT_EQ(window.widgets.Find(nullptr, 0), nullptr);
    EXPECT_EQ(window.widgets.Find("gamma", 0), nullptr);
    for (const char* name : {"alpha", "ALPHA", "aLpHa"}) {
        const GUIObject* found = window.widgets.Find(name, 0);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(CompareNoCase(found->name, "alpha"), 0);
    }
}

// A mask of 0 accepts any kind. Otherwise one shared bit is enough: the caption has only the label
// bit, so it fails the button mask but passes button and label together.
TEST_F(GuiWidgetTest, FindWithAKindMaskTestsOneBit) {
    auto* button = new GUIButton;
    button->name = "ok";
    window.AddWidget(button);
    Probe* label = AddProbe("caption", 0, 0, 0, 0);
    label->kindBits = kGuiLabelKind;
    Probe* memo = AddProbe("memo", 0, 0, 0, 0);
    memo->kindBits = kGuiMemoKind | kGuiScrollableKind | kGuiButtonKind | kGuiLabelKind;
    EXPECT_EQ(window.widgets.Find("ok", kGuiButtonKind), button);
    EXPECT_EQ(window.widgets.Find("memo", kGuiButtonKind), memo);
    EXPECT_EQ(window.widgets.Find("caption", kGuiButtonKind), nullptr);
    EXPECT_EQ(window.widgets.Find("caption", kGuiButtonKind | kGuiLabelKind), label);
    EXPECT_EQ(window.FindWidget("caption", 0), label);
}

TEST_F(GuiWidgetTest, InsertOnceRemoveByIdentity) {
    tickCount = 41;
    Probe* first = AddProbe("same", 0, 0, 0, 0);
    Probe* second = AddProbe("same", 0, 0, 0, 0);
    Probe* other = AddProbe("other", 0, 0, 0, 0);
    EXPECT_EQ(first->insertTick, 41);

    GUIWindow elsewhere;
    tickCount = 42;
    window.widgets.Insert(first, &elsewhere);  // already in: only the owner and the tick change
    EXPECT_EQ(window.widgets.widgets.count, 3);
    EXPECT_EQ(first->ownerWindow, &elsewhere);
    EXPECT_EQ(first->insertTick, 42);

    EXPECT_TRUE(window.widgets.Remove(second));
    // Removal compares pointers, not names: the second call fails although "same" is still in the
    // list through first.
    EXPECT_FALSE(window.widgets.Remove(second));
    EXPECT_EQ(Names(window.widgets), (std::vector<std::string>{"other", "same"}));
    EXPECT_EQ(window.widgets.Find("same", 0), first);
    delete second;
    EXPECT_TRUE(window.RemoveWidget(other));
    // Removing through the window also clears the owner, and the caller then has to delete the
    // widget.
    EXPECT_EQ(other->ownerWindow, nullptr);
    delete other;
    tickCount = 0;
}

// The dynamic bit alone decides the list; the button and label bits beside it do not matter.
TEST_F(GuiWidgetTest, DynamicWidgetsGoToTheirOwnList) {
    auto* item = new Probe;
    item->kindBits = kGuiDynamicKind | kGuiButtonKind | kGuiLabelKind;
    window.AddWidget(item);
    EXPECT_EQ(window.dynamicWidgets.widgets.count, 1);
    EXPECT_EQ(window.widgets.widgets.count, 0);
    EXPECT_EQ(item->ownerWindow, &window);
    EXPECT_TRUE(window.RemoveWidget(item));
    EXPECT_EQ(window.dynamicWidgets.widgets.count, 0);
    delete item;
}

// The probes the list test's callbacks act on.
Probe* newcomer = nullptr;
Probe* removed = nullptr;
// Lets the callbacks reach the test's window; it is set back to null at the end of the test
// because the window does not outlive it.
GUIWindow* probeWindow = nullptr;

TEST_F(GuiWidgetTest, TheInputPassWalksTheListAsItWasAndStopsWhenTheWindowCloses) {
    probeWindow = &window;
    Probe* a = AddProbe("a", 0, 0, 100, 100);
    Probe* b = AddProbe("b", 0, 0, 100, 100);
    Probe* c = AddProbe("c", 0, 0, 100, 100);
    Probe* z = AddProbe("z", 0, 0, 100, 100);
    removed = c;
    // a's callback takes c out of the list and puts a new widget in.
    a->onOverAction = [](Probe&) {
        // The probe is only unlinked here. The pass still visits it afterwards, so deleting it
        // inside the callback would leave the walk with a dangling pointer.
        probeWindow->widgets.Remove(removed);
        newcomer = new Probe;
        newcomer->name = "aa";
        probeWindow->widgets.Insert(newcomer, probeWindow);
    };
    MouseAt(50, 50);
    window.widgets.HandleInput(true, true);
    EXPECT_EQ(b->log, "bind enter over");
    EXPECT_EQ(c->log, "bind enter over");  // still walked
    EXPECT_EQ(z->log, "bind enter over");
    EXPECT_EQ(newcomer->log, "");  // not walked
    delete removed;

    // b hides the window: nothing after it runs, not even the bindings.
    a->onOverAction = nullptr;
    b->onOverAction = [](Probe&) { probeWindow->visible = false; };
    for (Probe* p : {a, b, z, newcomer}) p->log.clear();
    window.widgets.HandleInput(true, true);
    EXPECT_EQ(a->log, "bind over");
    // "aa" now sorts between "a" and "b", so it is walked before the window closes. It was given
    // no rectangle, so the mouse is not over it and it only binds.
    EXPECT_EQ(newcomer->log, "bind");
    EXPECT_EQ(b->log, "bind over");
    EXPECT_EQ(z->log, "");
    window.visible = true;
    probeWindow = nullptr;
}

// A widget that toggles the window "bag".
class Toggle : public GUIObject {
public:
    const char* GetControlledWindowName() override { return "bag"; }
    // Clone has to be overridden so that the copy is a Toggle too and still answers "bag"; the
    // watch list check at the end depends on that.
    std::unique_ptr<GUIObject> Clone() const override {
        auto copy = std::make_unique<Toggle>();
        copy->CopyFrom(*this);
        return copy;
    }
};

TEST_F(GuiWidgetTest, ClonesOfAListBelongToTheNewWindow) {
    // With the toggle added below this makes five widgets: one with a parent that exists, one
    // whose parent does not, and one with no name.
    Load("(field OBJECT (name box) (default 1) (pos 3 4))\n"
         "(field OBJECT (name Kid) (parent box))\n"
         "(field OBJECT (name lone) (parent missing))\n"
         "(field OBJECT)\n");
    auto* toggle = new Toggle;
    toggle->name = "bagButton";
    window.AddWidget(toggle);
    tickCount = 9;
    GUIWindow copy;
    copy.widgets.CloneFrom(window.widgets, &copy);
    tickCount = 0;
    EXPECT_EQ(Names(copy.widgets), Names(window.widgets));
    ASSERT_EQ(copy.widgets.widgets.count, 5);
    for (int i = 0; i < 5; ++i) {
        GUIObject* clone = copy.widgets.widgets[i];
        EXPECT_NE(clone, window.widgets.widgets[i]);
        EXPECT_EQ(clone->ownerWindow, &copy);
        // The clones end with tick 0 although tickCount is 9 during the cloning, so CloneFrom does
        // not stamp the current tick.
        EXPECT_EQ(clone->insertTick, 0);
    }
    GUIObject* box = copy.FindWidget("box", 0);
    GUIObject* kid = copy.FindWidget("kid", 0);
    ASSERT_TRUE(box && kid);
    EXPECT_EQ(copy.defaultWidget, box);
    EXPECT_FLOAT_EQ(box->x, 3);
    // Parent links are made anew among the clones; a pointer into the source window would dangle
    // once that window goes.
    EXPECT_EQ(kid->parent, box);
    ASSERT_EQ(box->children.count, 1);
    EXPECT_EQ(box->children[0], kid);
    EXPECT_EQ(copy.FindWidget("lone", 0)->parent, nullptr);
    ASSERT_EQ(copy.visibilityWatchWidgets.count, 1);
    EXPECT_EQ(copy.visibilityWatchWidgets[0], copy.FindWidget("bagButton", 0));
}

}  // namespace
