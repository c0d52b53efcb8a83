// mediagen DATA_DIR: writes the demo content's sounds, music, speech, intro movie and loading screen
// into DATA_DIR (data/).
//
// sounds/
// click.wav     16-bit mono, 22050 Hz: a 40 ms tick, a 2 kHz tone that dies away.
// hum_loop.wav  16-bit stereo, 44100 Hz: one second of a low hum whose tones fit the second in whole
//               cycles, so it loops without a seam; the right side is a little brighter.
// beep8.wav     8-bit mono, 11025 Hz: a 250 ms 880 Hz beep with short fades.
// item_drop.wav    16-bit mono, 22050 Hz: half a second of a sinking whistle, looped while an item falls.
// item_ground.wav  16-bit mono, 22050 Hz: a 300 ms thud as an item lands.
// step_ground1..3.wav, step_grass1..2.wav  16-bit mono, 22050 Hz: 150 ms footsteps, a thud under a
//                  scuff; each number a little higher, grass softer and hissier.
// step_concrete1..2.wav, step_metal1..2.wav  16-bit mono, 22050 Hz: 150 ms footsteps on the tower's
//                  concrete floor and iron-shod deck: a hard, dry knock; a knock under a ringing plate.
// alert_life.wav, alert_mana.wav, alert_mana_short.wav  16-bit mono, 22050 Hz: the hero's warnings
//                  (config/config.txt's hpAlert, manaAlert, manaAlertShort): a heartbeat of two low
//                  thumps in 800 ms, two soft high chimes in 600 ms, and a 150 ms falling blip.
// music/
// demo_theme.ogg  Ogg Vorbis stereo, 44100 Hz: eight seconds of arpeggios over four chords, each note
//                 and chord dying away before the next, so the piece loops without a seam.
// demo_shore.ogg  Ogg Vorbis stereo, 44100 Hz: the lake shore's air, twelve seconds of a slow, low
//                 melody of long bell-like notes over a held drone, quieter than the theme and in
//                 another key (D), so a player hears the valley's music change after the shore scene.
// speech/
// demo_line.ogg   Ogg Vorbis mono, 22050 Hz: a line of four voice-like syllables on a falling pitch.
// NAME.ogg        the same syllables as the voice of every entry of the demo's dialogues
//                 (config/dialogs/demo.txt): one per entry header "@@ NAME", so a hero's own lines
//                 ("welcome_@01.VELT") have a voice too.
// sentry_call_@01.wav, sentry_call_@02.wav  16-bit mono, 22050 Hz: the same syllables, three and
//                 four, as the voices of the ridge sentry's call spoken above its head (config.txt's
//                 headSpeaksDir).
// movies/
// intro.avi       Motion JPEG 160 x 120 at 15 frames a second with 22050 Hz 16-bit mono PCM, two seconds:
//                 a ring opening over a dusk gradient while a band of light sweeps across, and a swelling
//                 fifth.
// bitmap/
// load_screen.tga 24-bit 512 x 384: the loading screen, a dusk gradient with a ring and a bar of light,
//                 shown stretched to the screen's width.
// close_screen.tga the same picture for the end of a game and of the program.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "avi_writer.h"
#include "ogg_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    if (bytes.empty()) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

// sample(frame, channel) gives -1 .. 1.
bool WriteWav(const std::string& path, int channels, int rate, int bits, int frames,
              const std::function<double(int, int)>& sample) {
    const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
    const uint32_t dataBytes = blockAlign * static_cast<uint32_t>(frames);
    std::vector<uint8_t> file;
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    PutLe(file, 36 + dataBytes, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(file, 16, 4);
    PutLe(file, 1, 2);  // PCM
    PutLe(file, static_cast<uint32_t>(channels), 2);
    PutLe(file, static_cast<uint32_t>(rate), 4);
    PutLe(file, static_cast<uint32_t>(rate) * blockAlign, 4);
    PutLe(file, blockAlign, 2);
    PutLe(file, static_cast<uint32_t>(bits), 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    PutLe(file, dataBytes, 4);
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const double value = std::fmax(-1.0, std::fmin(1.0, sample(frame, channel)));
            if (bits == 8) {
                file.push_back(static_cast<uint8_t>(std::lround(128.0 + value * 127.0)));
            } else {
                PutLe(file, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767.0))), 2);
            }
        }
    }
    return WriteFile(path, std::string(file.begin(), file.end()));
}

