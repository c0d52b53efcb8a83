// What a player and a designer do in the demo and see, played by keys and the mouse through the
// program's window procedure (demo_run.h). One game: at the smith's the shop's switches put the
// pointer into the repair, identify and reserve modes, whose pictures follow the pointer, whose
// dialogs mend and reserve, and whose mark shows on a reserved piece; G takes up the other weapon
// set; the quest log lists the old chronicle and opens its text; F8 ends the game over the closing
// screen's text; the load page begins anew after asking; Quit opens the farewell page and closes the
// program over its own closing text. In the editor: the box selection's count is drawn.

#include "game/demo_run.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "characters/actor/actor.h"
#include "events/slide_show.h"
#include "foundation/logging/exception.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "gui/places/gui_place.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/windows/gui_window.h"
#include "items/gui_shop.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/widgets/gui_list.h"
#include "screens/windows/gui_menu.h"
#include "screens/windows/trade_dialogs.h"
#include "support/log_capture.h"
#include "support/draw_recorder.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace demo_plays {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;

using draw_recording::Drawn;
using draw_recording::MakeRecorder;
using draw_recording::recorder;

GUIWindow* Shown(const char* name) { return guiManager.FindVisibleWindow(name); }

std::string ShownNames() {
    std::string names;
    for (GUIWindow* window : guiManager.visibleStack) names += "\"" + window->name + "\" ";
    return names;
}

// The backend's texture a picture draws with; 0 when it has none.
uint32_t TextureOf(const GUIImage* picture) {
    const Texture* texture = picture ? picture->GetTexture(nullptr) : nullptr;
    return texture ? renderDevice->BackendTexture(texture->handle) : 0;
}

// Whether one of the draws shows the picture (its texture at one of its corners) with its first
// corner on the widget's drawn place (the trace's y counts up from the screen's bottom).
bool ShowsPictureOn(const std::vector<Drawn>& draws, const GUIImage* picture, const GUIObject& widget) {
    const uint32_t texture = TextureOf(picture);
    const auto h = static_cast<float>(renderDevice->height);
    return texture != 0 && std::any_of(draws.begin(), draws.end(), [&](const Drawn& d) {
               bool corner = false;
               for (int i = 0; i < 8; i += 2)
                   corner |= std::abs(d.u - picture->texCoords[i]) < 1e-3f && std::abs(d.v - picture->texCoords[i + 1]) < 1e-3f;
               return d.texture == texture && corner && d.x >= static_cast<float>(widget.left) - 2 &&
                      d.x <= static_cast<float>(widget.right) + 2 && d.y >= h - static_cast<float>(widget.bottom) - 3 &&
                      d.y <= h - static_cast<float>(widget.top) + 2;
           });
}

// Whether the draws hold a line of the GUI font of that many characters in that colour (the alpha
// too): one quad of six corners a character.
bool ShowsText(const std::vector<Drawn>& draws, const std::string& text, uint32_t colour) {
    if (!guiFont || guiFont->pages.count == 0) return false;
    const uint32_t texture = renderDevice->BackendTexture(guiFont->pages[0].texture);
    const int characters = static_cast<int>(text.size());
    return std::any_of(draws.begin(), draws.end(), [&](const Drawn& d) {
        return d.texture == texture && d.colour == colour && d.vertices > 6 * (characters - 1) && d.vertices <= 6 * characters;
    });
}

// Where a count in the colour is drawn (its first letter), if one is.
std::optional<std::pair<float, float>> CountDrawnAt(const std::vector<Drawn>& draws, uint32_t colour) {
    if (!guiFont || guiFont->pages.count == 0) return std::nullopt;
    const uint32_t texture = renderDevice->BackendTexture(guiFont->pages[0].texture);
    for (const Drawn& d : draws)
        if (d.texture == texture && d.colour == colour && d.vertices > 0 && d.vertices <= 12) return std::make_pair(d.x, d.y);
    return std::nullopt;
}

// The draws of the next whole frame.
std::vector<Drawn> FrameDraws(DemoRun& run) {
    recorder->draws.clear();
    run.Frame();
    return recorder->draws;
}

void ClickOn(DemoRun& run, const GUIObject& widget, int button = 1, int framesAfter = 10) {
    run.Click((widget.left + widget.right) / 2, (widget.top + widget.bottom) / 2, button, 1, framesAfter);
}

