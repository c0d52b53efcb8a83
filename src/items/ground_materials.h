#pragma once
// Ground materials: the kinds of surface a character walks on. Data names a surface by word (terrain
// texture types, the "groundType" of model definitions); the number selects its step sounds.

#include <cstdint>

enum GroundMaterial : int32_t {
    kGroundUnknown = -1,
    kGroundGround = 0,
    kGroundSand = 1,
    kGroundRock = 2,
    kGroundGrass = 3,
    kGroundSwamp = 4,
    kGroundConcrete = 5,
    kGroundSnow = 6,
    kGroundWater = 7,
    kGroundWood = 8,
    kGroundMetal = 9,
};

// The material of an upper-case word ("GROUND" .. "METAL", matched exactly); -1 for any other word
// and for null.
int32_t GroundMaterialFromName(const char* name);

class ParconCursor;
// Stand-in until step sounds land: reads config.txt's "steps" list (the items after the cursor).
void LoadGroundMaterials(ParconCursor& cursor);

struct Vec3;
// The step sounds of the ground materials.
class GroundMaterialTable {
public:
    // The material's step sound at the point (the run sound when running). Stand-in until step
    // sounds land: reported to the stand-in trace.
    static void PlayStepSound(const Vec3& point, int32_t material, bool running);
};
