// The actor's character sheet: attribute names, resistance words, the experience curve, levels,
// the experience a kill is worth and the properties lines.

#include <cmath>
#include <cstring>
#include <string>

#include "characters/actor/actor.h"
#include "characters/ai/ai_profile_table.h"
#include "characters/ai/balance.h"
#include "characters/companions/hero_tag.h"
#include "foundation/formats/key_table.h"
#include "foundation/math/float_to_int.h"
#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "gui/widgets/gui_memo.h"
#include "world/location/location.h"

namespace {

// The curve's ratio is held as a 32-bit float (1.2 is 1.2000000477); the rest runs in double.
double CurveRatio() { return static_cast<double>(static_cast<float>(gameBalance.experienceRatio)); }

// Sums a geometric series: the first level costs base and each further one q times the one before.
// With base 2000 and ratio 1.2, level 1 gives 2000 and level 2 about 2000 * 0.44 / 0.2 = 4400. The
// ratio must differ from 1, since q - 1 is the divisor.
int32_t ExperienceOnCurve(double base, float level) {
    const double q = CurveRatio();
    // A level or base from data can put this beyond an int.
    return DoubleToInt32(base * (std::pow(q, static_cast<double>(level)) - 1.0) / (q - 1.0));
}

// In double: 4400 is level 2.99999996, which a float would round up to 3.
double LevelOnCurve(double base, int32_t experience) {
    const double q = CurveRatio();
    // Below 0 the logarithm has no value; no experience is level 1.
    const double e = experience > 0 ? experience : 0;
    // Inverts ExperienceOnCurve and adds 1, because the total the curve gives for n is where level
    // n + 1 begins: with base 2000, a total of 2000 marks level 2.
    return std::log(e * (q - 1.0) / base + 1.0) / std::log(q) + 1.0;
}

constexpr int kPointsPerLevel = 5;
constexpr float kBeliefBase = 25.0f, kBeliefPerLevel = 5.0f;

// The resistance and immunity words of an actor's resistances (by their first four letters).
constexpr auto kResistWords = MakeKeyTable("actor resistance", "config/actors.txt",
    "IFIR", "RFIR", "IWAT", "RWAT", "IETH", "RETH", "IFRE", "IPOI", "IMIN", "IALL");
const KeyTableRegistration kResistWordsRegistered(kResistWords);

}  // namespace

// Only the low byte of the index counts: -1 becomes 255 and yields null, while 256 becomes 0 and
// yields "STRENGTH". Callers must be ready for null.
const char* AttributeName(int index) {
    static const char* const kNames[4] = {"STRENGTH", "DEXTERITY", "KNOWLEDGE", "VITALITY"};
    const auto byte = static_cast<uint8_t>(index);
    return byte < 4 ? kNames[byte] : nullptr;
}

// Looks at the first letter alone, in upper case. A null or empty name, like an unknown letter,
// falls through to strength, so the result is a valid attribute but no proof that the name was
// known.
int AttributeFromLetter(const char* name) {
    switch (name ? name[0] : '\0') {
    case 'D': return kDexterity;
    case 'K': return kKnowledge;
    case 'E':
    case 'V': return kVitality;
    default: return kStrength;
    }
}

// Clears both outputs first, so null text means no resistances. Immunity words add up, but for one
// school the last word wins: "IFIR RFIR" ends at 75, "RFIR IFIR" at 100. Unknown words are
// skipped. The text is split in a copy, which leaves the caller's string untouched.
void ParseResistanceWords(const char* text, uint8_t* resistances, uint8_t* immunities) {
    resistances[0] = resistances[1] = resistances[2] = 0;
    *immunities = 0;
    std::string words = text ? text : "";
    char* rest = nullptr;
    for (char* word = NextToken(words.data(), " ", &rest); word; word = NextToken(nullptr, " ", &rest)) {
        const uint32_t tag = MakeTag(word, 4);
        if (tag == MakeTag(kResistWords("IFIR"), 4)) resistances[0] = 100;
        else if (tag == MakeTag(kResistWords("RFIR"), 4)) resistances[0] = 75;
        else if (tag == MakeTag(kResistWords("IWAT"), 4)) resistances[1] = 100;
        else if (tag == MakeTag(kResistWords("RWAT"), 4)) resistances[1] = 75;
        else if (tag == MakeTag(kResistWords("IETH"), 4)) resistances[2] = 100;
        else if (tag == MakeTag(kResistWords("RETH"), 4)) resistances[2] = 75;
        else if (tag == MakeTag(kResistWords("IFRE"), 4)) *immunities |= Actor::kImmuneFreeze;
        else if (tag == MakeTag(kResistWords("IPOI"), 4)) *immunities |= Actor::kImmunePoison;
        else if (tag == MakeTag(kResistWords("IMIN"), 4)) *immunities |= Actor::kImmuneMind;
        else if (tag == MakeTag(kResistWords("IALL"), 4))
            *immunities |= Actor::kImmuneFreeze | Actor::kImmunePoison | Actor::kImmuneMind;
    }
}

