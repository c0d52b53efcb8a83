#include "sound/location_sounds.h"

#include <AL/alut.h>

#include <cstdlib>
#include <memory>

#include "foundation/logging/missing_lookup.h"
#include "foundation/containers/binary_search.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/pak_stream.h"
#include "platform/path_resolver.h"
#include "platform/sound/sound_result.h"
#include "sound/sound3d_source.h"
#include "sound/sound_globals.h"
#include "sound/wave_file.h"

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The toolkit's memory reader trusts the sizes written in a file and reads past the end of a cut or
// damaged one. So the bounded WAV reader checks the file first, and the toolkit gets a clean image
// of the format and of the whole frames present, nothing else.
bool CleanWaveImage(const std::vector<uint8_t>& file, std::vector<uint8_t>& image) {
    WaveFile wave;
    if (wave.OpenMemory(file.data(), static_cast<int32_t>(file.size())) != kSoundOk) return false;
    uint32_t size = wave.dataSize;
    if (wave.format.blockAlign > 0) size -= size % wave.format.blockAlign;
    std::vector<uint8_t> samples(size);
    uint32_t read = 0;
    if (size > 0 && (wave.Read(size, samples.data(), &read) != kSoundOk || read != size)) return false;

    const uint32_t pad = size & 1;
    image.clear();
    image.insert(image.end(), {'R', 'I', 'F', 'F'});
    PutLe(image, 4 + 8 + 16 + 8 + size + pad, 4);
    image.insert(image.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(image, 16, 4);
    PutLe(image, wave.format.formatTag, 2);
    PutLe(image, wave.format.channels, 2);
    PutLe(image, wave.format.samplesPerSecond, 4);
    PutLe(image, wave.format.averageBytesPerSecond, 4);
    PutLe(image, wave.format.blockAlign, 2);
    PutLe(image, wave.format.bitsPerSample, 2);
    image.insert(image.end(), {'d', 'a', 't', 'a'});
    PutLe(image, size, 4);
    image.insert(image.end(), samples.begin(), samples.end());
    if (pad) image.push_back(0);
    return true;
}

}  // namespace

bool WaveCacheEntry::Load(const char* path) {
    if (!path || !*path) return false;
    // Read through the virtual file system, so a name taken from data can neither leave the data
    // roots nor miss a file kept in an archive.
    PakStream file;
    if (file.Open(path, 'r') != 0) {
        ReportMissing("sound", path, "a positional sound");
        debugLog->Warning(path, 0, "wave file not found");
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (file.status != Stream::kUsable) {
        debugLog->Warning(path, 0, "the wave file cannot be read");
        return false;
    }
    std::vector<uint8_t> image;
    if (!CleanWaveImage(bytes, image)) {
        debugLog->Warning(path, 0, "not a WAV file");
        return false;
    }
    ALenum decodedFormat = 0;
    ALsizei decodedSize = 0;
    ALfloat decodedFrequency = 0;
    std::unique_ptr<void, decltype(&std::free)> samples(
        alutLoadMemoryFromFileImage(image.data(), static_cast<ALsizei>(image.size()), &decodedFormat, &decodedSize,
                                    &decodedFrequency),
        &std::free);
    if (!samples || decodedSize < 0) {
        debugLog->Warning(path, 0, "the wave does not load: %s", alutGetErrorString(alutGetError()));
        return false;
    }
    // OpenAL takes the rate as an int; the file's 32-bit field may hold any value.
    if (!(decodedFrequency >= 1.0f && decodedFrequency < 2147483648.0f)) {
        debugLog->Warning(path, 0, "sample rate %g refused", static_cast<double>(decodedFrequency));
        return false;
    }
    const auto* first = static_cast<const uint8_t*>(samples.get());
    data.assign(first, first + decodedSize);
    format = decodedFormat;
    frequency = static_cast<int32_t>(decodedFrequency);
    loop = 0;
    name = path;
    return true;
}

LocationSounds::~LocationSounds() {
    DeleteSources();
    DeleteCache();
}

Sound3DSource* LocationSounds::FindSource(int32_t id, int32_t* index) const {
    int32_t at = 0;
    const bool found = BinarySearch(sources.data, sources.count, id,
                                    [](int32_t key, const Sound3DSource* s) { return key < s->id ? -1 : key > s->id; },
                                    &at);
    if (index) *index = at;
    return found ? sources.data[at] : nullptr;
}

WaveCacheEntry* LocationSounds::FindWave(const char* name, int32_t* index) const {
    int32_t at = 0;
    const bool found = BinarySearch(cache.data, cache.count, name ? name : "",
                                    [](const char* key, const WaveCacheEntry* e) { return CompareNoCase(key, e->name); },
                                    &at);
    if (index) *index = at;
    return found ? cache.data[at] : nullptr;
}

void LocationSounds::DeleteSources() {
    // Emptied before the deletes, so nothing reached from a destructor sees a deleted source.
    DynArray<Sound3DSource*> doomed(std::move(sources));
    scratch.Clear();
    for (int32_t i = 0; i < doomed.count; ++i) delete doomed.data[i];
}

void LocationSounds::DeleteCache() {
    for (int32_t i = 0; i < cache.count; ++i) delete cache.data[i];
    cache.Clear();
}
