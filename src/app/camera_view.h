#pragma once
// The camera view of the game. Placeholder until views are loaded and applied: Apply changes nothing
// on the device yet.

class RenderDevice;

class CameraView {
public:
    void Apply(RenderDevice& device);
};
