#pragma once
// The time-of-day environments of a location, in the order of its file: which one is current, timed
// blends between two of them, their text form and their colour snapshot files. Also the process-wide
// day clock that runs through SUNRISE, DAY, SUNSET and NIGHT.

#include <cstdint>
#include <memory>
#include <vector>

#include "world/sky/time_environment.h"

struct Chunk;
class ChunkWriter;
class Location;
class ParconCursor;
class Stream;

class TimeEnvironmentTable {
public:
    explicit TimeEnvironmentTable(Location* owner) : location(owner) {}
    ~TimeEnvironmentTable() { Clear(); }
    TimeEnvironmentTable(const TimeEnvironmentTable&) = delete;
    TimeEnvironmentTable& operator=(const TimeEnvironmentTable&) = delete;

    // Deletes every environment and ends any blend.
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(environments.size()); }
    TimeEnvironment* At(int32_t index) const {
        return index >= 0 && index < Count() ? environments[static_cast<size_t>(index)].get() : nullptr;
    }
    // Appends an environment the table owns from now on; its index.
    int32_t Add(std::unique_ptr<TimeEnvironment> environment);

    // Nothing for an index outside the list or already current.
    void SetCurrent(int32_t index, bool apply, bool captureOld, bool applySnapshotDirectly);
    // Blends from one environment to another; switches at once when the two cannot blend (no
    // snapshot, or snapshots of different sizes) or seconds is not positive.
    void StartBlend(int32_t from, int32_t to, float seconds);
    // Once a frame; true while a blend runs.
    bool UpdateBlend();
    void EndBlend();
    bool IsBlending() const { return blendResult != nullptr; }
    void GoToIndex(int32_t index, float seconds);
    void Next(float seconds);
    void Previous(float seconds);
    void GoToDayTime(int32_t mask, float seconds);
    bool CanGoToName(const char* name, int32_t* currentIndex, int32_t* targetIndex) const;
    // Always false, as the callers expect.
    bool GoToName(const char* name, float seconds);
    int32_t FindByName(const char* name) const;
    int32_t FindByDayTime(int32_t mask) const;
    int32_t IndexOf(const TimeEnvironment* environment) const;
    int32_t CurrentIndex() const { return IndexOf(current); }

    // Mixes the blend result's snapshot bytes offset .. offset + count - 1 from the source's and the
    // target's; bytes outside any of the three buffers are left alone.
    void BlendSnapshotBytes(int32_t offset, int32_t count);
    // The same as a plain callback; user is the table.
    static void BlendSnapshotCallback(int32_t offset, int32_t count, void* user);
    // Once per frame while UpdateBlend is true: the visible terrain and objects take the blended
    // colours and the location the blended settings.
    void ApplyBlendToLocation();

    void WriteText(Stream& file) const;
    // Over the children of a "times" list.
    void ReadText(ParconCursor cursor);
    // hostPath: the location file; each environment with a snapshot goes to <base>_time<i>.col,
    // then files of earlier environments that no longer exist are removed.
    bool WriteSnapshotFiles(const char* hostPath) const;
    // path: the location file's game path; a missing or too short file leaves that environment
    // without a snapshot.
    void ReadSnapshotFiles(const char* path);

    // The saved-game element "time": the blend target's or the current environment's name, else its
    // index; nothing when there is neither.
    void WriteSave(ChunkWriter& writer) const;
    void ReadSave(const Chunk& chunk);

    std::vector<std::unique_ptr<TimeEnvironment>> environments;
    TimeEnvironment* current = nullptr;
    Location* location;
    TimeEnvironment* blendFrom = nullptr;
    TimeEnvironment* blendTo = nullptr;
    std::unique_ptr<TimeEnvironment> blendResult;
    float blendProgress = 0.0f;
    float blendRate = 0.0f;
};

// The day clock shared by every location.
struct DayClock {
    int8_t phase = 3;  // 0 SUNRISE, 1 DAY, 2 SUNSET, 3 NIGHT; -1 none (moves to SUNRISE)
    float phaseFraction = 0.5f;
    int8_t startPhase = 3;
    float startFraction = 0.5f;
};
extern DayClock dayClock;
inline constexpr int8_t kDefaultDayShares[4] = {8, 40, 8, 44};
constexpr float kDayCycleSeconds = 3600.0f;

void ResetDayClock();
// Advances the current phase by seconds of frame time with the phase's share of the cycle in percent.
void AdvanceDayClock(float seconds, int share);
int DayPhaseToMask(int phase);
int DayPhaseFromMask(int mask);
