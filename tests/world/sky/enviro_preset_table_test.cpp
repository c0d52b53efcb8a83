// The environment presets: lookups by time of day, the flag accessors and the text form.

#include "world/sky/enviro_preset_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/fatal_text.h"
#include "world/sky/time_of_day.h"
#include "world/world_text_util.h"

namespace {

// Fills environment presets by hand or from text and checks what the lookups, flag accessors,
// writer and reader make of them. A lookup passes through the table, which wants an enabled
// preset, to the preset, which picks one of its settings by a time-of-day mask and the setting's
// defined bit. The text tests write a table and read it into a second one, then feed the reader
// odd, short and cut-off lines.
TEST(EnviroPresetTest, SettingForPicksTheTimeOfDayOrFallsBackToSettingZero) {
    struct Case {
        int defined;  // bit n: setting n has its defined bit
        int mask;
        int expected;  // setting index, -1 none
    };
    // With settings 0 and 4 defined (0x11), night gets setting 4, while sunrise finds setting 1
    // undefined and falls back to 0. The fallback must be defined itself: with only setting 2
    // (0x04), sunrise gets none. A mask of 3 or 0 picks no setting of its own and goes straight to
    // setting 0.
    const Case cases[] = {
        {0x00, kNight, -1}, {0x00, 0, -1},       {0x01, kNight, 0},   {0x01, kDay, 0},
        {0x11, kNight, 4},  {0x11, kSunrise, 0}, {0x11, 3, 0},        {0x11, kAnyTimeOfDay, 0},
        {0x04, kDay, 2},    {0x04, kSunrise, -1}, {0x04, 3, -1},      {0x1F, kSunset, 3},
        {0x1F, 0, 0},       {0x03, kSunrise, 1},  {0x02, 16, -1},
    };
    for (const Case& c : cases) {
        EnviroPreset preset;
        // Undefined settings still carry 0x40, so a lookup that took any nonzero flags for defined
        // would fail here.
        for (int i = 0; i < EnviroPreset::kSettings; ++i)
            preset.settings[i].flags = (c.defined >> i & 1) ? EnviroSetting::kDefined | 0x40 : 0x40;
        const EnviroSetting* got = preset.SettingFor(c.mask);
        const int index = got ? static_cast<int>(got - preset.settings) : -1;
        EXPECT_EQ(index, c.expected) << "defined " << c.defined << " mask " << c.mask;
    }
}

TEST(EnviroPresetTest, TableAnswersOnlyForEnabledPresetsByByteIndex) {
    EnviroPresetTable table;
    EXPECT_EQ(table.presets[31].index, 31);
    // Setting and passage flags are filled in before the preset is enabled, so the null and the 0
    // below can only come from the enabled check.
    table.presets[2].settings[0].flags = EnviroSetting::kDefined;
    table.presets[2].passageFlags = 0x30;
    EXPECT_EQ(table.SettingFor(2, kDay), nullptr) << "disabled";
    EXPECT_EQ(table.PassageValue(2), 0);
    table.presets[2].enabled = 1;
    EXPECT_EQ(table.SettingFor(2, kDay), &table.presets[2].settings[0]);
    EXPECT_EQ(table.PassageValue(2), 0x30);
    // 258 cut to a byte is 2.
    EXPECT_EQ(table.SettingFor(2 + 256, kDay), &table.presets[2].settings[0]) << "taken as a byte";
    // As a byte -1 becomes 255, which like 32 lies past the last preset, 31.
    for (int index : {-1, 32, 255}) {
        EXPECT_EQ(table.SettingFor(index, kDay), nullptr) << index;
        EXPECT_EQ(table.PassageValue(index), 0) << index;
    }
}

TEST(EnviroPresetTest, FlagAccessorsAndDefaults) {
    struct Case {
        int flags;
        bool fogRange, forces, suppresses, light, fogColour, hides;
    };
    // Rain takes two bits: 0x04 alone suppresses it, 0x04 with 0x08 forces it, and 0x08 alone does
    // nothing. That is why 0x7F, with both set, forces and does not suppress.
    const Case cases[] = {
        {0x00, false, false, false, false, false, false}, {0x02, true, false, false, false, false, false},
        {0x04, false, false, true, false, false, false},  {0x0C, false, true, false, false, false, false},
        {0x08, false, false, false, false, false, false}, {0x10, false, false, false, true, false, false},
        {0x20, false, false, false, false, true, false},  {0x7F, true, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        EnviroSetting s;
        s.flags = c.flags;
        EXPECT_EQ(s.OverridesFogRange(), c.fogRange) << c.flags;
        EXPECT_EQ(s.ForcesRain(), c.forces) << c.flags;
        EXPECT_EQ(s.SuppressesRain(), c.suppresses) << c.flags;
        EXPECT_EQ(s.OverridesLight(), c.light) << c.flags;
        EXPECT_EQ(s.OverridesFogColour(), c.fogColour) << c.flags;
        EXPECT_EQ(s.HidesSky(), c.hides) << c.flags;
    }
    const EnviroSetting fresh;
    EXPECT_EQ(fresh.fogStart, 600.0f);
    // The default end is the next float above 1800, so comparing with 1800.0f would fail; written
    // as text it rounds to 1800.
    EXPECT_EQ(fresh.fogEnd, std::nextafter(1800.0f, 2000.0f));

    EnviroPreset preset;
    preset.SetName("Bog");
    EXPECT_STREQ(preset.Name(), "Bog");
    // An empty name reads back as null, not as an empty string.
    preset.SetName("");
    EXPECT_EQ(preset.Name(), nullptr);
}

TEST(EnviroPresetTest, WrittenTableReadsBackWithRoundedFogAndNoAlpha) {
    EnviroPresetTable table;
    EnviroPreset& p = table.presets[3];
    p.enabled = 1;
    p.SetName("Marsh \"deep\"");
    p.displayColour = 0xFF12AB34u;
    p.value = 7;
    p.passageFlags = 0x1F;
    // Written as "d 102030 100 901 405060": flags 1 + 0x0C in hex, the fog colour without its
    // alpha byte 80, 100.4 and 900.6 rounded to whole numbers, then the light colour without its
    // alpha. The fog colour comes before the distances in the text but after them in the struct.
    p.settings[0] = {EnviroSetting::kDefined | 0x0C, 100.4f, 900.6f, 0x80102030u, 0xFF405060u};
    p.settings[4] = {EnviroSetting::kDefined | 0x50, 10.0f, 20.0f, 0, 0x00000001u};
    table.presets[5].SetName("not enabled");

    WorldTextFile file;
    const std::string text = file.Write("enviro.trn", [&](Stream& out) { table.WriteText(out); });
    // Undefined settings are written too, since a setting's place in the list is its index.
    EXPECT_EQ(text,
              "(enviro\n"
              " [3 1 \"Marsh \\\"deep\\\"\" 12ab34 7 1f\n"
              "  [d 102030 100 901 405060]\n"
              "  [0 0 600 1800 0]\n"
              "  [0 0 600 1800 0]\n"
              "  [0 0 600 1800 0]\n"
              "  [51 0 10 20 1]\n"
              " ]\n"
              ")\n\n");

    EnviroPresetTable back;
    ParconList* list = file.Load("enviro.trn");
    ASSERT_NE(list, nullptr);
    back.ReadText(ParconCursor(list));
    const EnviroPreset& q = back.presets[3];
    EXPECT_EQ(q.enabled, 1);
    EXPECT_STREQ(q.Name(), "Marsh \"deep\"");
    EXPECT_EQ(q.displayColour, 0x12AB34u);
    EXPECT_EQ(q.value, 7);
    EXPECT_EQ(q.passageFlags, 0x1F);
    EXPECT_EQ(q.settings[0].flags, 0x0D);
    EXPECT_EQ(q.settings[0].fogStart, 100.0f);
    EXPECT_EQ(q.settings[0].fogEnd, 901.0f);
    EXPECT_EQ(q.settings[0].fogColour, 0x102030u);
    EXPECT_EQ(q.settings[0].lightColour, 0x405060u);
    EXPECT_EQ(q.settings[4].lightColour, 1u);
    EXPECT_EQ(back.SettingFor(3, kNight), &q.settings[4]);
    EXPECT_FALSE(back.presets[5].enabled);
}

TEST(EnviroPresetTest, ReadingSkipsBadIndexesAndTakesShortLines) {
    WorldTextFile file;
    file.Put("short.trn",
             "(enviro\n"
             " [32 1 \"far\" ff 0 1]\n"
             " [-1 1 \"neg\" ff 0 1]\n"
             " [0 1 \"old\" ff 9\n"
             "  [1 0 50 60]\n"
             "  x\n"
             "  [3 abc 70 80 ()]\n"
             " ]\n"
             ")\n");
    EnviroPresetTable table;
    // The text gives neither of these two values, so they must survive the reading.
    table.presets[0].passageFlags = 0x44;
    table.presets[0].settings[2].fogStart = 5.0f;
    ParconList* list = file.Load("short.trn");
    ASSERT_NE(list, nullptr);
    table.ReadText(ParconCursor(list));
    const EnviroPreset& p = table.presets[0];
    EXPECT_STREQ(p.Name(), "old");
    EXPECT_EQ(p.value, 9);
    EXPECT_EQ(p.passageFlags, 0x44) << "the first list ends the preset line";
    EXPECT_EQ(p.settings[0].fogEnd, 60.0f);
    EXPECT_EQ(p.settings[0].lightColour, 0u);
    // Only lists count towards the setting index, so the list after the word is setting 1, not 2.
    EXPECT_EQ(p.settings[1].flags, 3) << "the word between the lists is skipped";
    EXPECT_EQ(p.settings[1].fogColour, 0xABCu);
    EXPECT_EQ(p.settings[1].lightColour, 0u) << "a list where the light colour goes";
    EXPECT_EQ(p.settings[2].fogStart, 5.0f) << "settings not given keep their values";
    // Starts at 1 because the text does enable preset 0; an index of -1 wrapped round to 31 would
    // show up here.
    for (int i = 1; i < EnviroPresetTable::kPresets; ++i) EXPECT_FALSE(table.presets[i].enabled) << i;
}

TEST(EnviroPresetTest, MissingValueIsAFatalErrorNamingTheFile) {
    WorldTextFile file;
    // The setting stops after the fog start. A missing light colour is accepted, as in "[1 0 50
    // 60]" above, but a missing fog end is not.
    file.Put("cut.trn", "(enviro\n [4 1 \"cut\" ff 0 0\n  [1 0 50]\n ]\n)\n");
    ParconList* list = file.Load("cut.trn");
    ASSERT_NE(list, nullptr);
    EnviroPresetTable table;
    const std::string error = FatalText([&] { table.ReadText(ParconCursor(list)); });
    EXPECT_NE(error, kNoFatalError);
    EXPECT_NE(error.find("cut.trn"), std::string::npos) << error;
}

}  // namespace
