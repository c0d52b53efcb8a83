#pragma once
// Stand-ins for services of other parts of the shell that device bring-up, display-mode changes and
// the settings call before those parts exist: the texture manager and the texture binder's state key,
// the background's gamma ramp, fonts, the screen tiles, the light manager, the frame presenter, the
// loading screen and held captures, the water surfaces and the main window. They keep the names of
// the parts that own them and are replaced by those parts.

#include <cstdint>
#include <string>
#include <vector>

class DirectDrawSurface7;
class FileStream;
class RenderDevice;
struct ImageDesc;

// --- Texture manager ---

struct Texture {
    int kind = 0;
    std::string name;
    int referenceCount = 0;
    int handle = 0;  // device texture, 0 while not loaded
    int width = 0;
    int height = 0;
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

    std::vector<Texture*> registry;  // owned
    std::vector<Texture*> pending;
    int creationFlags = 0x204;
    RenderDevice* device = nullptr;
    int8_t mipSkip = 0;
};

extern TextureManager textureManager;

// The render-state key last applied by the texture binder.
extern uint32_t cachedStateKey;

// --- Background gamma ---

struct GammaRamp {
    uint16_t ramp[3 * 256] = {};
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
extern LightManager* lightManager;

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

extern void* mainWindow;
