#pragma once
// Stand-in for the level scaling until the characters land: the process-wide record of the
// experience a location's enemies are scaled for, its AI profile value and the experience curve.

#include <cstdint>

class DynamicObject;
class DynamicObjectManager;

class AiProfileInstance {
public:
    // The difficulty factor for the experience; 1 until the AI profiles land.
    float DifficultyValue(int32_t experience) const;
    void ResetValue();
};

class LevelScaling {
public:
    // Rescales the dynamic objects whose kind shares a bit with the side mask.
    void Update(DynamicObjectManager* objects, uint32_t sideMask);
    // A killed actor's points join the gathered points.
    void AddKill(int32_t actorPoints);
    // Back to experience 0 and no gathered points.
    void Reset();
    // An object placed in the editor joins the scaled objects; nothing to record until the scaling lands.
    void AddObject(DynamicObject* object);
    // The value times the location's scaling factor (stand-in: the factor is 1).
    float Scale(float value) const { return value; }
    // Stand-ins until the scaling lands: the "acto" list of a saved game stays empty and is not read.
    void Write(class ChunkWriter& /*writer*/) const {}
    void Read(struct Chunk* /*list*/) {}

    int32_t experience = 0;
    int32_t gatheredPoints = 0;
    AiProfileInstance aiProfile;
};

extern LevelScaling levelScaling;
