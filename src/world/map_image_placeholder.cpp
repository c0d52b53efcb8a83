// Stand-in for the map picture export until it lands: the request is accepted and nothing is written.

#include "world/location.h"

void Location::RenderMapImage(const char* /*name*/, int /*pixelsPerCell*/, int /*flags*/, const int32_t* /*cellRect*/) {}
