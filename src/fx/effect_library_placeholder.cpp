#include "fx/effect_library_placeholder.h"

EffectLibrary effectLibrary;
