#include "events/path_control_box_placeholder.h"

PathControlBox::PathControlBox() { kindMask = 4 | kKindBit; }

void PathControlBox::ClearPoints() { controlPoints.clear(); }

void PathControlBox::RebuildPoints() {}

void PathControlBox::SetLock(bool /*locked*/) {}
