#pragma once
// The AI of a non-player actor: its parameters (the definition's AI block, overwritten by the actor's
// profile), the think step that picks whom to attack and when, and the behaviour list it drives. The
// actor owns one controller and points its active reference at it; clearing that reference switches
// the AI off.
//
//   auto* ai = new AiController();
//   if (ai->LoadFile("data\\ai\\goblin.ai")) actor->aiController = actor->ownAiController = ai;
//   ai->Update(seconds);  // from Actor::Update, every frame

#include <cstdint>
#include <memory>

#include "foundation/math/vector.h"

class Actor;
class Building;
class BuildingLevel;
class BehaviourCommandList;
class ChunkWriter;
class DynamicObject;
class GameObject;
class ParconCursor;
class Spell;
struct BuildingPlace;
struct Chunk;

// True when the building levels keep the searcher from seeing the candidate.
bool AiIsSeparated(const BuildingPlace& searcher, const BuildingPlace& candidate);

class AiController {
public:
    // Action-state bits the controller reads.
    static constexpr uint32_t kStateIdle = 0x1, kStateApproaching = 0x20, kStateBored = 0x800,
                              kStateLurking = 0x2000, kStateScripted = 0x8000;
    static constexpr uint32_t kDeadOrDying = 0x011300C0u, kBusy = 0x028F0738u, kCandidateStates = 0xFEECFF3Fu;
    static constexpr uint32_t kGoodGroup = 0x400C0000u;

    struct Possession {
        int32_t savedEnemySides = 0;
        float timeLeft = 0.0f;
    };

    AiController();
    virtual ~AiController();
    AiController(const AiController&) = delete;
    AiController& operator=(const AiController&) = delete;

    // One definition key; false for a key it does not know.
    virtual bool ReadKey(ParconCursor& item);
    // Every key of a Parcon file's root list; false when the file cannot be parsed.
    bool LoadFile(const char* path);
    // Every key list after the cursor (an inline block).
    void ReadKeys(ParconCursor& cursor);
    void ResetWait(float seconds);
    // A controller with the same parameters for another actor; its runtime state starts fresh.
    AiController* Clone(Actor* newOwner) const;

    void Update(float seconds);
    void Think(float seconds);
    // Attacks the target (through the actor's weapon choice and line of fire); false when nothing
    // was started. outOfReach (may be null) is set when the target cannot be reached.
    bool Engage(DynamicObject* target, bool keepDistance, bool noDamage, bool* outOfReach = nullptr);
    // The enemy the search would engage now; null for none.
    DynamicObject* FindEnemy(bool reduced);

    // Takes the list (null: none), deleting the one before.
    void SetBehaviour(BehaviourCommandList* list);
    void DropBehaviour() { SetBehaviour(nullptr); }
    void SetOff(bool on) { off = on ? 0 : 1; }

    void Save(ChunkWriter& writer) const;
    void Load(Chunk* list);

    // --- Reactions to what happens to the actor and around it (ai_reactions.cpp) ---
    // Refused while off, the AI is off globally or the actor is dead or dying; each asks the hero's
    // hold skills first.
    void OnDamaged(GameObject* attacker, float damage);
    bool TryDamageBack(GameObject* attacker, float damage);
    void OnActorDied(GameObject* dead);
    // True when a hit-back or minimum-distance step started.
    bool OnAttackFinished();
    bool OnRecoilFinished();
    void OnAttackStarted(float distance);
    void OnChaseStep(float distance);
    void OnApproachStarted(GameObject* target);
    // What the AI follows a target for (bits of the follow order): to raise it from the dead, or
    // to fight it once a clear line to it is found.
    static constexpr int32_t kApproachToRaise = 0x800, kApproachToEngage = 0x10000;
    void OnApproachReached(GameObject* target, int32_t kind);
    bool ResumeHostileTarget();
    // Only while the list runs: the list with the out flag; idle when it started nothing.
    bool RunWhenScripted();
    // A blocked shot: walks toward the target to see it.
    void ApproachLastTarget();
    float AttackPause();
    // The actor's group is the location's active AI group: the group the location's hero leads or
    // follows, whose members keep pace with it while out of sight.
    bool InActiveGroup() const;

