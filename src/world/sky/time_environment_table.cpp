// The table of a location's time-of-day environments: switching and timed blends, the text form,
// the snapshot files and the saved-game element; and the shared day clock.

#include "world/sky/time_environment_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/shell/frame_loop.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/files/file_set.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "level/level_object_manager.h"
#include "platform/path_resolver.h"
#include "platform/user_folder.h"
#include "world/location/location.h"
#include "world/sky/sky_dome.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a location's time-of-day table.
constexpr auto kTimeTableKeys = MakeKeyTable("location times", "*.trn",
    "time",
    "actTime");
const KeyTableRegistration kTimeTableKeysRegistered(kTimeTableKeys);

}  // namespace

// The start fields hold the same defaults as the running ones, so a clock never reset already
// stands where ResetDayClock would put it.
DayClock dayClock;

void ResetDayClock() {
    dayClock.phase = dayClock.startPhase;
    dayClock.phaseFraction = dayClock.startFraction;
}

// At most one phase is passed in a call, and whatever runs past its end is dropped, not carried
// over. A phase with share 0 has no length to divide by and is left on the next call.
void AdvanceDayClock(float seconds, int share) {
    if (share != 0) {
        // The share is a percentage of the cycle: at 40 the phase lasts 3600 * 0.40 = 1440
        // seconds, so 14.4 seconds add 0.01.
        dayClock.phaseFraction += seconds / kDayCycleSeconds / (static_cast<float>(share) * 0.01f);
        if (dayClock.phaseFraction < 1.0f) return;
    }
    dayClock.phaseFraction = 0.0f;
    // A phase outside the four (from ANY or a combined mask) moves on to SUNRISE.
    dayClock.phase = dayClock.phase >= 0 && dayClock.phase < 3 ? static_cast<int8_t>(dayClock.phase + 1) : 0;
}

int DayPhaseToMask(int phase) { return phase >= 0 && phase <= 3 ? 1 << phase : 0; }

// Takes single bits only: a combined mask such as 3 has no one phase and gives -1, from which
// AdvanceDayClock goes on to SUNRISE.
int DayPhaseFromMask(int mask) {
    switch (mask) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        default: return -1;
    }
}

// current, blendFrom and blendTo are plain pointers into the list, so they must become null
// together with it.
void TimeEnvironmentTable::Clear() {
    environments.clear();
    current = nullptr;
    EndBlend();
}

int32_t TimeEnvironmentTable::Add(std::unique_ptr<TimeEnvironment> environment) {
    environment->owner = this;
    environments.push_back(std::move(environment));
    return Count() - 1;
}

int32_t TimeEnvironmentTable::IndexOf(const TimeEnvironment* environment) const {
    if (!environment) return -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (environments[static_cast<size_t>(i)].get() == environment) return i;
    return -1;
}

// Without a location only the pointer moves. A running blend is not ended here; the callers do
// that around this call.
void TimeEnvironmentTable::SetCurrent(int32_t index, bool apply, bool captureOld, bool applySnapshotDirectly) {
    TimeEnvironment* next = At(index);
    if (!next || next == current) return;
    // Has to come before ApplyTo: the location still shows the old environment's settings here,
    // and afterwards they are overwritten.
    if (captureOld && current && location) current->CaptureFrom(*location);
    current = next;
    if (apply && location) {
        if (applySnapshotDirectly && !next->colourSnapshot.empty()) {
            // The stream read would take the same bytes; the buffer is already in memory.
            std::vector<uint8_t> snapshot;
            // The buffer is set aside so that ApplyTo meets an empty snapshot, and is back in
            // place before ApplySnapshot reads it. The swaps copy no bytes.
            snapshot.swap(next->colourSnapshot);
            next->ApplyTo(*location);
            next->colourSnapshot.swap(snapshot);
            location->ApplySnapshot(next->colourSnapshot.data(), next->SnapshotSize());
        } else {
            next->ApplyTo(*location);
        }
    }
    ResetFrameTimer();
}