double Click(int frame, int) {
    const double t = frame / 22050.0;
    return 0.6 * std::sin(2 * kPi * 2000 * t) * std::exp(-t / 0.008);
}

// A falling item: a soft whistle that sinks from 1200 to 500 Hz over its half second, so it loops
// while the item flies.
double ItemDrop(int frame, int) {
    const double t = frame / 22050.0;
    const double pitch = 1200.0 - 1400.0 * t;
    const double fade = std::fmin(1.0, std::fmin(t, 0.5 - t) / 0.02);
    return 0.25 * fade * std::sin(2 * kPi * pitch * t);
}

// An item landing: a dull thud, a 140 Hz knock that dies away in 60 ms with a little noise on top.
double ItemGround(int frame, int) {
    const double t = frame / 22050.0;
    const double noise = std::sin(frame * 12.9898) * 43758.5453;
    return std::exp(-t / 0.06) * (0.7 * std::sin(2 * kPi * 140 * t) + 0.1 * (noise - std::floor(noise) - 0.5));
}

// A footstep: a low thud under a short scuff of noise; kPitch Hz, kHiss the noise's share in tenths.
template <int kPitch, int kHiss>
double Step(int frame, int) {
    const double t = frame / 22050.0;
    const double noise = std::sin(frame * 78.233) * 43758.5453;
    const double scuff = kHiss / 10.0 * std::exp(-t / 0.025) * (noise - std::floor(noise) - 0.5);
    return std::exp(-t / 0.04) * 0.6 * std::sin(2 * kPi * kPitch * t) + scuff;
}

// A footstep on an iron plate: a short knock under a ring of two tones that dies away more slowly.
template <int kRing>
double MetalStep(int frame, int) {
    const double t = frame / 22050.0;
    const double knock = std::exp(-t / 0.015) * 0.4 * std::sin(2 * kPi * 180 * t);
    const double ring = std::exp(-t / 0.06) * 0.25 * (std::sin(2 * kPi * kRing * t) + std::sin(2 * kPi * kRing * 1.47 * t));
    return knock + ring;
}

double Hum(int frame, int channel) {
    const double t = frame / 44100.0;
    const double tremolo = 0.85 + 0.15 * std::sin(2 * kPi * 2 * t);
    const double bright = channel == 0 ? 0.12 : 0.2;
    return tremolo * (0.35 * std::sin(2 * kPi * 110 * t) + bright * std::sin(2 * kPi * 220 * t) +
                      0.05 * std::sin(2 * kPi * 330 * t));
}

// Two strikes of a tone, the second `second` seconds after the first, each dying away.
double TwoStrikes(double t, double second, double amplitude, double hz, double decay) {
    double value = 0.0;
    for (double start : {0.0, second}) {
        const double u = t - start;
        if (u >= 0.0) value += amplitude * std::sin(2 * kPi * hz * u) * std::exp(-u / decay);
    }
    return value;
}

// The hero's warnings: low life beats like a heart, low mana chimes, a refused spell blips down.
double AlertLife(int frame, int) { return TwoStrikes(frame / 22050.0, 0.25, 0.7, 55, 0.06); }

double AlertMana(int frame, int) { return TwoStrikes(frame / 22050.0, 0.3, 0.35, 1320, 0.09); }

double AlertManaShort(int frame, int) {
    const double t = frame / 22050.0;
    const double pitch = 900 - 2000 * t;  // from 900 Hz down to 600 Hz over the 150 ms
    return 0.4 * std::sin(2 * kPi * pitch * t) * std::exp(-t / 0.05);
}