// The item's cell as drawn in the window it shows in; none when it shows nowhere.
const GUIObject* CellOf(const Item& item) {
    const GUIDynamic* cell = item.guiObject;
    return cell && cell->ownerWindow && cell->ownerWindow->visible && cell->right > cell->left ? cell : nullptr;
}

// The shown trade dialog of the kind, top first; none when none shows.
ItemTradeDialog* ShownDialog(uint32_t kind) {
    for (auto at = guiManager.visibleStack.end(); at != guiManager.visibleStack.begin();) {
        GUIWindow* window = *--at;
        if (window->kindBits & kind) return dynamic_cast<ItemTradeDialog*>(window);
    }
    return nullptr;
}

// The dialog's button that reads the text of the key.
const GUIObject* DialogButton(ItemTradeDialog& dialog, const char* key) {
    const std::string caption = localStrings.Get(key, true) ? localStrings.Get(key, true) : key;
    for (const TradeLine* line : dialog.lines)
        if (auto* button = dynamic_cast<TradeButton*>(line->widget); button && button->text.ShownText() == caption)
            return button;
    return nullptr;
}

// The cursor picture of that name shows, and no other.
bool CursorShows(const char* name) {
    const GUIImage* picture = guiManager.cursorWindow.images.Find(name);
    return picture && picture->alpha == 255;
}

// A click on the smith, then on his trade topic: the shop and the inventory show.
void OpenTheSmithsShop(DemoRun& run) {
    demo_run::OpenTheSmithsTopics(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    auto* topics = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("actor_list", "list"));
    ASSERT_TRUE(topics && topics->Count() > 1 && topics->items[1]->widget);
    ClickOn(run, *topics->items[1]->widget);
    ASSERT_TRUE(Shown("shop") && Shown("inventory")) << "the trade topic opened no shop; " << ShownNames();
}

// The shop's switch of that mode, clicked: the mode is on and the switch lit.
void SwitchTheMode(DemoRun& run, const char* name, uint32_t mode) {
    auto* button = dynamic_cast<GUIButtonEx*>(DemoRun::VisibleWidget("shop", name));
    ASSERT_NE(button, nullptr) << "the shop has no switch " << name;
    ClickOn(run, *button, 1, 5);
    EXPECT_EQ(guiManager.cursorMode, mode) << "the " << name << " switch";
    EXPECT_TRUE(button->on) << "the " << name << " switch is not lit in its mode";
}

