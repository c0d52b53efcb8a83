#pragma once
// A creature a summoning spell calls up for a limited time (kind word "DEMON"): it flies in from its
// summoner to a point, lands and fights under its own AI, cannot be hurt while summoned, and when
// its time runs out plays its stop effects, fades out and is released by its master. The summoning
// magic keeps one demon each, asks IsFree, calls Appear, adds it to the location and lets the caster
// adopt it (Actor::AdoptSummoned); the master's UpdateSummoned keeps its time topped up while it
// serves.
//
// Definition keys beside the actor's:
//   (flySpeed F) (demonLifeTime F) (demonHideTime F) (beliefReq F)
//   (fxFly [effect] ...) (fxStop [effect] ...)   effect lists on the demon's model

#include <cstdint>

#include "characters/actor/actor.h"
#include "fx/core/fx_attachment.h"

class Demon : public Actor {
public:
    // The action state of the flight to the landing point.
    static constexpr uint32_t kActionDemonFlight = 0x1000000u;

    Demon();

    // --- Overrides of the bases ---
    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "DEMON"; }
    // The actor's copy, then flySpeed, the two times, beliefReq and both effect lists.
    void CopyFrom(const DynamicObject& other) override;
    bool ReadDefinition(ParconCursor& cursor) override;
    // The life countdown, then the actor's.
    void Animate() override;
    void AnimateOffScreen() override;
    // Ends the flight once it has covered the distance to its end point.
    bool FollowFlight() override;
    // Lands on the ground at the flight's end (where it stands without a flight), idle, AI back.
    bool EndFlight() override;
    // The actor's, then demon mode off and its own AI back.
    void OnRemovedFromLocation() override;
    using Actor::TakeDamage;
    // The actor's pipeline with the amount 0 while summoned: the hit reactions still run.
    float TakeDamage(const DamageHit& hit) override;
    bool IsLabelShown() override;
    // "dMod" after the actor's chunks, only while summoned.
    void SaveState(ChunkWriter& writer) override;
    bool LoadStateChunk(ChunkReader& reader) override;

    // --- Summoning ---
    // In no location: free for the next summoning.
    bool IsFree() const { return id == 0; }
    // Flies from `from` to `to` at flySpeed and serves lifeFactor x demonLifeTime seconds after it has
    // landed; the target is not used. False (nothing changes) while it is in a location. A flight
    // that cannot start (flySpeed not above 0) lands it at `to` at once.
    bool Appear(const Vec3& from, const Vec3& to, DynamicObject* target, float lifeFactor);
    // Lets the demon go: its master drops it (and the spell bound to it), it becomes opaque and its
    // own AI attacks, follows and wanders no more. Without a master its life no longer counts down.
    void Free();

    float demonLifeTime = 10.0f;   // seconds a summoning lasts at life factor 1
    float remainingLife = 0.0f;    // counts down while it has a master and does not fly
    float demonHideTime = 0.5f;    // seconds of the fade-out after the time has run out
    float flySpeed = 100.0f;
    FxAttachmentList fxFly;        // started as it appears, stopped at its next animation change
    FxAttachmentList fxStop;       // started when its time has run out
    uint8_t demonMode = 0;         // from Appear until it leaves its location
    float beliefReq = 0.0f;        // stored only

private:
    // One frame of the life countdown: stop effects, fade, then the master's release.
    void CountDownLife();
};

// The object as a demon (class bit 0x80), else null.
Demon* AsDemon(GameObject* object);
