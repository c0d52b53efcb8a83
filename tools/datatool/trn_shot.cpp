#include "trn_shot.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/view/background.h"
#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/shell/shell_state.h"
#include "app/textures/texture_manager.h"
#include "data_roots.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/pixel_convert.h"
#include "foundation/draw/texture_ref.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "platform/render/direct_draw.h"
#include "platform/render/gl/hidden_gl_window.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

constexpr int kLoadFailed = 2;
constexpr int kNoDevice = 1;

struct ShotArgs {
    std::string trn, out;
    int width = 800, height = 600;
};

bool ParseSide(const std::string& text, int& side) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    side = std::atoi(text.c_str());
    return side >= 1 && side <= kMaxScreenSide;
}

bool ParseShotArgs(const std::vector<std::string>& args, ShotArgs& shot) {
    std::vector<std::string> paths;
    bool sized = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--size") {
            if (sized || i + 2 >= args.size() || !ParseSide(args[i + 1], shot.width) ||
                !ParseSide(args[i + 2], shot.height))
                return false;
            sized = true;
            i += 2;
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 2 || paths[0].empty() || paths[1].empty()) return false;
    shot.trn = paths[0];
    for (char& c : shot.trn)
        if (c == '/') c = '\\';
    shot.out = paths[1];
    return true;
}

// The program's GL device, shared buffers and terrain libraries for one run; the previous device
// comes back afterwards.
class ShotScene {
public:
    ~ShotScene() {
        ReleaseWaterReflection();
        terrainTextureLibrary.Clear();
        terrainModelLibrary.Clear();
        textureManager.Clear();
        if (gl.device) {
            DetachDirectDraw(*gl.device);
            for (int* handle : {&sharedVertexBuffer, &sharedVertexBufferB, &sharedVertexBuffer2, &screenVertexBuffer})
                *handle = 0;
            renderDevice = previousDevice;
            textureManager.device = previousTextureDevice;
        }
        gl.Close();
    }

    bool Start(int width, int height, std::ostream& err) {
        // Headless unless the caller chose a video driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!gl.Open("datatool trn shot", width, height, err)) return false;
        previousDevice = renderDevice;
        previousTextureDevice = textureManager.device;
        renderDevice = gl.device.get();
        textureManager.device = gl.device.get();
        AttachDirectDraw(*gl.device);
        // The game's device starts with these states (bilinear filtering, alpha from texture and
        // colour); without them textures draw in blocks and blended layers ignore their alpha.
        ApplyDefaultRenderStates(*gl.device);
        InitMathTables();
        CreateSharedVertexBuffers();
        background.ResetView(1.0f);
        return true;
    }

    // The textures and tiles the location's cells name.
    void LoadLibraries(std::ostream& err) {
        if (!terrainTextureLibrary.Load(kDefaultTextureLibrary))
            err << "datatool trn shot: warning: " << kDefaultTextureLibrary << " cannot be read; the ground is drawn untextured\n";
        terrainModelLibrary.Load(kDefaultModelLibrary);
    }

    RenderDevice& Device() { return *gl.device; }

private:
    HiddenGlWindow gl;
    RenderDevice* previousDevice = nullptr;
    RenderDevice* previousTextureDevice = nullptr;
};

// The frame update's visibility steps, then the frame as the frame step draws it.
void DrawFrame(Location& location, RenderDevice& d) {
    // The sector boxes take the heights of the objects placed in them only here, as in the frame
    // update: without it they lie flat at height 0 and hide whatever stands above the view.
    location.levelObjects->root.RefreshBounds(false);
    location.levelObjects->CollectVisible(false);
    location.dynamicObjects->CollectVisible();
    location.visibleWaterIndex = -1;
    location.terrainRoot.UpdateVisibility();

    PrepareFrameView(&location, waterReflection && location.IsWaterVisible());

    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, background.clearColour, 1.0f, 0);
    if (!d.BeginScene()) return;
    ApplyBlendString("1 0");
    location.Render(0);
    Begin2D(0, 0);
    ApplyBlendString("sa 1-sa");
    location.DrawOverlay();
    // As the game's frame ends after its GUI: filtering on again for the next frame (loading the
    // location left the point filtering of its progress bar).
    ApplyRenderStateString("tf1");
    End2D();
    ApplyBlendString("1 0");
    d.EndScene();
}

