#pragma once
// Stand-in for positional sound until it lands: the calls of start-up, the frame step, shutdown, the
// settings and the effects, with the owner's names; nothing is played.

#include <string>
#include <vector>

struct Vec3;
class SoundOwner;

// Every positional play, stop and move as text, e.g. "Play(data\sounds\a.wav, 1, 1 2 3, 500, 1, 1,
// 0) = 4" (numbers as %g; the position "none" when not given). Cleared by tests.
extern std::vector<std::string> sound3DCalls;

class Sound3D {
public:
    // Opens positional sound and sets the listener.
    static void Init();
    // Frees every source and buffer and closes positional sound.
    static void Shutdown();
    // Per-frame step after the frame update.
    static void Update();
    // Master volume, 0 .. 1 (a negative value counts as 0).
    static float GetVolume();
    static void SetVolume(float volume);

    // A new source id (never 0 here, except for a one-shot sound at gain 0, which creates nothing).
    static int Play(const char* name, bool loop, const Vec3* position, float radius, float gain, bool useCache,
                    int priority, SoundOwner* owner);
    // False when no source has the id.
    static bool Stop(int id);
    // False when no source has the id (the sound has ended).
    static bool SetSourcePosition(int id, const Vec3& position);
};