// At the smith's: a worn sword is mended through the repair dialog, an unknown ring named, and a
// piece of the stock reserved (its mark shows on its cell) and let go again.
void AtTheSmiths(DemoRun& run) {
    Actor* hero = Hero();
    hero->gold = 5000;  // the purse of a hero who has played a while
    // A sword worn to a third, and a ring the hero has not had named yet (no drop of the demo is
    // unknown: the rules give no item a value to identify).
    auto* sword = dynamic_cast<Item*>(Here()->dynamicObjects->CreateAndAdd("data\\items\\weapons\\sword.weapon", true));
    auto* ring = dynamic_cast<Item*>(Here()->dynamicObjects->CreateAndAdd("data\\items\\ring.item", true));
    ASSERT_TRUE(sword && ring);
    ASSERT_TRUE(hero->TakeItem(sword) && hero->TakeItem(ring));
    ASSERT_GT(sword->durability.high, 0.0f);
    sword->durability.low = sword->durability.high / 3.0f;
    ring->unidentified = 1;
    OpenTheSmithsShop(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    auto* shop = dynamic_cast<GUIShop*>(Shown("shop"));
    ASSERT_NE(shop, nullptr);

    // Repair: the hammer follows the pointer; a click on the sword asks, the dialog's button mends.
    SwitchTheMode(run, "repair", GUIManager::kCursorRepair);
    const GUIObject* swordCell = CellOf(*sword);
    ASSERT_NE(swordCell, nullptr) << "the inventory does not show the sword";
    run.MoveTo((swordCell->left + swordCell->right) / 2, (swordCell->top + swordCell->bottom) / 2, 2);
    EXPECT_TRUE(CursorShows("repair")) << "no hammer at the pointer in the repair mode";
    int gold = hero->gold;
    ClickOn(run, *swordCell);
    ItemTradeDialog* repair = ShownDialog(kItemRepairDialogKind);
    ASSERT_NE(repair, nullptr) << "a click on the worn sword opened no repair dialog; " << ShownNames();
    EXPECT_EQ(guiManager.cursorMode, 0u) << "the dialog leaves the repair mode on";
    const GUIObject* mend = DialogButton(*repair, "itemRepair.do");
    ASSERT_NE(mend, nullptr) << "the repair dialog has no button to mend";
    ClickOn(run, *mend);
    EXPECT_EQ(ShownDialog(kItemRepairDialogKind), nullptr) << "the repair dialog stays";
    EXPECT_EQ(sword->durability.low, sword->durability.high) << "the sword is not mended";
    EXPECT_LT(hero->gold, gold) << "mending cost nothing";

    // Identify: the lens; a click on the ring names it for 250 gold; a click on no item ends the mode.
    SwitchTheMode(run, "identify", GUIManager::kCursorIdentify);
    const GUIObject* ringCell = CellOf(*ring);
    ASSERT_NE(ringCell, nullptr) << "the inventory does not show the ring";
    run.MoveTo((ringCell->left + ringCell->right) / 2, (ringCell->top + ringCell->bottom) / 2, 2);
    EXPECT_TRUE(CursorShows("identify")) << "no lens at the pointer in the identify mode";
    gold = hero->gold;
    ClickOn(run, *ringCell);
    EXPECT_EQ(ring->unidentified, 0) << "the click did not name the ring";
    EXPECT_EQ(hero->gold, gold - Item::kIdentifyPrice);
    run.Click(600, 60, 1, 1, 5);  // over the world, on no item
    EXPECT_EQ(guiManager.cursorMode, 0u) << "a click on no item did not end the identify mode";

    // Reserve: the padlock over the stock; a click asks, the dialog's button reserves, and the
    // piece shows the padlock at the top of its cell.
    Item* piece = nullptr;
    for (GUIPlace* place : shop->places)
        for (GUIDynamic* cell : place->placedWidgets)
            if (!piece && cell->item && CellOf(*cell->item)) piece = cell->item;
    ASSERT_NE(piece, nullptr) << "the shop shows no stock";
    SwitchTheMode(run, "reserve", GUIManager::kCursorReserve);
    const GUIObject* pieceCell = CellOf(*piece);
    run.MoveTo((pieceCell->left + pieceCell->right) / 2, (pieceCell->top + pieceCell->bottom) / 2, 2);
    EXPECT_TRUE(CursorShows("reserve")) << "no padlock at the pointer in the reserve mode";
    gold = hero->gold;
    const int price = piece->ReservePrice();
    ClickOn(run, *pieceCell);
    ItemTradeDialog* reserve = ShownDialog(kItemReserveDialogKind);
    ASSERT_NE(reserve, nullptr) << "a click on the stock opened no reserve dialog; " << ShownNames();
    const GUIObject* keep = DialogButton(*reserve, "keyCaption.reserve");
    ASSERT_NE(keep, nullptr) << "the reserve dialog has no button to reserve";
    ClickOn(run, *keep);
    EXPECT_EQ(piece->reserved, 1) << "the piece is not reserved";
    EXPECT_EQ(hero->gold, gold - price);
    run.MoveTo(600, 60, 2);
    const GUIImage* mark = shop->images.Find("reserve");
    ASSERT_NE(mark, nullptr) << "the shop has no reserve mark";
    EXPECT_TRUE(ShowsPictureOn(FrameDraws(run), mark, *CellOf(*piece))) << "the reserved piece shows no mark";

    // Over the reserved piece the reserve mode shows the open padlock; the dialog lets it go, for
    // nothing back.
    SwitchTheMode(run, "reserve", GUIManager::kCursorReserve);
    pieceCell = CellOf(*piece);
    run.MoveTo((pieceCell->left + pieceCell->right) / 2, (pieceCell->top + pieceCell->bottom) / 2, 2);
    EXPECT_TRUE(CursorShows("unreserve")) << "no open padlock over the reserved piece";
    EXPECT_FALSE(CursorShows("reserve"));
    gold = hero->gold;
    ClickOn(run, *pieceCell);
    reserve = ShownDialog(kItemReserveDialogKind);
    ASSERT_NE(reserve, nullptr) << "a click on the reserved piece opened no dialog";
    const GUIObject* release = DialogButton(*reserve, "keyCaption.unreserve");
    ASSERT_NE(release, nullptr) << "the dialog has no button to cancel the reservation";
    ClickOn(run, *release);
    EXPECT_EQ(piece->reserved, 0) << "the reservation stays";
    EXPECT_EQ(hero->gold, gold) << "letting the piece go paid something";
    EXPECT_FALSE(ShowsPictureOn(FrameDraws(run), mark, *CellOf(*piece))) << "the let-go piece still shows the mark";

    run.MoveTo(600, 60, 3);
    run.Strike("esc", 10);
    EXPECT_FALSE(Shown("shop") || Shown("inventory")) << "Esc did not close the trade; " << ShownNames();
    for (const char* lookup : {"missing cursor", "missing widget picture \"reserve\"", "missing text \"gui.shop."})
        EXPECT_EQ(LogCapture::Text().find(lookup), std::string::npos) << LogCapture::Text();
}

// G takes up the other weapon set, and G again the first; the HUD's switch of the set in hand is lit.
void SwitchWeaponSets(DemoRun& run) {
    Actor* hero = Hero();
    auto* hands1 = DemoRun::VisibleWidget("main", "hands1");
    ASSERT_NE(hands1, nullptr);
    const GUIImage* lit = hands1->images.Find("on");
    ASSERT_NE(lit, nullptr);
    const int first = hero->ActiveHandSet();
    ASSERT_EQ(first, 0) << "the game begins with the second weapon set";
    EXPECT_FALSE(ShowsPictureOn(FrameDraws(run), lit, *hands1));
    run.Strike("g", 5);
    EXPECT_EQ(hero->ActiveHandSet(), 1) << "G did not take up the other weapon set";
    EXPECT_TRUE(ShowsPictureOn(FrameDraws(run), lit, *hands1)) << "the HUD does not light the second set";
    run.Strike("g", 5);
    EXPECT_EQ(hero->ActiveHandSet(), 0) << "G again did not go back to the first set";
}

// J: the quest log lists the old chronicle among its books; a click opens its text.
void ReadTheChronicle(DemoRun& run) {
    run.Strike("j", 10);
    auto* books = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("quests", "books"));
    ASSERT_NE(books, nullptr) << "the quest log lists no books";
    const std::string title = localStrings.Get("dialog.old_chronicle", true);
    const GUIObject* row = nullptr;
    for (const auto& item : books->items)
        if (auto* memo = dynamic_cast<GUIMemo*>(item->widget); memo && !memo->lines.empty() && memo->lines[0].text == title)
            row = memo;
    ASSERT_NE(row, nullptr) << "no book row reads \"" << title << "\"";
    ClickOn(run, *row);
    ASSERT_NE(Shown("dialog_view"), nullptr) << "the click opened no text; " << ShownNames();
    auto* memo = dynamic_cast<GUIMemo*>(DemoRun::VisibleWidget("dialog_view", "memo"));
    ASSERT_NE(memo, nullptr);
    std::string text;
    for (const auto& line : memo->lines) text += line.text + " ";
    EXPECT_NE(text.find("the river froze"), std::string::npos) << "the view shows: " << text;
    run.Strike("esc", 10);
    if (Shown("quests")) run.Strike("j", 10);
    EXPECT_TRUE(InGame());
}

