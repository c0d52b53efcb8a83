#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/gui_widget_factory.h"
#include "gui/gui_widget_fixture.h"

namespace {

// Stand-ins for classes built elsewhere, each ORing its own bit into its base's like the real ones.
struct StubLabel : GUIObject {
    StubLabel() { kindBits |= kGuiLabelKind; }
};
struct StubButton : StubLabel {
    StubButton() { kindBits |= kGuiButtonKind; }
};
struct StubButtonEx : StubButton {
    StubButtonEx() { kindBits |= kGuiButtonExKind; }
};
struct StubDropDown : StubButtonEx {
    StubDropDown() { kindBits |= kGuiButtonDropDownKind; }
};
struct StubScrollable : StubButton {
    StubScrollable() { kindBits |= kGuiScrollableKind; }
};
struct StubList : StubScrollable {
    StubList() { kindBits |= kGuiListKind; }
};
struct StubListKeys : StubList {};
struct StubDynamic : StubButton {
    StubDynamic() { kindBits |= kGuiDynamicKind; }
};

template <typename T>
std::unique_ptr<GUIObject> Make(const char*) {
    return std::make_unique<T>();
}

// The sub-kinds the game maker was given; "none" for null. It makes nothing of the sub-kind "NONE".
std::vector<std::string> subKinds;
std::unique_ptr<GUIObject> MakeGameButton(const char* subKind) {
    subKinds.push_back(subKind ? subKind : "none");
    if (subKind && std::string(subKind) == "NONE") return nullptr;
    auto widget = std::make_unique<StubButton>();
    widget->kindBits |= kGuiButtonGameKind;
    return widget;
}

// Fills rows for one test and empties them again.
class FactoryRows {
public:
    void Set(const char* word, GuiObjectMaker maker) { saved.push_back({word, SetGuiObjectMaker(word, maker)}); }
    ~FactoryRows() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) SetGuiObjectMaker(it->first.c_str(), it->second);
    }

private:
    std::vector<std::pair<std::string, GuiObjectMaker>> saved;
};

using GuiFactoryTest = GuiWidgetTest;

TEST_F(GuiFactoryTest, KindBitsAccumulateAlongTheClasses) {
    FactoryRows rows;
    rows.Set("LABEL", Make<StubLabel>);
    rows.Set("BUTTON", Make<StubButton>);
    rows.Set("BUTTON_EX", Make<StubButtonEx>);
    rows.Set("BUTTON_DROP_DOWN", Make<StubDropDown>);
    rows.Set("LIST", Make<StubList>);
    rows.Set("LIST_KEYS", Make<StubListKeys>);
    const struct {
        const char* word;
        uint32_t bits;
    } cases[] = {
        {"OBJECT", 0x0},    {"LABEL", 0x1},           {"BUTTON", 0x3},
        {"BUTTON_EX", 0x7}, {"BUTTON_DROP_DOWN", 0x87}, {"MEMO", 0x200B},
        {"LIST", 0x12003},  {"LIST_KEYS", 0x12003},  // a LIST_KEYS is exactly a LIST
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        GUIObject* w = Load(std::string("(field ") + c.word + " (name w))");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->kindBits, c.bits);
        EXPECT_EQ(w->name, "w");
        EXPECT_EQ(w->ownerWindow, &window);
        window.widgets.DeleteAll();
    }
}

TEST_F(GuiFactoryTest, WordsThatMakeNothingReadNoFurther) {
    // Each would be a missing-value error if its definition were read.
    for (const char* word : {"label", "Object", "WIDGET", "EDIT", "TAB_BUTTON", "BUTTON_GAME", "(OBJECT)"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(Load(std::string("(field ") + word + " (name w) (pos 1))"), nullptr);
    }
    EXPECT_EQ(window.widgets.widgets.count, 0);
    EXPECT_EQ(SetGuiObjectMaker("WIDGET", Make<StubLabel>), nullptr);
    EXPECT_EQ(Load("(field WIDGET (name w))"), nullptr);
}

TEST_F(GuiFactoryTest, GameWordsHandTheirSubKindToTheirMaker) {
    FactoryRows rows;
    rows.Set("BUTTON_GAME", MakeGameButton);
    rows.Set("DYNAMIC", Make<StubDynamic>);
    subKinds.clear();
    GUIObject* w = Load("(field BUTTON_GAME CLOSE (name close))");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->name, "close");
    EXPECT_EQ(w->kindBits, kGuiButtonGameKind | 0x3u);
    EXPECT_NE(Load("(field BUTTON_GAME (name keys))"), nullptr);  // a key list is no sub-kind
    EXPECT_EQ(Load("(field BUTTON_GAME NONE (name n) (pos 1))"), nullptr);
    EXPECT_EQ(subKinds, (std::vector<std::string>{"CLOSE", "none", "NONE"}));
    EXPECT_EQ(window.widgets.widgets.count, 2);

    // Class words take no sub-kind: a word after them is skipped like any item that is not a list.
    GUIObject* item = Load("(field DYNAMIC SWORD (name item))");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "item");
    EXPECT_EQ(window.dynamicWidgets.Find("item", kGuiDynamicKind), item);
    EXPECT_EQ(window.FindWidget("item", 0), nullptr);
    EXPECT_EQ(subKinds.size(), 3u);
}

}  // namespace