    // --- Standing orders (ai_standing_orders.cpp) ---
    // A non-zero chance or distance replaces the controller's; the point is rolled again.
    void SetStay(float distance, int32_t chance);
    void RerollStay() { SetStay(0.0f, 0); }
    void ClearStayPoint() { stayPoint.reset(); }
    bool ReturnToStay();
    void SetCommander(GameObject* object, float distance);
    // The commander when it still exists; a stale id is cleared.
    Actor* Commander();
    bool FollowCommander();
    bool FindCommander();
    bool TryResurrect();
    bool TryResurrectTarget(GameObject* dead);
    // Enemy sides 0: the actor's own sides (it turns on its own).
    void BeginPossession(float duration, uint32_t sides);
    void EndPossession();
    void OnOwnerDeath();

    // Runs the behaviour list (behaviour_interpreter.cpp); out (may be null) is set to 1 when a
    // command started or changed the actor's action.
    bool RunBehaviour(uint8_t* out = nullptr);

    static inline uint8_t wanderPermitted = 1;  // the scripts' AiWalking

    Actor* actor = nullptr;  // not owned
    // Parameters.
    uint32_t enemySides = 0;
    uint8_t ignoreNoEnemy = 0;
    float updateInterval = 0.25f;
    float breakTime = 0.7f, giveUpBreakTime = 1.5f;
    float leaveTime = 5.0f, leaveDistance = 50.0f;
    float hearRadius = 180.0f;
    float minDistance = 0.0f;
    uint16_t minDistanceAngles = 0;  // first angle x 256 + second
    uint8_t minDistanceHits = 0;
    float wanderChance = 0.0f;
    uint8_t backEvents = 0;
    float lurkRadius = 0.0f, lurkTime = 0.0f;
    float sensitivity = 1.0f;
    uint8_t stayChance = 0;
    float stayDistance = 180.0f;
    uint32_t commanderSides = 0;
    float commanderDistance = 0.0f;
    float defenceDistance = 0.0f, defenceOnCommandDistance = 0.0f;
    std::unique_ptr<Spell> resurrectSpell;
    // Runtime state.
    float thinkTime = 0.0f, waitTime = 0.0f, quietTime = 0.0f, chaseTime = 0.0f, chaseLimit = 5.0f;
    uint8_t closeHits = 0;
    int32_t targetId = 0, aggressorId = 0;
    float lastDamage = 0.0f;
    int32_t commanderId = 0;
    int32_t commanderApproach = 35;
    uint8_t constantHelper = 0;
    std::unique_ptr<BehaviourCommandList> behaviour;
    uint8_t off = 0;  // 0 on; 1 off and unhurt; 2 off and mortal
    uint8_t backDisabled = 0;
    float offTime = 0.0f, noReturnTime = 0.0f;
    std::unique_ptr<Vec3> stayPoint;
    std::unique_ptr<Possession> possession;
    uint32_t behaviourGeneration = 0;  // raised whenever the list is replaced or dropped
    uint8_t spinReported = 0;          // the list hit the command bound; reported once per list
};

// What the resurrect spell's magic tells the AI: the chance per think step, the range it casts
// from, where its approach stops and how far it looks for the dead.
struct ResurrectReach {
    float chance = 0.0f, castRange = 0.0f, approachDistance = 0.0f, searchRadius = 0.0f;
};
// False when the spell is no RESURRECT_OTHER spell.
bool ResurrectSpellReach(const Spell* spell, ResurrectReach* out);

// Runs the controller's behaviour list until a command takes time or waits; false without a list,
// while the location's scripts are halted, or when the list waits for a condition.
bool RunBehaviourScript(AiController* controller, uint8_t* out);
// Commands one call runs at most: a list that only jumps back would otherwise never return.
constexpr int kBehaviourCommandBound = 10000;

// The building (a group of kind bit 0x800) whose part the hero stands on, with that part's level
// number and flags (the member link's tag); null for none.
Building* HeroBuildingQuery(GameObject* hero, int32_t* level, int32_t* flags);
// Where the object stands: outside for none.
BuildingPlace ObjectBuildingPlace(const DynamicObject* object);
