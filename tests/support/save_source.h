#pragma once
// Names the save that the chunk readers warn about while it lives, as the session does when it reads
// a save; the name before comes back afterwards.

#include <string>

#include "foundation/formats/saved_values.h"

class ScopedSaveSource {
public:
    explicit ScopedSaveSource(const std::string& path) : previous(SetSaveSource(path)) {}
    ~ScopedSaveSource() { SetSaveSource(previous); }
    ScopedSaveSource(const ScopedSaveSource&) = delete;
    ScopedSaveSource& operator=(const ScopedSaveSource&) = delete;

private:
    std::string previous;
};
