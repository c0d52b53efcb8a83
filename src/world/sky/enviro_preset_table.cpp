/*
 * Reads, writes and looks up environment presets. A lookup starts in the table, which checks the
 * index and the enabled flag, then goes to the preset, which picks a setting by time of day or
 * falls back to the general one. Text takes the same path: the table handles the outer list and
 * the index, the preset its own line, and each setting its bracket list.
 */
#include "world/sky/enviro_preset_table.h"

#include <cstring>

#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "world/sky/time_of_day.h"

namespace {

// Drops the top byte of a colour, so only its low 24 bits reach the file.
constexpr uint32_t kRgb = 0xFFFFFFu;

}  // namespace

void EnviroSetting::WriteText(Stream& file) const {
    StreamPrintf(file, "  [%x %x %.0f %.0f %x]\n", static_cast<uint32_t>(flags), fogColour & kRgb, fogStart, fogEnd,
                 lightColour & kRgb);
}

void EnviroSetting::ReadText(ParconCursor cursor) {
    flags = cursor.NextIntBase(16, true, 0);
    fogColour = static_cast<uint32_t>(cursor.NextIntBase(16, true, 0));
    fogStart = cursor.NextFloat(true, 0.0f);
    fogEnd = cursor.NextFloat(true, 0.0f);
    // Older files end after the fog; a list in the light's place counts as no colour.
    if (cursor.Next()) lightColour = static_cast<uint32_t>(cursor.AsIntBase(16, 0));
}

// With mask 2 slot 2 is tried first, then slot 0 if slot 2 lacks kDefined. A combined mask such as
// 3 matches no case, so slot stays 0 and only the general setting is considered.
const EnviroSetting* EnviroPreset::SettingFor(int mask) const {
    int slot = 0;
    switch (mask) {
        case kSunrise: slot = 1; break;
        case kDay: slot = 2; break;
        case kSunset: slot = 3; break;
        case kNight: slot = 4; break;
        default: break;
    }
    if (slot != 0 && (settings[slot].flags & EnviroSetting::kDefined)) return &settings[slot];
    if (settings[0].flags & EnviroSetting::kDefined) return &settings[0];
    return nullptr;
}

void EnviroPreset::SetName(const char* text) {
    name.reset();
    if (!text || !*text) return;
    const size_t length = std::strlen(text);
    // The extra byte holds the terminator, which the copy below includes.
    name = std::make_unique<char[]>(length + 1);
    std::memcpy(name.get(), text, length + 1);
}

void EnviroPreset::WriteText(Stream& file) const {
    const std::string quoted = ParconEscapeQuoted(name ? name.get() : "");
    // The literal 1 fills the enabled position that ReadText expects first; the table calls this
    // for enabled presets only.
    StreamPrintf(file, " %d \"%s\" %x %d %x\n", 1, quoted.c_str(), displayColour & kRgb, value,
                 static_cast<uint32_t>(passageFlags));
    for (const EnviroSetting& setting : settings) setting.WriteText(file);
}

// The cursor is taken by reference and must already stand past the index, which the table has
// consumed.
void EnviroPreset::ReadText(ParconCursor& cursor) {
    enabled = cursor.NextInt(true, 0) != 0 ? 1 : 0;
    SetName(cursor.NextString(true, nullptr));
    displayColour = static_cast<uint32_t>(cursor.NextIntBase(16, true, 0));
    value = static_cast<uint8_t>(cursor.NextInt(true, 0));
    // Files written before the passage flags existed go straight on to the setting lists.
    if (!cursor.IsNextList()) passageFlags = cursor.NextIntBase(16, true, 0);
    int read = 0;
    while (read < kSettings && cursor.Next()) {
        // The slot number advances on lists only, so a stray plain item does not use up a setting.
        if (ParconList* list = cursor.CurrentList()) settings[read++].ReadText(ParconCursor(list));
    }
}

EnviroPresetTable::EnviroPresetTable() {
    for (int i = 0; i < kPresets; ++i) presets[i].index = static_cast<uint8_t>(i);
}

const EnviroSetting* EnviroPresetTable::SettingFor(int index, int mask) const {
    // The byte cast turns -1 into 255, which fails the range test and gives null, while 256 wraps
    // to preset 0.
    const uint8_t slot = static_cast<uint8_t>(index);
    if (slot >= kPresets || !presets[slot].enabled) return nullptr;
    return presets[slot].SettingFor(mask);
}

int32_t EnviroPresetTable::PassageValue(int index) const {
    const uint8_t slot = static_cast<uint8_t>(index);
    if (slot >= kPresets || !presets[slot].enabled) return 0;
    return presets[slot].passageFlags;
}

void EnviroPresetTable::WriteText(Stream& file) const {
    StreamPrintf(file, "(enviro\n");
    for (int i = 0; i < kPresets; ++i) {
        if (!presets[i].enabled) continue;
        StreamPrintf(file, " [%d", i);
        presets[i].WriteText(file);
        StreamPrintf(file, " ]\n");
    }
    StreamPrintf(file, ")\n\n");
}

void EnviroPresetTable::ReadText(ParconCursor cursor) {
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        ParconCursor item(list);
        const int32_t index = item.NextInt(true, 0);
        // Tested as a full integer before it is used as a subscript, so nothing wraps here as it
        // does in the lookups.
        if (index < 0 || index >= kPresets) continue;
        presets[index].ReadText(item);
    }
}
