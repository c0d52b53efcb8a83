#pragma once
// WALL: a wall raised at a point on the ground. The wall is a damage field of the location, a row of
// copies of an effect or model laid across the casting direction; a spark emitter and a missile
// emitter may come with it, and the enemies around the point may be driven away at the cast.
//
// Keys inside the spell's "type" list (levelled values as level_scaled_value.h, attachment lists as
// fx_attachment.h):
//   (effect FX PATH [PATH ...]) or (effect MODEL PATH)   the piece copied along the wall
//   (width ...) (dist N) (thick ...) (hp ...) (belief ...) (damage ...) (damageRange ...) (life ...)
//   (time ...) (updateTime ...) (motion ...) (fxs ...) (shotfxs ...) (layer NAME) (sound NAME)
//   (shotGenerator (shotfxs ...) ...)                     a spark emitter with the wall
//   (missileGenerator PATH) or (missileGenerator KEY...)  a missile emitter with the wall
// The away values come only from item magic ("ARAN", "ADIS", "ATIM").

#include <memory>
#include <optional>
#include <string>

#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/spells/magic_effect.h"

class LevelObject;
class Missile;

class WallMagic : public MagicEffect {
public:
    WallMagic();
    ~WallMagic() override;
    std::unique_ptr<MagicEffect> Clone() const override;
    void CopyFrom(const MagicEffect& other) override;
    // The spell is aimed at a point on the walk network.
    bool ReadKeys(ParconCursor& list) override;
    bool ReadKey(ParconCursor& keyList) override;
    // Turns the caster toward the point; the wall rises at the casting animation's event.
    uint8_t Cast(Actor* caster, GameObject* target, const Vec3* point) override;
    // Raises the wall; false only when a field already claims the point.
    bool Execute(Actor* caster, GameObject* target, const Vec3* point) override;
    // Whatever the list: the effects of a DevFx piece take the thickness as their modifier 1.
    void TuneEffects(int listIndex, Effect* effect) override;
    void SetParameter(uint32_t tag, const LevelScaledValue* value) override;
    // Damage per second and time for every code; the slow time only for "imd"; the range (the
    // thickness) only for "fmd", "imd" and "fir".
    float GetParameter(int kind, int level) override;

    uint8_t shotGenerator = 0;
    uint8_t missileGenerator = 0;
    std::unique_ptr<Missile> missile;     // the missile emitter's missile; none
    std::unique_ptr<LevelObject> effect;  // a DevFx or PlacedModel copied along the wall; none
    LevelScaledValue width;
    float spacing = 0.0f;
    LevelScaledValue thickness;
    float thicknessValue = 0.0f;  // at the last reading or casting
    float fxScaleValue = 0.0f;    // the spell's fxScale at the last casting
    std::optional<std::string> layer;  // started on the enemies around the point
    std::optional<std::string> sound;
    LevelScaledValue life, updateTime, damage, damageRange, hitPoints, belief, time, motion;
    FxAttachmentList fxs;      // the wall's and the driven enemies'
    FxAttachmentList shotFxs;  // the sparks'
    LevelScaledValue awayRange, awayDistance, awayTime;

private:
    void ReadEffect(ParconCursor& keyList);
    void ReadMissile(ParconCursor& keyList);
    // Warns, naming the "missileGenerator" key's file and line, when updateTime is not above 0 at a
    // level of the spell; cursor: the spell's key lists.
    void WarnOfMissingPeriod(ParconCursor cursor) const;
};
