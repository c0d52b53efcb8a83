/*
 * Turns the kind word of a spell into an effect object and reads the base keys from the spell's
 * lists. CreateMagicEffect searches the built classes first, then the rows that still use the
 * pending class, and gives null for a word found in neither. ReadKeys hands each key list to the
 * virtual ReadKey and ends with AfterLoad, so a kind can add keys without a loop of its own.
 * Values that belong to the spell go through the spell pointer, which may be null.
 */
#include "magic/magic_effect.h"

#include <cstring>

#include "foundation/parcon.h"
#include "magic/flash_magic.h"
#include "magic/single_target_magic.h"
#include "magic/spell.h"
#include "magic/summon_magic.h"
#include "magic/teleport_magic.h"
#include "magic/thunder_magic.h"

namespace {

// Stand-in for the kinds until each kind's own class lands: it sets its row's target kind and
// repeat flag on the spell and reads the base keys, so the spell loads but every cast is refused.
class PendingKindMagic : public MagicEffect {
public:
    PendingKindMagic(uint8_t targetKind_, bool repeat_) : targetKind(targetKind_), repeat(repeat_) {}
    std::unique_ptr<MagicEffect> Clone() const override {
        // The two row values go in through the constructor because CopyFrom carries only the
        // action flags.
        auto copy = std::make_unique<PendingKindMagic>(targetKind, repeat);
        copy->CopyFrom(*this);
        return copy;
    }
    bool ReadKeys(ParconCursor& list) override {
        // The row's values reach the spell before its keys are read. The repeat flag is only ever
        // set here, so a row with false leaves the spell's flag as it was.
        if (spell) {
            if (targetKind != kKeepTarget) spell->targetKind = targetKind;
            if (repeat) spell->repeatFlag = 1;
        }
        return MagicEffect::ReadKeys(list);
    }

    static constexpr uint8_t kKeepTarget = 0xFF;
    uint8_t targetKind;
    bool repeat;
};

struct KindRow {
    const char* word;
    uint8_t targetKind;  // PendingKindMagic::kKeepTarget: the spell's "require" stays
    bool repeat;
};

constexpr uint8_t kKeep = PendingKindMagic::kKeepTarget;

// First equal word wins. Each kind's own class replaces its row's stand-in.
constexpr KindRow kKinds[] = {
    {"MISSILE", kTargetEnemyOrPoint, true},  {"WALL", kTargetPathPoint, false},
    {"HEALING", kKeep, false},
    {"MANA_SHIELD", kKeep, false},
    {"GROUND_MISSILE", kTargetPath, true},
};

template <class Kind>
std::unique_ptr<MagicEffect> Make() {
    return std::make_unique<Kind>();
}

struct BuiltKind {
    const char* word;
    std::unique_ptr<MagicEffect> (*make)();
};

// The kinds whose own classes have landed.
constexpr BuiltKind kBuiltKinds[] = {
    {"FLASH", Make<FlashMagic>},       {"ICEFLASH", Make<IceFlashMagic>}, {"DAM_FLASH", Make<DamFlashMagic>},
    {"CALL", Make<CallMagic>},         {"THUNDER", Make<ThunderMagic>},
    {"STONE", Make<StoneMagic>},
    {"POSSESSION", Make<PossessionMagic>},
    {"RESURRECT_OTHER", Make<ResurrectOtherMagic>},
    {"TELEPORT", Make<TeleportMagic>},
    {"DEMON", Make<DemonMagic>},
    {"DUMMY", Make<DummyMagic>},
    {"HOLOGRAM", Make<HologramMagic>},
};

}  // namespace

std::unique_ptr<MagicEffect> MagicEffect::Clone() const {
    auto copy = std::make_unique<MagicEffect>();
    copy->CopyFrom(*this);
    return copy;
}

// The copy's spell pointer is not set here; until it is, ReadKey parses a "type" code and drops
// it.
void MagicEffect::CopyFrom(const MagicEffect& other) { actionFlags = other.actionFlags; }

bool MagicEffect::ReadKeys(ParconCursor& list) {
    while (list.Next()) {
        ParconList* key = list.CurrentList();
        // Bare words and empty lists between the keys are passed over.
        if (!key || key->Count() == 0) continue;
        ParconCursor keyList(key);
        ReadKey(keyList);
    }
    // ReadKey's answer is ignored, so an unknown key does not fail the load; only AfterLoad
    // decides the result.
    return AfterLoad();
}

bool MagicEffect::ReadKey(ParconCursor& keyList) {
    const char* name = keyList.list ? keyList.list->Name() : nullptr;
    if (IsKey(name, "type")) {
        uint8_t code[4] = {};
        if (keyList.Next()) {
            // At most three letters are taken and unused bytes stay 0: (type imd 2) gives 'i',
            // 'm', 'd', 2.
            if (const char* word = keyList.CurrentText())
                for (int i = 0; i < 3 && word[i]; ++i) code[i] = static_cast<uint8_t>(word[i]);
            if (keyList.Next()) code[3] = static_cast<uint8_t>(keyList.AsInt(0));
        }
        if (spell) std::memcpy(spell->spellCode, code, sizeof code);
        return true;
    }
    if (IsKey(name, "action")) {
        // Starting from 0 makes a second "action" key replace the first, while the words inside
        // one key add up. Unknown words are ignored.
        actionFlags = 0;
        while (keyList.Next()) {
            const char* word = keyList.CurrentText();
            if (IsKey(word, "FREEZE")) actionFlags |= kActionFreeze;
            else if (IsKey(word, "POISON")) actionFlags |= kActionPoison;
            else if (IsKey(word, "MIND")) actionFlags |= kActionMind;
            else if (IsKey(word, "DETER")) actionFlags |= kActionDeter;
        }
        return true;
    }
    return false;
}

std::unique_ptr<MagicEffect> CreateMagicEffect(const char* kindWord) {
    if (!kindWord) return nullptr;
    for (const BuiltKind& row : kBuiltKinds)
        if (std::strcmp(row.word, kindWord) == 0) return row.make();
    for (const KindRow& row : kKinds)
        if (std::strcmp(row.word, kindWord) == 0) return std::make_unique<PendingKindMagic>(row.targetKind, row.repeat);
    return nullptr;
}
