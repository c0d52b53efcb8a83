#pragma once
// Points the virtual file system at the data roots a datatool run was given. Archives mounted by an
// earlier run in the same process are dropped, so each run sees only its own roots.

#include "datatool.h"

void ApplyDataRoots(const DatatoolContext& context);
