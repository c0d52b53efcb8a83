#pragma once
// A chain of particle emitters read from one particle definition file. Each emitter owns a ring of
// particles and shares a read-only definition with every copy of the emitter it was loaded as, so
// a copy costs only its ring. The first emitter stands for the chain: the operations below act on
// it and on every emitter behind it unless they say otherwise.
//
// Owners get a chain from particleManager (effects) or construct and Load one (scripts), set its
// physics, Start or Enable it (nothing moves before the rings exist), then every frame Update or
// UpdateOriented it and, when drawing, bind the texture on stage 0 and Render. Enable(false) lets
// the particles die out. At the end the owner gives the manager entry back (when there is one) and
// Destroys the chain.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/math/matrix.h"
#include "fx/particles/particle_definition.h"

struct ParticleManagerEntry;

struct ParticleRecord {
    double age = 0.0;  // seconds since emission
    uint8_t alive = 0;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    // Per second in the oriented update; in the direction update the displacement per step.
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
};

class ParticleSystem {
public:
    static constexpr float kNoFloor = -10000000.0f;

    ParticleSystem() = default;
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Replaces the chain by the file's emitters. False when the file cannot be opened (or lies
    // outside the data folders): the system then has an empty definition, no chain, and never shows
    // a particle.
    bool Load(const char* path);
    // Frees the emitters behind, lets go of the definition and the ring, and puts the emit switch
    // (-1) and the physics, opacity and enabled back to their defaults. The manager entry stays.
    void Destroy();
    // A copy of the chain sharing its definitions, without rings or particles; it takes one more use
    // of the manager entry when there is one.
    std::unique_ptr<ParticleSystem> Clone() const;
    // Empties the rings (making them first) and restarts the flow with the emit switch (0 emits
    // nothing). 0 when a ring cannot be made: there is no definition.
    int Start(int emitSwitch);
    // Makes the rings when missing; switching on restarts the flow while the particles stay.
    void Enable(bool on);
    void SetGravity(float value);
    void SetFloor(float height, float impart, float friction);
    void SetBounce(float value);
    // Moves every live particle.
    void Translate(const Vec3& offset);

    // Advance by step seconds, emitting in a cone around direction (the scripts' update; velocities
    // are kept per step) or around the local +y turned by the orientation (the effects' update;
    // velocities per second). Both return the live particles of the chain as they were before the
    // step, so the owner sees the last ones one step after they died.
    int Update(const Vec3& position, const Vec3& direction, const Vec3& up, float step);
    int UpdateOriented(const Vec3& position, const Mat3& orientation, float step);
    // One camera-facing square per live particle, one triangle strip per emitter. colour 0 takes
    // the tracks' colours, any other ARGB value is used as it is; alpha 255 is full, less fades the
    // tracks' alpha; sizeScale multiplies every radius. The caller binds the texture.
    void Render(uint32_t colour, int alpha, float sizeScale);
    // Kept for the scripts: the squares are built by Render.
    void FillBuffer() {}

    std::unique_ptr<ParticleSystem> next;  // the emitter behind this one
    double emittedTime = 0.0;              // seconds: particles are emitted up to here
    double age = 0.0;                      // seconds since Start or Enable(true)
    int32_t emitSwitch = -1;               // 0: emit nothing
    float gravity = 0.0f;
    float floorHeight = kNoFloor;
    float impartFactor = 0.0f;   // share of the vertical speed turned horizontal on landing
    float floorFriction = 1.0f;  // factor on the horizontal speed on landing
    float bounce = 0.0f;         // factor on the reversed vertical speed on landing; 0 none
    int32_t liveCount = 0;
    int32_t ringIndex = 0;                 // the slot the next particle takes
    std::vector<ParticleRecord> ring;      // empty until Start or Enable
    std::shared_ptr<const ParticleDefinition> definition;
    float speedScale = 1.0f;
    float opacity = 1.0f;  // factor on the alpha track
    uint8_t enabled = 1;
    ParticleManagerEntry* managerEntry = nullptr;  // the chain holds one use of it

private:
    // Each emitter: the single-emitter steps of the chain operations.
    bool AllocateParticles();
    void StepDirection(const Vec3& position, const Vec3& direction, const Vec3& up, float step);
    void StepOriented(const Vec3& position, const Mat3& orientation, float step);
    void Land(ParticleRecord& particle) const;
    // Emits what the flow track makes due up to the age. aim turns the cone's sines and cosines and
    // the speed into a velocity per second; with perStep it is kept per step instead.
    template <class Aim>
    void Emit(const Vec3& position, float step, bool perStep, Aim aim);
    void RenderEmitter(uint32_t colour, float fade, float sizeScale);
    // The last emitter of the chain and the way back: the emitters behind are stepped first.
    ParticleSystem* Last();

    ParticleSystem* previous_ = nullptr;  // the emitter in front; null for the first
};
