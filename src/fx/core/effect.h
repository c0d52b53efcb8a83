#pragma once
// The root of every visual effect: the keys any effect file may carry (sounds, camera shake, day
// times and a few flags for the kinds and hosts), the modifiers by which game code tunes a running
// effect, its small save record, and the virtual operations every kind and every host builds on.
//
// An effect never lives alone: a host (an effect instance, the editor's effect marker, or a
// container effect) creates it by file extension (CreateEffect), sets itself as owner, loads it or
// clones a loaded one, places it, starts it, then every frame updates it, asks its visibility and
// draws it once per draw group it shares; it stops, resumes or detaches it as the game requires and
// finally deletes it. The order of the virtual operations is fixed here; kinds override by name.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/matrix.h"

class ChunkReader;
class ChunkWriter;
class GameObject;
class ParconCursor;
struct Chunk;

// Effect::stateFlags.
enum : uint8_t {
    kEffectRunning = 1,  // set by Start, cleared by Stop
    kEffectFading = 2,   // left to the kinds: stopped but still showing something
};

// Effect::SetModifier bits: four stored values, whose meaning each kind gives; game code scales an
// effect through kModifierScale.
enum : int {
    kModifierScale = 0x2,
    kModifierBits = 0xF,
};

// One entry of a sound list ("sounds" or "soundsStart").
struct EffectSound {
    EffectSound(std::string file, int32_t priority_, int32_t radius_)
        : fileName(std::move(file)), radius(radius_), priority(priority_) {}
    // Stops the source when it still plays.
    ~EffectSound();
    EffectSound(const EffectSound&) = delete;
    EffectSound& operator=(const EffectSound&) = delete;

    std::string fileName;
    int32_t radius = 500;  // audible radius
    int32_t priority = 0;
    const Vec3* followPosition = nullptr;  // the effect's position while looped
    int32_t handle = 0;                    // positional source while looped; 0 none
};

// Key "shakeCam".
struct CameraShake {
    float strength = 25.0f;
    float duration = 0.4f;  // seconds
    float range = 0.0f;     // 0: the camera shakes wherever it is
};

class Effect {
public:
    Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Silences the looped sound; a start sound plays out.
    virtual ~Effect();
    // Calls ReadKey on every following item of the list that is a list, then AfterLoad. Hosts call it
    // to apply key overrides on top of a loaded file.
    virtual void ReadKeys(ParconCursor& list);
    // False, with nothing changed, when the file cannot be opened. A malformed file raises the
    // parser's error naming the file. Set the owner first: "dyn" keys go to it.
    virtual bool LoadFile(const char* path);
    // One key, the cursor on its list's name. A kind tests its own names and passes the rest here;
    // false for a key nobody knows (it is ignored).
    virtual bool ReadKey(ParconCursor& key);
    // The kind's own keys as lines "    (key values)\n"; the base writes nothing.
    virtual void WriteKeys(FILE* file);
    // After every ReadKeys pass; kinds derive their working data here.
    virtual void AfterLoad() {}
    // A new object of the same kind (its constructor's defaults), then CopyFrom.
    virtual std::unique_ptr<Effect> Clone() const;
    // Takes what a clone shares with its prototype; never the run state, the chosen sounds or the
    // owner. Sound lists and the shake are taken only when the other has them.
    virtual void CopyFrom(const Effect& other);
    // The per-frame step; false when nothing is left to show.
    virtual bool Update() { return false; }
    // groupMask: the draw-group bits of the pass in its low byte. colour: 0 the effect's own, else an
    // ARGB colour for kinds that take one.
    virtual void Render(int /*groupMask*/, uint32_t /*colour*/) {}
    virtual void SetViewPoint(const Vec3& /*eye*/) {}
    // Raised by addY; a chosen looped sound follows.
    virtual void SetPosition(const Vec3& point);
    // The second point of two-point kinds; elsewhere the position, without moving the sound.
    virtual void SetEndPosition(const Vec3& point);
    virtual void SetOrientation(const Mat3& /*rotation*/) {}
    // The owner's visibility in the current render pass.
    virtual bool IsVisibleThisFrame();
    virtual void SetVisibleThisFrame(int8_t /*visible*/) {}
    // Runs; plays the sounds chosen at the first start and shakes the owner location's camera.
    virtual void Start();
    // Silences the looped sound; a start sound plays out.
    virtual void Stop();
    // The host (re)entered a location or moved to another model.
    virtual void Resume() {}
    // removed 0: the running effect goes on in the location's list; 1: any other separation.
    virtual void Detach(int /*removed*/) {}
    virtual bool IsRunning() { return (stateFlags & kEffectRunning) != 0; }
    virtual bool IsFading() { return (stateFlags & kEffectRunning) != 0; }
    virtual void OnDayTimeChanged() {}
    // Adds what the effect draws to the editor's statistics.
    virtual void CountGeometry(int& /*vertices*/, int& /*triangles*/) {}
    // Stores the value for the lowest of the bits 1, 2, 4 and 8 set in bit; kinds read it first.
    virtual void SetModifier(int bit, float value);
    // "pos" and "mods" into the current list.
    virtual void WriteState(ChunkWriter& writer);
    // One chunk of that record; other tags are ignored.
    virtual void ReadStateItem(ChunkReader& reader);

    // Every child of a saved list, then each stored modifier again through SetModifier.
    void ReadState(Chunk* list);
    // The value of modifier entry i (0 .. 3) as stored: the upper 16 bits of the float.
    float ModifierValue(int i) const;

    uint16_t modifiers[4] = {0, 0, 0, 0};  // entry i belongs to bit 1 << i
    std::string fileName;                  // empty: none (clones of a library prototype)
    Vec3 position = {0.0f, 0.0f, 0.0f};
    uint16_t renderGroups = 0;             // the location's draw groups the effect is drawn in
    uint8_t dayTimes = 0;                  // "time": SUNRISE 1, DAY 2, SUNSET 4, NIGHT 8
    uint8_t stateFlags = 0;
    uint8_t fitToTrn = 0;
    uint8_t streight = 0;
    uint8_t immortal = 0;
    std::vector<std::unique_ptr<EffectSound>> startSounds;  // "soundsStart": one plays at the first start
    int32_t startSoundIndex = -1;
    std::vector<std::unique_ptr<EffectSound>> loopSounds;   // "sounds": one loops while running
    int32_t loopSoundIndex = -1;
    std::unique_ptr<CameraShake> shake;
    float addY = 0.0f;
    GameObject* owner = nullptr;  // the host; not owned
    uint8_t ownerAlpha = 255;     // a dynamic host's fade byte

protected:
    // Sound and texture names come from data: one that would leave the data folders is refused
    // with a message naming the effect file.
    static bool IsSafeDataName(const ParconCursor& at, const char* name, const char* what);
    // The file the cursor's current item (else its list) was read from, for messages; "?" for none.
    static const char* SourceFileOf(const ParconCursor& at);

private:
    void ReadSoundList(ParconCursor& key, std::vector<std::unique_ptr<EffectSound>>& list);
    void PlaySound(EffectSound& sound, bool loop);
    EffectSound* ChosenLoopSound() const;
};
