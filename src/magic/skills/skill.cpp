/*
 * A skill is read from its file here, levelled, switched on and off, and asked for its effect on
 * game events. LoadFile walks the keys through ReadKeys and ReadKey; the "type" key creates the
 * logic that holds the behaviour, and a skill without a logic does not load. HookedSkills gathers
 * the skills that listen to a kind of event, and the static Call forwarders then pass the event to
 * one logic method, provided the skill is learnt. Skill and logic point at each other, so creating
 * or copying a logic must always set its skill pointer.
 */
#include "magic/skills/skill.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "foundation/files/file_names.h"
#include "foundation/formats/key_table.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_image.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "world/location/location.h"

namespace {

// The order is part of the program: an id is the index plus 1, and the logic classes pass such ids
// as plain numbers. Inserting a name in the middle would shift the ids after it.
constexpr const char* kSkillNames[31] = {
    "BRAVE_LOOK",        "DARING_COMMAND", "SACRIFICE",      "POISON_KNOWLEDGE", "REBUKE_HIT",
    "STRONG_HIT",        "FAITH_LIGHT",    "FINISH_HIT",     "SWIRL_OF_DEAD",    "PUNCTURE",
    "ENERGY_CONCENTRATION", "STAMINA",     "PRUDENT_COMMAND", "CAMOUFLAGE",      "THICK_AIR",
    "INTIMIDATE",        "IMPRISON",       "RESIST_MAGIC",   "HEAL_FRIEND",      "SHAKE",
    "DODGE",             "DIVINE_PUNISHMENT", "HAPPINESS",   "REDUCE_RESIST1",   "REDUCE_RESIST2",
    "REDUCE_RESIST3",    "MANA_REGENERATION", "SPEED",       "CARE_VIRTUE",      "STEADFAST_FAITH",
    "GIFT",
};
const KeyTableRegistration kSkillNamesRegistered("skill kind", "*.skill gui/*",
    std::vector<std::string_view>(std::begin(kSkillNames), std::end(kSkillNames)));

// The keys of a skill's file and the words they take.
constexpr auto kSkillKeys = MakeKeyTable("skill", "*.skill", "type", "img", "on", "ton", "toff", "fx", "level",
    "maxLevel", "require", "requireLevel", "group", "name");
const KeyTableRegistration kSkillKeysRegistered(kSkillKeys);
// The effect lists a skill starts, by whom they play on.
constexpr auto kSkillFxLists = MakeKeyTable("skill effect list", "*.skill", "OWNER", "ACTOR", "ENEMY", "WEAPON");
const KeyTableRegistration kSkillFxListsRegistered(kSkillFxLists);
// The groups a skill belongs to, as skills and the skill windows name them.
constexpr auto kSkillGroups = MakeKeyTable("skill group", "*.skill gui/*", "OFFENSIVE", "DEFENSIVE");
const KeyTableRegistration kSkillGroupsRegistered(kSkillGroups);

// The name used for every "SKILL" effect: all active skills share it, so activating one stops the
// others' owner effects.
constexpr const char* kSkillFxName = "SKILL";

// The key is the prefix followed by the ident: "skill." and an ident of "dodge" look up
// "skill.dodge".
const char* SkillText(const char* format, const std::string& ident) {
    return localStrings.Get((format + ident).c_str(), true);
}

// Level 0 means the skill exists but has not been learnt, so its hooks stay silent.
bool Learnt(const Skill* skill) { return skill && skill->logic && skill->level > 0; }

}  // namespace

int32_t SkillIdFromName(const char* word) {
    if (!word) return -1;
    // The comparison is case-sensitive. Ids start at 1, which lets callers treat 0 and -1 alike as
    // no skill.
    for (int32_t i = 0; i < 31; ++i)
        if (std::strcmp(word, kSkillNames[i]) == 0) return i + 1;
    return -1;
}

int32_t SkillTargetFromName(const char* word) {
    if (IsKey(word, kSkillFxLists("OWNER"))) return Skill::kFxOwner;
    if (IsKey(word, kSkillFxLists("ACTOR"))) return Skill::kFxActor;
    if (IsKey(word, kSkillFxLists("ENEMY"))) return Skill::kFxEnemy;
    if (IsKey(word, kSkillFxLists("WEAPON"))) return Skill::kFxWeapon;
    return -1;
}

uint8_t SkillGroupFromName(const char* word) {
    if (IsKey(word, kSkillGroups("OFFENSIVE"))) return kSkillGroupOffensive;
    if (IsKey(word, kSkillGroups("DEFENSIVE"))) return kSkillGroupDefensive;
    return kSkillGroupOther;
}

Skill::Skill() = default;
Skill::~Skill() = default;

// --- Definition ---

