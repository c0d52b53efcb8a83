#pragma once
// Stand-ins for the model services that start-up, the frame step and shutdown call until the model
// subsystem lands. They keep that subsystem's names.

// Frees the shared index scratch buffer of projected shadows.
void FreeShadowIndexScratch();

class ModelEffectLibrary {
public:
    // Frees the model effect definitions.
    void Clear() {}
};
extern ModelEffectLibrary modelEffectLibrary;
