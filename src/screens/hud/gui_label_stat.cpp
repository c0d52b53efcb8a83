// The statistic label: the name table, the values and the one-number or pair caption.
#include "screens/hud/gui_label_stat.h"

#include <cstring>

#include "characters/actor/actor.h"
#include "foundation/formats/parcon.h"
#include "screens/hud/gui_hud_button.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a statistics label.
constexpr auto kLabelStatKeys = MakeKeyTable("LABEL_GAME STAT", "gui/*",
    "valType",
    "val2");
const KeyTableRegistration kLabelStatKeysRegistered(kLabelStatKeys);

}  // namespace

namespace {

// One word and the code it stands for. Several words may share a code: "ENDURANCE" and "VITALITY"
// both lead to kVitality and so show the same number.
struct NamedStat {
    const char* name;
    int32_t code;
};

// By first letter, in the order they are tried.
const NamedStat kStatNames[] = {
    {"ARMOUR", GUILabelStat::kArmour},
    {"BELIEF", GUILabelStat::kBelief},
    {"BELIEF_MAX", GUILabelStat::kBeliefMax},
    {"DEXTERITY", GUILabelStat::kDexterity},
    {"DEXTERITY_BASE", GUILabelStat::kDexterityBase},
    {"DAMAGE", GUILabelStat::kDamage},
    {"EXPERIENCE", GUILabelStat::kExperience},
    {"EXP_NEXT", GUILabelStat::kExpNext},
    {"ENDURANCE", GUILabelStat::kVitality},
    {"ENDURANCE_BASE", GUILabelStat::kVitalityBase},
    {"FREE_POINTS", GUILabelStat::kFreePoints},
    {"FREE_SKILL_POINTS", GUILabelStat::kFreeSkillPoints},
    {"FIGHT", GUILabelStat::kFight},
    {"GOLD", GUILabelStat::kGold},
    {"HP", GUILabelStat::kHp},
    {"HP_MAX", GUILabelStat::kHpMax},
    {"KNOWLEDGE", GUILabelStat::kKnowledge},
    {"KNOWLEDGE_BASE", GUILabelStat::kKnowledgeBase},
    {"LEVEL", GUILabelStat::kLevel},
    {"MED_KIT", GUILabelStat::kMedKit},
    {"MANA_KIT", GUILabelStat::kManaKit},
    {"MANA", GUILabelStat::kMana},
    {"MANA_MAX", GUILabelStat::kManaMax},
    {"STRENGTH", GUILabelStat::kStrength},
    {"STRENGTH_BASE", GUILabelStat::kStrengthBase},
    {"VITALITY", GUILabelStat::kVitality},
    {"VITALITY_BASE", GUILabelStat::kVitalityBase},
};

// The value words a statistics label shows, as the demo's word check reads them: from the rows the reader tries.
const KeyTableRegistration kStatWordsRegistered("GUI statistic", "gui/*", [] {
    std::vector<std::string_view> words;
    for (const NamedStat& row : kStatNames) words.push_back(row.name);
    return words;
}());

// Floats are shown truncated toward zero.
int32_t StatTruncated(float v) { return static_cast<int32_t>(v); }

}  // namespace

int32_t GUILabelStat::StatFromName(const char* name) {
    // An empty name is turned away along with null. The result kNone matches no case in Value, so
    // such a label shows 0.
    if (!name || !*name) return kNone;
    for (const NamedStat& entry : kStatNames)
        if (entry.name[0] == name[0] && std::strcmp(entry.name, name) == 0) return entry.code;
    return kNone;
}

bool GUILabelStat::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kLabelStatKeys("valType")) == 0) {
        // A misspelt name is not reported here: the label loads with kNone and shows 0.
        stat = StatFromName(c.NextString(true, ""));
        // The helper slot is optional. When nothing follows the name, helper keeps its value,
        // which is -1 unless set before.
        if (c.IsNextString()) helper = c.NextInt(true, -1);
    } else if (std::strcmp(key, kLabelStatKeys("val2")) == 0) {
        // Only the low byte is kept, so 256 would mean one number again, while -1 becomes 255 and
        // means a pair that is shown even when both ends are equal.
        pairMode = static_cast<uint8_t>(c.NextInt(true, 0));
    } else {
        return GUILabelGame::LoadKeyword(c);
    }
    return true;
}

