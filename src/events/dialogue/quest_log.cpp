// The quest log: the quest file, quests started by finished dialogues, completion by flags, the
// list the game lists show and the "ques" list of saved games.
#include "events/dialogue/quest_log.h"

#include <algorithm>
#include <cstring>

#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "world/location/location.h"

namespace {

// Must match the strings WriteSave uses. The name needs no tag here because ReadSave takes it by
// position, as the first value.
const uint32_t kQuestOrderTag = MakeTag("id"), kQuestDialogueTag = MakeTag("dial"), kQuestDoneTag = MakeTag("comp");

// The keys of the quests' file and the flag list's word (any other word lists the required flags).
constexpr auto kQuestKeys = MakeKeyTable("quest", "config/quests.txt", "quest", "flags", "SET");
const KeyTableRegistration kQuestKeysRegistered(kQuestKeys);

}  // namespace

// A quest without required flags is never done by this test.
bool Quest::IsDone() const { return FlagSet::AllSet(required, false); }

// The flags are set even when there is no location; only the message is left out then.
void Quest::Complete() {
    FlagSet::SetAllValues(setFlags, 1);
    completed = 1;
    if (Location* location = gameSession.GetLocation())
        location->ShowTimedText(("questComplete." + name).c_str(), true, false, 0.0f);
}

// Returns the quest's index or, with found false, the place where inserting the name keeps the
// list sorted.
int32_t QuestLog::Search(const char* name, bool* found) const {
    int32_t low = 0, high = quests.count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const int order = std::strcmp(quests[middle]->name.c_str(), name);  // byte order, as unsigned
        if (order == 0) {
            *found = true;
            return middle;
        }
        if (order < 0) low = middle + 1;
        else high = middle;
    }
    *found = false;
    return low;
}

Quest* QuestLog::Find(const char* name) const {
    if (!name) return nullptr;
    bool found = false;
    const int32_t index = Search(name, &found);
    return found ? quests[index] : nullptr;
}

Quest* QuestLog::GetOrAdd(const char* name) {
    if (!name) return nullptr;
    bool found = false;
    const int32_t index = Search(name, &found);
    if (found) return quests[index];
    auto* quest = new Quest;
    quest->name = name;
    // The title is looked up once, at creation: quest "mill" takes the string "quest.mill".
    quest->title = localStrings.Get(("quest." + quest->name).c_str(), true);
    quests.Insert(index, &quest);
    return quest;
}

// Blocks with another name are skipped. Two blocks for the same quest add to the same lists,
// because GetOrAdd returns the existing quest.
bool QuestLog::LoadFile(const char* path) {
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;
    ParconCursor cursor(parcon.root);
    while (SkipToNextList(cursor)) {
        ParconList* block = cursor.CurrentList();
        if (!IsKey(block->Name(), kQuestKeys("quest"))) continue;
        ParconCursor item(block);
        Quest* quest = GetOrAdd(item.NextString(true, nullptr));
        if (!quest) continue;
        while (item.Next()) {
            ParconList* key = item.CurrentList();
            if (!key || !IsKey(key->Name(), kQuestKeys("flags"))) continue;
            ParconCursor values(key);
            // The first word only selects the list and is not a flag itself: "SET", "a", "b" puts
            // a and b into setFlags, while any other first word puts them into required.
            const char* kind = values.NextString(true, nullptr);
            if (!kind) continue;
            DynArray<Flag*>& list = IsKey(kind, kQuestKeys("SET")) ? quest->setFlags : quest->required;
            while (values.Next())
                if (const char* flag = values.CurrentText()) list.Append(globalFlags.Find(flag, true));
        }
    }
    return true;
}

// Returns the quest only when the dialogue is newly added to it; null also covers a dialogue that
// is already listed.
Quest* QuestLog::StartQuestFromNote(Dialogue* dialogue) {
    if (!dialogue || dialogue->quest.empty() || !dialogue->HasNoteEntry()) return nullptr;
    Quest* quest = Find(dialogue->quest.c_str());
    if (quest && quest->dialogues.Contains(dialogue)) return nullptr;
    if (!quest) quest = GetOrAdd(dialogue->quest.c_str());
    quest->dialogues.Append(dialogue);
    // Order 0 means not started yet. The first dialogue gives the quest the next number, so after
    // 4 it gets 5, and later dialogues leave that number alone.
    if (quest->order == 0) quest->order = ++lastOrder;
    return quest;
}

