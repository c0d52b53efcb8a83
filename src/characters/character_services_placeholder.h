#pragma once
// Stand-ins for the character services whose owners land later: the AI controller and the hero's
// building query.

#include <cstdint>

class Actor;
class Building;
class GameObject;
class ParconCursor;

// The AI controller of an actor. Stand-in until it lands: no profile loads, so actors have none.
class AiController {
public:
    virtual ~AiController() = default;
    // The named profile, or the inline lists after the cursor; false when it cannot be loaded.
    bool Load(const char* /*profileName*/) { return false; }
    bool Read(ParconCursor& /*cursor*/) { return false; }
    // A copy driving the new owner.
    AiController* Clone(Actor* /*owner*/) const { return new AiController(*this); }
    static inline uint8_t wanderPermitted = 1;  // stand-in: the scripts' wander permission (AiWalking), read by the think step
    // The entry points the actor's frame and combat call (stand-ins until the controller lands:
    // nothing takes over, no pause, nothing is remembered).
    void Update(float /*seconds*/) {}
    bool InActiveGroup() const { return false; }  // its group is the location's active AI group
    void OnChaseStep(float /*distance*/) {}
    void OnApproachStarted() {}
    void OnApproachReached(GameObject* /*target*/, int32_t /*kind*/) {}
    void OnAttackStarted() {}
    bool OnAttackFinished() { return false; }
    bool OnRecoilFinished() { return false; }
    bool RunWhenScripted() { return false; }
    bool ResumeHostileTarget() { return false; }
    float AttackPause() { return 0.0f; }
    void ApproachLastTarget() {}
    void RerollStay() {}
    int32_t targetId = 0;
    // Stand-ins until the controller lands: hits and the owner's death are not remembered, no commander.
    void OnDamaged(GameObject* /*attacker*/, float /*damage*/) {}
    void OnOwnerDeath() {}
    Actor* Commander() { return nullptr; }
    uint8_t offMode = 0;   // 1: the owner is immortal
    float offTime = 0.0f;  // seconds the controller stays off (a stun)
};

// The building (a group of kind bit 0x800) whose part the hero stands on, with that part's level
// number and flags; null for none. Stand-in until characters track their ground object: none.
Building* HeroBuildingQuery(GameObject* hero, int32_t* level, int32_t* flags);
