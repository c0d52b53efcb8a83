// Spell definitions from arbitrary text: whatever the keys give, the spell holds together (its effect
// points back at it, its icon is one of its own), a clone is the same spell with an effect of its own,
// and the level-scaled values answer every level, cached or not, alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "foundation/logging/exception.h"
#include "fuzz_data_root.h"
#include "magic/spells/spell.h"
#include "platform/path_resolver.h"

namespace fuzz_spell_definition {

namespace {

void CheckValue(const LevelScaledValue& value) {
    for (int level : {-200, -56, 0, 1, 2, 7, 127, 200, 200, -56}) {
        const float cached = value.ValueAt(level);
        const float fresh = value.Evaluate(level);
        if (std::memcmp(&cached, &fresh, sizeof cached) != 0) std::abort();
        value.RoundedAt(level);
        value.FloorAt(level);
    }
}

void Check(Spell& spell) {
    if (spell.effect && spell.effect->spell != &spell) std::abort();
    spell.UpdateIcon();
    if (spell.currentIcon && spell.currentIcon != spell.iconOn.get() && spell.currentIcon != spell.iconOff.get())
        std::abort();
    for (const LevelScaledValue* value :
         {&spell.requireKnow, &spell.requireMana, &spell.requireBelief, &spell.fxScale, &spell.pathLen})
        CheckValue(*value);
    for (const TextureSequence* sequence : {&spell.pathTextures, &spell.indicatorXZTextures, &spell.indicatorYTextures})
        if (sequence->frames.Count() > kMaxSequenceFrames) std::abort();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = MakeFuzzDataRoot("veltor_fuzz_spell");
    PutFuzzFile(root / "data" / "spell_fuzz.spell", data, size);
    ClearPathCache();
    std::unique_ptr<Spell> spell;
    try {
        spell.reset(Spell::CreateFromFile("data\\spell_fuzz.spell"));
    } catch (const Exception&) {
        return 0;  // a known key without its value: the reader's error
    }
    if (!spell) return 0;
    Check(*spell);
    std::unique_ptr<Spell> copy(spell->Clone());
    Check(*copy);
    if (copy->name != spell->name || copy->form != spell->form || copy->targetKind != spell->targetKind ||
        std::memcmp(copy->spellCode, spell->spellCode, 4) != 0 || (copy->effect == nullptr) != (spell->effect == nullptr) ||
        copy->pathTextures.frames.Count() != spell->pathTextures.frames.Count())
        std::abort();
    if (copy->effect && copy->effect.get() == spell->effect.get()) std::abort();
    return 0;
}

}  // namespace fuzz_spell_definition
