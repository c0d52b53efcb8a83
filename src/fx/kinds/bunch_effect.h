#pragma once
// The bunch ("*.bunch"): effects carried by the bones of an animated skeletal model, a swarm or a
// whirl of flames on a moving rig. The model itself is never drawn; it plays one animation, and
// every frame each part is placed at its bone (and, when asked, turned with it). The host places
// and turns the whole bunch like any effect; "scale" sizes the rig.
//
// "loopCount" is handed to the model's animation call as its play time: the number means seconds
// of play (a negative one plays for ever), whatever the key's name suggests.

#include <memory>
#include <string>
#include <vector>

#include "fx/core/effect.h"

class CalBone;
class SkeletalModelInstance;

class BunchEffect : public Effect {
public:
    // One "fx" key.
    struct Part {
        std::unique_ptr<Effect> effect;
        uint8_t rotationMode = 0;  // kFxOrientLikeBone, kFxApplyRotation
        Mat3 localRotation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        std::string boneName;
        CalBone* bone = nullptr;  // of model; none: the part is never placed
    };

    BunchEffect();
    ~BunchEffect() override;

    // "anim" must come before the "fx" keys: a part looks its bone up when it is read.
    bool ReadKey(ParconCursor& key) override;
    std::unique_ptr<Effect> Clone() const override;
    // The settings, a model instance of its own and clones of the parts; nothing when the other has
    // no parts.
    void CopyFrom(const Effect& other) override;
    // Poses the rig and places and updates the parts; the first update also starts them. False once
    // the life is over (or the bunch was stopped) and no part is alive, and always without parts.
    bool Update() override;
    void Render(int groupMask, uint32_t colour) override;
    void SetViewPoint(const Vec3& eye) override;
    void SetPosition(const Vec3& point) override;
    void SetOrientation(const Mat3& rotation) override;
    // Plays the animation; the parts start at the next update.
    void Start() override;
    // Stops the started parts for good.
    void Stop() override;
    void Detach(int /*removed*/) override { Stop(); }
    // Bit 2 scales the rig, its animation speed and the parts; 4 the rig and speed only; 8 the
    // parts only. A later bit 2 or 4 with another value rescales by new / stored, so the latest
    // value is the one in force.
    void SetModifier(int bit, float value) override;

    std::string modelFile;
    std::unique_ptr<SkeletalModelInstance> model;
    std::string animation;
    float animSpeed = 1.0f;
    int32_t loopCount = 1;  // seconds of play, see above
    bool randomStart = false;
    Vec3 scale = {1.0f, 1.0f, 1.0f};
    Mat34 transform = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};  // orientation x diag(scale), position
    float life = 0.0f;  // seconds; 0 no limit
    float lifeLeft = 0.0f;
    std::vector<std::unique_ptr<Part>> parts;  // in file order
    bool active = false;                       // the parts have been started
    float modifier2 = 0.0f;
    float modifier4 = 0.0f;

private:
    void ReadPart(ParconCursor& key);
    // Places and updates the part with the rig's pose; whether it is alive.
    bool UpdatePart(Part& part);
    void Rescale(float& stored, float value);
    Mat3 ScaleMatrix() const;
};
