#pragma once
// One loaded prototype chain per particle definition file, shared by copies: the effects take
// their particle systems from here, so many effects of one kind cost one set of definitions. An
// entry lives while a copy of it is held and goes with the last one given back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ParticleSystem;

struct ParticleManagerEntry {
    std::unique_ptr<ParticleSystem> prototype;
    std::string name;  // the lower-cased file name
    int32_t uses = 0;  // copies handed out and not given back
};

class ParticleManager {
public:
    ParticleManager() = default;
    ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // A copy of the file's chain, loading it on first use (by its lower-cased name); the copy holds
    // one use of the entry. Null when the file cannot be loaded: no entry is kept then.
    std::unique_ptr<ParticleSystem> Get(const char* path);
    // Gives one use back; at the last one the entry and its prototype go. True when it went. An
    // entry that is not (or no longer) the manager's is left alone.
    bool Release(ParticleManagerEntry* entry);
    // Every entry, whatever its uses.
    void Clear();

    std::vector<std::unique_ptr<ParticleManagerEntry>> entries;  // sorted by name, byte order
};

extern ParticleManager particleManager;
