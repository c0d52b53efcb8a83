// Mirror pairs of places in a copied window whose definition repeats place names: every link the
// copy makes is a pair, so deleting the places in any order reaches no deleted place.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/places/gui_place.h"
#include "gui/gui_window_fixture.h"

namespace {

class GuiPlaceMirrorCopyTest : public GuiWindowTest {};

TEST_F(GuiPlaceMirrorCopyTest, RepeatedNamesLeaveOnlyPairsInTheCopy) {
    const std::string place = " (size 100 100) (cells 1 1 1))";
    GUIWindow& window = LoadWindow("(name hands) (screenSize 800 600) (size 800 600)"
                                   " (field PLACE (name left)" + place +
                                   " (field PLACE (name right) (mirror left)" + place +
                                   " (field PLACE (name left)" + place +
                                   " (field PLACE (name right) (mirror left)" + place +
                                   " (field PLACE (name right)" + place);
    std::unique_ptr<GUIWindow> copy = window.Clone();
    for (const GUIWindow* shown : {&window, copy.get()})
        for (const GUIObject* widget : shown->widgets.widgets) {
            const auto* p = static_cast<const GUIPlace*>(widget);
            if (p->mirrorPartner) {
                EXPECT_EQ(p->mirrorPartner->mirrorPartner, p) << p->name;
            }
        }
    // Deleting the copy's places one by one from the front visits every partner link.
    copy->Clear();
}

}  // namespace
