// Slide-show definitions: the input (written as data\gui\a.def next to a small texture) is started
// as a show, whose clock is then driven through its phases with skips and Escape, drawn, rescaled,
// cloned and ended, so that the after-action runs; the hidden window is deleted by the manager.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/textures/texture_manager.h"
#include "events/slide_show.h"
#include "foundation/logging/exception.h"
#include "game/session/game_session.h"
#include "gui_fuzz_scene.h"

namespace fuzz_slide_show_def {

namespace {

FuzzScene& State() {
    static FuzzScene scene = MakeGuiFuzzScene("slide_show_def");
    return scene;
}

// The show the manager keeps, by its kind: a picture slide leaves its window without a name.
SlideShowWindow* Running() {
    for (GUIWindow* window : guiManager.windows)
        if (window->kindBits & kSlideShowWindowKind) return static_cast<SlideShowWindow*>(window);
    return nullptr;
}

void Drive(SlideShowWindow& show, size_t size) {
    const float steps[] = {0.0f, 0.3f, 0.7f, 1.5f, 2.5f, 4.0f};
    for (size_t i = 0; i < 24 && show.visible; ++i)
        show.Advance(steps[(i + size) % 6], i % 11 == 10, (i + size) % 5 == 0);
    show.Render();
    show.SetScreenSize(640, 480, true);
    std::unique_ptr<GUIWindow> copy = show.Clone();
    copy->Render();
    show.End();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    WriteGuiDefinition(s, data, size);
    try {
        if (StartSlideShow("data\\gui\\a.def"))
            if (SlideShowWindow* show = Running()) Drive(*show, size);
    } catch (const Exception&) {
        // A missing value is the reader's fatal error: the window being loaded goes with it.
    }
    guiManager.HandleInput();  // deletes the hidden show
    quitState = 0;
    gameSession.endGameRequest = 0;
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_slide_show_def
