// One time-of-day environment: capturing it from a location, applying it, mixing two of them and
// its text form.

#include "world/sky/time_environment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/files/file_stream.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/parcon.h"
#include "foundation/draw/texture_ref.h"
#include "world/sky/time_of_day.h"
#include "world/sky/weather.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a time-of-day environment.
constexpr auto kTimeEnvironmentKeys = MakeKeyTable("location time environment", "*.trn *.col",
    "type",
    "name",
    "light",
    "ambient",
    "bkg",
    "rain",
    "skyTxr",
    "reflectTxr",
    "music",
    "skyDome");
const KeyTableRegistration kTimeEnvironmentKeysRegistered(kTimeEnvironmentKeys);

}  // namespace

namespace {

// Mixes on the 0 to 1 scale before going to bytes: 0.2 and 0.6 at c 0.5 give 0.4, so 102.
uint8_t ColourByte(float a, float b, float c) {
    const float value = (a + (b - a) * c) * 255.0f;
    return FloatToByte(value);
}

void BlendColour(LocationColour& out, const LocationColour& a, const LocationColour& b, float c) {
    // Going through the packed form keeps the float channels and the packed value equal, at the
    // price of rounding the floats to steps of 1/255.
    const uint32_t packed = static_cast<uint32_t>(ColourByte(a.a, b.a, c)) << 24 |
                            static_cast<uint32_t>(ColourByte(a.r, b.r, c)) << 16 |
                            static_cast<uint32_t>(ColourByte(a.g, b.g, c)) << 8 | ColourByte(a.b, b.b, c);
    SetColourFromPacked(out, packed);
}

// t is not limited here: 10 and 20 at t 1.5 give 25.
float Mix(float a, float b, float t) { return a + (b - a) * t; }

// |a| toward |b|; negative ("no fog") only when both sides are.
float MixFog(float a, float b, float t) {
    // The sign is put aside while mixing, so -100 and 300 at t 0.5 give 200, while -100 and -300
    // give -200.
    const float value = Mix(std::fabs(a), std::fabs(b), t);
    return a < 0.0f && b < 0.0f ? -value : value;
}

// The pointer belongs to the string and holds only while that string lives unchanged. An empty
// name becomes null, which stands for "none" in the calls that take it.
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// Writes neither a prefix nor leading zeros: 0x00FF8000 becomes ff8000. Eight digits and the
// terminator fit the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

std::string Quoted(const std::string& text) { return "\"" + ParconEscapeQuoted(text) + "\""; }

}  // namespace

// Sets both forms of a colour together; 0x80FF0000 gives a = 128/255, about 0.502, and r = 1. Code
// that changes only the floats leaves packed behind, and packed is what WriteText stores and what
// SetBackgroundColour receives.
void SetColourFromPacked(LocationColour& colour, uint32_t argb) {
    constexpr float kScale = 1.0f / 255.0f;
    colour.packed = argb;
    colour.a = static_cast<float>(argb >> 24 & 0xFF) * kScale;
    colour.r = static_cast<float>(argb >> 16 & 0xFF) * kScale;
    colour.g = static_cast<float>(argb >> 8 & 0xFF) * kScale;
    colour.b = static_cast<float>(argb & 0xFF) * kScale;
}

void RainSoundSetting::CopyFrom(const WeatherSound& slot) {
    // A slot without a name is stored as an empty string, which ApplyTo turns back into null.
    name = slot.name ? slot.name.get() : "";
    volume = slot.volume;
}

void RainSoundSetting::ApplyTo(WeatherSound& slot, bool play) const {
    slot.SetNameAndVolume(OrNull(name), volume, play);
}

// Brings the settings back to their defaults but leaves name as it was. CaptureFrom passes false
// because it sizes the snapshot buffer again itself; ReadText passes true because the text form
// carries no snapshot.
void TimeEnvironment::Reset(bool freeSnapshot) {
    dayTime = 0;
    sunAngle = 0.0f;
    lightRampLow = 0.5f;
    lightRampHigh = 0.9f;
    lightColour = ambientColour = backgroundColour = {0.0f, 0.0f, 0.0f, 0.0f, 0u};
    ambientFromLight = 0;
    ambientFactor = 0.0f;
    fogNear = fogFar = 0.0f;
    rain = 0;
    rainRate = rainSpeed = rainLength = 0.0f;
    rainColour = 0;
    rainSounds[0].Clear();
    rainSounds[1].Clear();
    storm = 0;
    skyTexture.clear();
    reflectionTexture.clear();
    music.clear();
    skyDome.Unbuild();
    if (freeSnapshot) colourSnapshot.clear();
}

