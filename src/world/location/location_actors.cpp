// Deaths, living counts and the hero's start experience.

#include <cmath>
#include <strings.h>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/companions/hero.h"
#include "characters/ai/level_scaling.h"
#include "game/session/game_config.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "magic/skills/skill.h"
#include "world/location/location.h"

namespace {

constexpr uint32_t kUncountedKind = 0x20000;
constexpr float kWitnessRadius = 200.0f;
constexpr float kWitnessBand = 150.0f;

// The hero's windows that make no sense once it is dead. The equipment window takes its name from
// its definition ("inventory" in the demo), the quest log is "quests" and the books the HUD opens are
// "magics" and "skills"; the short names stay for a designer's windows called so.
constexpr const char* kHeroWindows[] = {"inv",   "char",      "log",    "magic", "skill",
                                        "inventory", "quests", "magics", "skills"};

struct HeroStart {
    const char* codeName;
    int32_t attributes[4];
    int mainSlot;  // the attribute that gets the spent points
};

// Each hero puts the points it spent at level-up into its main attribute.
constexpr HeroStart kHeroStarts[] = {
    {"veltor", {15, 20, 35, 20}, 2},
    {"kesh", {35, 20, 10, 25}, 0},
    {"mirel", {20, 35, 15, 20}, 1},
};

}  // namespace

void Location::OnActorDied(GameObject* object, bool quiet) {
    auto* dead = dynamic_cast<DynamicObject*>(object);
    if (!dead || !(dead->kindMask & DynamicObject::kKindActor)) return;
    Actor* heroActor = HeroActor();
    if (heroActor && !heroActor->IsDead() && CountLivingActors(DynamicObject::kEnemySides) == 0) {
        ShowTimedText("msg.killAll", true, false, readMin);
        heroActor->freePoints += 1;
    }
    if (heroActor && object == heroActor)
        for (const char* name : kHeroWindows) guiManager.ShowWindowByName(name, false, 0, false);
    Vec3 position = {0.0f, 0.0f, 0.0f};
    dead->GetPosition(position);
    std::vector<DynamicObject*> witnesses;
    dynamicObjects->FindInRadius(position, kWitnessRadius, kWitnessBand, DynamicObject::kKindActor, DynamicObject::kLivingActionStates, &witnesses,
                                 dead, nullptr, true);
    for (DynamicObject* witness : witnesses)
        if (Actor* actor = AsActor(witness)) actor->NotifyActorDied(object);
    if (quiet) return;
    levelScaling.AddKill(AsActor(dead));
}

int32_t Location::CountLivingActors(uint32_t mask) const {
    int32_t count = 0;
    for (DynamicObject* object : dynamicObjects->objects) {
        const uint32_t kind = object->kindMask;
        if (!(kind & DynamicObject::kKindActor) || !(kind & mask) || (kind & kUncountedKind)) continue;
        if (object->state == 3 || object->disabled || !object->queryable) continue;  // switched off or invisible
        Actor* actor = AsActor(object);
        if (actor && actor->IsDead()) continue;
        ++count;
    }
    return count;
}

void Location::SetStartExperience(int32_t experience) {
    for (DynamicObject* object : dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (actor && (actor->hasCharacterSheet || actor->points != 0)) {
            actor->points = 0;
            actor->level = 0;
        }
    }
    if (Actor* heroActor = HeroActor()) {
        // The level and its bounds on the hero's own curve, on which every later gain and a load of
        // the game reckon its level: on the configured curve a hero with a curve of its own would
        // change level at its first gain or load without having earned it.
        const auto level = static_cast<float>(heroActor->LevelForExperience(experience));
        const int32_t whole = static_cast<int32_t>(level);
        heroActor->level = whole;
        heroActor->experience = experience;
        heroActor->levelStartExperience = heroActor->ExperienceForLevel(static_cast<float>(whole - 1));
        heroActor->nextLevelExperience = heroActor->ExperienceForLevel(static_cast<float>(whole));
        const int32_t earned = static_cast<int32_t>((level - 1.0f) * 5.0f);
        const int32_t spent = static_cast<int32_t>(static_cast<float>(earned) * 0.6f);
        heroActor->freePoints = earned - spent;
        const HeroStart* start = nullptr;
        for (const HeroStart& candidate : kHeroStarts)
            if (strcasecmp(heroActor->baseName.c_str(), candidate.codeName) == 0)  // the definition's name
                start = &candidate;
        if (start) {
            for (int i = 0; i < 4; ++i) heroActor->baseAttributes[i] = start->attributes[i];
            heroActor->baseAttributes[start->mainSlot] += spent;
        } else {
            for (int16_t& attribute : heroActor->baseAttributes) attribute = 15;
            heroActor->freePoints += spent + 30;
        }
        heroActor->newCharacter = 1;
        heroActor->RecomputeStats();
        heroActor->RecomputeLevelStats();
        heroActor->gold = static_cast<int32_t>((level - 1.0f) * 1000.0f + 1500.0f);
        if (Hero* hero = AsHeroClass(heroActor)) {
            hero->freeSkillPoints = static_cast<int32_t>(level - 1.0f);
            for (Skill* skill : hero->skills) skill->level = 0;
        }
        if (heroActor->maxBelief != 0.0f) {
            heroActor->maxBelief = std::round(level * 5.0f + 25.0f);
            heroActor->belief = heroActor->maxBelief;
        }
    }
    levelScaling.Reset();
    levelScaling.scaledExperience = experience;
    levelScaling.Update(dynamicObjects, DynamicObject::kEnemySides);
    if (balance) {
        levelScaling.SetCheckpoint();
        experienceBasis = experience;
    }
    RollItemTables();
    // The hooks may add or remove objects: one removed before its turn reads null.
    const std::vector<WeakRef<DynamicObject>> objects(dynamicObjects->objects.begin(), dynamicObjects->objects.end());
    for (size_t i = objects.size(); i-- > 0;) {
        if (DynamicObject* object = objects[i]) object->OnLocationPrepare();
        if (DynamicObject* object = objects[i]) object->OnLocationEntered();
    }
}
