#pragma once
// Stand-in for the particle systems until the visual effects land: the operations scripts drive,
// each appended to particleSystemCalls so that callers can be checked. Nothing is simulated or
// drawn; Load only opens the file, as the real load does first.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/vector.h"

// Every call as text: "Name(argument, ...)", numbers as %.7g. Cleared by tests.
extern std::vector<std::string> particleSystemCalls;

class ParticleSystem {
public:
    // Opens the definition file through the file system; false when it cannot be opened.
    bool Load(const char* path);
    void Destroy();
    // 0 when no ring could be made (no definition loaded).
    int Start(int emitSwitch);
    void Enable(bool on);
    // Live particles before the step.
    int Update(const Vec3& position, const Vec3& direction, const Vec3& up, float step);
    void FillBuffer();
    // colour 0: the definition's colours; alpha 255: full.
    void Render(uint32_t colour, int alpha, float sizeScale);

    float opacity = 1.0f;
    uint8_t enabled = 1;
    int32_t emitSwitch = -1;
    bool loaded = false;
};
