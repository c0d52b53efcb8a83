#pragma once
// Stand-in for the summoned creature until summoning lands: the kind bit and Free.

#include "characters/actor.h"

class Demon : public Actor {  // stand-in
public:
    Demon();
    // Lets the demon go: its master drops it and it becomes fully opaque.
    void Free();
};
