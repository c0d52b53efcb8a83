#pragma once
// Stand-in for the placed model until it lands: the walkable area it carries and its editor drawing.

#include "models/model_object.h"

class Area;

class PlacedModel : public ModelObject {
public:
    PlacedModel() { kindMask |= 2; }

    // Editor: the walkable area's outline.
    void DrawPathArea() {}

    Area* pathArea = nullptr;  // not owned by the stand-in
};