// During a blend current is null and blendFrom, blendTo and blendResult are set; UpdateBlend moves
// the progress and finally makes the target current. A call in the middle of a blend reuses the
// result record and starts again from progress 0.
void TimeEnvironmentTable::StartBlend(int32_t from, int32_t to, float seconds) {
    TimeEnvironment* a = At(from);
    TimeEnvironment* b = At(to);
    if (!a || !b) return;
    // A negative duration (a script's byte read as signed) would never finish: switch at once.
    if (!(seconds > 0.0f) || a->colourSnapshot.empty() || a->SnapshotSize() != b->SnapshotSize()) {
        EndBlend();
        SetCurrent(to, true, false, false);
        return;
    }
    if (!blendResult) {
        blendResult = std::make_unique<TimeEnvironment>();
        blendResult->owner = this;
    }
    blendResult->SetSnapshotSize(a->SnapshotSize());
    blendFrom = a;
    blendTo = b;
    if (location) {
        location->LocateSnapshot(a->colourSnapshot.data(), a->SnapshotSize());
        if (location->skyDome) location->skyDome->BeginBlend(&a->skyDome, &b->skyDome);
    }
    blendProgress = 0.0f;
    blendRate = 1.0f / seconds;
    // Were the target still marked as current, SetCurrent would return early at the end of the
    // blend and apply nothing.
    current = nullptr;
    ResetFrameTimer();
}

// True means there is a mix for ApplyBlendToLocation to show this frame. In the frame that reaches
// 1 the real target is applied instead of a mix, and the result is already false.
bool TimeEnvironmentTable::UpdateBlend() {
    if (!blendResult) return false;
    SkyDome* dome = location ? location->skyDome : nullptr;
    if (blendProgress >= 1.0f) {
        if (dome) dome->EndBlend();
        EndBlend();
        return false;
    }
    blendProgress = std::min(blendProgress + blendRate * static_cast<float>(frameTime), 1.0f);
    if (blendProgress < 1.0f) {
        if (dome) dome->SetBlend(blendProgress);
        blendResult->Blend(*blendFrom, *blendTo, blendProgress);
        return true;
    }
    // Done before SetCurrent, so what sound slot 1 held is already in slot 0 when the target's
    // settings reach the location.
    if (location) location->weather.SwapSounds();
    // IndexOf needs blendTo, which EndBlend clears, so the switch comes first.
    SetCurrent(IndexOf(blendTo), true, false, true);
    if (dome) dome->EndBlend();
    EndBlend();
    return false;
}

void TimeEnvironmentTable::EndBlend() {
    blendResult.reset();
    blendFrom = blendTo = nullptr;
}

void TimeEnvironmentTable::ApplyBlendToLocation() {
    if (!blendResult || !location) return;
    const uint8_t* snapshot = blendResult->colourSnapshot.data();
    // Four bytes a vertex colour, so 1000 vertices need 4000 bytes. ApplyColours gets no length,
    // so a shorter mix is not handed to the terrain.
    const size_t vertexBytes = 4 * location->vertexBlocks.size();
    if (blendResult->colourSnapshot.size() >= vertexBytes)
        location->terrainRoot.ApplyColours(reinterpret_cast<const uint32_t*>(snapshot), &BlendSnapshotCallback, this);
    blendResult->ApplyBlendedTo(*location);
    if (location->levelObjects)
        location->levelObjects->ApplyVertexColoursToVisible(snapshot, &BlendSnapshotCallback, this);
}

void TimeEnvironmentTable::BlendSnapshotBytes(int32_t offset, int32_t count) {
    if (!blendResult || !blendFrom || !blendTo || offset < 0 || count <= 0) return;
    // Snapshots from files made before the terrain was resized may be shorter than the ranges asked.
    const int64_t limit = std::min({static_cast<int64_t>(blendResult->colourSnapshot.size()),
                                    static_cast<int64_t>(blendFrom->colourSnapshot.size()),
                                    static_cast<int64_t>(blendTo->colourSnapshot.size())});
    // Added in 64 bits, so a large offset plus count cannot overflow. With offset 90, count 20 and
    // a limit of 100, bytes 90 to 99 are mixed; an offset past the limit mixes none.
    const int64_t end = std::min(static_cast<int64_t>(offset) + count, limit);
    const uint8_t* a = blendFrom->colourSnapshot.data();
    const uint8_t* b = blendTo->colourSnapshot.data();
    uint8_t* out = blendResult->colourSnapshot.data();
    // Each byte is mixed by itself and the fraction cut off: 100 and 200 at 0.25 give 125, 10 and
    // 13 at 0.5 give 11.
    const float t = blendProgress;
    for (int64_t i = offset; i < end; ++i)
        out[i] = static_cast<uint8_t>(static_cast<float>(a[i]) + (static_cast<float>(b[i]) - a[i]) * t);
}

void TimeEnvironmentTable::BlendSnapshotCallback(int32_t offset, int32_t count, void* user) {
    static_cast<TimeEnvironmentTable*>(user)->BlendSnapshotBytes(offset, count);
}

