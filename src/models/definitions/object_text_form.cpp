// The keys every level object writes into its entry of the level file's object list, and the
// object's part of the saved game.

#include <charconv>
#include <cstring>

#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/parcon.h"
#include "models/objects/level_object.h"
#include "world/sky/time_of_day.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a placed object's text form.
constexpr auto kObjectTextKeys = MakeKeyTable("location object", "levels/*",
    "id",
    "pos",
    "angs",
    "time",
    "mirror",
    "off",
    "name");
const KeyTableRegistration kObjectTextKeysRegistered(kObjectTextKeys);

}  // namespace

namespace {
// "%.3f" in the "C" locale, whatever locale the process runs in.
class Fixed3 {
public:
    explicit Fixed3(float value) {
        auto r = std::to_chars(text, text + sizeof text - 1, static_cast<double>(value), std::chars_format::fixed, 3);
        *r.ptr = '\0';
    }
    const char* c_str() const { return text; }

private:
    char text[64];  // the largest float has 39 digits
};
}  // namespace

void LevelObject::WriteText(FILE* file, int) {
    // "%.d": a registered object's id is at least 1; an unregistered one would print no digits.
    std::fprintf(file, "  (id %.d)\n", id);
    std::fprintf(file, "  (pos %s %s %s %s)\n", Fixed3(position.x).c_str(), Fixed3(position.y).c_str(),
                 Fixed3(position.z).c_str(), Fixed3(shiftY).c_str());
    std::fprintf(file, "  (angs %s %s %s)\n", Fixed3(angles.x).c_str(), Fixed3(angles.y).c_str(),
                 Fixed3(angles.z).c_str());
    if (timeMask & GameObject::kTimeGiven)
        std::fprintf(file, "  (time %s)\n", TimeOfDayToName(timeMask & GameObject::kTimePeriods).c_str());
    if (mirror) std::fputs("  (mirror 1)\n", file);
    if (disabled) std::fputs("  (off 1)\n", file);
    // A name that quoting empties (only backslashes) reads back as none, so none is written.
    const std::string quotedName = ParconEscapeQuoted(name);
    if (!quotedName.empty()) std::fprintf(file, "  (name \"%s\")\n", quotedName.c_str());
}

void LevelObject::ReadText(ParconCursor& entry, Stream* colours) {
    BeginRead();
    while (entry.Next()) {
        ParconList* list = entry.CurrentList();
        if (!list) continue;
        ParconCursor key(list);
        ReadKey(key, colours);
    }
    EndRead();
}

bool LevelObject::ReadKey(ParconCursor& key, Stream* /*colours*/) {
    const char* k = key.CurrentText();
    if (!k) return false;
    if (std::strcmp(k, kObjectTextKeys("id")) == 0) {
        fileId = key.NextInt(true, 0);
        return true;
    }
    if (std::strcmp(k, kObjectTextKeys("pos")) == 0) {
        // All four first: a short list fails before the object moves.
        Vec3 p;
        p.x = key.NextFloat(true, 0.0f);
        p.y = key.NextFloat(true, 0.0f);
        p.z = key.NextFloat(true, 0.0f);
        const float shift = key.NextFloat(true, 0.0f);
        SetPosition(p);
        SetShiftY(shift);
        return true;
    }
    if (std::strcmp(k, kObjectTextKeys("angs")) == 0) {
        Vec3 a;
        a.x = key.NextFloat(true, 0.0f);
        a.y = key.NextFloat(true, 0.0f);
        a.z = key.NextFloat(true, 0.0f);
        SetAngles(a);
        return true;
    }
    if (std::strcmp(k, kObjectTextKeys("time")) == 0) {
        uint8_t mask = 0x80;
        while (key.Next()) mask |= static_cast<uint8_t>(TimeOfDayFromName(key.CurrentText()));
        timeMask = mask;
        return true;
    }
    if (std::strcmp(k, kObjectTextKeys("mirror")) == 0) {
        mirror = static_cast<int8_t>(key.NextInt(true, 0));
        return true;
    }
    if (std::strcmp(k, kObjectTextKeys("off")) == 0) {
        disabled = key.NextInt(true, 0) != 0 ? 1 : 0;
        return true;
    }
    if (std::strcmp(k, kObjectTextKeys("name")) == 0) {
        SetName(key.NextString(true, nullptr), true);
        return true;
    }
    return false;
}

void LevelObject::SaveState(ChunkWriter& writer) { writer.AddInt("id", id); }

void LevelObject::LoadState(ChunkReader& reader) {
    for (; !reader.AtEnd(); reader.Next()) LoadStateElement(reader);
}