bool Skill::LoadFile(const char* path) {
    if (!path) return false;
    Parcon parcon;
    if (!parcon.Load(path, false) || !parcon.root) return false;
    ParconCursor root(parcon.root);
    ReadKeys(root);
    // A missing or unknown "type" leaves no logic, and this is where such a file is refused.
    if (!logic) return false;
    // Waits until the keys are read, and comes before the text lookups because they are built from
    // the ident.
    if (ident.empty()) ident = FileNameOfPath(path, false);
    // A "name" key in the file wins over the text found by ident.
    if (name.empty()) {
        const char* nameText = SkillText("skill.", ident);
        name = nameText ? nameText : "";
        description = SkillText("skillDescr.", ident);
    }
    return true;
}

void Skill::ReadKeys(ParconCursor& root) {
    while (root.Next()) {
        ParconList* key = root.CurrentList();
        if (!key || key->Count() == 0) continue;
        ParconCursor keyList(key);
        // The result is dropped, so an unknown key is skipped and does not fail the load.
        ReadKey(keyList);
    }
}

bool Skill::ReadKey(ParconCursor& keyList) {
    const char* key = keyList.list ? keyList.list->Name() : nullptr;
    if (IsKey(key, kSkillKeys("type"))) {
        id = SkillIdFromName(keyList.NextString(true, nullptr));
        if (id > 0) {
            logic = CreateSkillLogic(id);
            if (logic) {
                // Must come before the logic reads its keys, because the logic writes its hook
                // mask and target into this skill through the pointer.
                logic->skill = this;
                logic->ReadKeys(keyList);
            }
        }
        // The key counts as handled even if its word is unknown; LoadFile notices the missing
        // logic.
        return true;
    }
    if (IsKey(key, kSkillKeys("img"))) {
        auto picture = std::make_unique<GUIImage>();
        picture->Load(keyList, nullptr);
        // Placed at its own position and size. Read without a window, it is fitted to the holder
        // window's reference screen, the one a picture without a window is made for.
        const GUIWindow& holder = guiManager.holderWindow;
        picture->SetRect(picture->x, picture->y, picture->width, picture->height, holder.referenceWidth,
                         holder.referenceHeight);
        picture->SetScreenSize(guiManager.screenWidth, guiManager.screenHeight, nullptr);
        // A reference into the picture, so it must not be read after the picture has been moved;
        // the else-if chain moves it at most once.
        const std::string& role = picture->name;
        // A picture without a name counts as "on". One with an unknown name finds no slot and is
        // freed at the end of this block.
        if (role.empty() || role == kSkillKeys("on")) SetPicture(0, std::move(picture));
        else if (role == kSkillKeys("ton")) SetPicture(1, std::move(picture));
        else if (role == kSkillKeys("toff")) SetPicture(2, std::move(picture));
        return true;
    }
    if (IsKey(key, kSkillKeys("fx"))) {
        const int32_t list = SkillTargetFromName(keyList.NextString(true, nullptr));
        // The first word chose the list; the attachments are read from what follows it. An unknown
        // word drops the whole key.
        if (list >= 0) FxAttachment::ParseList(keyList, fx[list], nullptr, 0);
        return true;
    }
    if (IsKey(key, kSkillKeys("level"))) {
        // Stored in 8 bits, as maxLevel is, so levels have to stay within 127.
        level = static_cast<int8_t>(keyList.NextInt(true, 0));
        return true;
    }
    if (IsKey(key, kSkillKeys("maxLevel"))) {
        maxLevel = static_cast<int8_t>(keyList.NextInt(true, 0));
        return true;
    }
    if (IsKey(key, kSkillKeys("require"))) {
        // The name must be read before the level, as the cursor moves on with each read. An
        // unknown name is stored as -1.
        requiredSkill = static_cast<int8_t>(SkillIdFromName(keyList.NextString(true, nullptr)));
        requiredSkillLevel = static_cast<int8_t>(keyList.NextInt(true, 0));
        return true;
    }
    if (IsKey(key, kSkillKeys("requireLevel"))) {
        requireLevel.Load(keyList);
        return true;
    }
    if (IsKey(key, kSkillKeys("group"))) {
        group = SkillGroupFromName(keyList.NextString(true, nullptr));
        return true;
    }
    if (IsKey(key, kSkillKeys("name"))) {
        // The file gives the key of a localised text, not the text itself.
        const char* text = localStrings.Get(keyList.NextString(true, nullptr), true);
        name = text ? text : "";
        return true;
    }
    return false;
}

void Skill::SetPicture(int32_t role, std::unique_ptr<GUIImage> picture) {
    if (role < 0 || role > 2) return;
    // shownIcon borrows one of these pictures, so it is cleared before the assignment below frees
    // the old one.
    if (shownIcon == images[role].get()) shownIcon = nullptr;
    images[role] = std::move(picture);
}

