// GUI picture definitions: every top-level "img", "imgBase" and "imgIn" list of the input (written
// as data\gui\a.def next to a small texture) is read into a picture list, which is then fitted,
// scaled for two screens, faded, copied and drawn on a Null device.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "gui_fuzz_scene.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_image_list.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"

namespace fuzz_gui_image_def {

namespace {

FuzzScene& State() {
    static FuzzScene scene = MakeGuiFuzzScene("gui_image_def");
    return scene;
}

void Exercise(GUIImageList& list, GUIWindow& window) {
    for (GUIImage* image : list.images) image->SetRect(3, 4, 20, 10, 800, 600);
    list.SetScreenSize(640, 480, &window);
    list.SetScreenSize(1280, 1024, nullptr);
    list.SetAlpha("a", 255, 0.2f, true);
    list.Update();
    list.SetWidthFactor(nullptr, 0.5f);
    list.Place(&window, true);
    list.Draw(1, 2, 0.5f);
    list.DrawAt(5, 6, 7, 8, 1.0f);
    for (GUIImage* image : list.images) {
        image->DrawCentered(10, 10, 1.0f);
        image->DrawSweep(1.0f, 0xFFFFFFFFu);
        image->DrawWithTexture(nullptr, 0xFFFFFFFFu, nullptr);
        std::unique_ptr<GUIImage> copy = image->Clone();
        copy->MoveToScreen(30, 40, nullptr);
    }
    GUIImageList copy;
    copy.CopyFrom(list);
    copy.ReleaseTextures();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    WriteGuiDefinition(s, data, size);

    GUIWindow window;
    window.referenceWidth = 800;
    window.referenceHeight = 600;
    window.scaledHeight = 100;
    window.objScrCoords = size % 2 == 0;
    GUIImageList list;
    ReadGuiDefinition([&](const char* key, ParconCursor& entry) {
        if (std::strcmp(key, "img") == 0) {
            list.AddImage(entry, &window);
        } else if (std::strcmp(key, "imgBase") == 0) {
            list.AddBaseImage(entry, nullptr);
        } else if (std::strcmp(key, "imgIn") == 0) {
            auto inner = std::make_unique<GUIMarginImage>();
            inner->Load(entry, &window);
            list.Insert(inner.release());
        }
    });
    Exercise(list, window);
    list.Clear();
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_gui_image_def