// The closing text, by its key, in the closing screen's colour.
bool ShowsClosingText(const std::vector<Drawn>& draws, const char* key) {
    const char* text = localStrings.Get(key, true);
    return text && ShowsText(draws, text, 0xFFFFE599u);
}

class DemoPlaysTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::nullBackendMaker = MakeRecorder;
    }
    void TearDown() override { demo_run::nullBackendMaker = nullptr; }
    TempFolder home_{"veltor_demo_plays"};
};

TEST_F(DemoPlaysTest, AGameAtTheSmithsWithTheBookTheWeaponSetsTheEndARestartAndQuitting) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginNewGameAsPlayer(run, "Wren");  // a player of her own, whose saves the load page lists
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        run.Frames(5);
        AtTheSmiths(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        SwitchWeaponSets(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ReadTheChronicle(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        // F8 saves and ends the game over the closing screen, which says to wait.
        recorder->draws.clear();
        run.Strike("f8", 1);
        ASSERT_TRUE(run.FramesUntil(
            [] {
                auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
                return menu && menu->currentPage && menu->currentPage->name == "main";
            },
            120))
            << "F8 did not end the game";
        EXPECT_TRUE(ShowsClosingText(recorder->draws, "screen.wait")) << "the game ended without its closing text";

        // The load page (New game, then Continue): Begin anew asks, and Enter begins a new game.
        ASSERT_TRUE(run.ClickWidget("menu", "newGame"));
        run.Strike("f2", 5);
        auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
        ASSERT_TRUE(menu && menu->currentPage && menu->currentPage->name == "selectGame")
            << "New game and Continue did not open the load page; the page is "
            << (menu && menu->currentPage ? menu->currentPage->name : std::string("none"));
        ASSERT_TRUE(run.ClickWidget("menu", "restart")) << "the load page has no Begin anew";
        ASSERT_NE(Shown("msg_restart_game"), nullptr) << "Begin anew asked nothing; " << ShownNames();
        run.Strike("enter", 5);
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "yes began no game";
        run.Frames(5);

        // Esc, Quit and yes: the farewell slide show, which Esc cuts short, then the program closes
        // over its closing text.
        run.Strike("esc", 5);
        ASSERT_TRUE(guiManager.IsMenuModeOn()) << "Esc opened no menu";
        LogCapture::Text().clear();
        run.Strike("q", 5);
        ASSERT_NE(Shown("msg_quit"), nullptr) << "Q asked nothing; " << ShownNames();
        run.Strike("enter", 10);
        const auto farewellShown = [] {
            for (GUIWindow* window : guiManager.visibleStack)
                if (window->kindBits & kSlideShowWindowKind) return true;
            return false;
        };
        EXPECT_TRUE(farewellShown()) << "yes showed no farewell; " << ShownNames();
        bool closed = false;
        try {
            recorder->draws.clear();
            run.Strike("esc", 10);
        } catch (const Exception& e) {
            closed = e.text[0] == 0 && quitState == 2;
        }
        EXPECT_TRUE(closed) << "Esc on the farewell did not close the program";
        EXPECT_EQ(LogCapture::Text().find("Slide show"), std::string::npos) << LogCapture::Text();
        EXPECT_TRUE(ShowsClosingText(recorder->draws, "screen.farewell")) << "the program closed without its text";
        quitState = 0;
    });
}