void TimeEnvironment::CaptureFrom(Location& location) {
    Reset(false);
    dayTime = location.dayTime;
    sunAngle = location.sunAngle;
    lightRampLow = location.lightRampLow;
    lightRampHigh = location.lightRampHigh;
    lightColour = location.lightColour;
    ambientColour = location.ambientColour;
    ambientFromLight = location.ambientFromLight;
    ambientFactor = location.ambientFactor;
    backgroundColour = location.backgroundColour;
    fogNear = location.baseFogStart;
    fogFar = location.baseFogEnd;
    const Weather& weather = location.weather;
    rain = weather.on;
    rainRate = weather.rate;
    rainSpeed = weather.speed;
    rainLength = weather.length;
    rainColour = weather.colour;
    storm = weather.storm;
    rainSounds[1].Clear();
    rainSounds[0].CopyFrom(weather.sounds[0]);
    rainSounds[1].CopyFrom(weather.sounds[1]);
    // Reset has emptied these names, so whatever the location lacks stays an empty string and is
    // later applied as null.
    if (location.skyTexture) skyTexture = location.skyTexture->name;
    if (location.reflectionTexture) reflectionTexture = location.reflectionTexture->name;
    if (location.musicName) music = location.musicName;
    if (location.skyDome) {
        skyDome.CopyFrom(*location.skyDome);
        // Ends the blend on the copy, not on the location's own dome.
        skyDome.EndBlend();
    }
    // The size has to be set first, because WriteSnapshot receives a bare pointer and a position
    // but no length. With nothing to store the buffer is empty and the write is skipped.
    SetSnapshotSize(location.SnapshotSize());
    int32_t position = 0;
    if (!colourSnapshot.empty()) location.WriteSnapshot(colourSnapshot.data(), &position);
}

// The part common to ApplyTo and ApplyBlendedTo: sun, light, ambient, background and fog.
void TimeEnvironment::ApplyLightTo(Location& location) const {
    location.SetSunAngle(sunAngle);
    location.lightRampLow = lightRampLow;
    location.lightRampHigh = lightRampHigh;
    // This is a reference into the location, so the comparison must come before the assignment
    // below; afterwards both sides would be equal and the stamp would never move.
    const LocationColour& was = location.lightColour;
    // The light shafts recompute their colour when the stamp moves: only when the colour changes.
    if (was.r != lightColour.r || was.g != lightColour.g || was.b != lightColour.b) ++location.lightColourStamp;
    location.lightColour = lightColour;
    location.ambientColour = ambientColour;
    location.ambientFromLight = ambientFromLight;
    location.ambientFactor = ambientFactor;
    location.SetBackgroundColour(backgroundColour.packed);
    location.SetFogRange(fogNear, fogFar);
    // Comes last so that the sun light is worked out from the new angle, ramp and colours.
    location.UpdateSunLight();
}

// The full switch to this environment: it sets textures and music without comparing them first,
// and it also carries the sky dome and the snapshot, which ApplyBlendedTo leaves alone.
void TimeEnvironment::ApplyTo(Location& location) const {
    location.SetDayTime(static_cast<uint8_t>(dayTime));
    // Must be tested before ApplyLightTo, which hands the new angle to the location.
    if (location.sunAngle != sunAngle) location.lightChanged = 1;
    ApplyLightTo(location);

    Weather& weather = location.weather;
    // Sounds are told to play only when the location has been entered; otherwise just the name and
    // volume are passed on.
    const bool play = location.entered != 0;
    // Start and Stop are called only when rain switches on or off. If the state is the same, the
    // values are changed one by one and falling rain goes on without a restart.
    if (weather.on != rain) {
        weather.SetRain(rainRate, rainSpeed, rainLength, rainColour);
        weather.storm = storm;
        weather.ResetSounds(1);
        // Applies the first sound alone; the second is where Blend puts the incoming sound, and
        // ApplyBlendedTo passes it on.
        rainSounds[0].ApplyTo(weather.sounds[0], play);
        if (rain) weather.Start(false);
        else weather.Stop();
    } else {
        weather.SetRate(rainRate);
        weather.SetSpeed(rainSpeed);
        weather.SetLength(rainLength);
        weather.SetColour(rainColour);
        weather.ResetSounds(1);
        rainSounds[0].ApplyTo(weather.sounds[0], play);
        weather.storm = storm;
    }

    location.SetSkyTexture(OrNull(skyTexture));
    location.SetReflectionTexture(OrNull(reflectionTexture));
    // A location without a dome gets none from here; the copy only fills an existing one.
    if (location.skyDome) location.skyDome->CopyFrom(skyDome);
    location.SetMusic(OrNull(music));
    location.viewChanged = 1;
    // Without a snapshot this step is skipped and the location keeps the state a snapshot would
    // have replaced.
    if (!colourSnapshot.empty()) {
        FileStream stream;
        stream.OpenMemory(colourSnapshot.data(), SnapshotSize());
        location.ReadSnapshot(stream);
    }
}