// Unlike Next, Previous and GoToDayTime this does not wait for a running blend: current is null
// then, so the blend is dropped and the environment switched at once, whatever seconds says.
void TimeEnvironmentTable::GoToIndex(int32_t index, float seconds) {
    if (!At(index) || At(index) == current) return;
    if (!current) {
        EndBlend();
        SetCurrent(index, true, true, false);
        return;
    }
    StartBlend(CurrentIndex(), index, seconds);
}

// Steps round the list: with three environments, index 2 is followed by 0. With nothing current
// the first one is set at once, without a blend.
void TimeEnvironmentTable::Next(float seconds) {
    if (Count() < 2 || IsBlending()) return;
    if (!current) return SetCurrent(0, true, true, false);
    const int32_t i = CurrentIndex();
    StartBlend(i, i + 1 < Count() ? i + 1 : 0, seconds);
}

void TimeEnvironmentTable::Previous(float seconds) {
    if (Count() < 2 || IsBlending()) return;
    if (!current) return SetCurrent(0, true, true, false);
    const int32_t i = CurrentIndex();
    StartBlend(i, i > 0 ? i - 1 : Count() - 1, seconds);
}

void TimeEnvironmentTable::GoToDayTime(int32_t mask, float seconds) {
    if (IsBlending()) return;
    const int32_t target = FindByDayTime(mask);
    if (target < 0) return;
    if (!current) return SetCurrent(target, true, true, false);
    const int32_t i = CurrentIndex();
    if (i != target) StartBlend(i, target, seconds);
}

// Both indices are written even when the name is unknown, the target then being -1; without a
// current environment, as during a blend, they are left untouched.
bool TimeEnvironmentTable::CanGoToName(const char* name, int32_t* currentIndex, int32_t* targetIndex) const {
    if (!current) return false;
    const int32_t i = CurrentIndex();
    const int32_t target = FindByName(name);
    if (currentIndex) *currentIndex = i;
    if (targetIndex) *targetIndex = target;
    return target != -1 && target != i;
}

bool TimeEnvironmentTable::GoToName(const char* name, float seconds) {
    int32_t i = -1, target = -1;
    if (CanGoToName(name, &i, &target)) StartBlend(i, target, seconds);
    return false;
}

// Unnamed environments are never found, not even by an empty name, and of two with the same name
// the first wins.
int32_t TimeEnvironmentTable::FindByName(const char* name) const {
    if (!name) return -1;
    for (int32_t i = 0; i < Count(); ++i) {
        const std::string& own = environments[static_cast<size_t>(i)]->name;
        if (!own.empty() && own == name) return i;
    }
    return -1;
}

// Compares whole masks, not single bits: an environment with dayTime 3 is not found by 1. The
// first match in list order wins.
int32_t TimeEnvironmentTable::FindByDayTime(int32_t mask) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (environments[static_cast<size_t>(i)]->dayTime == mask) return i;
    return -1;
}

void TimeEnvironmentTable::WriteText(Stream& file) const {
    if (environments.empty()) return;
    file.WriteText("(times\n");
    for (const auto& environment : environments) {
        file.WriteText(" (time\n");
        environment->WriteText(file);
        file.WriteText(" )\n");
    }
    if (current) {
        char line[32];
        // Written after the time lists because ReadText looks the index up among the environments
        // it has added so far. During a blend current is null and the line is left out.
        std::snprintf(line, sizeof line, " (actTime %d)\n", CurrentIndex());
        file.WriteText(line);
    }
    file.WriteText(")\n\n");
}

void TimeEnvironmentTable::ReadText(ParconCursor cursor) {
    while (SkipToNextList(cursor)) {
        ParconCursor item(cursor.CurrentList());
        const char* key = item.CurrentText();
        if (!key) continue;
        if (std::string_view(key) == kTimeTableKeys("time")) {
            auto environment = std::make_unique<TimeEnvironment>();
            environment->ReadText(item);
            Add(std::move(environment));
        } else if (std::string_view(key) == kTimeTableKeys("actTime")) {
            // Only the pointer is set; nothing goes to the location here. An index outside the
            // entries read so far leaves current as it was.
            const int32_t index = item.NextInt(true, -1);
            if (At(index)) current = At(index);
        }
    }
}

