#pragma once
// The random generator ("*.rgen"): rain, falling sparks, rising bubbles. At a fixed interval it
// launches one instance of each of its effects at a whole-number offset in a square around itself,
// moves every launched instance straight down (or up) with a sideways wobble, and when one lands on
// the terrain, falls below a floor, rises above a ceiling or finishes, destroys it and may put a hit
// effect in its place. The flying instances belong to the generator and stand in no list and no
// location, so only kinds that draw without one show in flight (a cross, a rect, a shot; a glow
// counts as hidden, a light or flash places no light, a shake shakes nothing); only hit effects go
// into the location's effect list, where they outlive it.

#include <memory>
#include <vector>

#include "fx/core/effect.h"

struct EffectLibraryEntry;
class EffectInstance;
class Location;

class RandomGeneratorEffect : public Effect {
public:
    RandomGeneratorEffect() = default;
    // Destroys the flying instances and gives the library uses back.
    ~RandomGeneratorEffect() override;

    bool ReadKey(ParconCursor& key) override;
    std::unique_ptr<Effect> Clone() const override;
    // The settings and one more use of every library entry; nothing in flight, no timers.
    void CopyFrom(const Effect& other) override;
    // Launches what is due and moves and tests every flying instance. False without an owner
    // location, without parts, and once nothing is in flight (the generator then stops itself).
    bool Update() override;
    void Render(int groupMask, uint32_t colour) override;
    // Flying instances are dragged along, the newest by 0.9 of the move, each older one by 0.9 of
    // the one after it.
    void SetPosition(const Vec3& point) override;
    void Start() override;
    // Ends launching only: the generator keeps running until its last flying instance is gone.
    void Stop() override;
    void Detach(int /*removed*/) override { Stop(); }
    bool IsRunning() override;
    bool IsFading() override;
    // The hit effect's library prototype gets every modifier; bit 2 also rescales the generator.
    void SetModifier(int bit, float value) override;

    std::vector<EffectLibraryEntry*> parts;  // one use held each; "fx" keys that load, in file order
    std::vector<std::unique_ptr<EffectInstance>> flying;  // in the order of launching
    bool generating = false;
    float life = 0.0f;  // seconds of launching; 0 no limit
    float age = 0.0f;
    float interval = 0.0f;
    float timer = -1.0f;  // until the next launch
    float height = 0.0f;  // falling instances start this far above the generator
    float top = 0.0f;     // the ceiling of rising instances
    float radius = 0.0f;  // half-width of the launch square
    float speed = 0.0f;   // units per second
    float flyDiversion = 1.0f;
    bool goUp = false;
    float minY = -1e9f;  // the floor of falling instances, below the generator's height
    EffectLibraryEntry* hitFx = nullptr;  // one use held
    float hitChance = 0.0f;
    float modifier1 = 0.0f;
    float modifier2 = 0.0f;

private:
    void ReleaseEntries();
    void Launch(EffectLibraryEntry* entry);
    // Moves the instance one frame and answers whether it landed (or finished).
    bool Fly(EffectInstance& instance, Location* location, float step);
    void PlaceHit(const Vec3& at, Location* location);
};
