#pragma once
// LABEL_GAME "INT": one statistic of the hero or of one of its helpers, or a pair of numbers (armour
// and damage ranges).
//
// Keys: "valType" statistic name [helper] (-1 the hero, 0 or 1 the helper slot; statistics that
// always read the hero ignore it); "val2" int: 0 one number, 1 a pair shown once when both are
// equal, other values always a pair.

#include <cstdint>

#include "screens/hud/gui_label_game.h"

class GUILabelStat : public GUILabelGame {
public:
    // Statistic codes; 0 shows 0.
    enum Stat : int32_t {
        kNone = 0, kMedKit, kManaKit, kGold, kExperience, kExpNext, kLevel, kHp, kHpMax, kMana, kManaMax,
        kBelief, kBeliefMax, kStrengthBase, kStrength, kDexterityBase, kDexterity, kKnowledgeBase,
        kKnowledge, kVitalityBase, kVitality, kFreePoints, kArmour, kDamage, kFreeSkillPoints, kFight,
    };
    // No second value given.
    static constexpr int32_t kNoSecond = -32768;

    bool LoadKeyword(ParconCursor& cursor) override;
    void OnLoaded() override;
    void Render() override;

    // The statistic; second (may be null) receives the other end of a range.
    int32_t Value(int32_t* second) const;
    // The code of a "valType" name (exact, case-sensitive); 0 for any other word.
    static int32_t StatFromName(const char* name);

    int32_t stat = kNone;
    int32_t helper = -1;
    uint8_t pairMode = 0;
};
