#pragma once
// A model effect (the data calls it a layer): a second, slightly enlarged, tinted copy of a skinned
// model with scrolling texture coordinates, drawn over the model for a glow, a frost crust or a ghost
// look. One small Parcon file describes each; libraries of them are kept by ModelEffectLibrary.

#include <cstdint>
#include <string>

struct Mat34;
struct ParconList;
struct Texture;
class SkeletalModelInstance;

class ModelEffectDefinition {
public:
    // The words of the "state" key.
    static constexpr uint8_t kRemoveOnDie = 1;
    static constexpr uint8_t kForceAlpha = 2;
    static constexpr uint8_t kHideModel = 4;
    static constexpr uint8_t kParentOnly = 8;

    ModelEffectDefinition() = default;
    ~ModelEffectDefinition() { Release(); }
    ModelEffectDefinition(const ModelEffectDefinition&) = delete;
    ModelEffectDefinition& operator=(const ModelEffectDefinition&) = delete;

    // Frees the names and gives the texture back; the other fields keep their values.
    void Release();
    // Reads the file's keys in order over the current values (a key given twice takes its last
    // value). False for no path or a file that cannot be opened; a key without its required value
    // raises the reader's error naming the file and line. fileName becomes the path in lower case;
    // without a "name" key the name is the file name without folder and extension.
    bool Load(const char* path);
    // The flag of a "state" word (case counts); 0 for any other word.
    static uint8_t ParseFlag(const char* word);
    bool HasFlag(uint8_t mask) const { return (flags & mask) != 0; }

    // Draws the layer over the instance's cached skinned vertices under world: the texture
    // coordinates moved by elapsed × (addU, addV), every vertex pushed dist world units out along its
    // normal, in color, whose alpha is scaled by alpha when alpha is 0 or more. Back faces are culled
    // meanwhile; the render-state key found on entry is made current again afterwards.
    void Render(SkeletalModelInstance& model, const Mat34& world, float elapsed, float alpha);

    std::string fileName;  // lower-cased; the library's first key
    std::string name;      // case kept; the library's second key
    float dist = 1.0f;
    uint32_t color = 0x33FFFFFFu;
    float addU = 0.2f;
    float addV = 0.2f;
    Texture* texture = nullptr;  // one reference held
    float modelAlpha = 1.0f;     // kept for the data; nothing draws with it
    int32_t level = 0;           // priority among the effects running on one node
    float timeStart = 0;         // fade-in, seconds
    float timeStop = 0;          // fade-out before the end, seconds
    float defaultTime = 0;       // life when started with time 0; 0 or less: unlimited
    uint8_t onAttached = 1;      // kept for the data
    uint8_t flags = 0;
    uint8_t noLights = 0;  // drawn with lighting off

private:
    void ApplyKey(const char* key, ParconList* list);
};
