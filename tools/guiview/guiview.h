#pragma once
// guiview: one frame of the GUI as the game draws it, written as a TGA picture.
//   guiview --cfg PATH [--show NAME] [--msgbox FLAGS] [--font IMAGE] --out FILE.tga
// The strings files of data\local\ are loaded, then the GUI manager reads the configuration PATH
// (a game path under the data root, or an absolute host path) on the GL backend in a hidden
// 1024 x 768 window (headless with SDL_VIDEODRIVER=offscreen), shows the window NAME when given,
// opens a message box with FLAGS (1 OK, 2 Yes, 4 No, 8 Cancel, added up; 0 .. 15) when given,
// passes one frame of input with the mouse in the middle of the screen, and draws the GUI and then
// the cursor window. With IMAGE (a
// font image of the printable ASCII characters, as tools/fontgen draws) the widgets' texts are drawn
// in that font; without it they are left out, as before the scripts choose one. FILE.tga is a
// host path; it is replaced only once the picture is complete.
// Exit 0 when written; 2 when the configuration, the window or the output fails; 64 for a usage
// error.

#include <iosfwd>
#include <string>
#include <vector>

constexpr int kGuiViewUsageError = 64;
constexpr int kGuiViewFailed = 2;

// args without the program name; dataRoot is where game paths resolve (empty: the working folder).
int RunGuiView(const std::vector<std::string>& args, const std::string& dataRoot, std::ostream& err);
