// The cut-scene dialogue window: lines of dialogue with face and voice, timed by the voice or by
// the length of the text, and the flags and gifts of lines that end normally.
#include "screens/windows/gui_cut_scene_dialog.h"

#include <algorithm>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "app/textures/texture_library.h"
#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/dialogue_flag.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/system/keyboard.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_config.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_image.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "platform/path_resolver.h"
#include "screens/widgets/gui_button_ex.h"
#include "sound/sound_interface.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the cut-scene dialogue window.
constexpr auto kCutSceneDialogKeys = MakeKeyTable("GUI GUICutSceneDialog", "gui/*",
    "memo",
    "skip",
    "face",
    "speaksDir");
const KeyTableRegistration kCutSceneDialogKeysRegistered(kCutSceneDialogKeys);

}  // namespace

GUICutSceneDialog::~GUICutSceneDialog() { EndLine(false); }

bool GUICutSceneDialog::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (IsKey(key, kCutSceneDialogKeys("memo"))) {
        // The unique_ptr frees the widget if loading throws. Once LoadWidget has returned, the
        // window owns it and memo is only a pointer to it.
        auto widget = std::make_unique<GUIMemo>();
        LoadWidget(widget.get(), c);
        memo = widget.release();
        return true;
    }
    if (IsKey(key, kCutSceneDialogKeys("skip"))) {
        auto widget = std::make_unique<GUIButtonEx>();
        LoadWidget(widget.get(), c);
        skipButton = widget.release();
        return true;
    }
    if (IsKey(key, kCutSceneDialogKeys("face"))) {
        facePlace = images.AddImage(c, this);
        return true;
    }
    if (IsKey(key, kCutSceneDialogKeys("speaksDir"))) {
        std::string buffer;
        const char* path = c.NextPath(&buffer, false, "");
        speaksDir = path ? path : "";
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}

std::string GUICutSceneDialog::VoicePath(const std::string& folder, const std::string& key) {
    // Dialogue names come from data: a key that names another folder is no voice of this line.
    if (key.empty() || key.find_first_of("\\/:") != std::string::npos || key.find("..") != std::string::npos)
        return {};
    // The folder "speech" with the key "intro_01" gives "speech\intro_01.ogg"; without a folder it
    // is "intro_01.ogg".
    if (folder.empty()) return key + ".ogg";
    if (!IsSafeGamePath(folder)) return {};
    return folder + "\\" + key + ".ogg";
}

DialogueEntry* GUICutSceneDialog::ShowLine(const char* reference, const char* speaker, FlagSet* flags) {
    // Must come before the fields below are overwritten: it builds the old line's flag name from
    // lineKey and sets it in lineFlags.
    EndLine(true);
    const float now = static_cast<float>(gameTime);
    // HandleInput does not count the pause down while no line shows, so the time since the last
    // end is taken off here. With 0.75 left at time 10, a line shown at 10.5 starts with 0.25, and
    // one shown at 11 with none.
    if (pauseTime != 0.0f) {
        if (lastEndTime + pauseTime < now) pauseTime = 0.0f;
        else pauseTime = std::max(0.0f, pauseTime - (now - lastEndTime));
    }
    lineKey = reference ? reference : "";
    lineShown = true;
    lineFlags = flags;

    DialogueEntry* entry = nullptr;
    std::string textKey;
    std::string who = speaker ? speaker : "";
    if (memo) {
        entry = notesManager.FindDialogue(lineKey.c_str());
        if (entry) {
            // Only remembered here; the dialogue's flags and gifts wait until EndLine completes
            // this line.
            if (entry->IsLastShown()) pendingDialogue = entry->dialogue;
            textKey = entry->BuildTextKey();
            if (speaker) entry->SetSpeaker(speaker);
            // The caller's speaker has been handed to the entry, but the entry has the final say
            // on whose face is shown.
            who = entry->PickSpeaker();
            for (const std::string& line : entry->TextForHero()) memo->AddLines(line.c_str(), 0, true, nullptr, 0.0f);
        } else {
            memo->AddText("Dialog ERROR:", 0, true, true, nullptr, 0.0f);
            memo->AddText(lineKey.c_str(), 0, true, true, nullptr, 0.0f);
        }
        // 100 characters at a readSpeed of 0.05 with a readMin of 1 stay for 6 seconds. The lower
        // bounds keep zero or negative settings from making the time negative. The value counts
        // only when no voice plays.
        timeLeft = static_cast<float>(memo->GetTextLength()) * std::max(readSpeed, 0.01f) + std::max(readMin, 0.0f);
    }

    // EndLine has already dropped the previous face, so a line without a speaker shows none.
    if (facePlace && !who.empty()) {
        faceImage.reset(textureLibrary.CreateImageWidget(
            who.c_str(), static_cast<float>(static_cast<int32_t>(facePlace->width)),
            static_cast<float>(static_cast<int32_t>(facePlace->height)), referenceWidth, referenceHeight, this));
    }

    // Without an entry there is no text key and so no voice.
    const std::string voice = VoicePath(speaksDir, textKey);
    // A voice that is missing or fails to start leaves 0, and the line then runs on timeLeft.
    voicePlaying = !voice.empty() && SoundPlaySpeech(voice.c_str(), 0) ? 1 : 0;
    visible = true;
    return entry;
}

