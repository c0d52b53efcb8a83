// The demo's items as a player meets them (the whole program, headless, driven by keys and clicks,
// demo_run.h), in one game: the barrel by the road broken by clicks drops armour, where draws on
// armour once made nothing (its drop class is the designer's own here, every draw an armour piece;
// the rest is the demo's data); the scrolls, the book and the imp's demon item are taken from the
// grass by the entry (the scrolls stack, the book is read with a right click in the inventory, the
// demon item joins the hero at once, and the imp's spell it gives calls the imp); a fire staff whose
// tooltip names its fireball bonus, taken into the hand, makes the hero's fireball that much stronger
// and flares a spark as the ball leaves it; armour is bought at the smith's shop with a
// right click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/companions/demon.h"
#include "game/demo_run.h"
#include "game/demo_magic.h"
#include "game/demo_barrel.h"
#include "foundation/text/text_helpers.h"
#include "game/designers_data.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "gui/places/gui_place.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_window.h"
#include "items/gui_shop.h"
#include "items/item.h"
#include "items/item_types.h"
#include "items/magic_item.h"
#include "items/magic_item_stacks.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "magic/spells/spell.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/widgets/gui_list.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_items_by_input {

using demo_run::BreakTheBarrel;
using demo_run::Carries;
using demo_run::ChooseInMagicBook;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;
using designers_data::DesignersData;

GUIWindow* Shown(const char* name) { return guiManager.FindVisibleWindow(name); }

std::string ShownNames() {
    std::string names;
    for (GUIWindow* window : guiManager.visibleStack) names += "\"" + window->name + "\" ";
    return names;
}

// The text of a shown window's memo (the item tooltips go to the hint line's "memo").
std::string MemoText(const char* window, const char* memo) {
    auto* shown = dynamic_cast<GUIMemo*>(DemoRun::VisibleWidget(window, memo));
    std::string text;
    if (shown)
        for (const auto& line : shown->lines) text += line.text + "\n";
    return text;
}

// The items lying free in the location, made from the named definition.
std::vector<Item*> LyingItems(const std::string& definition) {
    std::vector<Item*> found;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (auto* item = dynamic_cast<Item*>(object); item && !item->owner && item->definitionName == definition)
            found.push_back(item);
    return found;
}

Vec3 Above(const Vec3& at, float lift = 3.0f) { return {at.x, at.y + lift, at.z}; }

// The item's cell as drawn in the window it shows in; none when it shows nowhere.
const GUIObject* CellOf(const Item& item) {
    const GUIDynamic* cell = item.guiObject;
    return cell && cell->ownerWindow && cell->ownerWindow->visible && cell->right > cell->left ? cell : nullptr;
}

void ClickOn(DemoRun& run, const GUIObject& widget, int button, int framesAfter = 10) {
    run.Click((widget.left + widget.right) / 2, (widget.top + widget.bottom) / 2, button, 1, framesAfter);
}

// The pointer rests on the item's cell; the inventory's tooltip.
std::string Tooltip(DemoRun& run, const Item& item) {
    const GUIObject* cell = CellOf(item);
    if (!cell) return "";
    run.MoveTo((cell->left + cell->right) / 2, (cell->top + cell->bottom) / 2, 3);
    return MemoText("hint", "memo");
}


// The hero clicks the item where it lies (walking towards it while it is off the screen) until
// taken() tells it is his.
void PickUp(DemoRun& run, Item* item, const std::function<bool()>& taken) {
    Actor* hero = Hero();
    const std::string name = item->definitionName;
    const Vec3 at = item->position;
    ASSERT_TRUE(run.FramesUntil(
        [&] {
            if (taken()) return true;
            if (hero->actionState & Actor::kActionIdle)
                if (!run.ClickWorld(Above(at), 3)) StepTowards(run, at);
            return false;
        },
        900))
        << "clicks on the " << name << " did not give it to the hero";
}
void PickUp(DemoRun& run, Item* item) {
    PickUp(run, item, [item] { return item->owner == Hero(); });
}

// The fireballs flying in the location (the hero's casts: each carries the spell's hit record, which
// neither the embers it bursts into nor the imp's fire bolts have).
std::vector<Missile*> Fireballs() {
    std::vector<Missile*> found;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (Missile* missile = AsMissile(object); missile && missile->damage > 0.0f && missile->hitCallback)
            found.push_back(missile);
    return found;
}

// A right click on open ground beside the idle hero, which casts the chosen spell there.
void RightClickOpenGround(DemoRun& run) {
    Actor* hero = Hero();
    if (!(hero->actionState & Actor::kActionIdle)) return;
    for (const Vec3 offset : {Vec3{60, 0, 90}, Vec3{-60, 0, 90}, Vec3{90, 0, 0}, Vec3{-90, 0, 0}}) {
        const auto point = run.ScreenPointOf({hero->position.x + offset.x, hero->position.y, hero->position.z + offset.z});
        if (!point) continue;
        run.MoveTo(point->first, point->second, 1);
        if (Here()->cursorObject != nullptr) continue;  // open ground only
        run.Click(point->first, point->second, 3, 1, 3);
        return;
    }
}

