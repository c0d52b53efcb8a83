#pragma once
// A missile generator: an invisible emitter between two points that, once per interval and only
// while its strip is in view, shoots a missile from the first point at the second or at a target;
// the thunder variant shoots lightning bolts and damages its target directly. Owned and saved by
// the location's MissileGeneratorList ("mgen" lists).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/math/vector.h"

class ChunkReader;
class ChunkWriter;
class DynamicObject;
class Location;
class Missile;
class MissileGeneratorList;
struct EffectLibraryEntry;

class MissileGenerator {
public:
    static constexpr int32_t kTypeMissile = 0x5353494D;  // "MISS"
    static constexpr int32_t kTypeThunder = 0x00476854;  // "ThG"
    static constexpr uint32_t kTargetStates = 0xFEECFF3Fu;
    struct Corner {
        float x, z;
    };

    MissileGenerator();
    // Deletes the prototype, the texts and the corners.
    virtual ~MissileGenerator();
    MissileGenerator(const MissileGenerator&) = delete;
    MissileGenerator& operator=(const MissileGenerator&) = delete;

    // One shot; false when the generator is out of view, has nothing to shoot, or picked no one.
    virtual bool Spawn(float elapsedSeconds);
    virtual int32_t TypeTag() { return kTypeMissile; }
    virtual void WriteState(ChunkWriter& writer);
    // Every remaining child through ReadStateKey, then the setup again.
    virtual void ReadState(ChunkReader& reader);
    virtual void ReadStateKey(ChunkReader& reader);
    virtual void SetLocation(Location* newLocation) { location = newLocation; }

    // Nothing without a file; otherwise stores the values, builds the strip and the view box and
    // makes the missile prototype.
    void Setup(const Vec3& from, const Vec3& to, const char* file, float damageValue, float speedValue,
               float missileLifeValue, float scale, float angleValue, int32_t target);
    // The frame step: life and interval; one shot per frame at most. False when the life is over.
    bool Update(float dt);
    // The view test of the strip's box.
    void CollectVisible();
    // Levels lists call it when the generator leaves; nothing refers to a generator.
    void LeaveList() {}

    int32_t id = 0;
    uint8_t fromAction = 0;
    uint8_t visible = 0;
    int32_t visibleStamp = 0;
    MissileGeneratorList* list = nullptr;
    std::vector<Corner> corners;  // the strip along the line: four corners
    Location* location = nullptr;
    float life = 5.0f;
    float elapsed = 0.0f;
    float interval;                // a fraction between 0.1 and 0.3 s when made
    float missileScale = 0.0f;
    uint8_t aimAtActor = 0;
    uint8_t aimByType = 0;
    int32_t targetMask = 16;
    std::optional<std::string> name;
    std::optional<std::string> missileFile;
    uint8_t immortal = 0;
    float boxHalfHeight = 1500.0f;
    Vec3 boxMin = {0.0f, 0.0f, 0.0f}, boxMax = {0.0f, 0.0f, 0.0f};
    Vec3 centre = {0.0f, 0.0f, 0.0f};
    Vec3 point1 = {0.0f, 0.0f, 0.0f};
    Vec3 point2 = {0.0f, 0.0f, 0.0f};
    float damage = 0.0f;
    float range = 0.0f;
    float height = 50.0f;
    float speed = 0.0f;
    float angle = 0.0f;
    float missileLife = 0.0f;
    float spread = 0.0f;
    int32_t targetId = 0;
    std::unique_ptr<Missile> prototype;
    uint8_t removed = 0;  // left the list; deleted when its walk ends

protected:
    // The strip, the centre, the range and the view box of the two points.
    void BuildFootprint(const Vec3& from, const Vec3& to);
    // The object to shoot at in the aiming mode, with its aim point; none when no one qualifies.
    // picked tells whether a random pick found an empty entry (the shot fails).
    DynamicObject* FindTarget(Vec3& aim, bool& failed);
};

class ThunderMissileGenerator : public MissileGenerator {
public:
    ~ThunderMissileGenerator() override;
    bool Spawn(float elapsedSeconds) override;
    int32_t TypeTag() override { return kTypeThunder; }
    void ReadState(ChunkReader& reader) override;
    void Setup(const Vec3& from, const Vec3& to, const char* file, float damageValue, int32_t target);

    EffectLibraryEntry* boltEffect = nullptr;  // one use held; none when the file does not load
    int32_t boltCount = 0;                     // bolts per shot; 0 and 1 give one; not saved
};

// A new generator of the saved type, or none for any other tag.
MissileGenerator* CreateMissileGenerator(int32_t typeTag);