namespace {

// True when the texture should be replaced: the names differ (ignoring case) or only one exists.
bool TextureDiffers(const Texture* present, const std::string& wanted) {
    // With one side missing the answer is true, with both missing false, so a location without a
    // texture is not touched for an empty name.
    if (!present || wanted.empty()) return (present != nullptr) != !wanted.empty();
    return strcasecmp(present->name.c_str(), wanted.c_str()) != 0;
}

}  // namespace

// Suited to repeated calls with the result of Blend: time of day, textures and music are set only
// when they differ, so an unchanged one is not set again at each step. The dome and the snapshot
// stay out, as Blend does not fill them.
void TimeEnvironment::ApplyBlendedTo(Location& location) const {
    if (location.dayTime != dayTime) location.SetDayTime(static_cast<uint8_t>(dayTime));
    ApplyLightTo(location);

    Weather& weather = location.weather;
    if (weather.on != rain) {
        weather.SetRain(rainRate, rainSpeed, rainLength, rainColour);
        weather.storm = storm;
        // Both slots are needed here, since during a crossfade the old sound is in the first and
        // the new one in the second. They are told to play whether or not the location has been
        // entered.
        rainSounds[0].ApplyTo(weather.sounds[0], true);
        rainSounds[1].ApplyTo(weather.sounds[1], true);
        if (rain) weather.Start(false);
        else weather.Stop();
    } else {
        weather.SetRate(rainRate);
        weather.SetSpeed(rainSpeed);
        weather.SetLength(rainLength);
        weather.SetColour(rainColour);
        rainSounds[0].ApplyTo(weather.sounds[0], true);
        rainSounds[1].ApplyTo(weather.sounds[1], true);
        weather.storm = storm;
    }

    if (TextureDiffers(location.skyTexture, skyTexture)) location.SetSkyTexture(OrNull(skyTexture));
    if (TextureDiffers(location.reflectionTexture, reflectionTexture))
        location.SetReflectionTexture(OrNull(reflectionTexture));
    // Unlike the texture names, music names are compared with case; a null name counts as empty.
    if ((location.musicName ? location.musicName : "") != music) location.SetMusic(OrNull(music));
    location.viewChanged = 1;
}

