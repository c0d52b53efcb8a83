#pragma once
// The two summoning magic kinds. Each owns one creature (a Demon) made from its definition file when
// the spell loads; a cast places that creature near the aimed point in the caster's location and
// hands it to the caster as its follower, and while it is out the spell cannot be cast again.
//   DEMON  the creature flies from the caster to the point; its life grows with the caster's
//          STRONG_DEMON attribute;
//   DUMMY  the creature appears at the point itself; from its second appearance on it lasts 5 s.
//
// While out the creature is lent to the location (kept by its owner: the location takes it out but
// never deletes it); it comes back free when its time runs out or its master lets it go.
//
// Keys inside the spell's "type" list:
//   DEMON  (demon PATH)
//   DUMMY  (dummy PATH)

#include "foundation/formats/key_table.h"
#include "magic/spells/magic_effect.h"

// The key a summoning names its creature by: DEMON magic's and DUMMY magic's.
inline constexpr auto kSummonKeys = MakeKeyTable("summoning magic", "*.spell", "demon", "dummy");

class Demon;

class SummonMagic : public MagicEffect {
public:
    ~SummonMagic() override;
    void CopyFrom(const MagicEffect& other) override;
    // The spell is aimed at an enemy or a point.
    bool ReadKeys(ParconCursor& list) override;
    // The creature's definition under the kind's key, replacing an earlier creature.
    bool ReadKey(ParconCursor& keyList) override;
    // A creature that is in no location.
    bool CanCast() override;

    Demon* demon = nullptr;  // owned; lent to a location while out

protected:
    explicit SummonMagic(const char* key_) : key(key_) {}
    // The creature at the nearest walkable point to the point, from `from` (none: that point) with
    // the life factor, added to the caster's location and adopted by the caster.
    bool Summon(Actor* caster, GameObject* target, const Vec3* point, bool fromCaster, float lifeFactor,
                float nextLifeTime);

private:
    // Takes a creature that is out from its master and its location, then deletes it.
    void DropDemon();

    const char* key;
};

class DemonMagic : public SummonMagic {
public:
    DemonMagic() : SummonMagic(kSummonKeys("demon")) {}
    std::unique_ptr<MagicEffect> Clone() const override;
    // Turns the caster toward the point.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
};

class DummyMagic : public SummonMagic {
public:
    // Every appearance after the first lasts this long, whatever the definition said.
    static constexpr float kDummyLifeTime = 5.0f;

    DummyMagic() : SummonMagic(kSummonKeys("dummy")) {}
    std::unique_ptr<MagicEffect> Clone() const override;
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
};
