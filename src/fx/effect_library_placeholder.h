#pragma once
// Stand-in for the effect library until the effects subsystem lands.

class EffectLibrary {
public:
    // Frees every effect prototype.
    void Clear() {}
};
extern EffectLibrary effectLibrary;