// The result must be a third object, neither a nor b. Fields are written while the inputs are
// still being read: rain, for one, is set before a.rain and b.rain choose the rates. The name, the
// sky dome and the snapshot of the result are not touched.
void TimeEnvironment::Blend(const TimeEnvironment& a, const TimeEnvironment& b, float t) {
    // Colours use the limited c, because a channel outside 0 to 255 does not fit a byte. The other
    // values use t as given and run past the ends if t does.
    const float c = std::clamp(t, 0.0f, 1.0f);
    // Values that can't be mixed jump from a to b just after the middle; t of exactly 0.5 still
    // takes a.
    const TimeEnvironment& near = t <= 0.5f ? a : b;
    dayTime = near.dayTime;
    storm = near.storm;
    skyTexture = near.skyTexture;
    reflectionTexture = near.reflectionTexture;
    // Music does not wait for the middle: b's track is taken from the first step on.
    music = b.music;
    sunAngle = Mix(a.sunAngle, b.sunAngle, t);
    lightRampLow = Mix(a.lightRampLow, b.lightRampLow, t);
    lightRampHigh = Mix(a.lightRampHigh, b.lightRampHigh, t);
    ambientFactor = Mix(a.ambientFactor, b.ambientFactor, t);
    BlendColour(lightColour, a.lightColour, b.lightColour, c);
    BlendColour(ambientColour, a.ambientColour, b.ambientColour, c);
    BlendColour(backgroundColour, a.backgroundColour, b.backgroundColour, c);
    ambientFromLight = a.ambientFromLight || b.ambientFromLight;
    // Rain is on for the whole blend if either side has it; the rate and length below make it grow
    // or die away.
    rain = a.rain || b.rain;
    fogNear = MixFog(a.fogNear, b.fogNear, t);
    fogFar = MixFog(a.fogFar, b.fogFar, t);
    // A dry side counts as 0 whatever rate it has stored: from dry to a rate of 40, t 0.25 gives
    // 10. Speed is mixed from the stored values of both sides.
    rainRate = Mix(a.rain ? a.rainRate : 0.0f, b.rain ? b.rainRate : 0.0f, t);
    rainLength = Mix(a.rain ? a.rainLength : 0.0f, b.rain ? b.rainLength : 0.0f, t);
    rainSpeed = Mix(a.rainSpeed, b.rainSpeed, t);
    rainColour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = static_cast<float>(a.rainColour >> shift & 0xFF);
        const float to = static_cast<float>(b.rainColour >> shift & 0xFF);
        // Each byte is mixed alone so that no channel carries into the next, and the fraction is
        // dropped: 10 and 15 at 0.5 give 12.
        rainColour |= static_cast<uint32_t>(static_cast<uint8_t>(Mix(from, to, c))) << shift;
    }
    const RainSoundSetting& soundA = a.rainSounds[0];
    const RainSoundSetting& soundB = b.rainSounds[0];
    if (soundA.name == soundB.name) {
        // One sound keeps playing; only its loudness follows the rain.
        rainSounds[1].Clear();
        rainSounds[0].SetName(soundA.name.c_str());
        // If both sides rain or both are dry, the volumes are mixed directly. If only one rains,
        // its volume alone is scaled: a raining at 0.8 into a dry b gives 0.6 at t 0.25, and b's
        // stored volume plays no part.
        if (a.rain == b.rain) rainSounds[0].volume = Mix(soundA.volume, soundB.volume, t);
        else if (a.rain) rainSounds[0].volume = (1.0f - t) * soundA.volume;
        else rainSounds[0].volume = t * soundB.volume;
    } else {
        // Two different sounds crossfade, the old one in slot 0 and the new one in slot 1. With
        // both at 0.8, t 0.25 gives 0.6 and 0.2.
        rainSounds[0].SetName(soundA.name.c_str());
        rainSounds[0].volume = (1.0f - t) * soundA.volume;
        rainSounds[1].SetName(soundB.name.c_str());
        rainSounds[1].volume = t * soundB.volume;
    }
}

// Writes the lists that ReadText takes back. Numbers are rounded to one to three decimals, so a
// value may return slightly changed; the second rain sound and the snapshot are not written.
void TimeEnvironment::WriteText(Stream& file) const {
    std::string text = "  (type " + TimeOfDayToName(static_cast<uint32_t>(dayTime)) + ")\n";
    if (!name.empty()) text += "  (name " + Quoted(name) + ")\n";
    // Holds only numbers and hex colours. Names of any length are appended to the string directly,
    // so they can't be cut off here.
    char line[512];
    std::snprintf(line, sizeof line, "  (light %s %.3f %.3f %.3f)\n", Hex(lightColour.packed).c_str(), sunAngle,
                  lightRampLow, lightRampHigh);
    text += line;
    std::snprintf(line, sizeof line, "  (ambient %s %d %.3f)\n", Hex(ambientColour.packed).c_str(),
                  ambientFromLight ? 1 : 0, ambientFactor);
    text += line;
    std::snprintf(line, sizeof line, "  (bkg %s %.2f %.2f)\n", Hex(backgroundColour.packed).c_str(), fogNear,
                  fogFar);
    text += line;
    std::snprintf(line, sizeof line, "  (rain %d %.1f %.1f %.1f %s ", rain ? 1 : 0, rainRate, rainSpeed, rainLength,
                  Hex(rainColour).c_str());
    text += line;
    // The buffer is used again for the volume, which is possible because its former content is
    // already in text. The sound name goes between the two.
    std::snprintf(line, sizeof line, " %.2f\n", rainSounds[0].volume);
    text += Quoted(rainSounds[0].name) + line;
    if (storm) text += "   (storm 1)\n";
    // The rain list stays open until here so that the storm list lands inside it, where ReadText
    // looks for it.
    text += "  )\n";
    if (!skyTexture.empty()) text += "  (skyTxr " + Quoted(skyTexture) + ")\n";
    if (!reflectionTexture.empty()) text += "  (reflectTxr " + Quoted(reflectionTexture) + ")\n";
    // What has been gathered must go out before the dome, which writes to the same stream itself.
    file.WriteText(text.c_str());
    if (!skyDome.IsEmpty()) {
        file.WriteText("  (skyDome\n");
        skyDome.WriteText(file);
        file.WriteText("  )\n");
    }
    if (!music.empty()) file.WriteText(("  (music " + Quoted(music) + ")\n").c_str());
}

