#pragma once
// Stand-ins for the model services that start-up, the frame step and shutdown call until the model
// subsystem lands. They keep that subsystem's names.

class ModelEffectLibrary {
public:
    // Frees the model effect definitions.
    void Clear() {}
};
extern ModelEffectLibrary modelEffectLibrary;