Skill* Skill::Clone() const {
    // The caller owns the returned skill.
    auto* copy = new Skill;
    copy->CopyFrom(*this);
    return copy;
}

void Skill::CopyFrom(const Skill& other) {
    // Copying onto itself would empty the effect lists before they could be read.
    if (&other == this) return;
    id = other.id;
    logic = other.logic ? other.logic->Clone() : nullptr;
    // The cloned logic has to work on this skill's level and owner, not on those of the source.
    if (logic) logic->skill = this;
    // A copy reads no file, so the flags and target that the logic wrote while loading are carried
    // over here.
    flags = other.flags;
    target = other.target;
    group = other.group;
    level = other.level;
    maxLevel = other.maxLevel;
    requiredSkill = other.requiredSkill;
    requiredSkillLevel = other.requiredSkillLevel;
    requireLevel = other.requireLevel;
    ident = other.ident;
    name = other.name;
    description = other.description;
    // The old pictures are replaced below, so no icon is shown until ResetIcon picks one. The
    // owner is not copied either.
    shownIcon = nullptr;
    for (int i = 0; i < 3; ++i) images[i] = other.images[i] ? other.images[i]->Clone() : nullptr;
    for (int i = 0; i < 4; ++i) {
        fx[i].clear();
        FxAttachment::CopyList(fx[i], other.fx[i], nullptr);
    }
}

// --- Level and activation ---

bool Skill::IsActive() const {
    if (!owner) return false;
    // Compares addresses, so a clone of an active skill is not active itself.
    for (const Skill* slot : owner->activeSkills)
        if (slot == this) return true;
    return false;
}

void Skill::SetLevel(int32_t newLevel) {
    // Levels below 1 are ignored, so a learnt skill cannot be unlearnt this way.
    if (newLevel < 1) return;
    if (newLevel > maxLevel) newLevel = maxLevel;
    // Tested after the cap: with a maxLevel of 5 and level 5, asking for 9 becomes 5 and ends here
    // without telling the logic.
    if (newLevel == level) return;
    level = static_cast<int8_t>(newLevel);
    if (!logic) return;
    if (IsActive()) {
        // Restarts only the logic, so that it works with the new level, and leaves the owner's
        // effects playing. The new level is already set when Deactivate runs.
        logic->Deactivate();
        logic->Activate();
    }
    logic->LevelChanged();
}

