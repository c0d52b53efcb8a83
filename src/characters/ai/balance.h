#pragma once
// The balance values of characters and enemies: one process-wide record that config.txt's "balance"
// list sets at start-up and the level curve, the damage, the kill experience and the enemy scaling
// read. Indices of the per-class tables are drop classes (0 none, 1 CHEST .. 8 SUPER_BOSS).

#include <cstdint>

constexpr int kDropClassCount = 9;

struct Balance {
    // The level curve: the experience the first level takes and the ratio each level grows by.
    float experienceBase = 2000.0f;
    float experienceRatio = 1.2f;
    float armour = 0.991f;
    float levelForceFactor = 1.075f;
    float enemyForceAdd = 0.1f;
    float enemyForcePow = 1.025f;
    float enemyHpProgress = 1.0f;
    float enemyDamProgress = 0.8f;
    float correctEnemy[5] = {70.0f, 120.0f, -0.2f, 0.2f, 0.1f};
    float farFactor = 2.0f;
    float fightDistFactor = 0.14f;
    float fightDistFactor2 = 0.0007f;
    float fightSpellDistFactor2 = 0.00035f;
    float expLevelBonus = 2.0f;
    float expHpBonus = 6.0f;
    float expHpFactor = 0.12f;
    float expDamBonus = 3.0f;
    float expDamFactor = 0.75f;
    float expMod[kDropClassCount] = {1.0f, 1.0f, 0.7f, 0.85f, 1.0f, 1.5f, 2.0f, 4.0f, 8.0f};
    int16_t levelMod[kDropClassCount] = {0, 0, -2, -1, 0, 1, 2, 3, 3};
};

extern Balance gameBalance;
