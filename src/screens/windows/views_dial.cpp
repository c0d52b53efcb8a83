// The dialogue view: pages, voices, automatic page turns, and what closing the view commits.
#include <algorithm>
#include <memory>

#include "app/shell/developer_mode.h"
#include "app/shell/frame_loop.h"
#include "app/textures/texture_library.h"
#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "foundation/text/checked_format.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_config.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/views.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the conversation view.
constexpr auto kDialViewKeys = MakeKeyTable("GUI GUIDialView", "gui/*",
    "forward",
    "backward",
    "page",
    "memo",
    "caption",
    "bSound",
    "face",
    "speaksMask");
const KeyTableRegistration kDialViewKeysRegistered(kDialViewKeys);

}  // namespace

namespace {

// The longest voice path a mask makes.
constexpr size_t kMaxVoicePath = 259;

}  // namespace

bool GUIDialView::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (IsKey(key, kDialViewKeys("forward"))) {
        forward = LoadViewWidget<GUIButtonEx>(*this, c);
        return true;
    }
    if (IsKey(key, kDialViewKeys("backward"))) {
        backward = LoadViewWidget<GUIButtonEx>(*this, c);
        return true;
    }
    if (IsKey(key, kDialViewKeys("page"))) {
        page = LoadViewWidget<GUILabel>(*this, c);
        return true;
    }
    if (IsKey(key, kDialViewKeys("memo"))) {
        memo = LoadViewWidget<GUIMemo>(*this, c);
        return true;
    }
    if (IsKey(key, kDialViewKeys("caption"))) {
        caption = LoadViewWidget<GUIMemo>(*this, c);
        return true;
    }
    if (IsKey(key, kDialViewKeys("bSound"))) {
        bSound = LoadViewWidget<GUIButtonSound>(*this, c);
        return true;
    }
    if (IsKey(key, kDialViewKeys("face"))) {
        face = images.AddImage(c, this);
        return true;
    }
    if (IsKey(key, kDialViewKeys("speaksMask"))) {
        const char* mask = c.NextString(true, "");
        speaksMask = mask ? mask : "";
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}

void GUIDialView::SetContent(Dialogue* dialogue_, bool notesOnly_) {
    dialogue = dialogue_;
    notesOnly = notesOnly_ ? 1 : 0;
    // The previous dialogue's receiver must not get this one's gifts; the talk sets its own
    // afterwards.
    giftReceiver = nullptr;
    pages.clear();
    // The pages only point at the entries, so the dialogue must outlive them. With notesOnly, five
    // entries of which two are notes give two pages.
    if (dialogue_)
        for (const auto& entry : dialogue_->entries)
            if (!notesOnly || entry->note) pages.emplace_back(entry.get());
    const bool several = pages.size() > 1;
    for (GUIObject* widget : {static_cast<GUIObject*>(forward), static_cast<GUIObject*>(backward),
                              static_cast<GUIObject*>(page)})
        if (widget) widget->SetVisible(several);
    // Set before ShowPage(0), which reads autoAdvance and soundWanted to decide how the first page
    // turns; a single page does not turn by itself.
    autoAdvance = several ? 1 : 0;
    soundWanted = 1;
    // ShowPage clears these too, but it returns before that when there is no page, as with
    // notesOnly on a dialogue without notes.
    if (memo) memo->ClearText();
    if (caption) caption->ClearText();
    if (face) face->Clear();
    ShowPage(0);
    closeOnClick = 12;
}

std::string GUIDialView::VoicePath(const std::string& textKey) const {
    // ShowPage takes the empty result as a page without a voice.
    if (speaksMask.empty() || textKey.empty()) return {};
    // The mask comes from a window file: it formats the key and nothing else.
    return CheckedFormat(kMaxVoicePath, speaksMask.c_str(), textKey.c_str());
}