bool GUICutSceneDialog::IsLineActive(const char* reference) const {
    if (!lineShown) return false;
    return !reference || lineKey == reference;
}

void GUICutSceneDialog::EndLine(bool completed) {
    // With no line on show this part is skipped, so calling EndLine again sets no flag twice.
    if (lineShown) {
        if (FlagSet* flags = lineFlags; completed && flags) {
            std::string flag;
            // The name is made from lineKey, so this has to happen before the key is cleared
            // below.
            DialogFlagName(lineKey.c_str(), flag);
            flags->GetOrAdd(flag.c_str(), 1, nullptr);
        }
        if (completed && voicePlaying) SoundStopSpeech();
        lineFlags = nullptr;
        lineKey.clear();
        lineShown = false;
        voicePlaying = 0;
    }
    if (memo) memo->ClearText();
    faceImage.reset();
    if (Dialogue* dialogue = pendingDialogue) {
        // Cleared before the flags and gifts, so an EndLine reached from them finds nothing
        // pending and cannot give the items twice.
        pendingDialogue = nullptr;
        if (completed) {
            Location* location = gameSession.currentLocation;
            // The flags are set first and the location is tested second, so they are set even
            // without a location. The refresh is asked for only when a flag changed.
            if (FlagSet::SetAllReportChange(dialogue->flagLists[Dialogue::kSet], 1) && location)
                location->RequestRefresh();
            if (Actor* hero = AsActor(gameSession.GetHero())) dialogue->GiveItems(hero);
        }
    }
    visible = false;
}

bool GUICutSceneDialog::Skip() {
    EndLine(true);
    // ShowLine measures the remaining pause from this moment.
    lastEndTime = static_cast<float>(gameTime);
    return true;
}

bool GUICutSceneDialog::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    if (!lineShown) return false;
    if (pauseTime != 0.0f) {
        // While the pause lasts, clicks and Enter are not looked at, though the line's own timing
        // below goes on. The pause runs on game time, the reading time on real time.
        pauseTime = std::max(0.0f, pauseTime - static_cast<float>(frameTime));
    } else {
        const uint8_t buttonsDown = GUIManager::kLeftPressed | GUIManager::kRightPressed;
        const bool click = mouseAllowed && (guiManager.edgeBits & buttonsDown) != 0;
        if (click || (keyboardAllowed && keyboard.WasPressed(KeyEnter))) {
            Skip();
            return false;
        }
    }
    if (!voicePlaying) {
        timeLeft -= static_cast<float>(realFrameTime);
        // Time left, or a voice still playing, keeps the line; anything else falls through to Skip
        // at the end.
        if (timeLeft >= 0.0f) return GUIWindow::HandleInput(mouseAllowed, keyboardAllowed);
    } else if (SoundIsSpeechPlaying()) {
        return GUIWindow::HandleInput(mouseAllowed, keyboardAllowed);
    }
    Skip();
    // Only a line that ran out starts a pause; one ended by a click or Enter returned earlier. A
    // press meant for the old line thus does not also skip the next.
    pauseTime = kPauseAfterLine;
    return false;
}

void GUICutSceneDialog::OnButtonClick(GUIButton* button) {
    if (button && button == skipButton) Skip();
}

void GUICutSceneDialog::Render() {
    if (!lineShown) return;
    if (memo) memo->Render();
    if (faceImage && facePlace) {
        // The place is read anew on each draw, so the face follows its frame when the window
        // moves.
        faceImage->screenX = facePlace->screenX;
        faceImage->screenY = facePlace->screenY;
        faceImage->Draw(0.0f, 0.0f, 1.0f);
    }
    if (skipButton) skipButton->Render();
}