// Accepts the lists in any order. Reset runs first, so a list that is absent leaves its defaults,
// and an unknown key is passed over.
void TimeEnvironment::ReadText(ParconCursor cursor) {
    Reset(true);
    while (SkipToNextList(cursor)) {
        ParconCursor item(cursor.CurrentList());
        const char* key = item.CurrentText();
        if (!key) continue;
        const std::string_view k(key);
        if (k == kTimeEnvironmentKeys("type")) {
            dayTime = TimeOfDayFromName(item.NextString(true, nullptr));
        } else if (k == kTimeEnvironmentKeys("name")) {
            name = item.NextString(true, "");
        } else if (k == kTimeEnvironmentKeys("light")) {
            SetColourFromPacked(lightColour, item.NextColor(true, 0));
            sunAngle = item.NextFloat(true, 0.0f);
            // The ramp is optional: a list with only colour and angle keeps 0.5 and 0.9 from
            // Reset. If just the low end is given, the high end becomes 0.9.
            if (item.Next()) {
                const char* low = item.CurrentText();
                lightRampLow = low ? ParconAtof(low) : 0.0f;
                lightRampHigh = item.NextFloat(true, 0.9f);
            }
        } else if (k == kTimeEnvironmentKeys("ambient")) {
            SetColourFromPacked(ambientColour, item.NextColor(true, 0));
            ambientFromLight = item.NextInt(true, 0) != 0;
            ambientFactor = item.NextFloat(true, 0.0f);
        } else if (k == kTimeEnvironmentKeys("bkg")) {
            SetColourFromPacked(backgroundColour, item.NextColor(true, 0));
            fogNear = item.NextFloat(true, 0.0f);
            fogFar = item.NextFloat(true, 0.0f);
        } else if (k == kTimeEnvironmentKeys("rain")) {
            rain = item.NextInt(true, 0) != 0;
            rainRate = item.NextFloat(true, 0.0f);
            rainSpeed = item.NextFloat(true, 0.0f);
            rainLength = item.NextFloat(true, 0.0f);
            rainColour = item.NextColor(true, 0);
            rainSounds[0].Clear();
            rainSounds[1].Clear();
            // After the colour comes either a sound name with its volume, or a list other than
            // storm, which is stepped over so that the volume behind it can be read while the name
            // stays empty. If neither follows, the sound remains cleared.
            if (item.IsNextString()) {
                item.Next();
                rainSounds[0].SetName(item.CurrentText());
                rainSounds[0].volume = item.NextFloat(true, 1.0f);
            } else if (item.IsNextList() && !item.IsNextListNamed("storm")) {
                item.Next();
                rainSounds[0].volume = item.NextFloat(true, 1.0f);
            }
            // Tested apart from the sound, so a storm list is found both after a volume and
            // directly after the colour.
            if (item.IsNextListNamed("storm")) {
                item.Next();
                ParconCursor stormItem(item.CurrentList());
                storm = stormItem.NextInt(true, 0) != 0;
            }
        } else if (k == kTimeEnvironmentKeys("skyTxr")) {
            skyTexture = item.NextString(true, "");
        } else if (k == kTimeEnvironmentKeys("reflectTxr")) {
            reflectionTexture = item.NextString(true, "");
        } else if (k == kTimeEnvironmentKeys("music")) {
            music = item.NextString(true, "");
        } else if (k == kTimeEnvironmentKeys("skyDome")) {
            // Gets the cursor still standing on the key, so the dome reads the rest of the list
            // itself.
            skyDome.ReadText(item);
        }
    }
}

bool TimeEnvironment::WriteSnapshotFile(const std::string& hostPath) const {
    // Without a snapshot it returns before ReplaceFile, so an existing file is left alone.
    if (colourSnapshot.empty()) return false;
    return ReplaceFile(hostPath, [this](Stream& out) {
        out.Write(colourSnapshot.data(), SnapshotSize());
        // Passes the stream's state on to ReplaceFile, so a failed write is reported as such.
        return out.status == Stream::kUsable;
    });
}

bool TimeEnvironment::ReadSnapshotFile(const char* path) {
    PakStream stream;
    if (stream.Open(path, 'r') != 0) return false;
    const int32_t size = stream.Size();
    // Reads into a separate buffer, so a failed read leaves the present snapshot untouched. A
    // negative size counts as 0; an empty file that opens well gives an empty snapshot and true.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(size, 0)));
    if (size > 0) stream.Read(bytes.data(), size);
    // Taken before Close so that it tells how the read itself ended.
    const bool ok = stream.status == Stream::kUsable;
    stream.Close();
    if (!ok) return false;
    colourSnapshot = std::move(bytes);
    return true;
}