// Uses the balance table's base instead of an actor's own and narrows to float, so a total just
// short of a level can read as that level.
float LevelForExperience(int32_t experience) {
    return static_cast<float>(LevelOnCurve(gameBalance.experienceBase, experience));
}

int32_t Actor::ExperienceForLevel(float level) const { return ExperienceOnCurve(experienceBase, level); }

double Actor::LevelForExperience(int32_t total) const { return LevelOnCurve(experienceBase, total); }

// The experience is stored even when the level stays, but the two thresholds move only with the
// level. With base 2000, level 2 runs from about 2000 to 4400. The level can also drop here.
// Level-up rewards are left to AddExperience.
void Actor::SetExperience(int32_t total) {
    experience = total;
    const int32_t reached = DoubleToInt32(LevelForExperience(total));
    if (reached == level) return;
    level = reached;
    levelStartExperience = ExperienceForLevel(static_cast<float>(level - 1));
    nextLevelExperience = ExperienceForLevel(static_cast<float>(level));
}

void Actor::AddExperience(int32_t amount) {
    const int32_t before = level;
    // Added in double, so a large sum reaches the conversion instead of overflowing an int.
    SetExperience(DoubleToInt32(static_cast<double>(experience) + amount));
    if (level > before) OnLevelUp(level - before);
}

// Takes the number of levels gained at once: two levels give 10 points. Stats are recomputed
// before the refills, which read the maxima. Belief depends on the level reached, not on the gain:
// level 4 gives 25 + 5 * 4 = 45.
void Actor::OnLevelUp(int32_t levels) {
    freePoints += kPointsPerLevel * levels;
    RecomputeLevelStats();
    belief = maxBelief = std::round(kBeliefBase + kBeliefPerLevel * static_cast<float>(level));
    SetHitPoints(maxHitPoints);
    SetMana(maxMana);
    stamina = maxStamina;
    for (Actor* helper : helpers)
        if (helper) helper->RecomputeLevelStats();
}

int32_t Actor::ExperienceValue() {
    const double d = (static_cast<double>(MinAttackDamage()) + MaxAttackDamage()) * 0.5;
    return ExperienceValueFor(dropClass, level, maxHitPoints, d);
}

// Health and damage each add a share, both scaled by the same level term. With level 2, 100 hit
// points, damage 10, all bonuses 0 and all factors 1, the value is 2 * 100 + 2 * 10 = 220.
int32_t Actor::ExperienceValueFor(int32_t dropIndex, double level, double hitPoints, double damage) {
    // A drop class outside the table earns the plain amount.
    const double factor = dropIndex >= 0 && dropIndex < kDropClassCount ? gameBalance.expMod[dropIndex] : 1.0;
    const double levelTerm = level + gameBalance.expLevelBonus;
    const double value = (levelTerm * (hitPoints + gameBalance.expHpBonus) * gameBalance.expHpFactor +
                          levelTerm * (damage + gameBalance.expDamBonus) * gameBalance.expDamFactor) *
                         factor;
    return DoubleToInt32(value);
}

// A nonzero points value on the victim replaces the computed worth. Returns the amount credited, 0
// without a victim.
int32_t Actor::GainKillExperience(Actor* victim) {
    if (!victim) return 0;
    const int32_t amount = victim->points != 0 ? victim->points : victim->ExperienceValue();
    AddExperience(amount);
    return amount;
}

