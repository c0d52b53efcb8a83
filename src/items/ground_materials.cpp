/*
 * Turns surface words into material numbers and plays the footstep that belongs to a number.
 * LoadGroundMaterials passes the configured items to LoadStepItem, which fills the shared static
 * table; PlayStepSound later draws file names from it. Each set remembers the number it used last,
 * so successive steps vary. Loading has to come first, since an unfilled set yields no name.
 */
#include "items/ground_materials.h"

#include <cstring>

#include "foundation/text/checked_format.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "sound/sound3d.h"

namespace {

// Sound names are formatted into this many bytes at most.
constexpr size_t kMaxStepName = 255;

void LoadStepItem(ParconList* item) {
    ParconCursor values(item);
    const int32_t material = GroundMaterialFromName(item->Name());
    const int32_t variant = values.NextInt(true, 0);
    const char* pattern = values.NextString(true, "");
    int32_t numbers[2] = {0, values.NextInt(true, 0)};
    // The last two numbers win: a single 7 gives the range 0 to 7, while 3 7 shifts the 3 down and
    // gives 3 to 7.
    while (values.index + 1 < item->count) {
        numbers[0] = numbers[1];
        numbers[1] = values.NextInt(false, 0);
    }
    if (material < 0 || variant < 0 || variant > 1) return;
    if (!FormatHasOneWholeNumber(pattern)) {
        debugLog->Printf("%s, line %d: step sound pattern \"%.60s\" needs exactly one whole-number conversion; "
                         "ignored\n",
                         item->sourceFile ? item->sourceFile : "?", item->line, pattern);
        return;
    }
    StepSoundSet& set = GroundMaterialTable::sets[2 * material + variant];
    set.format = pattern;
    set.low = numbers[0];
    set.high = numbers[1];
}

// The ground materials, in their order: the index is the number.
constexpr auto kGroundMaterials = MakeKeyTable("ground material", "config/config.txt *.txrs *.mdls *.model *.mat",
    "GROUND", "SAND", "ROCK", "GRASS", "SWAMP", "CONCRETE", "SNOW", "WATER", "WOOD", "METAL");
const KeyTableRegistration kGroundMaterialsRegistered(kGroundMaterials);

}  // namespace

// The index found is returned as the enum value, so the words must keep the order of
// GroundMaterial.
int32_t GroundMaterialFromName(const char* name) {
    if (!name) return kGroundUnknown;
    for (int32_t i = 0; i < static_cast<int32_t>(kGroundMaterials.words.size()); ++i)
        if (std::strcmp(name, kGroundMaterials.words[static_cast<size_t>(i)]) == 0) return i;
    return kGroundUnknown;
}

std::string StepSoundSet::NextName() {
    if (format.empty() || high < low) return {};
    // Counted in 64 bits, so that adding 1 to the largest 32-bit number cannot overflow.
    const int64_t next = static_cast<int64_t>(current) + 1;
    current = next > high ? low : static_cast<int32_t>(next);
    return CheckedFormat(kMaxStepName, format.c_str(), current);
}

StepSoundSet GroundMaterialTable::sets[GroundMaterialTable::kSets];

int32_t GroundMaterialTable::PlayStepSound(const Vec3& point, int32_t material, bool running) {
    if (material < kGroundGround || material > kGroundMetal) return 0;
    const int32_t own = 2 * material + (running ? 1 : 0);
    std::string name = sets[own].NextName();
    // Flipping the lowest bit selects the other variant: running on grass tries set 7, then 6,
    // then 0. A fallback advances the counter of the set it borrows from.
    if (name.empty()) name = sets[own ^ 1].NextName();
    if (name.empty()) name = sets[0].NextName();
    if (name.empty()) return 0;
    return sound3D.Play(name.c_str(), false, &point, 450.0f, 0.65f, true, -4, nullptr);
}

void LoadGroundMaterials(ParconCursor& cursor) {
    while (SkipToNextList(cursor)) LoadStepItem(cursor.CurrentList());
}
