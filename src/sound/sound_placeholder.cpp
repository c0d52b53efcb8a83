/*
 * Records each positional play, stop and move as a line of text and plays nothing. Play hands out
 * an id and keeps it in a list of live ids; Stop takes it out, and SetSourcePosition only looks it
 * up. An id therefore counts as live until it is stopped, since no sound ends by itself here.
 */
#include "sound/sound_placeholder.h"

#include <algorithm>
#include <cstdio>

#include "foundation/vector.h"

std::vector<std::string> sound3DCalls;

namespace {
float volume3D = 1.0f;
int lastSourceId = 0;
std::vector<int> liveSources;
}  // namespace

void Sound3D::Init() {}
void Sound3D::Shutdown() {}
void Sound3D::Update() {}
float Sound3D::GetVolume() { return volume3D; }
void Sound3D::SetVolume(float volume) { volume3D = volume < 0.0f ? 0.0f : volume; }

int Sound3D::Play(const char* name, bool loop, const Vec3* position, float radius, float gain, bool useCache,
                  int priority, SoundOwner*) {
    // A one-shot at gain 0 gets id 0 and uses up no number, while a loop at gain 0 still gets a
    // real id.
    const int id = !loop && gain == 0.0f ? 0 : ++lastSourceId;
    if (id) liveSources.push_back(id);
    char where[64] = "none";
    if (position) std::snprintf(where, sizeof where, "%g %g %g", position->x, position->y, position->z);
    char line[512];
    std::snprintf(line, sizeof line, "Play(%s, %d, %s, %g, %g, %d, %d) = %d", name ? name : "", loop ? 1 : 0, where,
                  radius, gain, useCache ? 1 : 0, priority, id);
    sound3DCalls.push_back(line);
    return id;
}

bool Sound3D::Stop(int id) {
    sound3DCalls.push_back("Stop(" + std::to_string(id) + ")");
    // The call is recorded even when the id is unknown, so a second Stop of one id adds a line but
    // returns false.
    auto it = std::find(liveSources.begin(), liveSources.end(), id);
    if (it == liveSources.end()) return false;
    liveSources.erase(it);
    return true;
}

bool Sound3D::SetSourcePosition(int id, const Vec3& position) {
    char line[128];
    std::snprintf(line, sizeof line, "SetSourcePosition(%d, %g %g %g)", id, position.x, position.y, position.z);
    sound3DCalls.push_back(line);
    return std::find(liveSources.begin(), liveSources.end(), id) != liveSources.end();
}
