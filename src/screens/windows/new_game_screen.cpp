/*
 * Lets the player pick one of three heroes and a name, then hands both to the game session.
 * BindWidget collects the widgets by their four-character tags, and a widget that is not there
 * leaves a null pointer that the other methods test for. HandleInput polls the hero buttons and
 * keeps the texts in step, using chosenHero and hoveredHero to notice a change. Play reads the
 * buttons afresh and starts nothing while none is on.
 */
#include "screens/windows/new_game_screen.h"

#include <string>

#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_window.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_edit.h"
#include "foundation/formats/key_table.h"

namespace {

// The hero words a widget's NEW_GAME action names.
constexpr auto kNewGameHeroWords = MakeKeyTable("GUI NEW_GAME hero", "gui/*",
    "VELT",
    "MIRE",
    "KESH");
const KeyTableRegistration kNewGameHeroWordsRegistered(kNewGameHeroWords);

}  // namespace

namespace {

// The position in this table is the hero's index throughout: button i in heroButtons, name at 2 *
// i and description at 2 * i + 1 in kHeroTextKeys. "MIRE" is index 1, so its texts are entries 2
// and 3. Reordering one table means reordering the other.
const char* const kHeroTagWords[NewGameScreen::kHeroCount] = {kNewGameHeroWords("VELT"), kNewGameHeroWords("MIRE"),
                                                              kNewGameHeroWords("KESH")};
const char* const kHeroTextKeys[NewGameScreen::kHeroCount * 2] = {
    "veltor.choiceName", "veltor.choiceDescr", "mirel.choiceName",
    "mirel.choiceDescr", "kesh.choiceName",   "kesh.choiceDescr"};

int HeroIndex(uint32_t tag) {
    for (int i = 0; i < NewGameScreen::kHeroCount; ++i)
        if (MakeTag4(kHeroTagWords[i]) == tag) return i;
    return -1;
}

}  // namespace

void NewGameScreen::BindWidget(GUIObject* widget) {
    const uint32_t tag = widget->actionTag;
    const int hero = HeroIndex(tag);
    if (hero >= 0) {
        // The kind bit is tested before the static_cast, so a widget with a hero's tag but of
        // another kind is passed over instead of being cast wrongly.
        if (widget->kindBits & kGuiButtonExKind) heroButtons[hero] = static_cast<GUIButtonEx*>(widget);
    } else if (tag == MakeTag4("USER")) {
        if (widget->kindBits & kGuiEditKind) userEdit = static_cast<GUIEdit*>(widget);
    } else if (tag == MakeTag4("NAME")) {
        if (widget->kindBits & kGuiLabelKind) nameLabel = static_cast<GUILabel*>(widget);
    } else if (tag == MakeTag4("DESC")) {
        if (widget->kindBits & kGuiMemoKind) descMemo = static_cast<GUIMemo*>(widget);
    }
}

void NewGameScreen::OnShow(bool visible) {
    if (visible) {
        for (int i = 0; i < kHeroCount * 2; ++i)
            if (!heroTexts[i]) heroTexts[i] = localStrings.Get(kHeroTextKeys[i], true);
    }
    for (GUIButtonEx* button : heroButtons)
        if (button) button->SetToggle(false);
    // Alpha 0 hides the label's picture until a hero is chosen; HandleInput brings it back with
    // 255.
    if (nameLabel) nameLabel->SetImageAlpha(nullptr, 0, 0, false);
    if (userEdit) userEdit->SetText(gameSession.DefaultUserName().c_str());
    hoveredHero = 0;
    chosenHero = 0;
}

template <class Test>
uint32_t NewGameScreen::FirstHero(Test test) const {
    // The first match wins, so if two buttons pass the test the one with the lower index counts.
    for (int i = 0; i < kHeroCount; ++i)
        if (heroButtons[i] && test(*heroButtons[i])) return MakeTag4(kHeroTagWords[i]);
    return 0;
}

void NewGameScreen::ShowHeroTexts(uint32_t hero) {
    const int i = HeroIndex(hero);
    if (i < 0) return;
    if (nameLabel) nameLabel->SetText(heroTexts[i * 2]);
    if (descMemo) descMemo->SetText(heroTexts[i * 2 + 1], 0, true);
}

void NewGameScreen::HandleInput(bool /*mouseAllowed*/, bool /*keyboardAllowed*/) {
    // A button that is on outranks the mouse: hovering is looked at only when no hero is switched
    // on.
    const uint32_t on = FirstHero([](const GUIButtonEx& b) { return b.on; });
    if (on != 0) {
        if (on != chosenHero) {
            chosenHero = on;
            if (nameLabel) nameLabel->SetImageAlpha(nullptr, 255, 0, false);
            ShowHeroTexts(on);
        }
    } else {
        const uint32_t over = FirstHero([](const GUIButtonEx& b) { return b.over; });
        if (over != 0) {
            // The texts are set on a change of hero, not again in each frame the mouse rests on
            // the same button.
            if (over != hoveredHero) {
                hoveredHero = over;
                ShowHeroTexts(over);
            }
        } else {
            hoveredHero = 0;
            if (nameLabel) nameLabel->SetText(nullptr);
            if (descMemo) descMemo->SetText(nullptr, 0, true);
        }
    }
}

void NewGameScreen::OnWidgetClick(GUIObject* widget) {
    if (widget && widget->actionTag == MakeTag4("PLAY")) Play();
}

void NewGameScreen::Play() {
    std::string name = userEdit ? userEdit->GetText(kMaxPlayerName) : std::string();
    // Both a missing entry widget and an empty entry end up with the default name.
    if (name.empty()) name = gameSession.DefaultUserName();
    const uint32_t hero = FirstHero([](const GUIButtonEx& b) { return b.on; });
    if (hero == 0) return;
    gameSession.AddUser(hero, name.c_str());
}
