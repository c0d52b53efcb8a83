#pragma once
// The named model effects of a "layerCall" definition: a private model-effect library that an
// object and its clones share, so that CallLayer finds a record by its name.

#include "models/effects/model_effect_library.h"

struct LayerCallTable : ModelEffectLibrary {};
