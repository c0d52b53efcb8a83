/*
 * Holds the neutral default for each skill hook and turns a skill id into its behaviour class,
 * hook mask and target kind. A concrete logic overrides the hooks it takes part in, while the rest
 * fall through to defaults that change nothing and let the game go on. Ids run from 1 to 31, and
 * the trait table and the factory must agree on them. The describe helpers at the end build the
 * text lines that show a value at a given level.
 */
#include "magic/skills/skill_logic.h"

#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "foundation/text/utf8_text.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_memo.h"
#include "magic/skills/attack_skills.h"
#include "magic/skills/defence_skills.h"
#include "magic/skills/hit_skills.h"
#include "magic/skills/skill.h"
#include "magic/skills/support_skills.h"

namespace {

const KeyTableRegistration kSkillLogicKeysRegistered(kSkillLogicKeys);

// The mask is a union of Skill's kHook bits: 0x110 joins kHookAttackDamage (0x10) and
// kHookDamageTaken (0x100), and 0x48000 joins kPassive (0x40000) and kHookRequirement (0x8000).
struct LogicTraits {
    uint32_t hookMask;
    uint8_t target;  // 0 anyone, 1 the owner, 2 a follower, 3 an enemy
};

// By skill id - 1. Ids 24 to 26 share one class, so one row each with the same values.
constexpr LogicTraits kTraits[31] = {
    {0x400, 3},   {0x110, 2},  {0x110, 1},  {0x20, 1},     {0x20, 1},    {0x10, 1},   {0x10, 3},
    {0x10, 1},    {0x1, 1},    {0x4000, 1}, {0x1000, 1},   {0x80, 1},    {0x110, 2},  {0x800, 3},
    {0x4000, 3},  {0x2, 3},    {0x4, 3},    {0x100, 1},    {0x200, 2},   {0x20, 1},   {0x100, 1},
    {0x100, 1},   {0x40, 0},   {0x80100, 3}, {0x80100, 3}, {0x80100, 3}, {0x2000, 1}, {0x20000, 1},
    {0x10000, 1}, {0x8, 1},    {0x48000, 1},
};

}  // namespace

// This builds a plain SkillLogic, so a derived class that does not override it would be cloned
// into a logic with only neutral hooks.
std::unique_ptr<SkillLogic> SkillLogic::Clone() const {
    auto copy = std::make_unique<SkillLogic>();
    copy->CopyFrom(*this);
    return copy;
}

// The base has no values to carry over. The back link is left alone on purpose of ownership: a
// copy must not point at the skill of its source.
void SkillLogic::CopyFrom(const SkillLogic& /*other*/) {}

// Each sub-list gets its own cursor, so a ReadKey that moves through its values cannot disturb the
// position in the type list. Its answer is dropped, which means an unknown key is passed over and
// reading continues.
void SkillLogic::ReadKeys(ParconCursor& typeList) {
    while (typeList.Next()) {
        ParconList* key = typeList.CurrentList();
        if (!key || key->Count() == 0) continue;
        ParconCursor keyList(key);
        ReadKey(keyList);
    }
}

bool SkillLogic::ReadKey(ParconCursor& /*keyList*/) { return false; }
void SkillLogic::Describe(GUIMemo* /*memo*/, int32_t /*level*/, uint32_t /*colour*/) {}
bool SkillLogic::OnAttackStart(Actor*, Actor*, bool*, bool*) { return false; }
bool SkillLogic::ModifyAttackSpeed(Actor*, float*) { return false; }
bool SkillLogic::HoldsInPlace(Actor*, int32_t) { return false; }
bool SkillLogic::BeliefRecovery(float*) { return false; }
bool SkillLogic::ModifyAttackDamage(Actor*, Actor*, float*, float, float*) { return false; }
void SkillLogic::OnHitLanded(Actor*, DynamicObject*, int32_t) {}
void SkillLogic::OnItemDropped(Item*) {}
bool SkillLogic::ModifyStaminaDrain(float*) { return false; }
// The neutral answer here is true, unlike the other bool hooks above and below up to ModifySpeed.
// Returning false would make a logic that does not override it cancel the damage.
bool SkillLogic::OnDamageTaken(Actor*, DynamicObject*, uint32_t, float*, float*) { return true; }
bool SkillLogic::ModifyResistance(Actor*, int32_t, int32_t*) { return false; }
bool SkillLogic::OnFriendUpdate(Actor*) { return false; }
bool SkillLogic::ModifyPursuitTime(float*) { return false; }
bool SkillLogic::ModifyLookRange(float*) { return false; }
void SkillLogic::OnMagicMissile(Missile*, Spell*) {}
bool SkillLogic::ManaRecovery(float*) { return false; }
void SkillLogic::OnMissileCreated(Missile*) {}
void SkillLogic::RequirementReduction(int16_t*) {}
bool SkillLogic::ModifyWear(float*) { return false; }
bool SkillLogic::ModifySpeed(float*) { return false; }
bool SkillLogic::AcceptsEnemy(Actor*, Actor*) { return true; }

