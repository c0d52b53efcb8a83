// The smith's warden's and seer's rings as a player meets them, in one start of the demo played by
// keys, typed console text (the program started with -cheat) and the mouse (demo_run.h): the goods page of his shop holds one of each;
// the pointer resting on each shows the properties the item table fixes for it (the warden's: all
// attributes, vitality, a chance to ward off a blow and one of an extra blow; the seer's: a spell
// level, faster casting, mana drain and stronger, cheaper demons); the warden's ring bought with a
// right click and put on a free ring place by two clicks raises the sheet's strength by its all
// attributes and its vitality by both, and the shop's own price of it is what the purse loses.

#include "game/demo_run.h"

#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "items/gui_shop.h"
#include "items/item.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/widgets/gui_list.h"
#include "support/temp_folder.h"

namespace {
namespace demo_rings {

using demo_run::DemoRun;
using demo_run::Hero;
using demo_run::RunApart;

GUIWindow* Shown(const char* name) { return guiManager.FindVisibleWindow(name); }

class DemoRingsTest : public demo_run::DemoTest {
protected:
    DemoRingsTest() : DemoTest("veltor_demo_rings") {}
    void TearDown() override { demo_run::extraSwitches.clear(); }
};

// The hint line's text as it is drawn, where the tooltips of items go: the memo draws an 8-bit line
// as a format without arguments, so the "%%" a percentage is kept as shows one '%'.
std::string Hint() {
    auto* memo = dynamic_cast<GUIMemo*>(DemoRun::VisibleWidget("hint", "memo"));
    std::string text;
    if (memo)
        for (const auto& line : memo->lines) {
            std::string shown = line.wide ? std::string("(a wide line)") : line.text;
            for (size_t at = shown.find("%%"); at != std::string::npos; at = shown.find("%%", at + 1)) shown.erase(at, 1);
            text += shown + "\n";
        }
    return text;
}

// The number a label of the inventory's sheet shows.
std::string SheetShows(const char* widget) {
    auto* label = dynamic_cast<GUILabel*>(DemoRun::VisibleWidget("inventory", widget));
    return label ? label->text.ShownText() : "(not shown)";
}

void ClickOn(DemoRun& run, const GUIObject& widget, int button) {
    run.Click((widget.left + widget.right) / 2, (widget.top + widget.bottom) / 2, button, 1, 10);
}

// The piece of the shop's stock made from the named definition; none when the shop holds none.
GUIDynamic* StockPiece(GUIShop& shop, const std::string& definition) {
    for (GUIPlace* place : shop.places)
        for (GUIDynamic* cell : place->placedWidgets)
            if (cell->item && cell->item->definitionName == definition) return cell;
    return nullptr;
}

TEST_F(DemoRingsTest, TheSmithsRingsShowTheirPropertiesAndTheWardensRaisesTheSheet) {
    demo_run::extraSwitches = {"-cheat"};  // the console runs script lines
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);

        // A purse for the rings, typed into the console as a tester does.
        run.Strike("tab", 1);
        ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
        run.Type("Cheat(\"gold 3000\")", 1);
        run.Return(2);
        ASSERT_EQ(hero->gold, 3000) << "the gold cheat took no effect";

        demo_run::OpenTheSmithsTopics(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        auto* topics = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("actor_list", "list"));
        ASSERT_TRUE(topics && topics->Count() > 1 && topics->items[1]->widget);
        ClickOn(run, *topics->items[1]->widget, 1);
        auto* shop = dynamic_cast<GUIShop*>(Shown("shop"));
        ASSERT_TRUE(shop && Shown("inventory")) << "the trade topic opened no shop";
        ASSERT_TRUE(run.ClickWidget("shop", "pageGoods")) << "the shop shows no goods tab";
        run.Frames(3);

        const struct {
            const char* ring;
            std::vector<std::string> lines;
        } rings[] = {
            {"warden_ring", {"Warden's ring", "All attributes +2", "Vitality +3", "Wards off a blow: 5%", "Extra blow: 5%"}},
            {"seer_ring",
             {"Seer's ring", "Spell level +1", "Casting speed +10%", "Drains 3% of damage dealt as life",
              "Summoned demons stronger by 20%", "Calling a demon cheaper by 20%"}},
        };
        for (const auto& ring : rings) {
            SCOPED_TRACE(ring.ring);
            GUIDynamic* piece = StockPiece(*shop, ring.ring);
            ASSERT_NE(piece, nullptr) << "the smith's stock holds no " << ring.ring;
            ASSERT_TRUE(piece->ownerWindow && piece->ownerWindow->visible && piece->right > piece->left)
                << "the goods page does not show the " << ring.ring;
            run.MoveTo((piece->left + piece->right) / 2, (piece->top + piece->bottom) / 2, 3);
            const std::string hint = Hint();
            for (const std::string& line : ring.lines)
                EXPECT_NE(hint.find(line), std::string::npos) << "pointing at it shows no \"" << line << "\": " << hint;
        }

        // The warden's ring bought with a right click, then taken up from the inventory and put on a
        // free ring place.
        GUIDynamic* piece = StockPiece(*shop, "warden_ring");
        ASSERT_NE(piece, nullptr);
        Item* warden = piece->item;
        const int price = warden->Price();
        const std::string strength = SheetShows("strength"), vitality = SheetShows("vitality");
        ClickOn(run, *piece, 3);
        EXPECT_EQ(hero->gold, 3000 - price) << "buying the warden's ring for " << price;
        ASSERT_EQ(warden->owner, hero) << "the bought ring is not the hero's";
        ASSERT_TRUE(warden->guiObject && warden->guiObject->ownerWindow == Shown("inventory"))
            << "the inventory does not show the bought ring";

        GUIPlace* free = nullptr;
        for (const char* name : {"pRing0", "pRing1", "pRing2", "pRing3"})
            if (auto* place = dynamic_cast<GUIPlace*>(DemoRun::VisibleWidget("inventory", name));
                place && place->placedWidgets.count == 0 && !free)
                free = place;
        ASSERT_NE(free, nullptr) << "the hero wears four rings already";
        ClickOn(run, *warden->guiObject, 1);
        ClickOn(run, *free, 1);
        ASSERT_EQ(warden->guiObject->place, free) << "the ring did not go onto the ring place";

        // All attributes 2 raise strength by 2; with vitality 3, vitality rises by 5.
        EXPECT_EQ(SheetShows("strength"), std::to_string(std::stoi(strength) + 2)) << "strength was " << strength;
        EXPECT_EQ(SheetShows("vitality"), std::to_string(std::stoi(vitality) + 5)) << "vitality was " << vitality;
    });
}

}  // namespace demo_rings
}  // namespace
