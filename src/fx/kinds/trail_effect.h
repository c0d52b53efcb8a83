#pragma once
// The trail ("*.trail"): the path its position has travelled while it runs. Every move adds points;
// each point ages from its birth to 1 over the point life and then goes with every older point.
// Drawn as PARTICLE (camera-facing billboards a fixed distance apart), CROSS (two crossed ribbons
// through the points) or PIPE (a closed tube of rings around the path); colour, and the size of
// billboards and of rings built later, go from a first to a second value with a point's age.
//
// A trail on an effect instance bound to an object never ends by itself; any other ends at the
// first update that finds no points left.

#include <deque>
#include <optional>
#include <vector>

#include "fx/core/effect.h"
#include "fx/core/effect_colour.h"
#include "fx/core/texture_frames.h"

struct TrailPoint {
    Vec3 position;
    std::vector<Vec3> ring;  // ringSize vertices around the point; none for PARTICLE
    float age = 0.0f;        // 0 at birth or later; the point goes at 1
    // Texture v: with moveV 0 the distance along the trail / dist, summed from the oldest point;
    // otherwise the length of the segment to the next older point / dist.
    float v = 0.0f;
};

class TrailEffect : public Effect {
public:
    static constexpr uint16_t kRenderGroups = 8;
    enum : uint8_t { kNone = 0, kParticle = 1, kCross = 2, kPipe = 4 };
    // A draw takes ringSize x points vertices with 16-bit indices; the oldest points go first when
    // a new one would pass this.
    static constexpr int kMaxVertices = 65535;
    // A long jump of a PARTICLE trail makes at most this many points (the newest ones): a teleport,
    // or a dist near 0, would otherwise make millions of points in one move and exhaust memory.
    static constexpr int kMaxNewPoints = 4096;
    // The spacing that stands in for a dist of 0, which would make points without end.
    static constexpr float kSmallestDist = 0.001f;

    TrailEffect() { renderGroups = kRenderGroups; }

    bool ReadKey(ParconCursor& key) override;
    // Turns a point life read in this pass into the ageing rate.
    void AfterLoad() override;
    std::unique_ptr<Effect> Clone() const override;
    // Starts with no points, no index list and the texture time at 0.
    void CopyFrom(const Effect& other) override;
    bool Update() override;
    void Render(int groupMask, uint32_t colour) override;
    // Emits while running (from the point given, without addY); otherwise only remembers it.
    void SetPosition(const Vec3& point) override;
    // The scale (bit 2): sizes, spacing, turn and random offset times the value, points living
    // value times longer; repeated values compound. Every value applies and is stored, 0 and below
    // too (a 0 keeps a small spacing and the ageing rate it had).
    void SetModifier(int bit, float value) override;

    // The ring of n vertices of radius r around the point, perpendicular to dir.
    static void BuildRing(TrailPoint& point, int n, Vec3 dir, float r);
    void SetPointCount(int n);
    // The index list for n points, written only for new segments and cut back only when 8 or more
    // points too long.
    void BuildIndices(int n);
    void SetRingSize(int n);
    // Indices per segment: 12 for CROSS, 6 x ringSize for PIPE, none otherwise.
    int IndicesPerSegment() const;

    std::deque<TrailPoint> points;  // newest first
    int pointCount = 0;
    std::vector<uint16_t> indices;
    int indexedPoints = 0;  // the point count the index list was written for
    std::vector<float> u;   // texture u of each ring vertex: i / ringSize
    uint8_t type = kParticle;
    TextureFrames textures;
    float ageRate = 1.0f;  // 1 / point life per second; 0: points never age
    float textureTime = 0.0f;
    float randPos = 0.0f;
    uint8_t ringSize = 0;  // 4 for CROSS; for PIPE the count's low byte, 3 without one or below 3
    uint8_t moveV = 0;     // 0: texture fixed to the path; 1, 2: to the head (2 also cuts at one length)
    uint8_t additive = 0;
    float size = 10.0f;
    float sizeDelta = 0.0f;  // end size - size
    float dist = 10.0f;      // PARTICLE spacing; texture length along CROSS and PIPE
    float rot = 0.0f;        // billboard turn per unit of age, radians
    EffectColour colour1 = OpaqueWhite();
    EffectColour colour2 = OpaqueWhite();
    Vec3 lastPos = {0.0f, 0.0f, 0.0f};

private:
    static EffectColour OpaqueWhite();
    void ClearPoints();
    void EmitParticles(const Vec3& point);
    void EmitRingPoint(const Vec3& point);
    float SizeAt(float age) const { return sizeDelta != 0.0f ? size + sizeDelta * age : size; }
    void DrawParticles();
    void DrawMesh();

    std::optional<float> pointLifeRead;  // "pointLife" of the pass being read
};

// "PARTICLE" 1, "CROSS" 2, "PIPE" 4, any other word 0.
uint8_t TrailTypeFromName(const char* word);
