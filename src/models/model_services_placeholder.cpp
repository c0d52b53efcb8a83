/*
 * Defines the one global effect library, whose Clear does nothing.
 */
#include "models/model_services_placeholder.h"

ModelEffectLibrary modelEffectLibrary;
