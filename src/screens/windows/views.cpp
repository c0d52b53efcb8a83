// The actor view, the dialogue list views and the text view.
#include "screens/windows/views.h"

#include <memory>

#include "app/shell/developer_mode.h"
#include "app/textures/texture_library.h"
#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/quest_log.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_memo.h"
#include "platform/path_resolver.h"
#include "screens/windows/game_lists.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the actor, dialogue list and text views.
constexpr auto kViewKeys = MakeKeyTable("GUI views", "gui/*",
    "caption",
    "list",
    "face",
    "control",
    "none",
    "click",
    "full");
const KeyTableRegistration kViewKeysRegistered(kViewKeys);

}  // namespace

namespace {

// The action state bit of an actor in conversation.
constexpr uint32_t kActionTalking = 0x800000u;
// Blend time of leaving the talk pose.
constexpr float kTalkPoseBlend = 0.2f;

// Copies the pointers only, so the dialogues stay with their owner; a null list gives an empty
// vector.
std::vector<Dialogue*> ToVector(const DynArray<Dialogue*>* dialogues) {
    std::vector<Dialogue*> out;
    if (dialogues) out.assign(dialogues->begin(), dialogues->end());
    return out;
}

void AddCaptionLine(GUIMemo* caption, const char* text) {
    if (caption && text) caption->AddLines(text, 0, true, nullptr, 0.0f);
}

}  // namespace

// For "smith" the lookup key is "obj.smith". When developer mode falls back to the raw name, the
// result points into speaker, so the caller must keep that string alive while using it.
const char* SpeakerDisplayName(const std::string& speaker) {
    if (speaker.empty()) return nullptr;
    const std::string key = "obj." + speaker;
    if (const char* text = localStrings.Get(key.c_str(), true)) return text;
    return developerMode ? speaker.c_str() : nullptr;
}

// --- GUIActorView ---

bool GUIActorView::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (IsKey(key, kViewKeys("caption"))) {
        caption = LoadViewWidget<GUIMemo>(*this, c);
        return true;
    }
    if (IsKey(key, kViewKeys("list"))) {
        list = LoadViewWidget<ActorTopicList>(*this, c);
        return true;
    }
    if (IsKey(key, kViewKeys("face"))) {
        face = images.AddImage(c, this);
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}

// A window definition may leave out any of the three widgets, so each is tested. Both actors are
// stored because OnVisibilityChanged needs them later to end the talk.
void GUIActorView::Fill(Actor* actor_, Actor* partner_) {
    actor = actor_;
    partner = partner_;
    if (caption) {
        caption->ClearText();
        if (actor_) {
            if (const char* shown = actor_->GetName()) {
                AddCaptionLine(caption, shown);
            } else if (developerMode) {
                AddCaptionLine(caption, actor_->CopyRawName().c_str());
            }
        }
    }
    if (list) list->SetActor(actor_, partner_);
    if (face) {
        // No actor and an empty raw name end the same way, with the face cleared.
        const std::string identifier = actor_ ? actor_->CopyRawName() : std::string();
        if (identifier.empty()) {
            face->Clear();
        } else {
            // Without a portrait of that name the picture keeps what it showed.
            textureLibrary.SetWidgetImage(face, identifier.c_str(), referenceWidth, referenceHeight, this);
        }
    }
    closeOnClick = 12;
}

void GUIActorView::OnVisibilityChanged(bool notify) {
    GUIWindow::OnVisibilityChanged(notify);
    // Null when the actor is gone. An actor without the talking bit keeps its mood and animation;
    // the partner's mood call below does not depend on that bit.
    Actor* talker = actor;
    if (talker && (talker->actionState & kActionTalking)) {
        talker->SetMoodFirst(false, kTalkPoseBlend);
        talker->PlayIdle(kTalkPoseBlend, true);
        talker->EndInteraction(4.0f);
    }
    if (Actor* other = partner) other->SetMoodFirst(false, kTalkPoseBlend);
}