// The index is checked before anything changes, so a refused call leaves the current page
// standing. Callers use the false result as the end of the dialogue: with three pages, index 3 is
// refused.
bool GUIDialView::ShowPage(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= pages.size()) return false;
    DialogueEntry* entry = pages[static_cast<size_t>(index)];
    if (!entry) return false;
    if (memo) memo->ClearText();
    if (caption) caption->ClearText();
    if (face) face->Clear();
    current = index;
    const Dialogue* shown = dialogue;
    const bool book = shown && (shown->propFlags & Dialogue::kBook);

    // A book shows its title and no speaker name, an ordinary dialogue only the speaker, and a
    // note from an ordinary dialogue the title with the speaker below it.
    if (caption && shown && (notesOnly || book)) {
        if (shown->title) {
            caption->AddLines(shown->title, 0, true, nullptr, 0.0f);
        } else if (developerMode) {
            caption->AddLines(shown->name.c_str(), 0, true, nullptr, 0.0f);
        }
    }
    // Must stay in scope while the name is added: SpeakerDisplayName may return a pointer into
    // this string.
    const std::string& speaker = entry->PickSpeaker();
    if (!speaker.empty()) {
        if (face) textureLibrary.SetWidgetImage(face, speaker.c_str(), referenceWidth, referenceHeight, this);
        if (caption && !book)
            if (const char* shown = SpeakerDisplayName(speaker)) caption->AddLines(shown, 0, true, nullptr, 0.0f);
    }
    if (memo)
        for (const std::string& line : entry->TextForHero()) memo->AddLines(line.c_str(), 0, true, nullptr, 0.0f);
    if (page && page->visible)
        page->SetTextF("%d / %d", index + 1, static_cast<int32_t>(pages.size()));

    // Both are reset first, or the last page's voice or timer could turn this one.
    waitForSound = 0;
    pageTimer = 0.0f;
    bool voiced = false;
    if (bSound) {
        const std::string path = VoicePath(entry->BuildTextKey());
        if (!path.empty() && bSound->SetSoundIfExists(path.c_str())) {
            bSound->SetVisible(true);
            voiced = bSound->Play();
            // Here soundWanted drops to 0 only in OnButtonDown, which also ends automatic turning,
            // so a silenced page needs neither a wait nor a timer.
            if (voiced && !soundWanted) {
                bSound->Stop();
            } else if (voiced && autoAdvance) {
                waitForSound = 1;
            }
        } else {
            bSound->SetVisible(false);
        }
    }
    // A voice that cannot play (no sound device) leaves the page to the reading time, so the pages
    // still turn.
    if (autoAdvance && !voiced && memo)
        pageTimer = static_cast<float>(memo->GetTextLength()) * std::max(readSpeed, 0.01f);
    return true;
}

bool GUIDialView::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    // Automatic turns happen only while this method is being called. A refused ShowPage means the
    // last page was reached, and autoAdvance then goes off so that the page stays. A timer of
    // exactly 0 means no timed turn, as on a page whose memo is empty.
    if (autoAdvance) {
        if (waitForSound) {
            if (!bSound || !bSound->IsPlaying())
                if (!ShowPage(current + 1)) autoAdvance = 0;
        } else if (pageTimer != 0.0f) {
            // With 120 characters and a readSpeed of 0.05 the page starts at 6 seconds, and each
            // call takes the frame's time off.
            pageTimer -= static_cast<float>(frameTime);
            if (pageTimer <= 0.0f && !ShowPage(current + 1)) autoAdvance = 0;
        }
    }
    return GUIWindow::HandleInput(mouseAllowed, keyboardAllowed);
}

void GUIDialView::OnButtonClick(GUIButton* button) {
    if (!button) return;
    if (button == forward) {
        ShowPage(current + 1);
    } else if (button == backward) {
        // Stopped even on the first page; otherwise a running timer or voice would carry the
        // reader forward again.
        autoAdvance = 0;
        if (current > 0) ShowPage(current - 1);
    }
}

void GUIDialView::OnButtonDown(GUIButton* button) {
    if (button && button == bSound) {
        // Keeps whether the voice plays at this moment; when it does not, ShowPage stops the
        // voices of the pages that follow. The reader also turns the pages by hand from here on.
        soundWanted = bSound->IsPlaying() ? 1 : 0;
        autoAdvance = 0;
    }
}

void GUIDialView::OnVisibilityChanged(bool notify) {
    GUIWindow::OnVisibilityChanged(notify);
    if (visible) return;
    // Given once: a view shown again without new content must not hand the gifts out twice. A
    // receiver that is gone gets nothing.
    Actor* receiver = giftReceiver;
    // Cleared before GiveItems, so a further hide set off from inside that call would find no
    // receiver.
    giftReceiver = nullptr;
    Dialogue* closed = dialogue;
    if (receiver && closed) closed->GiveItems(receiver);
    // The flags are set even without a receiver and again on each later hide, but the location is
    // asked to refresh only when the call returns true.
    if (closed && FlagSet::SetAllReportChange(closed->flagLists[Dialogue::kSet], 1))
        if (Location* location = gameSession.currentLocation) location->RequestRefresh();
}
