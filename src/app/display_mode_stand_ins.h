#pragma once
// Stand-ins for services of other parts of the shell that device bring-up, display-mode changes and
// the settings call before those parts exist: the texture manager and the texture binder's state key,
// the background's gamma ramp, fonts, the screen tiles, the light manager, the frame presenter, the
// loading screen and held captures, the water surfaces and the main window. They keep the names of
// the parts that own them and are replaced by those parts.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/dyn_array.h"

class DirectDrawSurface7;
class FileStream;
class RenderDevice;
struct SDL_Window;
struct ImageDesc;

// --- Texture manager ---

struct Texture {
    int32_t kind = 0;
    std::string name;       // full name as registered, lower-cased
    size_t bareOffset = 0;  // the bare name starts here
    int32_t refCount = 0;
    int32_t handle = 0;  // device texture, 0 while not loaded
    int32_t width = 0;
    int32_t height = 0;
    int32_t extraLevels = 0;
};

class TextureManager {
public:
    ~TextureManager();

    // Loads every pending texture (nothing is read yet) and empties the pending list.
    void LoadPending(FileStream& stream, const char* folder);
    // Releases every device texture and empties the pending list; records stay registered.
    void FreeDeviceTextures();
    // FreeDeviceTextures, then frees every record.
    void Clear();

    DynArray<Texture*> registry{256};  // owned
    DynArray<Texture*> pending;
    int32_t creationFlags = 0x204;
    RenderDevice* device = nullptr;
    int8_t mipSkip = 0;
};

extern TextureManager textureManager;

// The render-state key last applied by the texture binder.
extern uint32_t cachedStateKey;

// --- Background gamma ---

struct GammaRamp {
    // The identity ramp until the first build, so that sending it early does not blacken the display.
    GammaRamp();

    uint16_t ramp[3 * 256];
    float current[5] = {};
    float target[5] = {};
    float speed[5] = {};
    uint8_t changed = 0;

    void SetChannel(int channel, float value, float seconds);
    void Apply();
};

class Background {
public:
    void UpdateGamma();
    void SetGammaLevels(float value0, float value1);
    void ApplyGamma();

    GammaRamp gamma;
};

extern Background background;

// --- Fonts, screen tiles, lights ---

class Font {
public:
    void Reload() {}
};
extern Font* guiFont;
extern Font* guiSmallFont;

class Screen {
public:
    void Resize() {}
};
extern Screen screen;

class LightManager {
public:
    void Reset() {}
};
extern LightManager lightManager;

// --- Frame presenter ---

extern uint8_t presentParity;  // flipped at every present
extern uint8_t vsyncSwitch;    // "-vsync" given
// [0] water reflection pass, [1] display mode changed this turn, [2] application initialised.
extern uint8_t renderState[3];
bool PresentFrame(bool noVsync);

// --- Captures, loading screen and water surfaces ---

extern ImageDesc* heldScreenImage;
// Frees the held image with its pixels; it becomes null.
void FreeHeldScreenImage();
bool ShowLoadingScreen(const char* description, int frames, const char* scriptFunction, bool failIfMissing);
extern DirectDrawSurface7* waterBumpTexture;
extern DirectDrawSurface7* waterReflectionTexture;
// Null while the water's bump map is not built.
DirectDrawSurface7* CreateBumpTexture(const char* name, Texture** out);

// --- Main window ---

extern SDL_Window* mainWindow;
