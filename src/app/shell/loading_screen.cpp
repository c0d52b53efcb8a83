/*
 * Draws and presents frames on its own: a progress bar, a loading screen and a movie. The bar and
 * the loading screen draw between BeginScene and EndScene and present afterwards, while the movie
 * draws through the front surface's context in a loop that polls input itself. Each path pairs
 * Begin2D with End2D, and the movie path keeps that pairing when an exception passes through.
 */
#include "app/shell/loading_screen.h"

#include <memory>

#include "foundation/logging/missing_lookup.h"
#include "app/shell/device_surfaces.h"
#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "app/shell/startup.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/logging/exception.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "app/draw/render_state_string.h"
#include "gui/manager/gui_filter_state.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "sound/movie_player.h"
#include "sound/sound_globals.h"
#include "sound/text_window.h"

namespace {

void CallDrawingFunction(const char* name) {
    lua_State* L = scriptState;
    if (!L || !name) return;
    lua_getglobal(L, name);
    if (lua_isnil(L, -1)) {
        ReportMissing("script function", name, "the loading screen");
        // lua_getglobal pushed the nil, so it is popped to leave the script stack as it was found.
        lua_pop(L, 1);
        return;
    }
    // The screen is shown from inside a game's start, end or change of display mode.
    HeldScriptCall held;
    ProtectedCall(L, 0, 0);
}

Vec3 ToVec3(const float p[3]) { return Vec3{p[0], p[1], p[2]}; }

}  // namespace

// For width 104 the fill is 100 wide and step is 0.01, one pixel. Colour 0xff6496c8 gives the
// inner colour 0xff3c5a78: each channel is scaled by 0.6 and the alpha is kept.
void ProgressBar::Init(float x, float y, float width, float height, uint32_t colour) {
    framePosition[0] = x;
    framePosition[1] = y;
    framePosition[2] = 0;
    innerPosition[0] = x + 1;
    innerPosition[1] = y + 1;
    innerPosition[2] = 0;
    fillPosition[0] = x + 2;
    fillPosition[1] = y + 2;
    fillPosition[2] = 0;
    frameWidth = width;
    frameHeight = height;
    fillWidth = width - 4;
    fillHeight = height - 4;
    frameColour = 0xff101010u;
    fillColour = colour;
    auto darker = [colour](int shift) { return static_cast<uint32_t>(((colour >> shift) & 0xFFu) * 0.6f) << shift; };
    innerColour = (colour & 0xFF000000u) | darker(16) | darker(8) | darker(0);
    // A value far below any real progress makes the first DrawProgressBar call draw even at
    // progress 0.
    drawnProgress = -1000;
    progress = 0;
    // One pixel of the filled part; a bar too narrow to fill redraws on every advance.
    step = width > 4 ? 1.0f / (width - 4) : 0.0f;
}

void DrawProgressBar(ProgressBar& bar, TextWindow* window) {
    // With step 0.01 and 0.50 last drawn, 0.505 is skipped and 0.52 is drawn. Progress that moves
    // backwards is skipped too.
    if (bar.progress - bar.drawnProgress < bar.step) return;
    if (renderDevice && renderDevice->BeginScene()) {
        Begin2D(0, 0);
        // Recorded only once a scene has begun, so a failed BeginScene leaves the next call free
        // to try again.
        bar.drawnProgress = bar.progress;
        if (window) window->Render();
        ApplyBlendString("sa 1-sa");
        PointFilterStage0();
        // The quads are painted from back to front; each covers the middle of the one before,
        // leaving a one-pixel border of it visible.
        DrawQuad(ToVec3(bar.framePosition), bar.frameWidth, bar.frameHeight, bar.frameColour);
        DrawQuad(ToVec3(bar.innerPosition), bar.frameWidth - 2, bar.frameHeight - 2, bar.innerColour);
        DrawQuad(ToVec3(bar.fillPosition), bar.fillWidth * bar.progress, bar.fillHeight, bar.fillColour);
        End2D();
        renderDevice->EndScene();
    }
    PresentFrame(!vsyncSwitch);
}

bool ShowLoadingScreen(const char* description, int frames, const char* scriptFunction, bool failIfMissing) {
    std::unique_ptr<TextWindow> window;
    if (description) {
        window = std::make_unique<TextWindow>();
        // Without a device the size is 0 and the loop below shows no frames, yet the result is
        // still true.
        const int width = renderDevice ? renderDevice->width : 0;
        const int height = renderDevice ? renderDevice->height : 0;
        const bool made = window->Setup("", 0, 0, static_cast<float>(width), static_cast<float>(height), description, 0,
                                        TextWindow::kStretchWidth | TextWindow::kConstProportion, nullptr);
        if (!made && failIfMissing) return false;
    }
    for (int i = 0; i < frames && renderDevice; ++i) {
        if (renderDevice->BeginScene()) {
            Begin2D(0, 0);
            DrawQuad(Vec3{0, 0, 0}, static_cast<float>(renderDevice->width),
                     static_cast<float>(renderDevice->height), 0xff000000u);
            if (window) {
                guiFilterState = 0;
                PointFilterStage0();
                window->Render();
            }
            CallDrawingFunction(scriptFunction);
            End2D();
            renderDevice->EndScene();
        }
        // Presenting happens even when the scene could not begin, and that pass counts towards the
        // number of frames.
        PresentFrame(true);
    }
    return true;
}

void PlayMovie(const char* fileName, SoundDevice* sound, int left, int top, int right, int bottom) {
    MoviePlayer player;
    Begin2D(0, 0);
    if (player.Open(fileName)) {
        if (presentParity) PresentFrame(!vsyncSwitch);
        // The movie shows on the front surface and holds its context while it plays; without the
        // context nothing is played.
        if (BackBufferDC* context = GetSurfaceDC('F')) {
            // This points at a local object, so it must be cleared on each way out of the block,
            // including the exception path.
            currentMovie = &player;
            try {
                if (player.Start(context, sound, left, top, right - left, bottom - top, soundVolumeOffset)) {
                    while (player.DrawNextFrame(context)) {
                        CheckQuit();
                        // Input is refreshed only when the timer ticks, so the skip test always
                        // follows a fresh update; code 0 asks for any key or button.
                        if (frameTimer.Tick()) {
                            keyboard.Update();
                            mouse.Update();
                            if (keyboard.WasPressed(0) || mouse.WasPressed(0)) break;
                        }
                    }
                }
            } catch (...) {
                // Stop is called only while this player is still the current one. The context is
                // released before the exception travels on, because the front surface would
                // otherwise stay held.
                if (currentMovie == &player) player.Stop();
                currentMovie = nullptr;
                ReleaseSurfaceDC(context, 'F');
                End2D();
                throw;
            }
            if (currentMovie == &player) player.Stop();
            currentMovie = nullptr;
            ReleaseSurfaceDC(context, 'F');
        }
    }
    // Clears the key or button that skipped the movie so that later readers do not act on it; this
    // runs even when the movie could not be opened.
    keyboard.Reset();
    mouse.Reset();
    ResetFrameTimer();
    End2D();
    player.Close();
}