// In the editor, Alt and a drag make a selection box; while it is dragged its count shows in the
// editor's colour for it.
TEST_F(DemoPlaysTest, TheEditorsSelectionBoxShowsItsCount) {
    demo_run::extraSwitches = demo_editor::Switches();
    RunApart(home_.path / "editor", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const auto key = [&run](const char* name, bool down) {
            PlatformEvent event;
            event.type = down ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
            event.scanCode = demo_run::ScanCodeOf(name);
            run.Post(event);
        };
        const auto button = [&run](bool down, int x, int y) {
            PlatformEvent event;
            event.type = down ? PlatformEventType::MouseDown : PlatformEventType::MouseUp;
            event.x = x;
            event.y = y;
            event.value = 1;
            event.clicks = 1;
            run.Post(event);
        };
        key("lalt", true);
        run.Frames(1);
        key("lalt", false);
        run.Frames(2);
        ASSERT_EQ(Here()->editorTool, 0) << "Alt alone left a tool chosen";
        run.MoveTo(300, 260);
        key("lalt", true);
        button(true, 300, 260);
        run.Frames(1);
        // The count follows the pointer: where it is drawn moves as the pointer does, and, in the
        // drawing's own scale, lies a short way from the pointer.
        std::vector<std::pair<int, int>> pointer;
        std::vector<std::pair<float, float>> drawn;
        for (int step = 1; step <= 6; ++step) {
            const int x = 300 + 25 * step, y = 260 + 20 * step;
            run.MoveTo(x, y, 0);
            if (auto at = CountDrawnAt(FrameDraws(run), 0xBBCCFFCCu)) {
                pointer.push_back({x, y});
                drawn.push_back(*at);
            }
        }
        button(false, 450, 380);
        key("lalt", false);
        ASSERT_GE(drawn.size(), 2u) << "the dragged box's count never showed";
        const float scale = (drawn.back().first - drawn.front().first) / float(pointer.back().first - pointer.front().first);
        EXPECT_GT(scale, 0.5f) << "the count does not move with the pointer";
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_NEAR(drawn[i].first / scale, pointer[i].first, 40.0f) << "the count stands away from the pointer";
            EXPECT_NEAR(drawn[i].second / scale, pointer[i].second, 40.0f) << "the count stands away from the pointer";
        }
        run.Frames(3);
        bool stays = false;
        stays = CountDrawnAt(FrameDraws(run), 0xBBCCFFCCu).has_value();
        EXPECT_FALSE(stays) << "the count stays once the box is let go";
    });
    demo_run::extraSwitches.clear();
}

}  // namespace demo_plays
}  // namespace
