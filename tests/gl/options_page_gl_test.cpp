// The demo menu's options page on the GL device in a 1024 x 768 offscreen window: the tabs show
// their pages, and dragging the music slider changes the live music volume.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/texture_test_util.h"
#include "app/textures/texture_manager.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "gl_test_util.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/manager/gui_manager.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_slide_bar.h"
#include "screens/widgets/gui_tab_control.h"
#include "screens/windows/gui_menu.h"
#include "sound/manual_sound.h"
#include "sound/sound_interface.h"
#include "support/data_folder.h"

namespace {

// Drives the options page with made-up mouse frames and checks both the widgets' state and the
// pixels they leave. SetUp opens a hidden window, builds a device on it, writes the menu files and
// a plain-coloured panel sheet, and opens the page. Frame feeds one mouse state to the GUI
// manager, Click and the drag are sequences of such frames, and Shot renders the GUI and returns
// the screen for At to sample. The flat sheet colours let a single pixel tell which part of the
// sheet was drawn and how it was tinted.
constexpr int kScreenW = 1024, kScreenH = 768;

// The demo panel sheet in plain colours: the frame quarter dark blue, the crest quarter white, the
// strip below them gold.
std::string PanelSheet() {
    // Type 2 is an uncompressed true-colour TGA. The descriptor gives 8 alpha bits, and 0x20 puts
    // the first row at the top; without it the sheet would load upside down.
    Bytes b = MakeTgaHeader(2, 128, 128, 32, 8 | 0x20);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            if (y < 64 && x < 64) {
                // TGA pixels are stored blue, green, red, alpha, so these bytes are the colour
                // 0x202060.
                Append(b, {0x60, 0x20, 0x20, 0xFF});
            } else if (y < 64) {
                Append(b, {0xFF, 0xFF, 0xFF, 0xFF});
            } else if (y < 80) {
                // Red 0xFF, green 0xC0, blue 0: the 0xFFC000 that the test expects on the active
                // tab.
                Append(b, {0x00, 0xC0, 0xFF, 0xFF});
            } else {
                Append(b, {0, 0, 0, 0});
            }
        }
    return AsText(b);
}