double Beep(int frame, int) {
    constexpr int kFrames = 11025 / 4;
    constexpr int kFade = 110;  // 10 ms
    const double fade = std::fmin(1.0, std::fmin(frame, kFrames - 1 - frame) / static_cast<double>(kFade));
    return 0.5 * fade * std::sin(2 * kPi * 880 * frame / 11025.0);
}

// The chords of the theme (A minor, F, C, G), two seconds each; a note is an eighth at 120 beats a minute.
constexpr double kChords[4][3] = {{220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {130.81, 164.81, 196.0},
                                  {196.0, 246.94, 293.66}};

double Theme(int frame, int channel) {
    const double t = frame / 44100.0;
    const int chord = static_cast<int>(t / 2.0) % 4;
    const double inChord = std::fmod(t, 2.0);
    // Pad: the chord's tones under a window that is silent at the chord's edges.
    const double window = std::pow(std::sin(kPi * inChord / 2.0), 2);
    double pad = 0;
    for (double f : kChords[chord]) pad += std::sin(2 * kPi * f * t);
    // Arpeggio: up and down the chord an octave higher, each note plucked and decaying.
    constexpr int kPattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    const int note = static_cast<int>(inChord / 0.25);
    const double inNote = std::fmod(inChord, 0.25);
    const double f = 2 * kChords[chord][kPattern[note]];
    const double pluck = std::exp(-inNote / 0.06) * std::fmin(1.0, inNote / 0.004) * std::fmin(1.0, (0.25 - inNote) / 0.004);
    const double lead = pluck * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t));
    // The lead leans right, the pad left.
    const double leadGain = channel == 0 ? 0.25 : 0.35;
    const double padGain = channel == 0 ? 0.12 : 0.08;
    return leadGain * lead + padGain * window * pad;
}

// The shore's air: a drone on D and A under a slow melody, one note a second and a half, each struck
// like a bell and dying before the next; the drone swells and falls with the loop so it has no seam.
constexpr double kShoreNotes[8] = {293.66, 349.23, 440.0, 392.0, 349.23, 329.63, 293.66, 220.0};

double Shore(int frame, int channel) {
    const double t = frame / 44100.0;
    constexpr double kNote = 1.5, kLength = 12.0;
    const int note = static_cast<int>(t / kNote) % 8;
    const double inNote = std::fmod(t, kNote);
    const double f = kShoreNotes[note];
    const double bell = std::exp(-inNote / 0.5) * std::fmin(1.0, inNote / 0.01) * std::fmin(1.0, (kNote - inNote) / 0.01);
    const double melody = bell * (std::sin(2 * kPi * f * t) + 0.4 * std::sin(2 * kPi * 2.76 * f * t));
    const double swell = 0.6 + 0.4 * std::pow(std::sin(kPi * t / kLength), 2);
    const double drone = swell * (std::sin(2 * kPi * 73.42 * t) + 0.5 * std::sin(2 * kPi * 110.0 * t));
    // The bell leans left, the drone right.
    const double bellGain = channel == 0 ? 0.22 : 0.15;
    const double droneGain = channel == 0 ? 0.08 : 0.12;
    return bellGain * melody + droneGain * drone;
}

// A voice-like buzz: harmonics of a falling pitch weighted by two formant peaks that move between the
// vowels of four syllables, each syllable rising and falling in loudness. A voice has its own pitch and
// its own order of vowels, so that two lines never sound alike.
struct Voice {
    double pitch = 150.0;  // at the line's start, in Hz; it falls by a fifth over the line
    int firstVowel = 0;
};

