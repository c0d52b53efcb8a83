// The brush clipboard and .brush files.
#include "world/location.h"

// Stand-ins until the brush clipboard lands.
void Location::CopyBrushRegion() {}
void Location::PasteBrushRegion() {}
bool Location::SaveBrush(const char*) { return false; }
bool Location::LoadBrush(const char*) { return false; }
