#pragma once
// A running effect in a location: a world object that owns one effect and gives it a life time, a
// name, an owner object and a place in the location's draw order. Instances are clones of the
// prototypes the effect library loads once per file (effect_library.h) and run in an effect list
// (effect_list.h), or on the object that owns them.
//
// Life: an instance with a life time runs its effect that long, then stops it and lets it run out;
// once the effect reports it has finished the instance switches itself off, and the list that holds
// it removes it in the same update. Any SetOff removes it at the next update of its list.

#include <cstdint>
#include <memory>
#include <string>

#include "fx/core/effect.h"
#include "models/objects/game_object.h"

struct Chunk;
class ChunkWriter;
class EffectInstance;
struct EffectLibraryEntry;
struct NavQuad;
class NavZone;

// Told when a list removes one of its instances (a generator effect registers itself).
class EffectInstanceListener {
public:
    virtual void OnInstanceRemoved(EffectInstance* instance) = 0;

protected:
    ~EffectInstanceListener() = default;
};

class EffectInstance : public GameObject {
public:
    EffectInstance() { classFlags = kEffectInstanceClass; }
    // Destroys the effect and gives the library entry's use back.
    ~EffectInstance() override;

    void SetPosition(const Vec3& point) override;
    // The effect's position; the origin without an effect.
    Vec3& GetPosition(Vec3& out) override;
    void SetShiftY(float) override {}
    float GetShiftY() override { return 0.0f; }
    void SetScale(const Vec3&) override {}
    Vec3& GetScale(Vec3& out) override;
    // Draws the effect for the pass's groups (arg1 is the colour, 0 for the effect's own) unless
    // the floor it stands on is hidden.
    void Render(int groupMask, int colour, int, int) override;
    void Update() override;
    void Animate() override {}
    void AnimateOffScreen() override {}
    // A new instance: see CopyFrom.
    GameObject* Clone() override;
    // No box test: an instance is seen when its owner object is (EffectList::CollectVisible).
    bool CheckVisible() override { return true; }
    GameObject* GetTopObject() override { return ownerObject; }
    // Only instances that hang on no object stand on their own.
    bool IsSaved() override { return ownerObject == nullptr; }
    // No kind word.
    const char* GetTypeName(char*) override { return nullptr; }
    // One key of the effect file's "dyn" list: "life", "free", "rot"; false for any other.
    bool ReadInstance(ParconCursor* key) override;
    // Without an owner object its own; with one, the location of the object at the root of the
    // owner's composite model, else the owner's.
    Location* GetLocation() override;

    // The typed Clone.
    std::unique_ptr<EffectInstance> CloneInstance() const;
    // Takes a clone of the other's effect, its life, free, rot and draw groups; never its library
    // entry, name, owner object, listener, floor or stopped mark.
    void CopyFrom(const EffectInstance& other);

    // Makes the effect of the path's kind and loads the file; false when the extension names no
    // kind that exists or the file does not open.
    bool LoadEffect(const char* path);
    // Takes the effect, stopped, and its draw groups.
    void SetEffect(std::unique_ptr<Effect> newEffect);
    void Start();
    void Stop();
    // Its owner lets go of it: it plays out where it stands in the location's list, nobody's. One
    // without a life time of its own is stopped first, so that it runs out: a looping effect would
    // otherwise burn there, ownerless, for as long as the location lasts.
    void LetGo();
    // Passed on, except to a running effect whose prototype has a life time.
    void Resume();
    void Detach(int removed);
    void SetEndPosition(const Vec3& point);
    void SetOrientation(const Mat3& rotation);
    void SetName(const char* text);

    // The save record into the current list: "file", "fx", then "life", "att", "name", "path" when
    // set. Nothing at all without a file name.
    void WriteSave(ChunkWriter& writer) const;
    // Every chunk of a record but "file"; a saved floor is looked up in the location's map.
    void ReadSave(Chunk* record, Location* where);
    // A new instance from a save record whose first child names the effect file; none when the file
    // lies outside the data folders or no longer loads.
    static std::unique_ptr<EffectInstance> RestoreFromSave(Chunk* record, Location* where);

    std::unique_ptr<Effect> effect;               // its owner is this instance
    EffectLibraryEntry* libraryEntry = nullptr;   // one use held; none for an effect built in code
    float life = 0.0f;                            // seconds left before the effect is stopped; 0 none
    int8_t free = 0;  // how an object that spawns it keeps it: 0 its own, 1 in the location following it, 2 left there
    int8_t rot = 0;      // "rot": X 3, Y 5, Z 9, 1 for a non-zero number
    int8_t stopped = 0;  // stopped by name; cleared by Start
    WeakRef<GameObject> ownerObject;              // not owned
    NavZone* zone = nullptr;                      // the navigation zone showing it, if any
    EffectInstanceListener* listener = nullptr;   // not owned
    std::string name;                             // empty: none
    NavQuad* navFloor = nullptr;                  // not owned; hides the effect while its carrier hides
};