void Skill::Activate() {
    if (!owner) return;
    owner->StopFxByName(kSkillFxName);
    std::vector<FxAttachment*> definitions;
    for (const auto& definition : fx[kFxOwner]) definitions.push_back(definition.get());
    if (!definitions.empty())
        owner->DynamicObject::StartFxList(definitions, kSkillFxName, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
    // The logic is activated even when the skill has no owner effects.
    if (logic) logic->Activate();
}

void Skill::Deactivate() {
    if (!owner) return;
    // Because the name is shared, this also ends the owner effects of another active skill.
    owner->StopFxByName(kSkillFxName);
    if (logic) logic->Deactivate();
}

bool Skill::MatchesTarget(Actor* hero, DynamicObject* object) const {
    Actor* actor = object ? AsActor(object) : nullptr;
    switch (target) {
        case 1: return actor && actor == hero;
        case 2:
            // A follower is an actor whose AI controller names the hero as commander. The hero
            // himself and actors that have him as master do not count.
            return actor && hero && actor != hero && actor->master != hero && actor->aiController &&
                   actor->aiController->commanderId == hero->id;
        // An enemy must be hostile to the hero, and the logic may still turn it down.
        case 3: return actor && hero && hero->IsHostileTo(actor) && (!logic || logic->AcceptsEnemy(hero, actor));
        default: return true;
    }
}

// --- Hook points ---

HookedSkills::HookedSkills(Actor* owner, uint32_t hookKinds, DynamicObject* actor) {
    // The count is held to the size of the scratch array, so a loop up to count stays inside it.
    if (owner) count = std::clamp(owner->CollectSkills(skills, hookKinds, actor), 0, kSkillScratchSize);
}

HookedSkills HookedSkills::OfHero(Location* location, uint32_t hookKinds, DynamicObject* actor) {
    HookedSkills hooked;
    if (location) hooked.count = std::clamp(location->ForwardToHero(hooked.skills, hookKinds, actor), 0, kSkillScratchSize);
    return hooked;
}

// --- Forwarders ---

bool Skill::CallAttackStartHook(Skill* skill, Actor* actor, Actor* target, bool* attackFlag, bool* swirl) {
    // Learnt is tested first, so the logic is not touched on a null or unlearnt skill, and the
    // answer is then false.
    return Learnt(skill) && skill->logic->OnAttackStart(actor, target, attackFlag, swirl);
}

bool Skill::CallAttackHook(Skill* skill, Actor* actor, float* speed) {
    return Learnt(skill) && skill->logic->ModifyAttackSpeed(actor, speed);
}

bool Skill::CallHoldHook(Skill* skill, Actor* actor, int32_t escapeKind) {
    return Learnt(skill) && skill->logic->HoldsInPlace(actor, escapeKind);
}

bool Skill::CallRegenerationHookA(Skill* skill, float* value) {
    return Learnt(skill) && skill->logic->BeliefRecovery(value);
}

bool Skill::CallAttackDamageHook(Skill* skill, Actor* actor, Actor* target, float* base, float factor,
                                 float* dayFactor) {
    return Learnt(skill) && skill->logic->ModifyAttackDamage(actor, target, base, factor, dayFactor);
}

void Skill::CallOnHitHook(Skill* skill, Actor* actor, DynamicObject* target, int32_t hitCounter) {
    if (Learnt(skill)) skill->logic->OnHitLanded(actor, target, hitCounter);
}

void Skill::CallDropHook(Skill* skill, Item* item) {
    if (Learnt(skill)) skill->logic->OnItemDropped(item);
}

bool Skill::CallRegenerationHookB(Skill* skill, float* delta) {
    return Learnt(skill) && skill->logic->ModifyStaminaDrain(delta);
}

bool Skill::CallDamageTakenHook(Skill* skill, Actor* actor, DynamicObject* attacker, uint32_t damageFlags,
                                float* damage, float* resist) {
    // Unlike the neighbouring hooks this answers true for an unlearnt skill, because true means
    // the damage goes on; false would end the blow as a dodge does.
    return !Learnt(skill) || skill->logic->OnDamageTaken(actor, attacker, damageFlags, damage, resist);
}

bool Skill::CallResistanceHook(Skill* skill, Actor* actor, int32_t index, int32_t* resist) {
    // As with damage taken, an unlearnt skill answers true and leaves the resistance alone.
    return !Learnt(skill) || skill->logic->ModifyResistance(actor, index, resist);
}

bool Skill::CallActorUpdateHook(Skill* skill, Actor* actor) {
    return Learnt(skill) && skill->logic->OnFriendUpdate(actor);
}

bool Skill::CallAiEventHook(Skill* skill, float* timeLimit) {
    return Learnt(skill) && skill->logic->ModifyPursuitTime(timeLimit);
}

bool Skill::CallAiThinkHook(Skill* skill, float* range) {
    return Learnt(skill) && skill->logic->ModifyLookRange(range);
}

void Skill::CallMagicMissileHook(Skill* skill, Missile* missile, Spell* spell) {
    if (Learnt(skill)) skill->logic->OnMagicMissile(missile, spell);
}

bool Skill::CallRegenerationHookC(Skill* skill, float* value) {
    return Learnt(skill) && skill->logic->ManaRecovery(value);
}

void Skill::CallMissileCreatedHook(Skill* skill, Missile* missile) {
    if (Learnt(skill)) skill->logic->OnMissileCreated(missile);
}

void Skill::CallHeroFieldHook(Skill* skill, int16_t* bonuses) {
    if (Learnt(skill)) skill->logic->RequirementReduction(bonuses);
}

bool Skill::CallWearHook(Skill* skill, float* wear) { return Learnt(skill) && skill->logic->ModifyWear(wear); }

bool Skill::CallFactorHook(Skill* skill, float* factor) {
    return Learnt(skill) && skill->logic->ModifySpeed(factor);
}

// --- Skill window ---

void Skill::Describe(GUIMemo* memo, int32_t atLevel, uint32_t colour) const {
    if (logic) logic->Describe(memo, atLevel, colour);
}

std::string Skill::Describe(int32_t atLevel) const {
    // A temporary memo collects the lines, so the text needs no window.
    GUIMemo memo;
    Describe(&memo, atLevel, 0);
    std::string text;
    // The line break goes in front of a line once there is text, so two lines "a" and "b" give one
    // break between them and none at the end.
    for (const MemoKeptText& line : memo.keptTexts) text += (text.empty() ? "" : "\n") + line.text;
    return text;
}

// Without an "on" picture this is null, and DrawIcon draws nothing.
void Skill::ResetIcon() { shownIcon = images[0].get(); }

void Skill::DrawIcon() {
    if (shownIcon) shownIcon->Draw(0.0f, 0.0f, 1.0f);
}

void Skill::PlaceIcons(float x, float y) {
    // The hidden pictures move too, so the icon does not jump when another one is shown.
    for (auto& image : images)
        if (image) image->SetPositionRaw(x, y);
}

void Skill::ForEachIcon(int32_t screenWidth, int32_t screenHeight, GUIWindow* window) {
    for (auto& image : images)
        if (image) image->SetScreenSize(screenWidth, screenHeight, window);
}