// Written beside OUT and renamed over it, so a failed run leaves any earlier OUT whole. The back
// buffer's alpha means nothing here: the picture is opaque.
bool WritePicture(const std::string& out, RenderDevice& d) {
    ImageDesc image;
    if (!d.LockBackBuffer(image, 0)) return false;
    PixelConverter storage;
    const PixelConverter* converter = MakePixelConverter(pixelFormatA8R8G8B8, image.format, image.palette, storage);
    bool written = false;
    if (converter) {
        written = ReplaceFile(std::filesystem::absolute(out).string(), [&](Stream& file) {
            const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        static_cast<uint8_t>(image.width), static_cast<uint8_t>(image.width >> 8),
                                        static_cast<uint8_t>(image.height), static_cast<uint8_t>(image.height >> 8),
                                        32, 0x28};
            file.Write(header, sizeof header);
            std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4);
            for (int y = 0; y < image.height; ++y) {
                converter->ConvertRow(row.data(), image.levels[0].data + int64_t{y} * image.levels[0].pitch, image.width);
                for (size_t x = 3; x < row.size(); x += 4) row[x] = 0xFF;
                file.Write(row.data(), static_cast<int32_t>(row.size()));
            }
            return file.status == 0;
        });
    }
    d.UnlockBackBuffer();
    return written;
}

struct MapArgs {
    std::string trn, out;
    int pixelsPerCell = 8;
};

bool ParseMapArgs(const std::vector<std::string>& args, MapArgs& map) {
    std::vector<std::string> paths;
    bool given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--pixels") {
            const std::string& text = i + 1 < args.size() ? args[i + 1] : std::string();
            if (given || text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
                return false;
            map.pixelsPerCell = std::atoi(text.c_str());
            if (map.pixelsPerCell < 1 || map.pixelsPerCell > kMaxMapPixelsPerCell) return false;
            given = true;
            ++i;
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 2 || paths[0].empty() || paths[1].empty()) return false;
    map.trn = paths[0];
    for (char& c : map.trn)
        if (c == '/') c = '\\';
    map.out = paths[1];
    return true;
}

// A fatal data error while loading or drawing (a missing or damaged library, model or location file)
// ends the command with its message naming the file, as the other readers do, not the program.
template <class Body>
int Guarded(DatatoolContext& context, const char* command, Body body) {
    try {
        return body();
    } catch (const Exception& e) {
        context.err << "datatool trn " << command << ": " << e.text << "\n";
        return kLoadFailed;
    }
}

}  // namespace

int TrnMap(DatatoolContext& context) {
    MapArgs map;
    if (!ParseMapArgs(context.args, map)) {
        context.err << "usage: datatool trn map TRN OUT [--pixels N]\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    ShotScene scene;
    // The picture is drawn into a texture of its own; the window only carries the device.
    if (!scene.Start(64, 64, context.err)) return kNoDevice;
    return Guarded(context, "map", [&] {
        scene.LoadLibraries(context.err);

        auto location = std::make_unique<Location>();
        location->terrainTextureLibrary = &terrainTextureLibrary;
        location->terrainModelLibrary = &terrainModelLibrary;
        if (!location->Load(map.trn.c_str(), nullptr, 0, 0) || location->cellsX <= 0) {
            context.err << "datatool trn map: cannot load the location \"" << map.trn << "\"\n";
            return kLoadFailed;
        }
        const std::string out = std::filesystem::absolute(map.out).string();
        if (!location->RenderMapImage(out.c_str(), map.pixelsPerCell, 3, nullptr)) {
            context.err << "datatool trn map: cannot write \"" << map.out << "\"\n";
            return kNoDevice;
        }
        return 0;
    });
}

int TrnShot(DatatoolContext& context) {
    ShotArgs shot;
    if (!ParseShotArgs(context.args, shot)) {
        context.err << "usage: datatool trn shot TRN OUT [--size W H]\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    ShotScene scene;
    if (!scene.Start(shot.width, shot.height, context.err)) return kNoDevice;
    return Guarded(context, "shot", [&] {
        scene.LoadLibraries(context.err);
        RenderDevice& d = scene.Device();

        auto location = std::make_unique<Location>();
        location->terrainTextureLibrary = &terrainTextureLibrary;
        location->terrainModelLibrary = &terrainModelLibrary;
        if (!location->Load(shot.trn.c_str(), nullptr, 0, 0) || location->cellsX <= 0) {
            context.err << "datatool trn shot: cannot load the location \"" << shot.trn << "\"\n";
            return kLoadFailed;
        }
        location->camera.ApplyToView();
        // As the current location, its background colour clears the frame.
        background.clearColour = location->backgroundColour.packed;
        // The first frame leaves the visible water and the reflection that the second one draws with.
        DrawFrame(*location, d);
        DrawFrame(*location, d);
        const bool written = WritePicture(shot.out, d);
        location.reset();
        if (!written) {
            context.err << "datatool trn shot: cannot write \"" << shot.out << "\"\n";
            return kNoDevice;
        }
        return 0;
    });
}