void GUILabelStat::OnLoaded() {
    // The caption starts in the same form, single or pair, that Render will use, with zeros until
    // the first frame brings real values.
    if (pairMode == 0) {
        SetNumber(0, true);
    } else {
        SetRange(0, 0, pairMode == 1, true);
    }
}

void GUILabelStat::Render() {
    if (pairMode == 0) {
        // With no place for a second number, the range statistics return their upper end: armour
        // from 10 to 14 shows 14.
        SetNumber(Value(nullptr), false);
    } else {
        // Value writes the second number just for armour and damage. The marker shows that nothing
        // was written, and the first number is then used for both ends: 50 hit points appear once
        // in mode 1 and as an equal pair in mode 2.
        int32_t second = kNoSecond;
        const int32_t first = Value(&second);
        if (second == kNoSecond) second = first;
        SetRange(first, second, pairMode == 1, false);
    }
    GUILabel::Render();
}

// Works in two passes. The first switch answers what is read from the hero whatever helper says;
// the rest falls through to the second switch, which reads the target. A statistic moved between
// them changes whose value is shown.
int32_t GUILabelStat::Value(int32_t* second) const {
    Actor* hero = HudHero();
    if (!hero) return 0;
    Actor* target = HudTarget(helper);
    switch (stat) {
        case kMedKit: return hero->CountCarriedOfKind(kItemTypeMedKit, false);
        case kManaKit: return hero->CountCarriedOfKind(kItemTypeManaKit, false);
        case kGold: return hero->gold;
        case kExperience: return hero->experience;
        case kExpNext: return hero->nextLevelExperience;
        case kLevel: return hero->level;
        case kMana: return StatTruncated(hero->mana);
        case kManaMax: return StatTruncated(hero->maxMana);
        case kBelief: return StatTruncated(hero->belief);
        case kBeliefMax: return StatTruncated(hero->maxBelief);
        // The base attributes are read as signed 16-bit numbers, so a stored 0xFFFF shows as -1.
        case kStrengthBase: return static_cast<int16_t>(hero->baseAttributes[0]);
        case kDexterityBase: return static_cast<int16_t>(hero->baseAttributes[1]);
        case kKnowledgeBase: return static_cast<int16_t>(hero->baseAttributes[2]);
        case kVitalityBase: return static_cast<int16_t>(hero->baseAttributes[3]);
        // For a pair the low end is the result and the high end goes out through second; the
        // caller relies on this order, as it does for damage below.
        case kArmour:
            if (!second) return hero->armourHigh;
            *second = hero->armourHigh;
            return hero->armourLow;
        case kFight: return StatTruncated(hero->fightDef);
        default: break;
    }
    // The test comes after the first switch so that the hero's own statistics still show when the
    // target is missing.
    if (!target) return 0;
    switch (stat) {
        case kHp: return StatTruncated(target->hitPoints);
        case kHpMax: return StatTruncated(target->maxHitPoints);
        case kStrength: return target->attributes[0];
        case kDexterity: return target->attributes[1];
        case kKnowledge: return target->attributes[2];
        case kVitality: return target->attributes[3];
        case kFreePoints: return target->freePoints;
        // Each end is truncated by itself, so damage from 3.9 to 7.8 shows as 3 and 7.
        case kDamage:
            if (!second) return StatTruncated(target->MaxAttackDamage());
            *second = StatTruncated(target->MaxAttackDamage());
            return StatTruncated(target->MinAttackDamage());
        case kFreeSkillPoints: return target->FreeSkillPoints();
        default: return 0;
    }
}
