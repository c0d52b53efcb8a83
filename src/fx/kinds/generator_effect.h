#pragma once
// The generator ("*.gen"): shows nothing itself and spawns instances of other effect files at
// intervals, at its own position or at random whole-number offsets around it, optionally set down
// on a walkable level or on the terrain. The spawned instances live in the generator's own effect
// list: it updates and draws them, moves those at its own position with it, stops them when it
// stops and destroys them with itself. It reports finished whenever none of them is alive after an
// update, so its host ends it then.

#include <vector>

#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"

struct EffectLibraryEntry;
class Location;

class GeneratorEffect : public Effect, public EffectInstanceListener {
public:
    // Seconds between spawns of an entry without "interval".
    static constexpr float kDefaultInterval = 1.0f;

    // One "fx" key.
    struct Entry {
        Entry() = default;
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        EffectLibraryEntry* effect = nullptr;  // one use held; none when the file does not load
        float interval = kDefaultInterval;
        float timeLeft = -1.0f;  // until the next spawn; below 0 at first, so every entry spawns at once
        float randomPos = 0.0f;   // half-width of the first point's random placement
        float randomPos2 = 0.0f;  // of the second point's
        bool fitToTrn = false;
        bool generateOnce = false;
        bool generated = false;
    };

    // A live spawned instance.
    struct SpawnRecord {
        EffectInstance* instance;  // owned by the list
        bool placedRandomly;       // it stays where it is when the generator moves
    };

    GeneratorEffect() : spawned(nullptr, 1) {}
    ~GeneratorEffect() override;

    bool ReadKey(ParconCursor& key) override;
    std::unique_ptr<Effect> Clone() const override;
    // The life, the modifiers and the entries (one more library use each); nothing spawned.
    void CopyFrom(const Effect& other) override;
    // Spawns what is due; false, doing nothing, without an owner location, and whenever no spawned
    // instance is left.
    bool Update() override;
    void Render(int groupMask, uint32_t colour) override;
    void SetPosition(const Vec3& point) override;
    void Start() override;
    // Ends the spawning and stops every spawned instance; they are removed as they finish.
    void Stop() override;
    void Detach(int /*removed*/) override { Stop(); }
    // Bits 1 and 2 are also given to every effect spawned from now on.
    void SetModifier(int bit, float value) override;
    void OnInstanceRemoved(EffectInstance* instance) override;

    std::vector<std::unique_ptr<Entry>> generators;  // in file order
    EffectList spawned;                              // tracks its instances' draw groups
    std::vector<SpawnRecord> tracked;                // in the order of spawning
    bool generating = false;
    float life = 0.0f;       // seconds of spawning after Start
    float lifeLeft = 0.0f;
    bool genImmortal = false;  // "immortal": the life never runs out
    float modifier1 = 0.0f;
    float modifier2 = 0.0f;

private:
    void ReadEntry(ParconCursor& key);
    void Spawn(Entry& entry, Location* location);
    // The height at (x, z) of a walkable level nearest y, else of the terrain.
    static float SetDown(Location* location, float x, float y, float z);
    static void Release(const SpawnRecord& record);
};
