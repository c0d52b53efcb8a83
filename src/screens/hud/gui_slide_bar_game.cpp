// The option sliders: each reads and changes one live setting.
#include "screens/hud/gui_slide_bar_game.h"

#include <cstring>

#include "app/shell/shell_state.h"
#include "app/view/background.h"
#include "sound/sound3d.h"
#include "sound/sound_interface.h"
#include "foundation/formats/key_table.h"

namespace {

// The SLIDE_BAR_GAME kinds.
constexpr auto kSlideBarGameWords = MakeKeyTable("SLIDE_BAR_GAME kind", "gui/*",
    "GAMMA",
    "BRIGHT",
    "FOG",
    "SOUNDS_3D",
    "SOUNDS_GUI",
    "MUSIC");
const KeyTableRegistration kSlideBarGameWordsRegistered(kSlideBarGameWords);

}  // namespace

// Carries the slider's value to the live setting at once. Gamma and brightness share one call that
// takes both, so each passes on the other's current level: at 40 and 60, moving gamma to 50 sends
// 50 and 60.
void GUISlideBarGame::OnValueChanged() {
    switch (setting) {
    case kGamma: background.SetGammaLevels(value, background.gamma.current[1]); break;
    case kBright: background.SetGammaLevels(background.gamma.current[0], value); break;
    // Fog is a plain variable with no setter, so nothing is notified; code that uses it sees the
    // new value at its next read.
    case kFog: fogLevel = value; break;
    case kSounds3D: sound3D.SetVolume(value); break;
    case kSoundsGui: SoundSetSampleVolume(value); break;
    case kMusic: SoundSetMusicVolume(value); break;
    default: break;
    }
}

// The way back: the slider takes its position from the live setting, so it also shows changes made
// elsewhere. Each case must read the same value that OnValueChanged writes.
void GUISlideBarGame::RefreshValue() {
    switch (setting) {
    case kGamma: SetValue(background.gamma.current[0]); break;
    case kBright: SetValue(background.gamma.current[1]); break;
    case kFog: SetValue(fogLevel); break;
    case kSounds3D: SetValue(sound3D.GetVolume()); break;
    case kSoundsGui: SetValue(SoundGetVolume()); break;
    case kMusic: SetValue(SoundGetMusicVolume()); break;
    default: break;
    }
}

std::unique_ptr<GUIObject> CreateSlideBarGame(const char* subKind) {
    static const struct {
        const char* word;
        uint8_t setting;
    } kWords[] = {{kSlideBarGameWords("GAMMA"), GUISlideBarGame::kGamma},
                  {kSlideBarGameWords("BRIGHT"), GUISlideBarGame::kBright},
                  {kSlideBarGameWords("FOG"), GUISlideBarGame::kFog},
                  {kSlideBarGameWords("SOUNDS_3D"), GUISlideBarGame::kSounds3D},
                  {kSlideBarGameWords("SOUNDS_GUI"), GUISlideBarGame::kSoundsGui},
                  {kSlideBarGameWords("MUSIC"), GUISlideBarGame::kMusic}};
    // A missing or unknown word gives null, which the caller has to handle. The match is exact, so
    // "gamma" finds nothing.
    if (!subKind) return nullptr;
    for (const auto& w : kWords)
        if (std::strcmp(subKind, w.word) == 0) return std::make_unique<GUISlideBarGame>(w.setting);
    return nullptr;
}