namespace {

// Cuts an extension only from the last part of the path: maps/town.trn becomes maps/town, while
// maps/v1.2/town stays whole.
std::string BaseOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

// Whether the folder lies inside the game's data root or the user's data folder (links resolved).
bool InsideDataRoots(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path real = fs::weakly_canonical(folder, error);
    if (error) return false;
    for (const std::string& root : {DataRoot(), UserDataFolder()}) {
        if (root.empty()) continue;
        const fs::path base = fs::weakly_canonical(root, error);
        if (error) continue;
        // Compares whole path components, so a folder data2 does not count as lying inside data.
        const auto mismatch = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
        if (mismatch.first == base.end()) return true;
    }
    return false;
}

}  // namespace

// Files are numbered by list position. A failed write makes the result false but does not stop the
// others.
bool TimeEnvironmentTable::WriteSnapshotFiles(const char* hostPath) const {
    if (!hostPath) return false;
    const std::string base = BaseOf(hostPath);
    bool ok = true;
    for (int32_t i = 0; i < Count(); ++i) {
        const TimeEnvironment& environment = *environments[static_cast<size_t>(i)];
        if (environment.colourSnapshot.empty()) continue;
        if (!environment.WriteSnapshotFile(base + "_time" + std::to_string(i) + ".col")) ok = false;
    }
    // Only after every new file is in place: files of environments that no longer have one go.
    namespace fs = std::filesystem;
    const fs::path basePath(base);
    const fs::path folder = basePath.has_parent_path() ? basePath.parent_path() : fs::path(".");
    const std::string prefix = basePath.filename().string() + "_time";
    // The name is compared as text, never as a pattern, so a base name holding wildcard characters
    // matches only itself.
    if (!InsideDataRoots(folder)) return ok;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string leaf = it->path().filename().string();
        if (leaf.size() <= prefix.size() + 4 || leaf.compare(0, prefix.size(), prefix) != 0 ||
            leaf.compare(leaf.size() - 4, 4, ".col") != 0)
            continue;
        const std::string digits = leaf.substr(prefix.size(), leaf.size() - prefix.size() - 4);
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        // Ten or more digits are taken as beyond any list, which keeps stoll within its range.
        const int64_t index = digits.size() < 10 ? std::stoll(digits) : INT64_MAX;
        // With three environments, _time5 goes, and so does _time1 if environment 1 has no
        // snapshot.
        if (index < Count() && !environments[static_cast<size_t>(index)]->colourSnapshot.empty()) continue;
        // Never through a link: only plain files of this folder are removed (with the location's other
        // files when they are written as a set).
        if (!it->is_symlink(error) && it->is_regular_file(error)) RemoveFileOfSet(it->path().string());
    }
    return ok;
}

void TimeEnvironmentTable::ReadSnapshotFiles(const char* path) {
    if (!path) return;
    const std::string base = BaseOf(path);
    const size_t vertexBytes = location ? 4 * location->vertexBlocks.size() : 0;
    for (int32_t i = 0; i < Count(); ++i) {
        TimeEnvironment& environment = *environments[static_cast<size_t>(i)];
        const std::string name = base + "_time" + std::to_string(i) + ".col";
        if (!environment.ReadSnapshotFile(name.c_str())) {
            // Drops bytes left from before, so a missing file does not leave an old snapshot in
            // use.
            environment.colourSnapshot.clear();
            continue;
        }
        if (environment.colourSnapshot.size() < vertexBytes) {
            debugLog->Printf("%s: %d bytes, shorter than the terrain's %d vertex colours; ignored\n", name.c_str(),
                             environment.SnapshotSize(), static_cast<int>(vertexBytes / 4));
            environment.colourSnapshot.clear();
        }
    }
}

void TimeEnvironmentTable::WriteSave(ChunkWriter& writer) const {
    // A save in the middle of a blend records the target, as though the blend were finished.
    const TimeEnvironment* shown = blendTo ? blendTo : current;
    const int32_t index = IndexOf(shown);
    if (index < 0) return;
    if (!shown->name.empty()) writer.AddString("time", shown->name.c_str());
    else writer.AddInt("time", index);
}

void TimeEnvironmentTable::ReadSave(const Chunk& element) {
    int32_t index = -1;
    if (element.type == 'C' && element.count > 0) {
        const char* text = static_cast<const char*>(element.Data(nullptr, nullptr));
        // The terminator is checked first, since FindByName compares up to the zero byte and could
        // otherwise read past the element.
        if (text[element.count - 1] == '\0') index = FindByName(text);
    } else if (element.type == 'I' && element.count > 0) {
        index = *static_cast<const int32_t*>(element.Data(nullptr, nullptr));
    }
    if (index >= 0) GoToIndex(index, 0.0f);
}
