// The sizes of the pictures a player sees, in one start of the demo. The Options page's texture
// quality, set by clicks on its drawn selector and on Back: the boulders' stone and the trees' bark,
// shipped as RDS files with their mip chains, are uploaded again without their largest levels at
// "Low" and whole again at "High"; the other textures (TGA, one level) stay as they were, and the
// choice is stored in the settings file. Then the window resized by the player: the pointer takes the
// cursor sheet made for the screen size (1280 x 1024 and more), drawn texel for texel.

#include "game/demo_run.h"
#include "support/draw_recorder.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "gui/places/gui_object.h"
#include "gui/widgets/gui_label.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_button_drop_down.h"
#include "screens/widgets/gui_list.h"

namespace {
namespace demo_picture_sizes {

using demo_run::DemoRun;
using demo_run::RunApart;

// Every texture upload of the run, "ID WxH levels=N", kept across frames (the trace is not).
std::vector<std::string> uploads;

class UploadsBackend : public draw_recording::DrawRecorder {
public:
    uint32_t CreateTexture(const ImageDesc& image) override {
        const uint32_t id = DrawRecorder::CreateTexture(image);
        uploads.push_back(std::to_string(id) + " " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                          " levels=" + std::to_string(image.levelCount));
        return id;
    }
};

UploadsBackend* recorded = nullptr;

class DemoPictureSizesTest : public demo_run::DemoTest {
protected:
    DemoPictureSizesTest() : DemoTest("veltor_demo_picture_sizes") {}
    void SetUp() override {
        DemoTest::SetUp();
        demo_run::nullBackendMaker = [] {
            auto made = std::make_unique<UploadsBackend>();
            recorded = made.get();
            return std::unique_ptr<NullBackend>(std::move(made));
        };
    }
    void TearDown() override { demo_run::nullBackendMaker = nullptr; }
};

Texture* Named(const char* bareName) {
    for (Texture* texture : textureManager.registry)
        if (std::string(texture->BareName()) == bareName) return texture;
    return nullptr;
}

// The texture as the device holds it, and the upload that made it: "ID WxH levels=N".
std::string Uploaded(const char* bareName) {
    const Texture* texture = Named(bareName);
    if (!texture) return "not asked for";
    if (!texture->handle) return "not loaded";
    const uint32_t id = renderDevice->BackendTexture(texture->handle);
    std::string last = "no upload of id " + std::to_string(id);
    for (const std::string& line : uploads)
        if (line.rfind(std::to_string(id) + " ", 0) == 0) last = line;
    return last;
}
// The size part of Uploaded.
std::string SizeOf(const char* bareName) {
    const std::string line = Uploaded(bareName);
    const size_t space = line.find(' ');
    return space == std::string::npos ? line : line.substr(space + 1);
}

std::string Caption(const GUIObject* widget) {
    const auto* label = dynamic_cast<const GUILabel*>(widget);
    return label ? label->text.ShownText() : std::string();
}

void ClickOn(DemoRun& run, const GUIObject& widget) {
    run.Click((widget.left + widget.right) / 2, (widget.top + widget.bottom) / 2, 1, 1, 5);
}

// The quality selector opened by a click and the row of that caption clicked; the caption it shows.
std::string ChooseQuality(DemoRun& run, const std::string& choice) {
    auto* button = dynamic_cast<GUIButtonDropDown*>(DemoRun::VisibleWidget("menu", "quality"));
    if (!button || !button->list) {
        ADD_FAILURE() << "the Options page shows no texture quality selector";
        return {};
    }
    ClickOn(run, *button);
    GUIObject* row = nullptr;
    for (const auto& item : button->list->items)
        if (item->widget && Caption(item->widget) == choice) row = item->widget;
    if (!row) {
        ADD_FAILURE() << "the quality choices hold no \"" << choice << "\"";
        return {};
    }
    for (int press = 0; press < 2 && button->list->state == GUIDropDownList::kOpen; ++press) ClickOn(run, *row);
    return button->text.ShownText();
}

// Whether the texture is drawn in one of the next frames.
bool Drawn(DemoRun& run, const char* bareName) {
    const Texture* texture = Named(bareName);
    if (!texture || !texture->handle) return false;
    const std::string used = "texture0=" + std::to_string(renderDevice->BackendTexture(texture->handle));
    for (int frame = 0; frame < 60; ++frame)
        for (const std::string& line : run.FrameTrace())
            if (line.rfind("draw ", 0) == 0 && line.size() >= used.size() &&
                line.compare(line.size() - used.size(), used.size(), used) == 0)
                return true;
    return false;
}

// The pointer as the next frame draws it: the sheet it is drawn from and its height on the screen.
std::string Pointer(DemoRun& run) {
    recorded->draws.clear();
    run.Frame();
    const Texture* small = Named("cursors");
    const Texture* large = Named("cursors_1280");
    const auto id = [](const Texture* t) { return t && t->handle ? renderDevice->BackendTexture(t->handle) : 0u; };
    std::string seen;
    for (const draw_recording::Drawn& d : recorded->draws) {
        const char* sheet = d.texture == 0 ? nullptr : d.texture == id(small) ? "cursors" : d.texture == id(large) ? "cursors_1280" : nullptr;
        if (sheet) seen = std::string(sheet) + " " + std::to_string(static_cast<int>(d.highY - d.lowY + 0.5f)) + " high";
    }
    return seen.empty() ? "no pointer drawn" : seen;
}

// The player drags the window's border to a new size; the window system reports the client area.
void ResizeWindow(DemoRun& run, int width, int height) {
    PlatformEvent size;
    size.type = PlatformEventType::Size;
    size.x = width;
    size.y = height;
    run.Post(size);
    run.Frames(3);
}

std::string SettingsText(const DemoRun& run) {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(run.ConfigFolder())) {
        std::ifstream in(entry.path());
        text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

TEST_F(DemoPictureSizesTest, TextureQualityDropsMipLevelsAndALargeWindowTakesTheLargeCursorSheet) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        // The start menu lies over the valley, whose boulders and trees show behind it.
        EXPECT_TRUE(Drawn(run, "rock_stone")) << "no boulder is drawn behind the menu";
        EXPECT_TRUE(Drawn(run, "tree_bark")) << "no tree trunk is drawn behind the menu";
        EXPECT_EQ(SizeOf("rock_stone"), "128x128 levels=8");
        EXPECT_EQ(SizeOf("tree_bark"), "64x64 levels=7");
        const std::string crate = Uploaded("crate_side");

        ASSERT_TRUE(run.ClickWidget("menu", "options"));
        run.Frames(3);
        EXPECT_EQ(Caption(DemoRun::VisibleWidget("menu", "quality")), "High");
        EXPECT_EQ(ChooseQuality(run, "Low"), "Low");
        // The choice waits for Back.
        EXPECT_EQ(SizeOf("rock_stone"), "128x128 levels=8");
        ASSERT_TRUE(run.ClickWidget("menu", "back"));
        run.Frames(3);
        EXPECT_EQ(SizeOf("rock_stone"), "32x32 levels=6") << "Low drops the two largest levels";
        EXPECT_EQ(SizeOf("tree_bark"), "16x16 levels=5");
        EXPECT_EQ(Uploaded("crate_side"), crate) << "a TGA texture has no levels to drop; it stays loaded";
        EXPECT_NE(SettingsText(run).find("v_mip=dword:00000002"), std::string::npos) << SettingsText(run);
        EXPECT_TRUE(Drawn(run, "rock_stone")) << "the boulders are not drawn with the smaller stone";

        // Medium drops one level; High brings back the whole of each.
        ASSERT_TRUE(run.ClickWidget("menu", "options"));
        run.Frames(3);
        EXPECT_EQ(Caption(DemoRun::VisibleWidget("menu", "quality")), "Low");
        EXPECT_EQ(ChooseQuality(run, "Medium"), "Medium");
        ASSERT_TRUE(run.ClickWidget("menu", "back"));
        run.Frames(3);
        EXPECT_EQ(SizeOf("rock_stone"), "64x64 levels=7");
        ASSERT_TRUE(run.ClickWidget("menu", "options"));
        run.Frames(3);
        EXPECT_EQ(ChooseQuality(run, "High"), "High");
        ASSERT_TRUE(run.ClickWidget("menu", "back"));
        run.Frames(3);
        EXPECT_EQ(SizeOf("rock_stone"), "128x128 levels=8");
        EXPECT_EQ(SizeOf("tree_bark"), "64x64 levels=7");

        // The pointer: at 640 x 480 the 1024 x 768 sheet scaled down (32 * 480 / 768 = 20 high); the
        // window made 1280 x 1024 takes the large screens' sheet at its own 32; made small again,
        // the first sheet again.
        run.MoveTo(320, 240);
        EXPECT_EQ(Pointer(run), "cursors 20 high");
        ResizeWindow(run, 1280, 1024);
        ASSERT_EQ(renderDevice->height, 1024) << "the window did not take its new size";
        run.MoveTo(640, 500);
        EXPECT_EQ(Pointer(run), "cursors_1280 32 high");
        ResizeWindow(run, 1000, 700);
        run.MoveTo(500, 300);
        EXPECT_EQ(Pointer(run), "cursors 29 high") << "a screen smaller than 1280 x 1024 by width plus height";
        ResizeWindow(run, 1920, 1080);
        run.MoveTo(900, 500);
        EXPECT_EQ(Pointer(run), "cursors_1280 34 high") << "a screen larger than every sheet's takes the largest";
    });
}

}  // namespace demo_picture_sizes
}  // namespace
