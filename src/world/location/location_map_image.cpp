// The location's map picture: the terrain (and the placed models) drawn from straight above into a
// render target and saved as a TGA file.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/device_surfaces.h"
#include "app/shell/editor_host.h"
#include "app/draw/render_state_string.h"
#include "level/level_object_manager.h"
#include "models/placed/placed_model.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "world/terrain/terrain_node.h"

namespace {

// World units along one cell, the same 50 that CopyTerrainFrom uses for its shift; the two must
// agree with the grid.
constexpr float kCellSize = 50.0f;
constexpr int kDefaultPixelsPerCell = 8;
constexpr int kLargestSide = 2048;
// Sharper ground textures: the picture is far smaller than the world it shows.
constexpr float kMipBias = -1.5f;

// The smallest power of two from 2 to 2048 that holds count cells, times the pixels per cell; 2048
// when none does.
int TextureSide(int count, int pixelsPerCell) {
    // 100 cells at 8 pixels need a side of 128 and give 1024 pixels. The limit applies to the side
    // in cells, before the multiplication.
    for (int side = 2; side <= kLargestSide; side *= 2)
        if (side >= count) return side * pixelsPerCell;
    return kLargestSide;
}

// While the test is on, a pixel is drawn only if its alpha is above the reference, so 63 lets 64
// and up through.
void SetAlphaTest(RenderDevice& d, bool on, uint32_t reference) {
    d.SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, on ? 1u : 0u);
    if (!on) return;
    d.SetRenderState(D3DRENDERSTATE_ALPHAREF, reference);
    d.SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
}

}  // namespace

