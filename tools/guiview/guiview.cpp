/*
 * Renders one frame of a GUI configuration in a hidden window and saves it as a picture.
 * RunGuiView checks the arguments, then a Scene on the stack opens the window and puts its device
 * into the globals renderDevice and textureManager. Strings, optional font, configuration, named
 * window and message box are loaded in that order into global managers, which Draw then renders
 * and Write reads back. Each return after the Scene exists runs its destructor, which empties
 * those managers and restores the devices.
 */
#include "guiview.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "app/shell/display_mode.h"
#include "app/draw/font.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/textures/texture_manager.h"
#include "app/textures/tga_file_writer.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/images/image_desc.h"
#include "foundation/text/localisation.h"
#include "foundation/system/mouse.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/manager/gui_manager.h"
#include "platform/path_resolver.h"
#include "platform/render/gl/hidden_gl_window.h"
#include "platform/render/render_device.h"
#include "screens/screen_classes.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr uint32_t kBackdrop = 0xFF1A2233u;

// An empty string stands for an option that was not given; ParseArgs relies on this to catch
// repeats and RunGuiView to skip the optional steps.
struct Options {
    std::string cfg, show, out, font;
    std::string msgbox;
};

bool ParseArgs(const std::vector<std::string>& args, Options& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string* value = args[i] == "--cfg" ? &options.cfg : args[i] == "--show" ? &options.show
                             : args[i] == "--out" ? &options.out : args[i] == "--font" ? &options.font : nullptr;
        if (args[i] == "--msgbox") value = &options.msgbox;
        // Refuses an unknown word, an option with nothing after it, an empty value and a repeat:
        // in "--cfg a --cfg b" the second --cfg finds cfg already filled.
        if (!value || i + 1 >= args.size() || !value->empty() || args[i + 1].empty()) return false;
        *value = args[++i];
    }
    // Message-box flags: a decimal number of the four button bits.
    if (!options.msgbox.empty() &&
        (options.msgbox.size() > 2 || options.msgbox.find_first_not_of("0123456789") != std::string::npos ||
         std::stoi(options.msgbox) > 15))
        return false;
    return !options.cfg.empty() && !options.out.empty();
}

// The program's device, screen and GUI for one run; everything is put back afterwards.
class Scene {
public:
    // Runs after a failed Start too. The GUI, font and textures are released while the window's
    // device is still the current one, and the window closes last.
    ~Scene() {
        guiManager.Clear();
        // Only a pointer to this scene's own font, about to be freed, is reset; any other font set
        // as guiFont stays.
        if (guiFont == &font) guiFont = nullptr;
        localStrings.Clear();
        font.Free();
        textureManager.Clear();
        // Start saves the previous devices only once the window has opened, so without a device
        // there is nothing to put back.
        if (gl.device) {
            // The buffers go with the device.
            for (int* handle : {&sharedVertexBuffer, &sharedVertexBufferB, &sharedVertexBuffer2, &screenVertexBuffer})
                *handle = 0;
            renderDevice = previousDevice;
            textureManager.device = previousTextureDevice;
        }
        gl.Close();
    }

    bool Start(std::ostream& err) {
        if (!gl.Open("guiview", kWidth, kHeight, err)) return false;
        previousDevice = renderDevice;
        previousTextureDevice = textureManager.device;
        renderDevice = gl.device.get();
        textureManager.device = gl.device.get();
        InitMathTables();
        CreateSharedVertexBuffers();
        return true;
    }

    void Draw() {
        RenderDevice& d = *gl.device;
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackdrop, 1.0f, 0);
        if (!d.BeginScene()) return;
        Begin2D(0, 0);
        ApplyBlendString("sa 1-sa");
        guiManager.Render();
        // The frame draws the cursor pictures last, over everything.
        guiFilterState = 0;
        guiManager.cursorWindow.Render();
        End2D();
        ApplyBlendString("1 0");
        d.EndScene();
    }

    bool Write(const std::string& out, std::ostream& err) {
        ImageDesc image;
        if (!gl.device->LockBackBuffer(image, 0)) {
            err << "guiview: the picture cannot be read back\n";
            return false;
        }
        // A relative name is resolved against the working folder here, whatever the data root is.
        const std::string host = std::filesystem::absolute(out).string();
        const bool written = WriteTgaFile(host.c_str(), image);
        // Unlocking before the result is checked releases the back buffer after a failed write as
        // well.
        gl.device->UnlockBackBuffer();
        if (!written) err << "guiview: cannot write \"" << out << "\"\n";
        return written;
    }

    Font font;  // the widgets' font while the scene lives

private:
    HiddenGlWindow gl;
    RenderDevice* previousDevice = nullptr;
    RenderDevice* previousTextureDevice = nullptr;
};

}  // namespace

int RunGuiView(const std::vector<std::string>& args, const std::string& dataRoot, std::ostream& err) {
    Options options;
    if (!ParseArgs(args, options)) {
        err << "usage: guiview --cfg PATH [--show NAME] [--msgbox FLAGS] [--font IMAGE] --out FILE.tga\n";
        return kGuiViewUsageError;
    }
    SetDataRoot(dataRoot);
    ClearPathCache();
    Scene scene;
    if (!scene.Start(err)) return kGuiViewFailed;
    try {
        // The widgets' localised texts, as the game loads them before the GUI.
        if (languageFolder.empty()) languageFolder = "data\\local\\";
        localStrings.Clear();
        localStrings.LoadAll();
        if (!options.font.empty()) {
            std::string characters;
            // Collects the 95 characters from space (32) to tilde (126); c ends at 127, which
            // still fits a signed char.
            for (char c = ' '; c <= '~'; ++c) characters += c;
            scene.font.Load(options.font.c_str(), characters.c_str());
            guiFont = &scene.font;
        }
        guiManager.Clear();
        RegisterGameScreenClasses();
        if (!guiManager.Init(options.cfg.c_str())) {
            err << "guiview: cannot open \"" << options.cfg << "\"\n";
            return kGuiViewFailed;
        }
        if (!options.show.empty() && !guiManager.ShowWindowByName(options.show.c_str(), true, 0, true)) {
            err << "guiview: \"" << options.cfg << "\" has no window \"" << options.show << "\" that can be shown\n";
            return kGuiViewFailed;
        }
        if (!options.msgbox.empty()) {
            const std::string text = "A message box with flags " + options.msgbox + ".";
            // ParseArgs let through only one or two digits with a value up to 15, so stoi cannot
            // throw: "07" gives 7, while "16" was already refused.
            const auto flags = static_cast<uint32_t>(std::stoi(options.msgbox));
            if (!guiManager.MessageBox(text.c_str(), flags, nullptr, nullptr)) {
                err << "guiview: \"" << options.cfg << "\" has no message box template \"msg\"\n";
                return kGuiViewFailed;
            }
        }
    } catch (const Exception& e) {
        err << "guiview: \"" << options.cfg << "\": " << e.text << "\n";
        return kGuiViewFailed;
    }
    // The position, 512 by 384, has to be set before HandleInput, and Draw follows so that the
    // picture shows the GUI after that input.
    mouse.x = kWidth / 2;
    mouse.y = kHeight / 2;
    guiManager.HandleInput();
    scene.Draw();
    return scene.Write(options.out, err) ? 0 : kGuiViewFailed;
}
