#pragma once
// DEV_PATH_CONTROL: a box that can close the navigation quads inside it. While it is locked the
// quads are marked blocked and route searches avoid them; the "PathControl" event action locks and
// unlocks it by name, and a lock in force is saved with the game.

#include <cstdint>

#include "foundation/containers/dyn_array.h"
#include "models/objects/model_object.h"

class PathControlBox : public ModelObject {
public:
    static constexpr uint32_t kKindBit = 0x200;

    PathControlBox();
    // Empties the list of controlled quads.
    void ClearPoints();
    // Collects the quads inside the box again, moving the current lock over to them.
    void RebuildPoints();
    // Blocks (locked) or frees every controlled quad that the navigation map still has.
    void SetLock(bool locked);
    bool IsLocked() const { return currentLock != 0; }

    GameObject* Clone() override;
    const char* GetTypeName(char* buffer) override;
    // The designed lock becomes both bytes, whatever the other box has in force.
    void CopyFrom(const LevelObject& other) override;
    void OnUnregistered(bool) override { SetLock(false); }
    void DetachFromGroup() override;
    bool OnTransformChanged() override;
    void WriteText(FILE* file, int arg) override;
    bool ReadKey(ParconCursor& key, Stream* colours) override;
    void BeginRead() override { LoadDefaultModel(); }
    bool IsShownInGame() override { return true; }
    // Only a lock in force is saved; an unlocked box comes back from the location file.
    bool HasSaveState() override { return currentLock != 0; }
    void SaveState(ChunkWriter& writer) override;
    bool LoadStateElement(ChunkReader& reader) override;
    bool LoadDefaultModel() override { return LoadModel("data\\models\\dev\\path_box\\path_box.mdl"); }

    uint8_t lock = 0;         // as placed in the editor
    uint8_t currentLock = 0;  // as in effect now
    // Packed quad ids, resolved at every lock change: the navigation map may be rebuilt or freed
    // while the box lives, and quad pointers would dangle.
    DynArray<int32_t> controlPoints{16};
};