// Right clicks on open ground beside the hero cast the chosen spell there; the damage the new
// fireball carries. flared, when given, tells whether the effect file's effect rode on the hero's
// weapon as the ball left.
float CastAFireball(DemoRun& run, const char* weaponFx = nullptr, bool* flared = nullptr) {
    Actor* hero = Hero();
    hero->mana = hero->maxMana;  // the casts come one after the other; no wait for the mana
    const std::vector<Missile*> before = Fireballs();
    float damage = 0.0f;
    EXPECT_TRUE(run.FramesUntil(
        [&] {
            for (Missile* missile : Fireballs())
                if (std::find(before.begin(), before.end(), missile) == before.end()) damage = missile->damage;
            if (damage > 0.0f) {
                if (flared) *flared = Carries(hero->wieldedWeapon, weaponFx);
                return true;
            }
            RightClickOpenGround(run);
            return false;
        },
        300))
        << "right clicks on the ground cast no fireball; the chosen spell is "
        << (hero->activeSpell ? hero->activeSpell->name : std::string("none"));
    run.Frames(60);  // the ball flies out and bursts
    return damage;
}

class DemoItemsByInputTest : public demo_run::DemoTest {
protected:
    DemoItemsByInputTest() : DemoTest("veltor_demo_items") {}
    TempFolder root_{"veltor_demo_items_root"};
};

