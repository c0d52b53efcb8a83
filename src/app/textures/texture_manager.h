#pragma once
// The registry of every texture the program draws with. A texture is asked for by kind and name and
// the shared, reference-counted record comes back at once; the image files are read later, in one
// batch, by LoadPending. Records are keyed by (kind, bare name without regard to case), so
// "txr\Stone" and "other\stone" are one texture. A texture that no file provides stays registered
// with handle 0 and is drawn untextured.
//
// Path aliases let a bare name stand for a file elsewhere: the alias's key is the lower-cased file
// name without folder and extension, its path the full path without extension; the first alias
// added for a key wins.

#include <cstdint>
#include <string>

#include "foundation/containers/dyn_array.h"
#include "foundation/draw/texture_ref.h"

class FileStream;
class RenderDevice;

struct PathAlias {
    std::string key;   // file name without folder and extension, lower-cased
    std::string path;  // full path without extension, case kept
};

class TextureManager {
public:
    TextureManager();
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // Never null. A new record is queued for loading; nothing is read here.
    Texture* GetTexture(int kind, const char* name);
    // The new count; 0 when the record was freed or for null. A record that reaches 0 while a
    // script task runs stays registered until the next Purge.
    int ReleaseTexture(Texture* texture);
    // Loads every queued texture, trying folder\name with ".rds", ".bmp", ".jpg" and ".tga" in that
    // order through the stream, and empties the queue.
    void LoadPending(FileStream& stream, const char* folder);
    // Reloads the referenced textures whose mip levels the change affects.
    void SetMipSkip(FileStream& stream, int skip);
    // Frees every record whose count fell to 0 or below (outside script tasks, once a frame).
    void Purge();
    // Releases every device texture; records stay registered. Empties the queue.
    void FreeDeviceTextures();
    // FreeDeviceTextures, then frees every record and every alias.
    void Clear();

    void AddPathAlias(const char* path);
    const PathAlias* FindPathAlias(const char* name) const;
    // Adds an alias for every file below folder that matches pattern.
    void ScanPathAliases(const char* folder, const char* pattern);
    // One alias per line of the file (opened through the file system, or as a host file when the path
    // is absolute); a missing file is ignored.
    void LoadPathList(const char* fileName);
    // The path of every alias, in key order, one a line. A file that cannot be created gets nothing.
    void WritePathList(const char* fileName);

    DynArray<Texture*> registry{256};  // sorted by (kind, bare name without regard to case)
    DynArray<Texture*> pending;         // in order of request
    int32_t creationFlags = 0x204;
    RenderDevice* device = nullptr;     // null until the first display mode is set
    int8_t mipSkip = 0;
    DynArray<PathAlias*> aliases;       // sorted by key, byte-wise

private:
    bool FindRecord(int kind, const char* bareName, int32_t* index) const;
    void LoadOne(FileStream& stream, const std::string& prefix, Texture* texture);
};

extern TextureManager textureManager;
