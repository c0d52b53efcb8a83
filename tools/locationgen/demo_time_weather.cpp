// The valley's hollow east of the road south of the entry, where the weather is its own: an
// environment zone with its own light, rain and no sky, a trickling spring heard as a placed sound,
// fireflies that come out at night, and an invisible bank that the paths go round; a boulder by the
// lake that the water mirrors, the shaft of light over
// the ridge's track, and the day's length both locations share.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demo_location.h"
#include "foundation/formats/parcon.h"
#include "level/level_object_manager.h"
#include "world/location/location.h"
#include "world/sky/enviro_preset_table.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_node.h"

namespace {
namespace time_weather {

constexpr float kHollowRadius = 90.0f;

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

std::string At(const Location& location, float x, float z, float lift = 0.0f) {
    return "(pos " + Number(x) + " " + Number(location.TerrainHeightAt(x, z) + lift) + " " + Number(z) + " 0)";
}

bool ReadObjectList(Location& location, const std::string& list, std::string& error) {
    return ReadDemoObjects(location, list, "the hollow's object list", error);
}

}  // namespace time_weather
}  // namespace


void SetDemoDayShares(Location& location) {
    // Shares of an hour of play (percent): 144 s of sunrise, 576 s of day, 144 s of sunset and 576 s
    // of night, a day of 24 minutes; a game begun at midday (config.txt) sees dusk after nearly five.
    location.dayTimes[0] = 4;
    location.dayTimes[1] = 16;
    location.dayTimes[2] = 4;
    location.dayTimes[3] = 16;
}

// Preset 1 (zone 2) at any hour: a close grey fog, a dim blue light on the ground inside it, rain
// forced on whatever the hour's own weather, and the sky dome hidden under the cloud.
void PaintRainHollow(Location& location) {
    EnviroPreset& hollow = location.enviroPresets.presets[1];
    hollow.enabled = 1;
    hollow.SetName("rain hollow");
    hollow.displayColour = 0x4060A0;
    EnviroSetting& any = hollow.settings[0];
    any.flags = EnviroSetting::kDefined | EnviroSetting::kFogRange | EnviroSetting::kFogColour |
                EnviroSetting::kRainControl | EnviroSetting::kRainOn | EnviroSetting::kLight | EnviroSetting::kHideSky;
    any.fogStart = 250.0f;
    any.fogEnd = 1300.0f;
    any.fogColour = 0x58646E;
    any.lightColour = 0x8C9AB4;
    PaintDemoZone(location, 2, [](float x, float z) {
        return std::hypot(x - kDemoHollowX, z - kDemoHollowZ) < time_weather::kHollowRadius;
    });
}

bool PlaceValleyKinds(Location& location, std::string& error) {
    const float x = kDemoHollowX, z = kDemoHollowZ;
    std::string list = "objects";
    // The spring trickles on its own, heard within 350 of it.
    list += " (obj DEV_SOUND " + time_weather::At(location, x + 20.0f, z - 10.0f) +
            " (name \"hollow_spring\") (sndFile \"data\\levels\\demo\\spring.wav\") (vol 0.9) (reach 350) (enabled 1))";
    // Fireflies over the hollow's grass, by night only.
    list += " (obj DEV_FX " + time_weather::At(location, x, z, 30.0f) +
            " (name \"hollow_fireflies\") (time NIGHT) (fxs (fx \"data\\fx\\demo\\fireflies.gen\")))";
    // The hollow's steep east bank: an invisible wall the walking paths go round, a crate stretched to
    // 200 along the north-south line, 100 high and 30 thick (a scale counts world units per model
    // unit: 50 keeps a crate's size).
    list += " (obj DEV_INVIS_MODEL " + time_weather::At(location, x + time_weather::kHollowRadius + 30.0f, z) +
            " (name \"hollow_bank\") (angs 0 1.5708 0) (model \"data\\models\\demo\\crate.mdl\") (scale 200 100 30)"
            " (cutPaths 1))";
    // A boulder on the lake's eastern shore, mirrored in the water.
    const float bx = -230.0f, bz = -330.0f;
    list += " (obj MODEL " + time_weather::At(location, bx, bz) + " (name \"shore_boulder\") (mirror 1)"
            " (file \"data\\models\\demo\\rock.x\"))";
    return time_weather::ReadObjectList(location, list, error);
}

bool PlaceRidgeKinds(Location& location, std::string& error) {
    // Light through a gap in the cloud onto the track above the arrival point, its streaks scrolling
    // and its brightness breathing. (A shaft draws its own pace when it is made: placed on the ridge,
    // it leaves the valley's chances as they were.)
    const std::string list = "objects (obj SHAFT " + time_weather::At(location, 50.0f, -150.0f) +
                             " (name \"ridge_shaft\") (tex \"data\\fx\\dynamic\\smuga1\") (height 360) (rad 40)"
                             " (color fff0c8) (bcolor 705838) (minalpha 30) (maxalpha 90) (speed 0.25) (alphasp 2))";
    return time_weather::ReadObjectList(location, list, error);
}

// The spring's loop: water running over stones, a soft rush with small bright bubbles, its end run
// into its start so that it loops without a click.
std::string DemoSpringLoopWav() {
    constexpr int kRate = 22050;
    const int count = 3 * kRate, fade = kRate / 4;
    std::vector<float> raw(static_cast<size_t>(count + fade));
    uint32_t seed = 0x1F2E3D4Cu;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    };
    float rush = 0.0f, bubble = 0.0f, phase = 0.0f, pitch = 0.0f;
    for (float& sample : raw) {
        rush += 0.08f * (noise() - rush);
        if (noise() > 0.9992f) {
            bubble = 0.6f + 0.3f * std::fabs(noise());
            pitch = 900.0f + 600.0f * std::fabs(noise());
        }
        bubble *= 0.9985f;
        pitch *= 1.00004f;  // a bubble rises as it bursts
        phase += 6.2831853f * pitch / static_cast<float>(kRate);
        sample = 1.6f * rush + bubble * std::sin(phase);
    }
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        float value = raw[static_cast<size_t>(i)];
        if (i < fade) {
            const float t = static_cast<float>(i) / static_cast<float>(fade);
            value = value * t + raw[static_cast<size_t>(count + i)] * (1.0f - t);
        }
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, value)) * 20000.0f));
    }
    return DemoMonoWav(samples);
}