// Owns its window, device and sound instead of using the shared GL fixture. The scoped globals and
// the buffers sit in optionals so that TearDown can end them in a fixed order before the device is
// destroyed.
class GlOptionsPageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        GlBackend::PrepareWindow(false);
        window = SDL_CreateWindow("options", 0, 0, kScreenW, kScreenH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        device = std::make_unique<RenderDevice>(std::make_unique<GlBackend>());
        ASSERT_TRUE(device->Init());
        ASSERT_EQ(device->SetVideoMode(window, device->drivers, -1, 1), 0);
        InitMathTables();
        deviceInUse.emplace(renderDevice, device.get());
        textureDevice.emplace(textureManager.device, device.get());
        buffers.emplace(*device);
        // Render states set on one device don't carry over to another, so the cached key is
        // cleared here and again in TearDown.
        cachedStateKey = 0;

        ASSERT_TRUE(sound.Create(3));
        // The screen classes are registered and the files written before LoadConfig builds the
        // menu from them.
        RegisterGameScreenClasses();
        WriteShippedMenu(data);
        // A fatal assertion inside a helper leaves only the helper, so SetUp has to check for it
        // and stop by itself.
        if (HasFatalFailure()) return;
        data.Write("data\\gui\\demo\\panel.tga", PanelSheet());
        data.Write("data\\gui\\gui.cfg", "(menu data\\gui\\menu.txt)");
        guiManager.screenWidth = kScreenW;
        guiManager.screenHeight = kScreenH;
        ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\gui.cfg"));
        mouse.Reset();
        // Set before the menu opens, because the page reads the volume as it is shown; the test
        // then expects the slider at 1.
        SoundSetMusicVolume(1.0f);
        ASSERT_TRUE(guiManager.OpenMenu("options"));
        menu = dynamic_cast<GUIMenu*>(guiManager.menuWindow);
        ASSERT_NE(menu, nullptr);
        page = menu->FindPage("options");
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        guiManager.Clear();
        guiManager.HandleInput();  // deletes what a deferred clear left
        gameSession.SetCurrent(nullptr);
        mouse.Reset();
        sound.Destroy();
        // Textures, then buffers, then the scoped pointers go before the device they depend on,
        // and the window goes last. After a SetUp that stopped early, the resets of empty members
        // do nothing.
        textureManager.Clear();
        buffers.reset();
        textureDevice.reset();
        deviceInUse.reset();
        cachedStateKey = 0;
        device.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // One frame of input with the mouse at (x, y), the left button held or not.
    static void Frame(int x, int y, bool down) {
        // The press is marked only in the first frame of a hold, and is worked out before the
        // button state is overwritten. In a drag of two held frames, the second has pressed at 0.
        mouse.pressed = down && !mouse.IsDown(MouseLeft) ? MouseLeft : 0;
        mouse.buttons = down ? MouseLeft : 0;
        mouse.x = x;
        mouse.y = y;
        // Input taken by a widget in the previous frame must be free again, as at the start of a
        // real frame.
        guiManager.mouseFree = guiManager.keysFree = true;
        guiManager.HandleInput();
    }
    static int CentreX(const GUIObject& w) { return (w.left + w.right) / 2; }
    static int CentreY(const GUIObject& w) { return (w.top + w.bottom) / 2; }
    // Press and release are separate frames at the same point, so the widget sees the button
    // change both ways.
    void Click(const GUIObject& w) {
        Frame(CentreX(w), CentreY(w), true);
        Frame(CentreX(w), CentreY(w), false);
    }

    // The frame as the screen shows it, ARGB, top row first.
    std::vector<uint32_t> Shot() {
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        EXPECT_TRUE(device->BeginScene());
        Begin2D(0, 0);
        ApplyBlendString("sa 1-sa");
        guiFilterState = 0;
        guiManager.Render();
        End2D();
        device->EndScene();
        std::vector<uint32_t> out;
        ImageDesc image;
        if (!device->LockBackBuffer(image, 0)) return out;
        for (int y = 0; y < image.height; ++y) {
            // Rows are found by pitch, which may exceed width * 4. The copy is packed without
            // gaps, which is why At can index by the screen width.
            const uint8_t* row = image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch;
            for (int x = 0; x < image.width; ++x) {
                uint32_t c;
                std::memcpy(&c, row + x * 4, 4);
                out.push_back(c);
            }
        }
        device->UnlockBackBuffer();
        return out;
    }
    static uint32_t At(const std::vector<uint32_t>& shot, int x, int y) {
        // Alpha is forced to 0xFF, so comparisons depend on colour alone and not on what the back
        // buffer keeps there.
        return shot[static_cast<size_t>(y) * kScreenW + x] | 0xFF000000u;
    }
    // The gold strip tinted by (0.45, 0.45, 0.5).
    static void ExpectDimmedStrip(uint32_t colour) {
        // 255 * 0.45 = 114.75 for red and 192 * 0.45 = 86.4 for green; the margin of 3 absorbs
        // rounding. Blue stays exactly 0, whatever its factor.
        EXPECT_NEAR(static_cast<int>(colour >> 16 & 0xFF), 115, 3) << std::hex << colour;
        EXPECT_NEAR(static_cast<int>(colour >> 8 & 0xFF), 86, 3) << std::hex << colour;
        EXPECT_EQ(colour & 0xFF, 0u) << std::hex << colour;
    }
    template <class Widget>
    Widget& Find(const char* name) {
        auto* widget = dynamic_cast<Widget*>(page->FindWidget(name, 0));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<RenderDevice> device;
    std::optional<ScopedValue<RenderDevice*>> deviceInUse;
    std::optional<ScopedValue<RenderDevice*>> textureDevice;
    std::optional<SharedVertexBuffers> buffers;
    ManualSound sound;
    DataFolder data;
    GUIMenu* menu = nullptr;
    MenuPage* page = nullptr;
};

TEST_F(GlOptionsPageTest, TheTabsShowTheirPagesAndTheMusicSliderSetsTheVolume) {
    auto& video = Find<GUITabButton>("tabVideo");
    auto& soundTab = Find<GUITabButton>("tabSound");
    auto& music = Find<GUISlideBar>("music");
    EXPECT_TRUE(video.active);
    EXPECT_FALSE(soundTab.childrenShown);

    std::vector<uint32_t> shot = Shot();
    EXPECT_EQ(At(shot, CentreX(video), CentreY(video)), 0xFFFFC000u);     // the active tab: the strip
    ExpectDimmedStrip(At(shot, CentreX(soundTab), CentreY(soundTab)));  // inactive: the strip, darker

    Click(soundTab);
    ASSERT_TRUE(soundTab.active);
    ASSERT_TRUE(soundTab.childrenShown);
    ASSERT_FALSE(video.childrenShown);
    // The page read the volume when the menu showed it.
    EXPECT_FLOAT_EQ(music.value, 1.0f);
    // The knob's width is needed below to work out the drag's end point.
    ASSERT_NE(music.indicator, nullptr);
    shot = Shot();
    ExpectDimmedStrip(At(shot, CentreX(video), CentreY(video)));
    // The knob rests at the slider's right end.
    EXPECT_EQ(At(shot, music.right - 4, CentreY(music)), 0xFFFFFFFFu);

    // A drag from the knob to a quarter of the travel.
    const float iw = music.indicator->screenWidth;
    // The knob's centre travels over the slider's width less one knob width, starting half a knob
    // in from the left. With a slider at 100, 200 wide, and a knob of 20, this gives 100 + 10 + 45
    // = 155, a quarter of the 180 pixels of travel.
    const int quarter = static_cast<int>(music.screenX + iw / 2 + (music.screenWidth - iw) / 4);
    // Press on the knob, move with the button held, then release at the same place.
    Frame(music.right - 4, CentreY(music), true);
    Frame(quarter, CentreY(music), true);
    Frame(quarter, CentreY(music), false);
    // Cutting the target to a whole pixel shifts the value by less than one pixel of travel, hence
    // the tolerance. The sound system's volume is checked as well as the widget's value.
    EXPECT_NEAR(SoundGetMusicVolume(), 0.25f, 0.01f);
    EXPECT_NEAR(music.value, 0.25f, 0.01f);
    shot = Shot();
    EXPECT_EQ(At(shot, quarter, CentreY(music)), 0xFFFFFFFFu);
    // The old place is no longer white, so the knob has moved and wasn't merely drawn a second
    // time.
    EXPECT_NE(At(shot, music.right - 4, CentreY(music)), 0xFFFFFFFFu);
}

}  // namespace
