#pragma once
// Two field shapes: the wall (a row of pieces along a line acting inside a four-cornered footprint
// around it; with one piece a square patch), and the growing disc that vanishes at its full radius.

#include <cstdint>
#include <memory>
#include <vector>

#include "events/fields/field_effect.h"
#include "fx/core/fx_attachment.h"

class LevelObject;
class Location;

// A piece whose point lies this far or more above the floor under it is left out.
constexpr float kFieldPieceDropHeight = 30.0f;
// Piece counts come from saved or scripted numbers: more than this are capped.
constexpr int32_t kFieldMaxPieces = 4096;

// The floor under a point: the walk-network level nearest its height, else the terrain height.
float FieldFloorHeight(const Location& location, const Vec3& point);
// The clone of a prototype as a level object; none when it cannot be copied.
std::unique_ptr<LevelObject> CloneFieldPiece(LevelObject& prototype);

class DamageField : public FieldEffect {
public:
    struct Corner {
        float x, z;
    };

    ~DamageField() override = default;

    // Keeps the objects whose ground position lies inside the footprint.
    void FilterTargets(std::vector<DynamicObject*>& found) override;
    // The box and the footprint.
    bool ContainsPoint(const Vec3& point) override;
    void PlayStartAnimation(PlacedModel* piece) override;
    void PlayIdleAnimation(PlacedModel* piece) override;
    void PlayStopAnimation(PlacedModel* piece) override;
    int32_t TypeTag() override;
    void WriteState(ChunkWriter& writer) override;
    // The keys, then the setup again from the saved values and prototype.
    void ReadState(ChunkReader& reader) override;
    void ReadStateKey(ChunkReader& reader) override;

    // Takes a clone of the prototype unless the field has its own (none: stops here), stores the
    // values, lays the pieces and the footprint, restarts the sound and computes the box. layer and
    // fxList are copied when given; damage, moti, heal and effect time only when not 0.
    void Setup(const Vec3& centre, const Vec3& wallDirection, LevelObject* source, float wallLength,
               float pieceSpacing, float footprintHalfWidth, float damageValue, float motiValue, float healValue,
               const FxAttachmentList* effects, const char* layerName, float effectTimeValue, float fxScaleValue);

    Vec3 direction = {1.0f, 0.0f, 0.0f};  // the wall runs across it in the x-z plane ("dir")
    float length = 0.0f;                   // "wdt": length, spacing, half width
    float spacing = 0.0f;
    float halfWidth = 0.0f;
    std::vector<Corner> corners;           // the footprint: four corners, or none
    Location* location = nullptr;          // ground heights; none keeps the computed heights

private:
    void LayPieces();
};

class AreaField : public FieldEffect {
public:
    AreaField() { targetMask = 0x0FF00000; }

    // Grows the disc; false (removed at once, no stop phase) once it passes its full radius.
    bool Update(float dt) override;
    // Whole-unit distance from the centre within the current radius.
    bool ContainsPoint(const Vec3& point) override;

    // Stores the values (those given as 0 are left), copies the layer and the effects, and sets the
    // growth so that the disc reaches maxRadius at the end of its life.
    void Setup(const Vec3& centre, float fullRadius, float lifeValue, float damageValue, float motiValue,
               const FxAttachmentList* effects, const char* layerName, float effectTimeValue, int32_t hitValue);

    float maxRadius = 0.0f;
    float radiusSquared = 0.0f;
    float growthRate = 0.0f;  // radius per second

private:
    void ComputeBox();
};

// Restarts a field's looping sound at its centre (stops the one playing; plays soundFile if set).
void RestartFieldSound(FieldEffect& field);
