#pragma once
// NEW_GAME: the new-game page. The player switches on one of three hero buttons (tags "VELT",
// "MIRE", "KESH"), may type a name into the entry "USER", and starts with the button "PLAY"; the
// label "NAME" and the memo "DESC" show the name and description of the hero under the mouse, or of
// the chosen one. GetState is 1 once a hero is chosen, so a start button can follow it.

#include <cstdint>

#include "screens/windows/gui_screen.h"

class GUIButtonEx;
class GUIEdit;
class GUILabel;
class GUIMemo;

class NewGameScreen : public GUIScreen {
public:
    static constexpr int kHeroCount = 3;
    // The player names a new game takes, at most.
    static constexpr size_t kMaxPlayerName = 255;

    NewGameScreen() { screenType = 1; }

    void BindWidget(GUIObject* widget) override;
    // Either way: no hero and the default player name; the hero texts are looked up again on show.
    void OnShow(bool visible) override;
    // Every frame: the texts of the chosen or hovered hero. The screen has no shortcut of its own;
    // only the button "PLAY" starts.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void Execute() override {}
    void OnWidgetClick(GUIObject* widget) override;
    uint8_t GetState() override { return chosenHero != 0 ? 1 : 0; }

    // The name typed (or the default name) and the chosen hero go to the session; nothing without
    // a hero.
    void Play();

    GUIButtonEx* heroButtons[kHeroCount] = {};
    GUIEdit* userEdit = nullptr;
    GUILabel* nameLabel = nullptr;
    GUIMemo* descMemo = nullptr;
    uint32_t hoveredHero = 0;
    uint32_t chosenHero = 0;
    const char* heroTexts[kHeroCount * 2] = {};  // name, description per hero; from the local strings

private:
    // The tag of the first hero button, in button order, that passes the test; 0 when none.
    template <class Test>
    uint32_t FirstHero(Test test) const;
    void ShowHeroTexts(uint32_t hero);
};