int32_t Actor::GainDamageExperience(Actor* victim, float fraction) {
    if (!victim) return 0;
    const int32_t worth = victim->points != 0 ? victim->points : victim->ExperienceValue();
    // Rounded before the conversion, halves away from zero: a quarter of 150 is 37.5 and earns 38.
    const int32_t amount = DoubleToInt32(std::round(static_cast<double>(worth) * fraction));
    AddExperience(amount);
    return amount;
}

// Level 0 means not yet determined. It is filled on first request, once both a profile and a
// location exist; until then 0 is returned and the next call tries again.
int32_t Actor::GetLevel() {
    if (level == 0 && aiProfile && GetLocation()) level = aiProfile->LevelFor(GetLocation()->experienceBasis);
    return level;
}

// Accepts exactly one of the bits 1, 2, 4 and 8; zero or a combination gives 0. The stored value
// counts in fiftieths, so 50 is a factor of 1.0 and 75 is 1.5.
float Actor::DayTimeFactor(int timeOfDay) const {
    for (int i = 0; i < 4; ++i)
        if (timeOfDay == (1 << i)) return static_cast<float>(dayTimeFactors[i]) * 0.02f;
    return 0.0f;
}

// The night factor must reach 1.0 and, if the actor has a day entry, also exceed the day factor:
// 1.2 against 1.0 qualifies, 1.2 against 1.2 does not.
bool Actor::IsStrongerAtNight() {
    constexpr int kDay = 2, kNight = 8;
    const float night = (dayTimeMask & kNight) ? DayTimeFactor(kNight) : 0.0f;
    if (night < 1.0f) return false;
    if (dayTimeMask & kDay) return night > DayTimeFactor(kDay);
    return night > 0.0f;
}

namespace {
// The description bit of the actor's own lines: night strength, resistances and immunities.
constexpr uint32_t kDescribeResistances = 0x1000;
}  // namespace

void Actor::DescribeProperties(GUIMemo* memo, uint32_t property) {
    // Compares the whole value, so a property that mixes this bit with others goes to the base
    // class.
    if (property != kDescribeResistances) {
        DestructibleObject::DescribeProperties(memo, property);
        return;
    }
    if (!memo) return;
    if (IsStrongerAtNight())
        if (const char* text = localStrings.Get("actorProp.nightly"))
            memo->AddText(text, 0xff85b2de, false, false, nullptr, 0.0f);
    static const char* const kSchools[3] = {"ir_to_fire", "ir_to_water", "ir_to_ether"};
    static const char* const kImmunities[3] = {"i_to_freeze", "i_to_poison", "i_to_mind"};
    // The heading, then each name as " %s", from the second name on after a comma.
    auto line = [](const char* heading, std::vector<const char*> keys) {
        std::string text = heading ? heading : "";
        int names = 0;
        for (const char* key : keys) {
            const char* name = localStrings.Get(key);
            // A name without a translation is left out before it is counted, so no stray comma
            // appears. If none is left, the empty result keeps a bare heading off the memo.
            if (!name) continue;
            if (names++ > 0) text += ",";
            text += " ";
            text += name;
        }
        return names > 0 ? text : std::string();
    };
    std::vector<const char*> immune, resist;
    for (int i = 0; i < 3; ++i) {
        // Exactly 100 counts as immune; other nonzero values, such as 75, are listed as
        // resistance.
        if (resistances[i] == 100) immune.push_back(kSchools[i]);
        else if (resistances[i] >= 1) resist.push_back(kSchools[i]);
    }
    // The bit number indexes kImmunities, so the order of that array must follow the bits 1, 2 and
    // 4.
    for (int i = 0; i < 3; ++i)
        if (immunities & (1 << i)) immune.push_back(kImmunities[i]);
    if (!immune.empty()) {
        const std::string text = line(localStrings.Get("immune_to"), immune);
        if (!text.empty()) memo->AddText(text.c_str(), 0xffffaa55, false, false, nullptr, 0.0f);
    }
    if (!resist.empty()) {
        const std::string text = line(localStrings.Get("resist_to"), resist);
        if (!text.empty()) memo->AddText(text.c_str(), 0xffffcc77, false, false, nullptr, 0.0f);
    }
}
