// The hero choice window.
#include "screens/windows/gui_choose_hero.h"

#include "characters/companions/hero_tag.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/views.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the hero choice window.
constexpr auto kChooseHeroKeys = MakeKeyTable("GUI GUIChooseHero", "gui/*",
    "veltor",
    "mirel",
    "kesh",
    "play",
    "exit",
    "trn");
const KeyTableRegistration kChooseHeroKeysRegistered(kChooseHeroKeys);

}  // namespace

namespace {

// The index ties three arrays together: key i loads heroButtons[i], and that button stands for
// GUIChooseHero::kHeroTags[i]. Reordering one means reordering the others.
constexpr const char* kHeroKeys[3] = {kChooseHeroKeys("veltor"), kChooseHeroKeys("mirel"), kChooseHeroKeys("kesh")};

}  // namespace

bool GUIChooseHero::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    for (int i = 0; i < 3; ++i) {
        if (IsKey(key, kHeroKeys[i])) {
            heroButtons[i] = LoadViewWidget<GUIButtonEx>(*this, c);
            return true;
        }
    }
    if (IsKey(key, kChooseHeroKeys("play"))) {
        playButton = LoadViewWidget<GUIButtonEx>(*this, c);
        return true;
    }
    if (IsKey(key, kChooseHeroKeys("exit"))) {
        exitButton = LoadViewWidget<GUIButtonEx>(*this, c);
        return true;
    }
    if (IsKey(key, kChooseHeroKeys("trn"))) {
        std::string buffer;
        const char* path = c.NextPath(&buffer, true, "");
        // A null path becomes the empty string, which OnButtonClick takes as no location to go to.
        startLocation = path ? path : "";
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}

void GUIChooseHero::OnButtonClick(GUIButton* button) {
    if (!button) return;
    for (GUIButtonEx* hero : heroButtons) {
        // A button the definition left out is null and is passed over.
        if (hero && button == hero) {
            chosenButton = hero;
            // Picking a hero is what enables play; picking another just moves chosenButton.
            if (playButton) playButton->SetEnabled(true, true);
            return;
        }
    }
    // button is not null here, so a window without an exit button cannot match by accident.
    if (button == exitButton) {
        gameSession.AskQuit();
    } else if (button == playButton && chosenButton) {
        // The hero tag is set before the location loads, so that the load already finds the chosen
        // hero.
        for (int i = 0; i < 3; ++i)
            if (chosenButton == heroButtons[i]) SetHeroTagFromString(kHeroTags[i], 4);
        if (!startLocation.empty()) gameSession.LoadLocation(startLocation.c_str(), 1);
    }
}

void GUIChooseHero::OnVisibilityChanged(bool notify) {
    if (!visible) {
        // Without a chosen button a play click does nothing, even if it arrives before a new
        // choice.
        chosenButton = nullptr;
        for (GUIButtonEx* hero : heroButtons)
            if (hero) hero->SetOffQuietly();
        if (playButton) {
            // Directly: the choice is gone, so nothing is told of it.
            playButton->enabled = false;
            // Setting the flag directly bypasses SetEnabled, so the picture has to be refreshed by
            // hand.
            playButton->UpdateImage();
        }
    }
    // Called last, so whatever the base sets off finds the choice already cleared.
    GUIWindow::OnVisibilityChanged(notify);
}