// Either output may be null when the caller wants just the other one, and both stay untouched when
// the id is out of range. Id 2 reads row 1, giving mask 0x110 and target 2.
bool SkillLogicTraits(int32_t id, uint32_t* hookMask, uint8_t* target) {
    if (id < 1 || id > 31) return false;
    if (hookMask) *hookMask = kTraits[id - 1].hookMask;
    if (target) *target = kTraits[id - 1].target;
    return true;
}

// The returned logic has no back link yet. A new id needs a case here, a row in kTraits at id - 1,
// and a higher limit in both range checks.
std::unique_ptr<SkillLogic> CreateSkillLogic(int32_t id) {
    if (id < 1 || id > 31) return nullptr;
    switch (id) {
        case 1: return std::make_unique<BraveLookLogic>();
        case 2: return std::make_unique<DaringCommandLogic>();
        case 3: return std::make_unique<SacrificeLogic>();
        case 4: return std::make_unique<PoisonKnowledgeLogic>();
        case 5: return std::make_unique<RebukeHitLogic>();
        case 6: return std::make_unique<StrongHitLogic>();
        case 7: return std::make_unique<FaithLightLogic>();
        case 8: return std::make_unique<FinishHitLogic>();
        case 9: return std::make_unique<SwirlOfDeadLogic>();
        case 10: return std::make_unique<PunctureLogic>();
        case 11: return std::make_unique<EnergyConcentrationLogic>();
        case 12: return std::make_unique<StaminaLogic>();
        case 13: return std::make_unique<PrudentCommandLogic>();
        case 14: return std::make_unique<CamouflageLogic>();
        case 15: return std::make_unique<ThickAirLogic>();
        case 16: return std::make_unique<IntimidateLogic>();
        case 17: return std::make_unique<ImprisonLogic>();
        case 18: return std::make_unique<ResistMagicLogic>();
        case 19: return std::make_unique<HealFriendLogic>();
        case 20: return std::make_unique<ShakeLogic>();
        case 21: return std::make_unique<DodgeLogic>();
        case 22: return std::make_unique<DivinePunishmentLogic>();
        case 23: return std::make_unique<HappinessLogic>();
        case 24: return std::make_unique<ReduceResistLogic>();
        case 25: return std::make_unique<ReduceResistLogic>();
        case 26: return std::make_unique<ReduceResistLogic>();
        case 27: return std::make_unique<ManaRegenerationLogic>();
        case 28: return std::make_unique<SpeedLogic>();
        case 29: return std::make_unique<CareVirtueLogic>();
        case 30: return std::make_unique<SteadfastFaithLogic>();
        case 31: return std::make_unique<GiftLogic>();
        default: return nullptr;
    }
}

// A null key counts as missing. With a length scale of 2, a distance of 2.5 is formatted as 5 and
// followed by " m".
std::string SkillDescribeText(const char* key, float value, int32_t decimals, int32_t unit) {
    const char* text = key ? localStrings.Get(key, true) : nullptr;
    if (!text) return {};
    const char* suffix = "";
    switch (unit) {
        // The doubled sign is used for every utf8Text value other than 1 and stays doubled in the
        // returned string.
        case kUnitPercent: suffix = utf8Text == 1 ? "%" : "%%"; break;
        case kUnitSeconds: suffix = " s"; break;
        case kUnitPerSecond: suffix = " / s"; break;
        case kUnitDistance:
            suffix = " m";
            // A scale of zero means unset; multiplying by it would show every distance as 0.
            if (gameSession.scaleLength != 0.0f) value *= gameSession.scaleLength;
            break;
        default: break;
    }
    // Wrapping the text in a std::string first makes each + join strings, as two raw character
    // pointers cannot be added.
    return std::string(text) + " " + FormatFixed(value, decimals, false) + suffix;
}

// An empty line can only mean a missing key, because a found text brings at least the blank after
// it.
void SkillDescribeLine(GUIMemo* memo, uint32_t colour, const char* key, float value, int32_t decimals, int32_t unit) {
    const std::string line = SkillDescribeText(key, value, decimals, unit);
    if (memo && !line.empty()) memo->AddText(line.c_str(), colour, true, true, nullptr, 0.0f);
}
