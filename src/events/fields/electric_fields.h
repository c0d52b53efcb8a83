#pragma once
// Two more field shapes: the electric disc (pieces on a jittered grid around a point, acting inside
// the disc) and the thunder generator (a line whose bolts flash at each tick while it is in view,
// acting inside a strip around the line).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "events/fields/damage_fields.h"
#include "events/fields/field_effect.h"

struct EffectLibraryEntry;

class ElectricField : public FieldEffect {
public:
    // The grid step used when the given one is not a positive number (as for a wall).
    static constexpr float kDefaultSpacing = 10.0f;

    // Whole-unit distance from the centre within the disc.
    bool ContainsPoint(const Vec3& point) override;
    int32_t TypeTag() override;
    void WriteState(ChunkWriter& writer) override;
    // The keys, then the setup again: same extent, new random offsets.
    void ReadState(ChunkReader& reader) override;
    void ReadStateKey(ChunkReader& reader) override;
    void SetLocation(Location* newLocation) override { location = newLocation; }

    // Nothing without a location. Takes a clone of the prototype unless the field has its own
    // (none: stops after the disc values), lays the pieces, restarts the sound, computes the box.
    void Setup(const Vec3& centre, float discRadiusValue, float damageValue, float lifeValue, LevelObject* source,
               float gridSpacing, float noiseValue);

    float discRadius = 0.0f;     // "rad"
    float spacing = 0.0f;        // "dist"
    float noise = 0.0f;          // "nois": largest offset of a piece from its grid point
    float radiusSquared = 0.0f;  // "dsq"
    Location* location = nullptr;

private:
    void LayPieces(float noiseValue);
};

class ThunderGenerator : public FieldEffect {
public:
    using Corner = DamageField::Corner;

    // Gives the bolt effect back to the library.
    ~ThunderGenerator() override;

    void FilterTargets(std::vector<DynamicObject*>& found) override;
    // Life and ticks only: no phases; false in the frame its life reaches 0.
    bool Update(float dt) override;
    // Bolts and the strip's damage, only while in view.
    bool Tick(float t) override;
    bool ContainsPoint(const Vec3& point) override;
    int32_t TypeTag() override;
    void WriteState(ChunkWriter& writer) override;
    void ReadState(ChunkReader& reader) override;
    void ReadStateKey(ChunkReader& reader) override;
    void SetLocation(Location* newLocation) override { location = newLocation; }

    // Nothing without a bolt file. Stores the line and its values, loads the bolt effect (none when
    // it does not load), builds the strip and the box. boltsPerTick 0 gives one.
    void Setup(const Vec3& from, const Vec3& to, const char* file, float stripHalfWidth, float damageValue,
               int32_t boltsPerTick);

    std::vector<Corner> corners;  // the strip around the line
    Location* location = nullptr;
    Vec3 point1 = {0.0f, 0.0f, 0.0f};  // "pos1": bolts start here
    Vec3 point2 = {0.0f, 0.0f, 0.0f};  // "pos2": and end here
    int32_t boltCount = 1;
    float length = 0.0f;
    EffectLibraryEntry* boltEffect = nullptr;  // one use held
    std::optional<std::string> boltFile;       // "fnme"
    float thickness = 10.0f;                   // "thc": half width of the strip
    int32_t savedBoltCount = 1;                // "quan"
};
