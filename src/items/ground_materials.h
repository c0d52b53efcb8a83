#pragma once
// Ground materials: the kinds of surface a character walks on. Data names a surface by word (terrain
// texture types, the "groundType" of model definitions); the number selects its step sounds, which
// config.txt's "steps" list gives per material and variant (0 walking, 1 running).

#include <cstdint>
#include <string>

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

// The numbered sound files of one material and variant: format names file number n; the numbers
// low .. high are used in turn.
struct StepSoundSet {
    // The next name, cycling low, low + 1, .., high, low; empty when the set has no format or
    // high < low.
    std::string NextName();

    std::string format;  // exactly one whole-number conversion; empty: no sounds
    int32_t low = 0;
    int32_t high = 0;
    int32_t current = 1000000;  // the number last used; past any high so that the first use wraps to low
};

class ParconCursor;
struct Vec3;

// The step sounds of every material: set 2 x material + variant.
class GroundMaterialTable {
public:
    static constexpr int kSets = 20;

    // One step at the point on the material (the variant 1 sound when running): a one-shot
    // positional sound. Falls back to the material's other variant, then to GROUND walking. The
    // sound's id; 0 when nothing plays.
    static int32_t PlayStepSound(const Vec3& point, int32_t material, bool running);

    static StepSoundSet sets[kSets];
};

// Reads config.txt's "steps" list (the items after the cursor): each item is
// (MATERIAL variant "pattern" [low] high). Items naming no material or a variant other than 0 or 1
// are skipped; a pattern without exactly one whole-number conversion is reported and skipped.
void LoadGroundMaterials(ParconCursor& cursor);
