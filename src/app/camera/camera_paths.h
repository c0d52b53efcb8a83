#pragma once
// Names of the flags that tell events a camera flight began or ended: "__CAM_START_" or
// "__CAM_STOP_" followed by the path name in upper case. Events build the same names to wait for
// them. The name is kept whole, however long.

#include <string>

void CameraStartHookName(const char* pathName, std::string& out);
void CameraStopHookName(const char* pathName, std::string& out);
