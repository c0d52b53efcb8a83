#pragma once
// DEV_SOUND: a sound source placed in a location. It plays one WAV file as positional sound, either
// looped without end or in random batches of one-shot plays separated by random pauses, and only at
// the times of day its time mask allows. Positional sound tells it, as the sound's owner, when its
// sound was stopped or has ended.

#include <cstdint>
#include <string>

#include "models/objects/model_object.h"
#include "sound/sound3d_source.h"

class LocationSounds;

class DevSound : public ModelObject, public SoundOwner {
public:
    // state.
    enum : int32_t {
        kInitial = 0,
        kPlaying = 1,
        kRandomPlaying = 2,  // one play of a batch is under way
        kIdle = 3,           // stopped, or waiting for the next batch
        kBatchGoesOn = 5,    // the next play of the batch follows at the next update
    };

    DevSound();
    // Stops the sound.
    ~DevSound() override;

    // Stops, takes the new file when one is given, and plays the file when there is one and the time
    // of day allows.
    void Play(bool loopIt, const char* newFile);
    bool IsPlaying();
    void Stop();
    // Null or "" clears the file.
    void SetSoundFile(const char* name, bool play);
    // The next one-shot of a batch, starting a new batch (pause and size) unless one is under way.
    void PlayRandom();
    // A new pause and batch size.
    void ResetRandom();

    void OnPlay() override {}
    void OnStop() override;
    void OnRemoved() override;

    // Counts the pause down while the emitter is seen and active; a batch plays when it runs out.
    void Update() override;
    GameObject* Clone() override;
    const char* GetTypeName(char* buffer) override;
    void OnDayTimeChanged() override;
    // The model part, then the emitter's settings, playing as the other one does.
    void CopyFrom(const LevelObject& other) override;
    void OnRegistered() override {}
    void WriteText(FILE* file, int) override;
    bool ReadKey(ParconCursor& key, Stream* colours) override;
    void BeginRead() override { LoadDefaultModel(); }
    // An enabled emitter starts: a continuous one plays, a random one draws its first pause.
    void EndRead() override;
    bool IsShownInGame() override { return random != 0; }
    bool LoadDefaultModel() override { return LoadModel("data\\models\\dev\\glosnik\\GLOSNIK.mdl"); }
    // Moves the sound; one that has ended is forgotten.
    void OnMatrixRebuilt() override;

    bool HasSource() const { return sourceId != 0 && sourceId != -1; }
    LocationSounds* OwnSounds() const;

    std::string soundFile;  // empty: none
    uint8_t loop = 1;
    int32_t sourceId = -1;  // 0 or -1: none
    float volume = 1.0f;
    float reach = 850.0f;
    int32_t state = kInitial;
    uint8_t enabled = 1;
    uint8_t useCache = 1;
    int8_t priority = 0;
    uint8_t random = 0;
    float minPause = 1.0f, maxPause = 3.0f;  // seconds between batches
    int16_t minCount = 1, maxCount = 1;      // plays per batch
    float countdown = 0.0f;                  // seconds until the next batch
    int16_t playsLeft = 0;
};