TEST_F(DemoItemsByInputTest, APlayerTakesReadsWieldsBuysAndBreaksOutTheDemosItems) {
    DesignersData data(root_.path);
    data.Write("local/config.txt", DesignersData::Read("local/config.txt") +
                                       "(items (random (LIGHT 100 2 (itemProb 100) (itemFine [0 100] [0 100])\n"
                                       "   (itemType ARMOUR))))\n");
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        run.Frames(5);
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);

        // The barrel by the road broken by clicks: its draws drop armour, besides its coin.
        std::vector<Item*> dropped = BreakTheBarrel(run, 3);
        std::erase_if(dropped, [](const Item* item) { return !(item->typeMask & kItemArmour); });
        EXPECT_EQ(dropped.size(), 2u) << "draws on armour made nothing";
        for (const Item* item : dropped) EXPECT_NE(item->baseRecord, nullptr) << item->definitionName;

        // The two healing scrolls on the grass go into one stack.
        const std::vector<Item*> scrolls = LyingItems("scroll_heal");
        ASSERT_EQ(scrolls.size(), 2u) << "two healing scrolls lie by the entry";
        for (Item* scroll : scrolls) {
            PickUp(run, scroll);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            run.Frames(10);
            EXPECT_EQ(scroll->owner, hero) << "the hero dropped the scroll again";
        }
        ASSERT_NE(hero->magicItems, nullptr) << "the scrolls make no stack";
        ASSERT_EQ(hero->magicItems->stacks.size(), 1u);
        EXPECT_EQ(hero->magicItems->stacks[0]->items.size(), 2u) << "the two scrolls of one spell are not one stack";

        // The imp's demon item joins the hero as he takes it: he knows the imp.
        const std::vector<Item*> demons = LyingItems("demon_imp");
        ASSERT_EQ(demons.size(), 1u) << "the demon item lies by the entry";
        const auto knowsImp = [&] {
            for (Spell* spell : hero->spellBook)
                if (spell->name == "imp") return true;
            return false;
        };
        EXPECT_FALSE(knowsImp());
        PickUp(run, demons[0], knowsImp);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        EXPECT_TRUE(knowsImp()) << "the demon item gave the hero no imp";
        // The imp's spell shows in his magic book; chosen by a click on its picture and cast with a
        // right click on the ground beside him, it calls the imp to his side. His fireball chosen
        // again after.
        ASSERT_NE(ChooseInMagicBook(run, "data\\magic\\spell_imp.spell"), nullptr);
        const auto impOut = [] {
            for (DynamicObject* object : Here()->dynamicObjects->objects)
                if (dynamic_cast<Demon*>(object)) return true;
            return false;
        };
        EXPECT_FALSE(impOut());
        EXPECT_TRUE(run.FramesUntil(
            [&] {
                if (impOut()) return true;
                RightClickOpenGround(run);
                return false;
            },
            300))
            << "right clicks on the ground called no imp";
        ASSERT_NE(ChooseInMagicBook(run, "data\\magic\\spell_fireball.spell"), nullptr);

        // The book is taken, shown in the inventory, and read with a right click: the fireball he
        // knows rises a level, and the book is gone.
        const std::vector<Item*> books = LyingItems("book_fireball");
        ASSERT_EQ(books.size(), 1u) << "the fireball book lies by the entry";
        Item* book = books[0];
        const Vec3 bookSpot = book->position;
        PickUp(run, book);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.Frames(10);
        ASSERT_EQ(book->owner, hero) << "the hero dropped the book again";
        Spell* fireball = nullptr;
        for (Spell* spell : hero->spellBook)
            if (spell->name == "fireball") fireball = spell;
        ASSERT_NE(fireball, nullptr) << "the hero knows no fireball";
        const int levelBefore = fireball->level;
        run.Strike("i", 10);
        ASSERT_NE(Shown("inventory"), nullptr) << "I opened no inventory; " << ShownNames();
        const GUIObject* bookCell = CellOf(*book);
        ASSERT_NE(bookCell, nullptr) << "the inventory does not show the book";
        EXPECT_NE(Tooltip(run, *book).find("Book"), std::string::npos) << "the book's tooltip: " << MemoText("hint", "memo");
        ClickOn(run, *bookCell, 3);
        EXPECT_EQ(fireball->level, levelBefore + 1) << "the right click did not read the book";
        EXPECT_EQ(std::count(hero->carriedItems.begin(), hero->carriedItems.end(), book), 0) << "the read book stays";
        run.MoveTo(500, 40, 3);
        run.Strike("i", 10);
        ASSERT_EQ(Shown("inventory"), nullptr) << "I did not close the inventory";

        // A fire staff of a 50 per cent fireball bonus lies where the book lay; a click takes it into his free
        // right hand, and its tooltip in the inventory names the bonus. His next fireball is half as
        // strong again as one cast bare-handed.
        const float bare = CastAFireball(run);
        ASSERT_GT(bare, 0.0f);
        auto* staff = AsWeapon(Here()->dynamicObjects->CreateAndAdd("data\\items\\weapons\\staff.weapon", true));
        ASSERT_NE(staff, nullptr);
        staff->bonuses[0] = (50u << 24) | MakeTag4("FIR");
        staff->bonuses[1] = 0;
        staff->PlaceAt(nullptr, nullptr, bookSpot);
        PickUp(run, staff);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_EQ(hero->wieldedWeapon, staff) << "the staff did not go into his free hand";
        run.Strike("i", 10);
        ASSERT_NE(Shown("inventory"), nullptr) << "I opened no inventory; " << ShownNames();
        EXPECT_NE(Tooltip(run, *staff).find("Fireball +50%"), std::string::npos)
            << "the staff's tooltip: " << MemoText("hint", "memo");
        run.MoveTo(500, 40, 3);
        run.Strike("i", 10);
        bool flared = false;
        const float strong = CastAFireball(run, "data\\fx\\demo\\spark.glow", &flared);
        EXPECT_NEAR(strong, bare * 1.5f, bare * 0.01f) << "the staff's bonus did not strengthen the fireball";
        EXPECT_TRUE(flared) << "no spark flared on the fire staff as the fireball left it";

        // The smith's shop: armour on its own page; a right click on the cheapest piece buys it.
        hero->gold = 2000;  // the purse of a hero who has played a while
        demo_run::OpenTheSmithsTopics(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        auto* topics = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("actor_list", "list"));
        ASSERT_TRUE(topics && topics->Count() > 1 && topics->items[1]->widget);
        ClickOn(run, *topics->items[1]->widget, 1);
        auto* shop = dynamic_cast<GUIShop*>(Shown("shop"));
        ASSERT_TRUE(shop && Shown("inventory")) << "the trade topic opened no shop; " << ShownNames();
        ASSERT_TRUE(run.ClickWidget("shop", "pageArmour")) << "the shop shows no armour tab";
        run.Frames(3);
        Item* armour = nullptr;
        for (GUIPlace* place : shop->places)
            for (GUIDynamic* cell : place->placedWidgets)
                if (cell->item && (cell->item->typeMask & kItemArmour) && CellOf(*cell->item) &&
                    (!armour || cell->item->Price() < armour->Price()))
                    armour = cell->item;
        ASSERT_NE(armour, nullptr) << "the shop's armour page shows no armour";
        const int price = armour->Price();
        EXPECT_NE(Tooltip(run, *armour).find(std::to_string(price)), std::string::npos)
            << "the armour's tooltip shows no price " << price << ": " << MemoText("hint", "memo");
        ClickOn(run, *CellOf(*armour), 3);
        EXPECT_EQ(hero->gold, 2000 - price) << "buying the " << armour->definitionName << " for " << price;
        EXPECT_EQ(armour->owner, hero) << "the bought " << armour->definitionName << " is not the hero's";
        EXPECT_NE(CellOf(*armour), nullptr) << "the inventory does not show the bought armour";
        run.MoveTo(500, 40, 3);
        run.Strike("esc", 10);
        EXPECT_FALSE(Shown("shop") || Shown("inventory")) << "Esc did not close the trade; " << ShownNames();
    });
}

}  // namespace demo_items_by_input
}  // namespace