// Draws the chosen cells into a texture of its own, saves it and puts the device back as the game
// had it. cellRect holds the lowest x and z, then the highest x and z, all inclusive, and null
// means the whole grid. The result is true only if the file was written.
bool Location::RenderMapImage(const char* name, int pixelsPerCell, int flags, const int32_t* cellRect) {
    if (!name || !renderDevice || cellsX <= 0 || cellsZ <= 0) return false;
    if (pixelsPerCell < 1) pixelsPerCell = kDefaultPixelsPerCell;
    // A designer asked for the picture: what stops it is told on the console too.
    const std::string told = std::string(name) + ": ";
    int x0 = 0, z0 = 0, x1 = cellsX - 1, z1 = cellsZ - 1;
    if (cellRect) {
        x0 = std::max(x0, cellRect[0]);
        z0 = std::max(z0, cellRect[1]);
        x1 = std::min(x1, cellRect[2]);
        z1 = std::min(z1, cellRect[3]);
    }
    // A rectangle beside the grid leaves no patch to take the origin from.
    if (x0 > x1 || z0 > z1) {
        // cellRect cannot be null here: without one the range is the whole grid, which the first
        // check found not to be empty.
        WarnOnConsole(told.c_str(), name, 0, "map cells %d..%d x %d..%d lie outside the %d x %d terrain; no map "
                      "written", cellRect[0], cellRect[2], cellRect[1], cellRect[3], cellsX, cellsZ);
        return false;
    }
    const int width = TextureSide(x1 - x0 + 1, pixelsPerCell);
    const int height = TextureSide(z1 - z0 + 1, pixelsPerCell);
    DirectDrawSurface7* texture = CreateRenderTargetTexture(width, height, false);
    if (!texture) {
        WarnOnConsole(told.c_str(), name, 0, "no %d x %d render target for the map; no map written", width, height);
        return false;
    }

    RenderDevice& d = *renderDevice;
    // The device takes a 32-bit integer for this state, so the float's bits are passed as they
    // are, not its converted value.
    d.SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, std::bit_cast<uint32_t>(kMipBias));
    DirectDrawSurface7* previous = nullptr;
    // Hands over a reference to the present target, which is released after the target has been
    // put back.
    GetRenderTarget(&previous);
    SetRenderTarget(texture);
    // The game's view comes back with the screen: the picture's own covers the texture only.
    const Viewport savedViewport = d.GetViewport();
    const ViewportTransform savedTransform = d.viewportTransform;
    d.SetViewport(Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f});
    ViewportTransform& t = d.viewportTransform;
    // Clip coordinates from -1 to 1 become pixels from 0 to the full width. The vertical scale is
    // negative, so +1 lands on row 0 at the top.
    t.scaleX = width / 2.0f;
    t.offsetX = width / 2.0f;
    t.scaleY = -height / 2.0f;
    t.offsetY = height / 2.0f;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // If the scene cannot begin, the drawing and the saving are skipped, but the clean-up below
    // still runs.
    const bool drawing = d.BeginScene();
    SetAlphaTest(d, false, 0);

    if (drawing) {
        // Pixels per world unit: 8 pixels over 50 units give 0.16.
        const float scale = static_cast<float>(pixelsPerCell) / kCellSize;
        const TerrainRect* first = RectAt(x0, z0);
        const float originX = first->boxMin.x, originZ = first->boxMin.z;
        float bottom = terrainRoot.boxMin.y, top = terrainRoot.boxMax.y;
        std::vector<PlacedModel*> models;
        if (levelObjects) {
            for (int32_t i = 0; i < levelObjects->objects.count; ++i) {
                LevelObject* object = levelObjects->objects[i];
                if (!(object->kindMask & LevelObject::kKindModel)) continue;
                // The terrain's height span is widened over all the models, so that patches and
                // models are drawn with one common range and compare correctly in depth.
                bottom = std::min(bottom, object->boxMin.y);
                top = std::max(top, object->boxMax.y);
                if (auto* model = dynamic_cast<PlacedModel*>(object)) models.push_back(model);
            }
        }
        const bool withObjects = (flags & kMapImageObjects) != 0;
        const bool vertexColours = (flags & kMapImageVertexColours) != 0;
        auto drawPatches = [&](int pass) {
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) RectAt(x, z)->DrawToMap(pass, originX, originZ, top, bottom, scale, vertexColours);
        };
        auto drawModels = [&](int pass) {
            for (PlacedModel* model : models) model->DrawToMap(pass, originX, originZ, top, bottom, scale);
        };

        // The opaque pass goes first, because the blended passes further down mix with what it
        // leaves in the target.
        ApplyBlendString("1 0");
        ApplyRenderStateString("zw1 zf1 cm1 tf1");
        drawPatches(1);
        if (withObjects) {
            drawModels(1);
            SetAlphaTest(d, true, 63);
            drawModels(4);
        }

        // The lower reference keeps faint pixels from alpha 3 up, which the blending below needs
        // for soft edges.
        SetAlphaTest(d, true, 2);
        ApplyBlendString("sa 1-sa");
        ApplyRenderStateString("zw0 cm1");
        drawPatches(8);
        if (withObjects) {
            ApplyRenderStateString("zw1");
            drawModels(8);
        }
        SetAlphaTest(d, false, 0);
        d.EndScene();
    }

    const bool saved = drawing && SaveResizedImage(texture, name, static_cast<float>(width), static_cast<float>(height));
    if (!saved) WarnOnConsole(told.c_str(), name, 0, "the map picture could not be written");
    else if (console) console->Printf("Map picture %s written, %d x %d", name, width, height);
    SetRenderTarget(previous);
    if (previous) previous->Release();
    texture->Release();
    d.SetViewport(savedViewport);
    // Set after the viewport, so that the saved transform has the last word whatever SetViewport
    // does to it.
    d.viewportTransform = savedTransform;
    d.SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, 0);
    return saved;
}

std::string Location::MapImagePath() const {
    // Beside the location's file, where loading the location finds it.
    if (!filePath || !HasTerrain()) return {};
    std::string path = filePath;
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot counts as the start of an extension only after the last slash: "maps/town.txt" gives
    // "maps/town_map.tga", while "v1.2/town" keeps its dot and gives "v1.2/town_map.tga".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    return path + "_map.tga";
}

// Only stores the request and draws nothing. There is room for one, so a new request replaces the
// one before, and the path and rectangle are copied so the caller need not keep them.
void Location::RequestMapImage(const std::string& path, int pixelsPerCell, int flags, const int32_t* cellRect) {
    std::free(mapImageRequest);
    mapImageRequest = static_cast<char*>(std::malloc(path.size() + 1));
    std::memcpy(mapImageRequest, path.c_str(), path.size() + 1);
    // Held to what a byte can store, so 300 becomes 255. A negative number becomes 0, which
    // RenderMapImage takes as a call for its default of 8.
    mapImagePixelsPerCell = static_cast<uint8_t>(std::clamp(pixelsPerCell, 0, 255));
    // Masking drops a rectangle flag passed in by the caller. That bit is set only below, together
    // with the rectangle itself, so it cannot point to one left from an earlier request.
    mapImageFlags = static_cast<uint8_t>(flags & (kMapImageObjects | kMapImageVertexColours));
    if (cellRect) {
        mapImageFlags |= kMapImageRect;
        std::memcpy(mapImageRect, cellRect, sizeof mapImageRect);
    }
}
