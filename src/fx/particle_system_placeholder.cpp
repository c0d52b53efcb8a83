/*
 * Logs each particle operation as one line of text and keeps just enough state for callers to read
 * back. The methods record their call first, except Load, which runs Destroy and the open before
 * it can log the result. Start depends on an earlier successful Load.
 */
#include "fx/particle_system_placeholder.h"

#include <cstdio>

#include "foundation/pak_stream.h"

std::vector<std::string> particleSystemCalls;

namespace {

std::string Number(double value) {
    char text[32];
    // Seven significant digits: 0.5 gives "0.5", but the colour 4294967295 gives "4.294967e+09",
    // so colours differing only in their low digits can log alike.
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

std::string Point(const Vec3& v) { return Number(v.x) + " " + Number(v.y) + " " + Number(v.z); }

void Record(const std::string& line) { particleSystemCalls.push_back(line); }

}  // namespace

bool ParticleSystem::Load(const char* path) {
    Destroy();
    PakStream stream;
    // A null path stops before Open and counts as a failed load.
    loaded = path && stream.Open(path, 'r') == 0 && stream.status == Stream::kUsable;
    Record(std::string("Load(") + (path ? path : "(null)") + ", " + (loaded ? "1" : "0") + ")");
    return loaded;
}

void ParticleSystem::Destroy() {
    Record("Destroy()");
    emitSwitch = -1;
    opacity = 1.0f;
    enabled = 1;
    loaded = false;
}

int ParticleSystem::Start(int emit) {
    Record("Start(" + Number(emit) + ")");
    // A refused start is already in the log.
    if (!loaded) return 0;
    emitSwitch = emit;
    return 1;
}

void ParticleSystem::Enable(bool on) {
    Record("Enable(" + Number(on) + ")");
    enabled = on ? 1 : 0;
}

int ParticleSystem::Update(const Vec3& position, const Vec3& direction, const Vec3& up, float step) {
    Record("Update(" + Point(position) + ", " + Point(direction) + ", " + Point(up) + ", " + Number(step) + ")");
    return 0;
}

void ParticleSystem::FillBuffer() { Record("FillBuffer()"); }

void ParticleSystem::Render(uint32_t colour, int alpha, float sizeScale) {
    Record("Render(" + Number(colour) + ", " + Number(alpha) + ", " + Number(sizeScale) + ", opacity " +
           Number(opacity) + ")");
}
