#pragma once
// The effect viewer: an instance of an effect file in a stand-in location's effect list, run for a
// number of frames on the GL backend (an offscreen window when SDL_VIDEODRIVER=offscreen), each
// frame the list's update and then its drawing in the location's pass order over a floor that only
// the effect's own lights light; the last frame is written as a TGA file.

#include <ostream>
#include <string>
#include <vector>

constexpr int kFxViewUsageError = 64;
constexpr int kFxViewFailed = 2;

// --path circle moves the instance round a circle (radius 40, a turn every two seconds, in a plane
// tilted 30 degrees from the picture's) before each update, so that trails show; --eye X,Y,Z puts the camera there, looking
// at the origin (by default it is at 0,0,100).
//
// fxview PATH [--frames N] [--path circle] [--eye X,Y,Z] --out FILE.tga, without the program name.
// 0 when the picture was written; kFxViewUsageError for bad arguments; kFxViewFailed when the
// effect does not load, the window cannot open or the file cannot be written (with a message on
// errors).
int RunFxView(const std::vector<std::string>& args, std::ostream& errors);
