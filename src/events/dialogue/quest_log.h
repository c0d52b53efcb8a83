#pragma once
// The hero's quests. The quest file declares each quest with the flags that complete it and the
// flags its completion sets; finishing a dialogue that names a quest and has a note entry starts
// the quest or adds to its story. Open quests are checked when the location sees flags change.

#include <cstdint>
#include <string>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"

class ChunkWriter;
class Dialogue;
struct Chunk;
struct Flag;

class Quest : public Referable {
public:
    Quest() = default;
    Quest(const Quest&) = delete;
    Quest& operator=(const Quest&) = delete;

    // Every required flag is set; never for an empty list.
    bool IsDone() const;
    // Sets the completion flags and shows the "questComplete.NAME" message in the current location.
    void Complete();

    DynArray<Flag*> required;  // flags of globalFlags
    DynArray<Flag*> setFlags;
    std::string name;
    const char* title = nullptr;        // the localised "quest.NAME", not owned
    DynArray<Dialogue*> dialogues;      // in the order they were added; not owned
    uint8_t completed = 0;
    int32_t order = 0;                  // 0 until the first dialogue starts the quest
};

class QuestLog {
public:
    QuestLog() = default;
    ~QuestLog() { Destroy(); }
    QuestLog(const QuestLog&) = delete;
    QuestLog& operator=(const QuestLog&) = delete;

    // False when the file cannot be parsed (also when it is missing).
    bool LoadFile(const char* path);
    Quest* Find(const char* name) const;
    Quest* GetOrAdd(const char* name);
    // The quest the finished dialogue started or continued; null when nothing new was added.
    Quest* StartQuestFromNote(Dialogue* dialogue);
    // Completes every open quest whose required flags are all set.
    void Update();
    // Forgets progress; the declared quests and their flags stay.
    void Clear();
    void ClearForLoad() { Clear(); }
    // list becomes the quests, the most recently started first; unstarted ones last.
    void FillList(DynArray<Quest*>& list) const;
    // The "ques" list of a saved game: one child per started or completed quest; false (nothing
    // written) when the log has no quests.
    bool WriteSave(ChunkWriter& writer) const;
    void ReadSave(Chunk* list);
    void Destroy();

    DynArray<Quest*> quests;  // ascending by name, byte order
    int32_t lastOrder = 0;

private:
    int32_t Search(const char* name, bool* found) const;
};

inline QuestLog questLog;
