#include "app/textures/texture_manager.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/logging/missing_lookup.h"
#include "foundation/containers/binary_search.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/directories.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_files.h"
#include "foundation/files/pak_stream.h"
#include "game/bindings/script_task_flags.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"

TextureManager textureManager;

namespace {

// The texture holders of the foundation give their references back through the one manager.
int ReleaseThroughManager(Texture* texture) { return textureManager.ReleaseTexture(texture); }
struct RegisterRelease {
    RegisterRelease() { textureReleaseFunction = ReleaseThroughManager; }
} registerRelease;

// Names are lower-cased in ASCII only: the file system matches the other bytes exactly, so folding
// them would make files with non-ASCII names unreachable.
void LowerAscii(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Data paths separate folders with "\" or "/".
size_t FileNameOffset(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

struct RecordKey {
    int kind;
    const char* bareName;
};

int CompareRecord(const RecordKey& key, const Texture* texture) {
    if (key.kind != texture->kind) return key.kind < texture->kind ? -1 : 1;
    return std::strcmp(key.bareName, texture->BareName());
}

int CompareAlias(const char* key, const PathAlias* alias) { return std::strcmp(key, alias->key.c_str()); }

void RemoveAll(DynArray<Texture*>& list, const Texture* texture) {
    for (int32_t i = list.count - 1; i >= 0; --i)
        if (list[i] == texture) list.RemoveAt(i);
}

bool Contains(const DynArray<Texture*>& list, const Texture* texture) {
    for (const Texture* t : list)
        if (t == texture) return true;
    return false;
}

}  // namespace

TextureManager::TextureManager() = default;

TextureManager::~TextureManager() {
    // At process exit the device is gone or going, and takes its textures with it.
    device = nullptr;
    Clear();
}

bool TextureManager::FindRecord(int kind, const char* bareName, int32_t* index) const {
    return BinarySearch(registry.data, registry.count, RecordKey{kind, bareName}, CompareRecord, index);
}

Texture* TextureManager::GetTexture(int kind, const char* name) {
    if (!name) name = "";
    if (const PathAlias* alias = FindPathAlias(name)) name = alias->path.c_str();
    // The lookup key is built on the stack for ordinary names; a record copies it only when new.
    size_t length = std::strlen(name);
    char local[264];
    std::string longName;
    char* lowered = local;
    if (length >= sizeof local) {
        longName.assign(name, length);
        lowered = longName.data();
    } else {
        std::memcpy(local, name, length + 1);
    }
    size_t bare = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = lowered[i];
        if (c >= 'A' && c <= 'Z') lowered[i] = static_cast<char>(c - 'A' + 'a');
        if (c == '\\' || c == '/') bare = i + 1;
    }

    int32_t index = 0;
    if (FindRecord(kind, lowered + bare, &index)) {
        Texture* found = registry[index];
        if (++found->refCount < 1) found->refCount = 1;  // released to 0 and kept during a script task
        return found;
    }
    auto* texture = new Texture;
    texture->kind = kind;
    texture->name.assign(lowered, length);
    texture->bareOffset = bare;
    texture->refCount = 1;
    registry.Insert(index, &texture);
    pending.Append(texture);
    return texture;
}

int TextureManager::ReleaseTexture(Texture* texture) {
    if (!texture) return 0;
    int count = --texture->refCount;
    if (count > 0 || scriptTasksRunning) return count;

    int32_t index = 0;
    if (FindRecord(texture->kind, texture->BareName(), &index) && registry[index] == texture) {
        registry.RemoveAt(index);
    } else {
        RemoveAll(registry, texture);
    }
    // Every occurrence: a queue entry left behind would point at freed memory.
    RemoveAll(pending, texture);
    if (device && texture->handle) device->ReleaseTexture(texture->handle);
    delete texture;
    return 0;
}

void TextureManager::Purge() {
    // Records released during a task must outlive it; freeing waits for a frame outside tasks.
    if (scriptTasksRunning) return;
    int32_t i = 0;
    while (i < registry.count) {
        if (registry[i]->refCount < 1)
            ReleaseTexture(registry[i]);  // gone: the same position holds the next record
        else
            ++i;
    }
}

void TextureManager::LoadOne(FileStream& stream, const std::string& prefix, Texture* texture) {
    enum Format { Rds, Bmp, Jpg, Tga };
    static const char* const kExtensions[] = {".rds", ".bmp", ".jpg", ".tga"};
    ImageDesc image;
    std::vector<uint8_t> pixels;
    bool loaded = false;
    for (int format = Rds; format <= Tga && !loaded; ++format) {
        std::string path = prefix + texture->name + kExtensions[format];
        if (stream.Open(path.c_str(), 'r') != 0 || stream.status != Stream::kUsable) {
            stream.Close();
            continue;
        }
        auto read = [&](void* buffer) -> int64_t {
            switch (format) {
                case Rds: return ReadRds(stream, image, buffer, mipSkip);
                case Bmp: return ReadBmp(stream, image, buffer);
                case Jpg: return ReadJpeg(stream, image, buffer);
                default: return ReadTga(stream, image, buffer);
            }
        };
        int64_t size = read(nullptr);
        if (format == Rds && size > 0 && image.levelCount > 0) texture->extraLevels = image.levelCount - 1;
        if (size > 0) {
            try {
                pixels.assign(static_cast<size_t>(size), 0);
            } catch (const std::bad_alloc&) {
                // A header claiming a huge image: this file is unreadable, the next may do.
                stream.Close();
                continue;
            }
            loaded = read(pixels.data()) == size;
            if (loaded && format == Tga && image.format.bitsPerPixel == 32) {
                image.format.alphaMask = 0xFF000000u;
                image.format.alphaBits = 8;
                image.format.alphaShift = 24;
            }
        }
        stream.Close();
    }
    if (!loaded) {
        // No file provides it: it stays registered with handle 0 and is drawn untextured.
        // Textures load in batches after their users asked for them, so the batch is all that is known.
        ReportMissing("texture", prefix + texture->name, "the texture loader");
        debugLog->Warning((prefix + texture->name).c_str(), 0,
                          "no readable .rds, .bmp, .jpg or .tga file for this texture");
        return;
    }
    texture->width = image.width;
    texture->height = image.height;
    if (device) texture->handle = device->CreateTexture(texture->kind, image, -1, creationFlags);
}

void TextureManager::LoadPending(FileStream& stream, const char* folder) {
    std::string prefix = folder ? folder : "";
    if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
    for (int32_t i = 0; i < pending.count; ++i) {
        Texture* texture = pending[i];
        texture->extraLevels = 0;
        if (texture->handle) continue;
        LoadOne(stream, prefix, texture);
    }
    stream.Close();
    pending.Resize(0);
}

void TextureManager::SetMipSkip(FileStream& stream, int skip) {
    if (skip < 0) skip = 0;
    if (skip > kImageMaxLevels) skip = kImageMaxLevels;
    if (skip == mipSkip) return;
    uint32_t newSkip = static_cast<uint32_t>(skip);
    uint32_t oldSkip = static_cast<uint32_t>(static_cast<int32_t>(mipSkip));
    for (Texture* texture : registry) {
        uint32_t extra = static_cast<uint32_t>(texture->extraLevels);
        if (texture->refCount <= 0 || (extra <= newSkip && extra <= oldSkip)) continue;
        if (device && texture->handle) device->ReleaseTexture(texture->handle);
        texture->handle = texture->width = texture->height = 0;
        if (!Contains(pending, texture)) pending.Append(texture);
    }
    mipSkip = static_cast<int8_t>(skip);
    LoadPending(stream, "");
}

void TextureManager::FreeDeviceTextures() {
    for (Texture* texture : registry) {
        if (!texture->handle) continue;
        if (device) device->ReleaseTexture(texture->handle);
        texture->handle = 0;
    }
    pending.Clear();
}

void TextureManager::Clear() {
    FreeDeviceTextures();
    for (Texture* texture : registry) delete texture;
    registry.Clear();
    for (PathAlias* alias : aliases) delete alias;
    aliases.Clear();
}

void TextureManager::AddPathAlias(const char* path) {
    if (!path) return;
    auto* alias = new PathAlias;
    alias->path = path;
    size_t name = FileNameOffset(alias->path);
    size_t dot = alias->path.find_last_of('.');
    if (dot != std::string::npos && dot >= name) alias->path.resize(dot);
    alias->key = alias->path.substr(FileNameOffset(alias->path));
    LowerAscii(alias->key);
    int32_t index = 0;
    if (BinarySearch(aliases.data, aliases.count, alias->key.c_str(), CompareAlias, &index)) {
        delete alias;  // the first alias added for a name wins
        return;
    }
    aliases.Insert(index, &alias);
}

const PathAlias* TextureManager::FindPathAlias(const char* name) const {
    if (aliases.count == 0 || !name) return nullptr;
    std::string key = name;
    key.erase(0, FileNameOffset(key));
    LowerAscii(key);
    int32_t index = 0;
    if (!BinarySearch(aliases.data, aliases.count, key.c_str(), CompareAlias, &index)) return nullptr;
    return aliases[index];
}

void TextureManager::ScanPathAliases(const char* folder, const char* pattern) {
    std::vector<std::string> paths;
    ListFiles(folder, pattern, 0xA3, paths, 255);
    for (size_t i = paths.size(); i-- > 0;) AddPathAlias(paths[i].c_str());
}

void TextureManager::LoadPathList(const char* fileName) {
    PakStream pakStream;
    FileStream hostStream;
    // A list kept in the user's folder comes as a host path; the others are game files.
    FileStream& stream = fileName && fileName[0] == '/' ? hostStream : pakStream;
    if (!fileName || stream.Open(fileName, 'r') != 0) return;
    char line[256];
    while (stream.ReadLine(line, sizeof line)) {
        bool blank = true;
        for (const char* c = line; *c && blank; ++c) blank = static_cast<unsigned char>(*c) <= 32;
        if (blank) continue;
        if (char* end = std::strchr(line, '\n')) *end = '\0';
        AddPathAlias(line);
    }
    stream.Close();
}

void TextureManager::WritePathList(const char* fileName) {
    std::string host;
    if (!fileName || !ResolvePath(fileName, host)) return;
    // Written beside the file and renamed over it, so a failed write leaves the old list whole.
    ReplaceFile(host, [&](Stream& stream) {
        for (const PathAlias* alias : aliases) {
            const std::string line = alias->path + "\n";
            stream.Write(line.data(), static_cast<int32_t>(line.size()));
        }
        return true;
    });
}
