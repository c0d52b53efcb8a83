/*
 * Makes spell effects from kind words and reads the base keys of their definitions.
 * CreateMagicEffect looks the word up in kBuiltKinds and returns an effect without a spell;
 * ReadKeys then walks the definition's sub-lists, hands each to the virtual ReadKey and ends with
 * AfterLoad. The code read from "type" lands in the owning Spell, so spell has to be set before
 * ReadKeys or the code is dropped; the action flags stay in the effect.
 */
#include "magic/spells/magic_effect.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "magic/kinds/flash_magic.h"
#include "magic/kinds/ground_missile_magic.h"
#include "magic/kinds/healing_magic.h"
#include "magic/kinds/mana_shield_magic.h"
#include "magic/kinds/missile_magic.h"
#include "magic/kinds/single_target_magic.h"
#include "magic/spells/spell.h"
#include "magic/kinds/summon_magic.h"
#include "magic/kinds/teleport_magic.h"
#include "magic/kinds/thunder_magic.h"
#include "magic/kinds/wall_magic.h"

namespace {

template <class Kind>
std::unique_ptr<MagicEffect> Make() {
    return std::make_unique<Kind>();
}

// The maker is a plain function pointer, so the table can be constexpr and no effect exists until
// one is asked for.
struct BuiltKind {
    const char* word;
    std::unique_ptr<MagicEffect> (*make)();
};

// Every kind word and the class that casts it.
constexpr BuiltKind kBuiltKinds[] = {
    {"FLASH", Make<FlashMagic>},       {"ICEFLASH", Make<IceFlashMagic>}, {"DAM_FLASH", Make<DamFlashMagic>},
    {"CALL", Make<CallMagic>},         {"THUNDER", Make<ThunderMagic>},
    {"GROUND_MISSILE", Make<GroundMissileMagic>},
    {"WALL", Make<WallMagic>},
    {"HEALING", Make<HealingMagic>},
    {"MANA_SHIELD", Make<ManaShieldMagic>},
    {"MISSILE", Make<MissileMagic>},
    {"STONE", Make<StoneMagic>},
    {"POSSESSION", Make<PossessionMagic>},
    {"RESURRECT_OTHER", Make<ResurrectOtherMagic>},
    {"TELEPORT", Make<TeleportMagic>},
    {"DEMON", Make<DemonMagic>},
    {"DUMMY", Make<DummyMagic>},
    {"HOLOGRAM", Make<HologramMagic>},
};
// The words are taken from the table itself during static initialisation, so a new row needs no
// second list.
const KeyTableRegistration kBuiltKindsRegistered("magic kind", "*.spell", [] {
    std::vector<std::string_view> words;
    for (const BuiltKind& row : kBuiltKinds) words.push_back(row.word);
    return words;
}());

// The keys every kind of magic reads, below its own, and the actions it takes.
constexpr auto kEffectKeys = MakeKeyTable("magic effect", "*.spell", "type", "action", "FREEZE", "POISON", "MIND",
    "DETER");
const KeyTableRegistration kEffectKeysRegistered(kEffectKeys);

}  // namespace

// A kind that does not override this clones to a plain MagicEffect, which refuses casts.
std::unique_ptr<MagicEffect> MagicEffect::Clone() const {
    auto copy = std::make_unique<MagicEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void MagicEffect::CopyFrom(const MagicEffect& other) { actionFlags = other.actionFlags; }

bool MagicEffect::ReadKeys(ParconCursor& list) {
    while (list.Next()) {
        ParconList* key = list.CurrentList();
        if (!key || key->Count() == 0) continue;
        ParconCursor keyList(key);
        // The result is not used: an unknown key does not stop the load, and AfterLoad alone
        // decides the answer.
        ReadKey(keyList);
    }
    return AfterLoad();
}

bool MagicEffect::ReadKey(ParconCursor& keyList) {
    const char* name = keyList.list ? keyList.list->Name() : nullptr;
    if (IsKey(name, kEffectKeys("type"))) {
        // Bytes not filled stay zero: the word AB followed by 5 gives 'A', 'B', 0, 5, and a word
        // longer than three characters is cut.
        uint8_t code[4] = {};
        if (keyList.Next()) {
            if (const char* word = keyList.CurrentText())
                for (int i = 0; i < 3 && word[i]; ++i) code[i] = static_cast<uint8_t>(word[i]);
            if (keyList.Next()) code[3] = static_cast<uint8_t>(keyList.AsInt(0));
        }
        if (spell) std::memcpy(spell->spellCode, code, sizeof code);
        return true;
    }
    if (IsKey(name, kEffectKeys("action"))) {
        // A later action list replaces an earlier one. Within a list the bits add up: FREEZE with
        // DETER gives 0x01 | 0x0C = 0x0D, and unknown words add nothing.
        actionFlags = 0;
        while (keyList.Next()) {
            const char* word = keyList.CurrentText();
            if (IsKey(word, kEffectKeys("FREEZE"))) actionFlags |= kActionFreeze;
            else if (IsKey(word, kEffectKeys("POISON"))) actionFlags |= kActionPoison;
            else if (IsKey(word, kEffectKeys("MIND"))) actionFlags |= kActionMind;
            else if (IsKey(word, kEffectKeys("DETER"))) actionFlags |= kActionDeter;
        }
        return true;
    }
    return false;
}

std::unique_ptr<MagicEffect> CreateMagicEffect(const char* kindWord) {
    if (!kindWord) return nullptr;
    for (const BuiltKind& row : kBuiltKinds)
        if (std::strcmp(row.word, kindWord) == 0) return row.make();
    return nullptr;
}