// The completed mark keeps a quest from completing twice. Since the walk goes backwards, flags set
// by quest 2 can complete quest 1 in the same pass, while quest 3 has to wait for the next call.
void QuestLog::Update() {
    for (int32_t i = quests.count; i-- > 0;) {
        Quest* quest = quests[i];
        if (!quest->completed && quest->IsDone()) quest->Complete();
    }
}

// Resets progress only. The quests, their titles and their flag lists remain, and the flags'
// values are not touched.
void QuestLog::Clear() {
    for (Quest* quest : quests) {
        quest->completed = 0;
        quest->dialogues.Clear();
        quest->order = 0;
    }
    lastOrder = 0;
}

void QuestLog::FillList(DynArray<Quest*>& list) const {
    list.Assign(quests);
    // Puts the latest started quest first: orders 0, 3, 1 become 3, 1, 0. Quests not started share
    // order 0 and come last, and the stable sort keeps them in name order.
    std::stable_sort(list.begin(), list.end(), [](const Quest* a, const Quest* b) { return a->order > b->order; });
}

// False only when the log has no quests at all; true does not mean that a list was written.
bool QuestLog::WriteSave(ChunkWriter& writer) const {
    if (quests.count == 0) return false;
    for (const Quest* quest : quests) {
        // A quest without dialogues that is not completed has no progress to save; Clear restores
        // that state before loading.
        if (quest->dialogues.count == 0 && !quest->completed) continue;
        writer.BeginList("ques", 0);
        writer.AddString("name", quest->name.c_str());
        writer.AddByte("comp", quest->completed);
        // A whole 32-bit order: one byte would bring quest 200 back as -56 and sort it last.
        writer.AddInt("id", quest->order);
        for (const Dialogue* dialogue : quest->dialogues) writer.AddString("dial", dialogue->name.c_str());
        writer.EndList();
    }
    return true;
}

void QuestLog::ReadSave(Chunk* list) {
    // Comes before the check, so a null or wrong list leaves a log without progress.
    Clear();
    if (!list || list->type != 'L') return;
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        Chunk* child = reader.Current();
        if (child->type != 'L') continue;
        ChunkReader fields(child);
        if (fields.AtEnd()) continue;
        // A saved quest the log does not know yet is created, not dropped. It has no flag lists,
        // so IsDone stays false for it unless LoadFile adds some.
        Quest* quest = GetOrAdd(fields.GetString(nullptr, false));
        if (!quest) continue;
        for (fields.Next(); !fields.AtEnd(); fields.Next()) {
            if (fields.tag == kQuestOrderTag) {
                // Older saves hold the order as one signed byte; both forms read as an integer.
                quest->order = fields.GetInt(0, false);
                // Keeps the counter at the highest order read: after loading 3 and 7, the next
                // quest started gets 8 and sorts first.
                lastOrder = std::max(lastOrder, quest->order);
            } else if (fields.tag == kQuestDialogueTag) {
                // Searches all dialogues because the one named may be in a group or among the
                // books by now. A name that is no longer found is left out.
                if (Dialogue* dialogue = notesManager.FindAnyDialogue(fields.GetString(nullptr, false)))
                    quest->dialogues.Append(dialogue);
            } else if (fields.tag == kQuestDoneTag) {
                // Set directly and not through Complete, so loading neither shows the message
                // again nor sets the quest's flags.
                quest->completed = fields.GetInt(0, false) != 0 ? 1 : 0;
            }
        }
    }
}

void QuestLog::Destroy() {
    // Only the quests are owned here. Their flags belong to globalFlags and their dialogues to
    // notesManager, so neither is deleted.
    for (Quest* quest : quests) delete quest;
    quests.Clear();
    lastOrder = 0;
}