double SpeechOf(const Voice& voice, int frame) {
    constexpr double kRate = 22050.0;
    constexpr double kSyllable = 0.36;
    constexpr double kFormants[4][2] = {{700, 1200}, {300, 2300}, {500, 900}, {650, 1700}};
    const double t = frame / kRate;
    const int syllable = std::min(3, static_cast<int>(t / kSyllable));
    const double inSyllable = t - syllable * kSyllable;
    const double loudness = std::pow(std::sin(kPi * std::fmin(1.0, inSyllable / (kSyllable * 0.9))), 2);
    const double fall = voice.pitch / 5.0;  // Hz per second
    const double pitch = voice.pitch - fall * t;
    const double phase = 2 * kPi * (voice.pitch * t - fall / 2.0 * t * t);  // the integral of the pitch
    const int vowel = (syllable + voice.firstVowel) % 4;
    double value = 0;
    for (int k = 1; k * pitch < 4000.0; ++k) {
        const double f = k * pitch;
        double weight = 0;
        for (double formant : kFormants[vowel]) weight += std::exp(-std::pow((f - formant) / 150.0, 2));
        value += weight * std::sin(k * phase) / std::sqrt(k);
    }
    return 0.3 * loudness * value;
}

double Speech(int frame, int) { return SpeechOf(Voice{}, frame); }

// Each dialogue entry's voice: the speaker's pitch from the dialogue's name (the part before "_@"),
// between 95 and 215 Hz, raised a little by the line's own name, and where its vowels begin, also by the
// line's name (FNV-1a hashes). A hero's own variant of a line is another name: the same speaker says
// other words.
uint32_t NameHash(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash;
}

Voice VoiceOf(const std::string& name) {
    const uint32_t speaker = NameHash(name.substr(0, name.find("_@")));
    const uint32_t line = NameHash(name);
    return Voice{95.0 + 15.0 * static_cast<double>(speaker % 9) + 6.0 * static_cast<double>((line / 4) % 5),
                 static_cast<int>(line % 4)};
}

// Uncompressed 24-bit TGA, top row first.
std::string LoadScreenTga() {
    constexpr int kWidth = 512, kHeight = 384;
    std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLe(file, kWidth, 2);
    PutLe(file, kHeight, 2);
    file.push_back(24);
    file.push_back(0x20);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double down = y / (kHeight - 1.0);
            const double ring = std::exp(-std::pow((std::hypot(x - 256.0, y - 170.0) - 90.0) / 6.0, 2));
            const double bar = y > 300 && y < 312 && x > 96 && x < 416 ? 0.6 : 0.0;
            const double r = 30 + 50 * down + 200 * ring + 150 * bar;
            const double g = 15 + 25 * down + 170 * ring + 140 * bar;
            const double b = 70 - 30 * down + 80 * ring + 90 * bar;
            for (double c : {b, g, r}) file.push_back(static_cast<uint8_t>(std::fmin(255.0, c)));
        }
    }
    return std::string(file.begin(), file.end());
}

bool WriteOgg(const std::string& path, int channels, int rate, int frames, const std::function<double(int, int)>& sample) {
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            samples.push_back(static_cast<float>(std::fmax(-1.0, std::fmin(1.0, sample(frame, channel)))));
    return WriteFile(path, EncodeOggVorbis(channels, rate, samples));
}

