#pragma once
// Stand-in for the light point until level events land: the factory makes none yet, so no light is
// pushed.

#include "models/model_object.h"

class DevLight : public ModelObject {
public:
    // Pushes the point's colour, range and position to its dynamic light while it is enabled.
    void UpdateLight() {}
};