// --- GUIDialogueListView ---

bool GUIDialogueListView::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (IsKey(key, kViewKeys("caption"))) {
        caption = LoadViewWidget<GUIMemo>(*this, c);
        return true;
    }
    if (IsKey(key, kViewKeys("list"))) {
        list = LoadViewWidget<DialogueList>(*this, c);
        return true;
    }
    if (IsKey(key, kViewKeys("face"))) {
        face = images.AddImage(c, this);
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}

void GUIDialogueListView::Fill(const DynArray<Dialogue*>* dialogues, bool notesOnly) {
    if (list) {
        list->FillDialogues(ToVector(dialogues));
        list->viewFlag = notesOnly ? 1 : 0;
    }
    // Called directly, so face and caption match the new content even if filling the list reports
    // no selection change.
    Refresh();
}

void GUIDialogueListView::OnListSelectionChanged(GUIList* changed) {
    // In a view without a list, a null argument would equal the null member; the first test stops
    // that.
    if (changed && changed == list) Refresh();
}

// Clears first, so that no selection, a row of another type or a row without a dialogue leaves
// face and caption blank instead of showing the previous speaker.
void GUIDialogueListView::Refresh() {
    if (face) face->Clear();
    if (caption) caption->ClearText();
    if (!list) return;
    const auto* row = dynamic_cast<GameListItem*>(list->GetSelected(nullptr));
    Dialogue* chosen = row ? row->dialogue.Get() : nullptr;
    if (!chosen) return;
    ShowFace(chosen);
    ShowText(chosen);
}

void GUIDialogueListView::ShowFace(Dialogue* dialogue) {
    if (face && dialogue)
        textureLibrary.SetWidgetImage(face, dialogue->PickSpeaker().c_str(), referenceWidth, referenceHeight, this);
}

void GUIDialogueListView::ShowText(Dialogue* dialogue) {
    // Kept as one expression: the shown name may point into PickSpeaker's result, which, if it is
    // a temporary, lasts only until this statement ends.
    if (dialogue) AddCaptionLine(caption, SpeakerDisplayName(dialogue->PickSpeaker()));
}

// --- GUIQuestView ---

void GUIQuestView::Fill(const DynArray<Dialogue*>* dialogues, bool notesOnly) {
    // Cleared before the base fill, because that refreshes the caption through ShowText and would
    // still put the last quest's title there.
    quest = nullptr;
    GUIDialogueListView::Fill(dialogues, notesOnly);
}

void GUIQuestView::ShowQuest(Quest* quest_) {
    quest = quest_;
    // Names the base Fill on purpose: this class's own override would clear the quest just stored.
    GUIDialogueListView::Fill(quest_ ? &quest_->dialogues : nullptr, true);
}

// The quest's title goes above the speaker's name. Refresh gets here only with a chosen dialogue,
// so a quest without a selected row shows no title.
void GUIQuestView::ShowText(Dialogue* dialogue) {
    if (const Quest* shown = quest) {
        if (shown->title) {
            AddCaptionLine(caption, shown->title);
        } else if (developerMode) {
            AddCaptionLine(caption, shown->name.c_str());
        }
    }
    GUIDialogueListView::ShowText(dialogue);
}

// --- GUITextView ---

bool GUITextView::LoadKeyword(ParconCursor& c) {
    if (IsKey(c.CurrentText(), kViewKeys("control"))) {
        const char* value = c.NextString(true, "");
        static constexpr const char* kModes[] = {kViewKeys("none"), kViewKeys("click"), kViewKeys("full")};
        // The position in kModes is the stored value, so "click" in any letter case gives 1. An
        // unknown word matches nothing and leaves control as it was.
        for (int32_t i = 0; i < 3; ++i)
            if (value && CompareNoCase(value, kModes[i]) == 0) control = i;
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}
