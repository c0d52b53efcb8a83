#pragma once
// Positional sound for tests: sound3D opened on OpenAL's null device (./test sets
// ALSOFT_DRIVERS=null, so no sound card is needed) with a location list of its own attached and the
// listener at the origin facing (0, 0, -1). When the object goes, the list's sounds are freed,
// OpenAL is closed and sound3D is back at its start.

#include <cstdio>
#include <string>

#include "sound/location_sounds.h"
#include "sound/sound3d.h"
#include "sound/sound3d_source.h"
#include "sound/wav_test_util.h"

class PositionalSound {
public:
    PositionalSound() {
        sound3D.Init();
        sound3D.AttachLocationSounds(&list, Vec3{0, 0, 0}, Vec3{0, 0, -1});
    }
    ~PositionalSound() {
        sound3D.DetachLocationSounds();
        sound3D.loadingSounds = nullptr;
        for (LocationSounds* kept : {&list, heard}) {
            kept->DeleteSources();  // while OpenAL can still free their buffers
            kept->DeleteCache();
        }
        sound3D.Shutdown();
        sound3D = Sound3D();
    }
    PositionalSound(const PositionalSound&) = delete;
    PositionalSound& operator=(const PositionalSound&) = delete;

    // A mono 16-bit WAV of seconds at 22050 Hz, never silent.
    static std::string Wav(double seconds = 1.0) {
        return MakeWav(WavFields().Data(Ramp16(static_cast<int>(seconds * 22050), -8000, 3)));
    }

    // Makes another list the one heard and looked at: a location's own, attached as the program
    // attaches the current location's (it must outlive this object).
    void Hear(LocationSounds& other) {
        sound3D.AttachLocationSounds(&other, Vec3{0, 0, 0}, Vec3{0, 0, -1});
        heard = &other;
    }

    Sound3DSource* Source(int id) const { return heard->FindSource(id); }

    // What a sound keeps of its Play call: "name loop L at X Y Z radius R gain G priority P"
    // (numbers as %g), or "none" when no sound has the id.
    std::string Describe(int id) const {
        const Sound3DSource* s = Source(id);
        if (!s) return "none";
        char line[512];
        std::snprintf(line, sizeof line, "%s loop %d at %g %g %g radius %g gain %g priority %d", s->name.c_str(),
                      s->loop, s->position.x, s->position.y, s->position.z, s->radius, s->gain, s->priority);
        return line;
    }

    // How many sounds of the list hold an OpenAL voice.
    int Voiced() const {
        int n = 0;
        for (int32_t i = 0; i < heard->sources.count; ++i) n += heard->sources.data[i]->hasSource;
        return n;
    }

    LocationSounds list;
    LocationSounds* heard = &list;
};
