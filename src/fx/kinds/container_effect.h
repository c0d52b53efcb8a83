#pragma once
// The container ("*.cont"): several effect files run as one effect, a fire made of a glow, sparks
// and a light, for example. It draws nothing of its own: it owns its parts and passes its start,
// stop, position, update, drawing and scale on to them. Finished parts are dropped; the container
// finishes with its last part. Parts get the container's owner only while it runs.

#include <vector>

#include "fx/core/effect.h"

class ContainerEffect : public Effect {
public:
    // A part path is at most this long.
    static constexpr size_t kMaxPartPath = 127;

    // Key "fx": one part, loaded straight from its file.
    bool ReadKey(ParconCursor& key) override;
    std::unique_ptr<Effect> Clone() const override;
    // Clones of the other's parts, without owner, when it has any.
    void CopyFrom(const Effect& other) override;
    // False when no part is left.
    bool Update() override;
    // The parts that draw in the group, from the last to the first.
    void Render(int groupMask, uint32_t colour) override;
    // Every part is moved too; each applies its own "addY".
    void SetPosition(const Vec3& point) override;
    // The parts get the container's owner and start.
    void Start() override;
    // The parts lose their owner and stop.
    void Stop() override;
    void Detach(int /*removed*/) override { Stop(); }
    // Only the scale reaches the parts: bit 2 or bit 8 arrives as bit 2.
    void SetModifier(int bit, float value) override;

    std::vector<std::unique_ptr<Effect>> parts;  // in file order
};
