#pragma once
// One pass of the main loop: FrameTick measures the frame time, reads the input, publishes the
// times to the scripts, runs the 20 Hz work and updates the game (UpdateFrame); FrameRender clears,
// draws the world, writes a requested screenshot, draws the console and presents. There is no fixed
// frame rate: what moves scales with frameTime, what must be steady runs on the ticker.

#include <cstdint>
#include <string>

#include "foundation/system/clock.h"

class DirectDrawSurface7;
class Location;

// --- The frame clock ---
extern double frameTime;            // mean of the last three clamped steps, times gameSpeed
extern double realFrameTime;        // the same mean before the game speed
extern double frameTimeHistory[3];  // the last three clamped steps, newest last
extern double gameSpeed;            // 1.0 at start
extern float referenceFrameTime;    // 0.05 (script global frameTime)
extern double gameTime;             // seconds of game time, advanced at real speed (script currentTime)
extern int tickCount;               // ticks of frameTimer since start-up (script frameCount)
extern int frameCounter;            // turns of the main loop; wraps to 0 after 2147483647
extern Ticker frameTimer;           // the 20 Hz ticker (stopped until start-up starts it)
extern FpsCounter fpsCounter;

// [0] water reflection pass, [1] display mode changed this turn, [2] application initialised.
extern uint8_t renderState[3];
extern uint8_t presentParity;  // flipped at every present

// Cut-scene fast-forward: the key that skips (default 128), struck while a cut-scene runs and no
// dialogue choice is open.
extern int rewindCutsceneKey;

// A screenshot is written at the end of the next drawn frame, named after screenshotName. One of the
// series (screenshotInSeries: F12's, or a script's without a name of its own) never replaces a picture
// that is there: it takes the series' first free name on disk. Both are cleared once it is written.
extern bool screenshotRequested;
extern bool screenshotInSeries;
extern std::string screenshotName;

// The texture the previous frame's reflection pass made, or null.
extern DirectDrawSurface7* waterReflectionTexture;

// Shortest and longest step the frame clock counts, in seconds.
constexpr double kMinFrameStep = static_cast<double>(0.00001f);
constexpr double kMaxFrameStep = static_cast<double>(0.2f);

// One update step; may not return (the quit exception of CheckQuit).
void FrameTick();
// The game update: console, scripts, tasks, GUI input, the session's step, sound, models, textures.
void UpdateFrame();
// The size the water's mirror is drawn at: waterMirrorSize held to the device's largest texture and
// to its back buffer, in which the mirror is drawn before it is copied into the texture.
void WaterMirrorExtent(int& width, int& height);
// Sets waterMirrorSize from "-waterMirror" W H (512 x 256 without it), held to what the display
// takes with a line in the log; after the device is made.
void ReadWaterMirrorSwitch();
// Draws the location mirrored at its water height into a texture of WaterMirrorExtent that this
// frame's water samples (the texture of the frames before when it has that size); the view and the
// camera are put back afterwards.
void RenderWaterReflection(Location& location);
// Gives the reflection texture back, for a frame that draws no reflection.
void ReleaseWaterReflection();
// One render step; with present false the frame is drawn but not shown.
void FrameRender(bool present);
// The frame between its scene brackets; also used by screen captures.
// The frame's view on the device, the water's reflection of location drawn first through the mirrored
// view when reflect is set (a frame without one gives the reflection texture back).
void PrepareFrameView(Location* location, bool reflect);
void RenderWorld();
// The scene inside the bracket; false when the console shows a script error.
bool RenderScene();
// Calls the script global Render.
void CallScriptRender();
// Presents when a device exists and flips presentParity; returns its new value (false without a
// device).
bool PresentFrame(bool noVsync);
// Forgets the time spent in a long operation so that the next frame does not count it.
void ResetFrameTimer();

// The file a screenshot name is written to: the name with ".tga" added unless its last "." lies in
// its last path component.
std::string ScreenshotFileName(const std::string& name);
// What became of a requested screenshot.
enum class ScreenshotResult {
    NotCreated,  // refused, or no file can be made: nothing happened
    Written,
    Failed,      // the file was begun but the back buffer could not be read or written; nothing left
};
// The name itself when nothing in the user's folder has its picture's name, else the first next name
// of its series (NextNumberedName) that nothing has.
std::string FreeScreenshotName(std::string name);
// Writes the back buffer as a TGA under the user's data folder, through a temporary file renamed to
// the name only when the whole picture is written. A series picture never replaces anything. A named
// one (a script's) is a picture file (a ".tga", ".bmp" or ".jpg" name) marked in its identification
// field as a screenshot of that name, and replaces only such a picture of its own name: never a save,
// a record, a location's file, the settings, the log, nor another picture. Every failure and refusal
// is told on the console and in the log, through the one refusal step of the script functions.
ScreenshotResult WriteScreenshot(const std::string& name, bool named);
