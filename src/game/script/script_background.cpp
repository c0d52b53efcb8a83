// Backgrounds, bitmaps and cameras for scripts: BkgLoad .. BkgSetClearColor, LoadBitmap ..
// GetScreenBitmap, LoadCamera, SetViewport and SetCamera.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include "app/view/background.h"
#include "app/view/background_bitmap.h"
#include "app/textures/bitmap.h"
#include "app/view/camera_view.h"
#include "app/view/screen.h"
#include "app/view/view_mapping.h"
#include "foundation/logging/exception.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_files.h"
#include "game/script/script_drawing.h"
#include "game/script/script_host.h"
#include "game/script/script_scene.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "platform/user_folder.h"

ScriptBitmap::ScriptBitmap() = default;
// Defined where bitmap.h is included, so that the owning pointer in image deletes a complete
// Bitmap.
ScriptBitmap::~ScriptBitmap() = default;

// Converting NaN or a double outside int's range is undefined in C++, so these are settled before
// the cast: NaN gives 0 and 1e12 gives the largest int. Within the range the fraction is cut
// toward zero, so -2.7 gives -2.
int ScriptInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

namespace {

// The script value of backgroundBitmap stays reachable through this registry slot while it is
// shown, so the collector cannot free the image under the frame render.
int backgroundBitmapAnchor = LUA_NOREF;

// Does for 64-bit sums what ScriptInteger does for doubles: 2147483000 + 1920 stays at 2147483647
// instead of wrapping to a negative coordinate.
int ClampToInt(int64_t value) {
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

std::string CheckPath(lua_State* L, int index, const char* function) {
    // The type is tested rather than left to lua_tolstring, which accepts numbers as well and
    // turns them into strings in place on the stack.
    if (lua_type(L, index) != LUA_TSTRING) ScriptArgError(L, function, index);
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

int CheckInteger(lua_State* L, const char* function, int index, int count) {
    return ScriptInteger(ScriptCheckNumber(L, function, index, count));
}

// An absent or nil argument takes the default; anything else must be a number.
int OptionalInteger(lua_State* L, const char* function, int index, int count, int fallback) {
    // The count test covers arguments left out at the end, the nil test those skipped in the
    // middle, so a script can give y1 and leave x1 to its default.
    if (count < index || lua_isnil(L, index)) return fallback;
    return CheckInteger(L, function, index, count);
}

ScriptBitmap* CheckBitmap(lua_State* L, int index, const char* function) {
    auto* bitmap = static_cast<ScriptBitmap*>(CheckScriptObject(L, index, bitmapTag, function));
    // Callers dereference image without a test of their own and rely on this check.
    if (!bitmap->image) ScriptArgError(L, function, index);
    return bitmap;
}

CameraView* CheckCamera(lua_State* L, int index, const char* function) {
    return static_cast<CameraView*>(CheckScriptObject(L, index, cameraTag, function));
}

// Without a device the size is 0, so the defaults in ReadScreenRect shrink to an empty rectangle
// with x1 equal to x0.
int ScreenWidth() { return renderDevice ? renderDevice->width : 0; }
int ScreenHeight() { return renderDevice ? renderDevice->height : 0; }

// A screen rectangle from (x0, y0, optional x1, optional y1) at index: x1 defaults to x0 plus the
// screen's width, y1 to y0 plus its height.
void ReadScreenRect(lua_State* L, const char* function, int index, int& x0, int& y0, int& x1, int& y1) {
    const int count = lua_gettop(L);
    x0 = CheckInteger(L, function, index, count);
    y0 = CheckInteger(L, function, index + 1, count);
    // The sum is made in 64 bits because x0 may lie anywhere in int's range. On an 800 by 600
    // screen, (100, 50) gives x1 = 900 and y1 = 650: the default keeps the screen's size and does
    // not stop at its edge.
    x1 = OptionalInteger(L, function, index + 2, count, ClampToInt(int64_t{x0} + ScreenWidth()));
    y1 = OptionalInteger(L, function, index + 3, count, ClampToInt(int64_t{y0} + ScreenHeight()));
}

// Pushes a new bitmap object for image (nil for none); the object owns it from then on.
int PushBitmap(lua_State* L, std::unique_ptr<Bitmap> image, std::string fileName = {}) {
    if (!image) {
        lua_pushnil(L);
        return 1;
    }
    auto bitmap = std::make_unique<ScriptBitmap>();
    bitmap->image = std::move(image);
    bitmap->fileName = std::move(fileName);
    PushScriptObject(L, bitmap.get(), bitmapTag);
    // The unique_ptr lets go only after the push has returned. From here ReleaseBitmap, registered
    // for bitmapTag, deletes the object.
    bitmap.release();
    return 1;
}

// Shared by BkgDraw1 and BkgDraw2 so that both passes agree on whether there are tiles to draw. A
// bitmap set through SetBkgBitmap takes the place of the tiles.
bool BackgroundTilesShown() { return old2dMode == 0 && !background.tileData.empty() && !backgroundBitmap; }

// --- The background ---

int BkgLoad(lua_State* L) {
    const std::string path = CheckPath(L, 1, "BkgLoad");
    screen.InvalidateTiles();
    // A background that is already loaded is not read again, though its tiles have been
    // invalidated above in either case. The comparison is exact, so the same file spelled with
    // other capitals is loaded anew.
    if (path != background.descriptionPath && renderDevice) background.Load(path.c_str(), *renderDevice);
    return 0;
}

int BkgFree(lua_State*) {
    background.Free();
    return 0;
}

int BkgSetViewport(lua_State* L) {
    int x0, y0, x1, y1;
    ReadScreenRect(L, "BkgSetViewport", 1, x0, y0, x1, y1);
    // The rectangle is kept in three places that must agree: bkgViewport, which BkgGetViewport
    // reports and BkgDraw1 takes its offset from, the background's camera view, and the screen's
    // visible rectangle. The view's edges are set before Apply hands them to the device.
    bkgViewport = {x0, y0, x1, y1};
    CameraView& view = background.view;
    view.left = x0;
    view.top = y0;
    view.right = x1;
    view.bottom = y1;
    if (renderDevice) view.Apply(*renderDevice);
    screen.SetVisibleRect(x0, y0, x1, y1);
    return 0;
}

// Fills the caller's own table and returns that same table, so a script can reuse one table for
// every call.
int BkgGetViewport(lua_State* L) {
    if (!lua_istable(L, 1)) ScriptArgError(L, "BkgGetViewport", 1);
    const char* names[] = {"x0", "y0", "x1", "y1"};
    const int32_t values[] = {bkgViewport.x0, bkgViewport.y0, bkgViewport.x1, bkgViewport.y1};
    for (int i = 0; i < 4; ++i) {
        lua_pushstring(L, names[i]);
        lua_pushnumber(L, values[i]);
        lua_settable(L, 1);
    }
    lua_pushvalue(L, 1);
    return 1;
}

int BkgBitmapWidth(lua_State* L) {
    lua_pushnumber(L, background.bitmapWidth);
    return 1;
}

int BkgBitmapHeight(lua_State* L) {
    lua_pushnumber(L, background.bitmapHeight);
    return 1;
}

int BkgDraw1(lua_State*) {
    if (!BackgroundTilesShown()) return 0;
    // The layer moves against the viewport: x0 = 200 draws it at -200. Negation is done in 64 bits
    // because the smallest int has no positive counterpart; it clamps to 2147483647.
    screen.DrawBaseLayer(UploadBackgroundTile, ClampToInt(-int64_t{bkgViewport.x0}),
                         ClampToInt(-int64_t{bkgViewport.y0}));
    return 0;
}

int BkgDraw2(lua_State*) {
    if (BackgroundTilesShown()) screen.DrawDepthLayers();
    return 0;
}

int BkgLoadAnimFrame(lua_State* L) {
    const int count = lua_gettop(L);
    const std::string path = CheckPath(L, 1, "BkgLoadAnimFrame");
    const int x = CheckInteger(L, "BkgLoadAnimFrame", 2, count);
    const int y = CheckInteger(L, "BkgLoadAnimFrame", 3, count);
    // When no image comes back, PushBitmap gives the script nil, which it can test for.
    return PushBitmap(L, background.LoadAnimFrame(path.c_str(), x, y));
}

int BkgDrawAnimFrame(lua_State* L) {
    const int count = lua_gettop(L);
    ScriptBitmap* frame = CheckBitmap(L, 1, "BkgDrawAnimFrame");
    const int x = CheckInteger(L, "BkgDrawAnimFrame", 2, count);
    const int y = CheckInteger(L, "BkgDrawAnimFrame", 3, count);
    background.DrawAnimFrame(*frame->image, x, y);
    return 0;
}

int BkgSetClearColor(lua_State* L) {
    background.clearColour = CheckScriptColour(L, 1, "BkgSetClearColor");
    return 0;
}

// --- Bitmaps ---

int LoadBitmap(lua_State* L) {
    const std::string path = CheckPath(L, 1, "LoadBitmap");
    std::unique_ptr<Bitmap> image = LoadBitmapFile(path.c_str());
    if (renderDevice) {
        const PixelFormat format = BackBufferFormat(*renderDevice);
        // An image already in the back buffer's format is kept as read. Without a device there is
        // no format to match, and the file's own stays.
        if (image->desc.format != format) {
            // The old image lives until the converted one has been returned, so its desc may serve
            // as the source of its own replacement.
            image = ConvertBitmap(image->desc, format);
            if (!image) FatalError("Could not convert bitmap file \"%s\" to the screen's format.", path.c_str());
        }
    }
    return PushBitmap(L, std::move(image), path);
}

// Scripts write only inside the user's folder: a relative game path, resolved there, written
// beside its final name and renamed so that a failed write leaves no partial picture.
int SaveBitmap(lua_State* L) {
    const std::string path = CheckPath(L, 1, "SaveBitmap");
    ScriptBitmap* bitmap = CheckBitmap(L, 2, "SaveBitmap");
    std::string host;
    // From here on failure is silent: the script gets neither an error nor a value. The path is
    // tested first, so a refused one does not cause the user folder to be created.
    if (!IsSafeGamePath(path) || !EnsureUserDataFolder()) return 0;
    std::error_code error;
    // The error_code overloads are used so that a failing file system call does not throw a C++
    // exception through the Lua call.
    const std::filesystem::path folder = std::filesystem::absolute(UserDataFolder(), error);
    if (error || !ResolvePathIn(folder.string(), path, host)) return 0;
    // A folder of that name must not be replaced by a picture. A name that does not exist yet
    // gives false here and goes on to be written.
    if (std::filesystem::is_directory(host, error)) return 0;
    ReplaceFile(host, [&](Stream& stream) { return WriteTga(stream, bitmap->image->desc, 0, 0); });
    return 0;
}

void ReleaseBitmap(void* object) {
    auto* bitmap = static_cast<ScriptBitmap*>(object);
    // Only the closing state frees the anchored bitmap: the frame render must not see it again.
    if (bitmap->image && backgroundBitmap == bitmap->image.get()) {
        backgroundBitmap = nullptr;
        // The slot is forgotten rather than given back, since the registry goes away with its
        // state. A number left here would make SetBkgBitmap release a foreign slot in the next
        // state.
        backgroundBitmapAnchor = LUA_NOREF;
    }
    delete bitmap;
}

int SetBkgBitmap(lua_State* L) {
    const Bitmap* image = nullptr;
    int anchor = LUA_NOREF;
    if (!lua_isnoneornil(L, 1)) {
        image = CheckBitmap(L, 1, "SetBkgBitmap")->image.get();
        // The new bitmap is anchored before the old anchor is dropped, so setting the bitmap
        // already shown never leaves it without a reference. A bad argument raises its error
        // before anything has changed.
        anchor = Anchor(L, 1);
    }
    Unanchor(L, backgroundBitmapAnchor);
    backgroundBitmapAnchor = anchor;
    backgroundBitmap = image;
    // Each change of bitmap puts the origin back to 0, so a script has to call SetBkgOrigin after
    // SetBkgBitmap, not before.
    backgroundBitmapX = backgroundBitmapY = 0;
    return 0;
}

int SetBkgOrigin(lua_State* L) {
    const int count = lua_gettop(L);
    const int x = CheckInteger(L, "SetBkgOrigin", 1, count);
    const int y = CheckInteger(L, "SetBkgOrigin", 2, count);
    // Stored only once both numbers have been checked, so a bad y does not leave a new x beside
    // the old y.
    backgroundBitmapX = x;
    backgroundBitmapY = y;
    return 0;
}

int BitmapWidth(lua_State* L) {
    lua_pushnumber(L, CheckBitmap(L, 1, "BitmapWidth")->image->desc.width);
    return 1;
}

int BitmapHeight(lua_State* L) {
    lua_pushnumber(L, CheckBitmap(L, 1, "BitmapHeight")->image->desc.height);
    return 1;
}

// A copy of the back buffer at the size asked (0 or absent: the screen's), or nil when the back
// buffer cannot be read or the size is beyond what an image may have.
int GetScreenBitmap(lua_State* L) {
    // lua_isnumber also accepts a string such as "320". Any other value counts as 0 instead of
    // raising an error.
    const int width = lua_isnumber(L, 1) ? ScriptInteger(lua_tonumber(L, 1)) : 0;
    const int height = lua_isnumber(L, 2) ? ScriptInteger(lua_tonumber(L, 2)) : 0;
    // Sizes no image reader would accept either are refused rather than allocated.
    if (!renderDevice || width < 0 || height < 0 || width > kImageMaxSide || height > kImageMaxSide) {
        lua_pushnil(L);
        return 1;
    }
    ImageDesc back;
    if (!renderDevice->LockBackBuffer(back, 0)) {
        lua_pushnil(L);
        return 1;
    }
    std::unique_ptr<Bitmap> image;
    {
        // The destructor unlocks the back buffer at the end of this block, even when the
        // conversion throws. Conversion must happen inside the block, as back describes the locked
        // buffer, and PushBitmap comes after it so that Lua does not run with the buffer locked.
        struct Unlock {
            ~Unlock() { renderDevice->UnlockBackBuffer(); }
        } unlock;
        image = ConvertBitmap(back, BackBufferFormat(*renderDevice), width, height);
    }
    return PushBitmap(L, std::move(image));
}

// --- Cameras ---

int LoadCamera(lua_State* L) {
    const int count = lua_gettop(L);
    const std::string path = CheckPath(L, 1, "LoadCamera");
    auto view = std::make_unique<CameraView>();
    if (renderDevice) view->Load(path.c_str(), *renderDevice);
    // Set after Load so that the script's values win over those from the file. With only one of
    // them given, the other reads as 0: LoadCamera(path, 5) gives sx = 5 and sy = 0.
    if (count > 1) {
        view->sx = ScriptInteger(lua_tonumber(L, 2));
        view->sy = ScriptInteger(lua_tonumber(L, 3));
    }
    PushScriptObject(L, view.get(), cameraTag);
    view.release();
    return 1;
}

void ReleaseCamera(void* object) { delete static_cast<CameraView*>(object); }

// Only stores the edges in the camera. Unlike BkgSetViewport it does not touch the device, which
// sees them when SetCamera applies the view.
int SetViewport(lua_State* L) {
    CameraView* view = CheckCamera(L, 1, "SetViewport");
    int x0, y0, x1, y1;
    ReadScreenRect(L, "SetViewport", 2, x0, y0, x1, y1);
    view->left = x0;
    view->top = y0;
    view->right = x1;
    view->bottom = y1;
    return 0;
}

int SetCamera(lua_State* L) {
    CameraView* view = CheckCamera(L, 1, "SetCamera");
    if (renderDevice) view->Apply(*renderDevice);
    return 0;
}

}  // namespace

void RegisterBackgroundScriptFunctions(lua_State* L) {
    REGISTER_SCRIPT_FUNCTION(L, "BkgLoad", BkgLoad);
    REGISTER_SCRIPT_FUNCTION(L, "BkgFree", BkgFree);
    REGISTER_SCRIPT_FUNCTION(L, "BkgSetViewport", BkgSetViewport);
    REGISTER_SCRIPT_FUNCTION(L, "BkgGetViewport", BkgGetViewport);
    REGISTER_SCRIPT_FUNCTION(L, "BkgBitmapWidth", BkgBitmapWidth);
    REGISTER_SCRIPT_FUNCTION(L, "BkgBitmapHeight", BkgBitmapHeight);
    REGISTER_SCRIPT_FUNCTION(L, "BkgDraw1", BkgDraw1);
    REGISTER_SCRIPT_FUNCTION(L, "BkgDraw2", BkgDraw2);
    REGISTER_SCRIPT_FUNCTION(L, "BkgLoadAnimFrame", BkgLoadAnimFrame);
    REGISTER_SCRIPT_FUNCTION(L, "BkgDrawAnimFrame", BkgDrawAnimFrame);
    REGISTER_SCRIPT_FUNCTION(L, "BkgSetClearColor", BkgSetClearColor);

    REGISTER_SCRIPT_FUNCTION(L, "LoadBitmap", LoadBitmap);
    REGISTER_SCRIPT_FUNCTION(L, "SaveBitmap", SaveBitmap);
    // PushBitmap gives up ownership of its objects, so without this release function nothing would
    // delete them when Lua collects them.
    SetScriptTagRelease(bitmapTag, ReleaseBitmap);
    REGISTER_SCRIPT_FUNCTION(L, "SetBkgBitmap", SetBkgBitmap);
    REGISTER_SCRIPT_FUNCTION(L, "SetBkgOrigin", SetBkgOrigin);
    REGISTER_SCRIPT_FUNCTION(L, "BitmapWidth", BitmapWidth);
    REGISTER_SCRIPT_FUNCTION(L, "BitmapHeight", BitmapHeight);
    REGISTER_SCRIPT_FUNCTION(L, "GetScreenBitmap", GetScreenBitmap);

    REGISTER_SCRIPT_FUNCTION(L, "LoadCamera", LoadCamera);
    // Cameras from LoadCamera depend on this in the same way.
    SetScriptTagRelease(cameraTag, ReleaseCamera);
    REGISTER_SCRIPT_FUNCTION(L, "SetViewport", SetViewport);
    REGISTER_SCRIPT_FUNCTION(L, "SetCamera", SetCamera);
}

void RegisterSceneScriptFunctions(lua_State* L) {
    RegisterBackgroundScriptFunctions(L);
    RegisterParticleScriptFunctions(L);
}
