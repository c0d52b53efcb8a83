#pragma once
// Start-up and shutdown. InitApplication brings the core services up in one fixed order, each step
// finding what it needs (the device before the screen, the script host before the globals scripts
// read) and ends with StartGameServices, the game's services (string tables before anything shows
// text, the session's configuration before the main script, the key bindings before the first start
// action). ShutdownApplication tears them down, also after a failure half-way through start-up, so
// every step accepts services that were never made.

#include <cstdint>
#include <string>

struct SDL_Window;
struct PathBuffer;
class DirectDrawSurface7;

// Revision, build, minor and major of the program file.
extern uint8_t programVersion[4];
// The GUI cursor shown by the frame tick ("normal"; empty hides it); at most 31 characters.
extern std::string cursorName;
extern uint8_t vsyncSwitch;    // "-vsync" given: presenting waits for the display's retrace
extern uint8_t cheatEnabled;   // "-cheat" given: Tab may open the console's input line
// Two made by InitApplication, the third by StartGameServices.
extern PathBuffer* pathBuffers[3];
// Size of the water reflection texture (512 x 256 unless "-waterMirror" W H).
constexpr int kDefaultWaterMirrorSize[2] = {512, 256};
extern int waterMirrorSize[2];
extern DirectDrawSurface7* waterBumpTexture;

constexpr size_t kMaxCursorName = 31;

void InitApplication(SDL_Window* window, bool fullScreen);
// Every kind word the game's objects are made by (characters, event objects, items, magic), as
// start-up registers them; tools that read the game's files register the same.
void RegisterGameKinds();
void StartGameServices();
void ShutdownApplication();
void StopGameServices();