// The names of a dialogue file's entries: the word after each "@@ " that starts a line. A name that
// would leave the speech folder is refused.
bool DialogueEntryNames(const std::string& path, std::vector<std::string>& names) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    char line[1024];
    while (std::fgets(line, sizeof line, in)) {
        if (std::strncmp(line, "@@", 2) != 0) continue;
        const char* start = line + 2;
        while (*start == ' ' || *start == '\t') ++start;
        const char* end = start;
        while (*end && !std::isspace(static_cast<unsigned char>(*end))) ++end;
        std::string name(start, end);
        if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos)
            continue;
        names.push_back(name);
    }
    const bool read = !std::ferror(in);
    std::fclose(in);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mediagen DATA_DIR\n");
        return 64;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        int channels, rate, bits, frames;
        double (*sample)(int, int);
    } sounds[] = {
        {"click.wav", 1, 22050, 16, 22050 * 40 / 1000, Click},
        {"hum_loop.wav", 2, 44100, 16, 44100, Hum},
        {"beep8.wav", 1, 11025, 8, 11025 / 4, Beep},
        {"item_drop.wav", 1, 22050, 16, 22050 / 2, ItemDrop},
        {"item_ground.wav", 1, 22050, 16, 22050 * 3 / 10, ItemGround},
        {"step_ground1.wav", 1, 22050, 16, 22050 * 15 / 100, Step<90, 4>},
        {"step_ground2.wav", 1, 22050, 16, 22050 * 15 / 100, Step<100, 4>},
        {"step_ground3.wav", 1, 22050, 16, 22050 * 15 / 100, Step<110, 4>},
        {"step_grass1.wav", 1, 22050, 16, 22050 * 15 / 100, Step<80, 8>},
        {"step_grass2.wav", 1, 22050, 16, 22050 * 15 / 100, Step<95, 8>},
        {"step_concrete1.wav", 1, 22050, 16, 22050 * 15 / 100, Step<150, 2>},
        {"step_concrete2.wav", 1, 22050, 16, 22050 * 15 / 100, Step<165, 2>},
        {"step_metal1.wav", 1, 22050, 16, 22050 * 15 / 100, MetalStep<900>},
        {"step_metal2.wav", 1, 22050, 16, 22050 * 15 / 100, MetalStep<1000>},
        {"alert_life.wav", 1, 22050, 16, 22050 * 8 / 10, AlertLife},
        {"alert_mana.wav", 1, 22050, 16, 22050 * 6 / 10, AlertMana},
        {"alert_mana_short.wav", 1, 22050, 16, 22050 * 15 / 100, AlertManaShort},
    };
    for (const auto& s : sounds) {
        const std::string path = dir + "/sounds/" + s.name;
        if (!WriteWav(path, s.channels, s.rate, s.bits, s.frames, s.sample)) {
            std::fprintf(stderr, "mediagen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const struct {
        const char* path;
        int channels, rate, frames;
        double (*sample)(int, int);
    } streams[] = {
        {"music/demo_theme.ogg", 2, 44100, 8 * 44100, Theme},
        {"music/demo_shore.ogg", 2, 44100, 12 * 44100, Shore},
        {"speech/demo_line.ogg", 1, 22050, 22050 * 36 / 25, Speech},
    };
    for (const auto& s : streams) {
        const std::string path = dir + "/" + s.path;
        if (!WriteOgg(path, s.channels, s.rate, s.frames, s.sample)) {
            std::fprintf(stderr, "mediagen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string dialogues = dir + "/config/dialogs/demo.txt";
    std::vector<std::string> voices;
    if (!DialogueEntryNames(dialogues, voices)) {
        std::fprintf(stderr, "mediagen: cannot read %s\n", dialogues.c_str());
        return 1;
    }
    for (const std::string& name : voices) {
        const std::string path = dir + "/speech/" + name + ".ogg";
        const Voice voice = VoiceOf(name);
        if (!WriteOgg(path, 1, 22050, 22050 * 36 / 25, [voice](int frame, int) { return SpeechOf(voice, frame); })) {
            std::fprintf(stderr, "mediagen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // The lines spoken above a head (config/config.txt's headSpeaksDir, data\speech) have WAV voices:
    // the ridge sentry's call, three syllables and then four.
    const struct {
        const char* name;
        int syllables;
    } heads[] = {{"sentry_call_@01", 3}, {"sentry_call_@02", 4}};
    for (const auto& head : heads) {
        const std::string path = dir + "/speech/" + head.name + ".wav";
        if (!WriteWav(path, 1, 22050, 16, 22050 * 36 * head.syllables / 100, Speech)) {
            std::fprintf(stderr, "mediagen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const struct {
        const char* path;
        std::string bytes;
    } files[] = {
        {"movies/intro.avi", EncodeAvi(IntroClip())},
        {"bitmap/load_screen.tga", LoadScreenTga()},
        {"bitmap/close_screen.tga", LoadScreenTga()},
    };
    for (const auto& f : files) {
        const std::string path = dir + "/" + f.path;
        if (!WriteFile(path, f.bytes)) {
            std::fprintf(stderr, "mediagen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
