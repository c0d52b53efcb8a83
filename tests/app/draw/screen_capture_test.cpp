#include "app/draw/screen_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/shell/device_surfaces.h"
#include "app/shell/editor_host.h"
#include "app/shell/main_window.h"
#include "app/shell/frame_loop.h"
#include "app/shell/loading_screen.h"
#include "app/shell_fixture.h"
#include "app/texture_test_util.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/pak_file_system.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_label.h"
#include "gui/windows/gui_file_dialog.h"
#include "platform/platform_event.h"
#include "screens/widgets/gui_edit.h"
#include "screens/widgets/gui_list.h"
#include "platform/lua/script_compat.h"
#include "sound/movie_player.h"
#include "support/fixed_width_font.h"
#include "support/platform_events.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"
#include "sound/movie_test_util.h"
#include "support/time_source.h"

namespace {

class CaptureTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        shellBackendConfig.pixels = true;  // captures read the back buffer
        data.Write("data\\lua_scripts\\_main.lua",
                   "captured = -1 waits = 0\n"
                   "function Render() captured = 0 end\n"
                   "function C_DrawTextWait() waits = waits + 1 end\n");
        Start();
    }

    double ScriptNumber(const char* name) {
        lua_getglobal(scriptState, name);
        const double value = lua_tonumber(scriptState, -1);
        lua_pop(scriptState, 1);
        return value;
    }
};

TEST_F(CaptureTest, ThumbnailIsHeldAndWrittenAsA16BitTga) {
    const std::string file = (data.dir / "save1.tga").string();
    WriteSaveThumbnail(file.c_str());  // nothing held: the file is not touched
    EXPECT_FALSE(std::filesystem::exists(file));

    const int presents = TraceCount("present");
    CaptureSaveThumbnail(true);
    ASSERT_NE(heldScreenImage, nullptr);
    EXPECT_EQ(heldScreenImage->width, 256);
    EXPECT_EQ(heldScreenImage->height, 256);
    EXPECT_EQ(heldScreenImage->format.bitsPerPixel, 16);
    EXPECT_EQ(ScriptNumber("captured"), 0);  // the world was drawn for it
    EXPECT_FALSE(guiManager.savingRender);   // only while drawing
    EXPECT_EQ(TraceCount("present"), presents);

    WriteSaveThumbnail(file.c_str());
    EXPECT_NE(heldScreenImage, nullptr);  // still held
    FileStream stream;
    ASSERT_EQ(stream.Open(file.c_str(), 'r'), 0);
    EXPECT_EQ(stream.Size(), 18 + 256 * 256 * 2);
    stream.Close();

    // A second capture replaces the first.
    CaptureScreenImage(64, 32, false);
    ASSERT_NE(heldScreenImage, nullptr);
    EXPECT_EQ(heldScreenImage->width, 64);
    FreeHeldScreenImage();
    EXPECT_EQ(heldScreenImage, nullptr);
}

TEST_F(CaptureTest, LoadingScreenDrawsItsFramesAndCallsTheScript) {
    const int presents = TraceCount("present");
    EXPECT_TRUE(ShowLoadingScreen(nullptr, 0, "C_DrawTextWait", false));
    EXPECT_EQ(TraceCount("present"), presents);

    // No description can be loaded: with failIfMissing nothing is shown, otherwise black frames.
    EXPECT_FALSE(ShowLoadingScreen("data\\bitmap\\load_screen", 3, "C_DrawTextWait", true));
    EXPECT_EQ(TraceCount("present"), presents);
    EXPECT_TRUE(ShowLoadingScreen("data\\bitmap\\load_screen", 3, "C_DrawTextWait", false));
    EXPECT_EQ(TraceCount("present"), presents + 3);
    EXPECT_EQ(ScriptNumber("waits"), 3);
    EXPECT_TRUE(ShowLoadingScreen(nullptr, 1, "NoSuchFunction", false));
    EXPECT_EQ(TraceCount("present"), presents + 4);
}

// The picture takes the screen's width, centred: 640 x 320 on the 640 x 480 screen, over black.
TEST_F(CaptureTest, LoadingScreenShowsItsPictureAcrossTheScreen) {
    data.Write("data\\bitmap\\load_screen.tga", TgaFile(512, 256));
    const int presents = TraceCount("present");
    EXPECT_TRUE(ShowLoadingScreen("data\\bitmap\\load_screen", 1, nullptr, true));
    EXPECT_EQ(TraceCount("present"), presents + 1);
    const auto& v = shellBackend->lastVertices;
    ASSERT_EQ(v.size(), 4 * sizeof(SharedVertex));
    const auto* quad = reinterpret_cast<const SharedVertex*>(v.data());
    EXPECT_FLOAT_EQ(quad[1].x, 0);
    EXPECT_FLOAT_EQ(quad[1].y, 80);
    EXPECT_FLOAT_EQ(quad[3].x, 640);
    EXPECT_FLOAT_EQ(quad[3].y, 400);
}

TEST_F(CaptureTest, ProgressBarDrawsOnlyWhenItAdvancedByAStep) {
    ProgressBar bar;
    bar.frameWidth = 200;
    bar.frameHeight = 20;
    bar.fillWidth = 196;
    bar.fillHeight = 16;
    bar.step = 0.05f;
    const int presents = TraceCount("present");
    bar.progress = 0.10f;
    DrawProgressBar(bar, nullptr);
    bar.progress = 0.12f;
    DrawProgressBar(bar, nullptr);
    EXPECT_EQ(TraceCount("present"), presents + 1);
    EXPECT_FLOAT_EQ(bar.drawnProgress, 0.10f);
}

TEST_F(CaptureTest, MovieThatCannotOpenReturnsWithInputAndTimerReset) {
    Advance(2.0);
    PlayMovie("data\\movies\\intro.avi", nullptr, 0, 0, 640, 480);
    FrameTick();
    EXPECT_LT(frameTime, 0.05);  // the time spent does not count
}

// The loop draws every frame as the clock moves on and the player is no longer current afterwards.
TEST_F(CaptureTest, MoviePlaysToItsEnd) {
    data.Write("data\\movies\\intro.avi", EncodeAvi(SolidClip(3)));
    const int presents = TraceCount("present");
    SetTimeSource([] { return shellClock += 0.01; });
    PlayMovie("data\\movies\\intro.avi", nullptr, 0, 0, 640, 480);
    SetTimeSource(ShellClock);
    EXPECT_GE(TraceCount("present"), presents + 3);
    EXPECT_EQ(currentMovie, nullptr);
}

// The movie holds the front surface's context while it plays: when the context is taken already,
// nothing is played, and after playing the movie gives it back.
TEST_F(CaptureTest, MoviePlaysOnlyWithTheFrontSurfacesContextAndGivesItBack) {
    data.Write("data\\movies\\intro.avi", EncodeAvi(SolidClip(3)));
    ScopedValue parity(presentParity, uint8_t{0});
    SetTimeSource([] { return shellClock += 0.01; });
    BackBufferDC* taken = GetSurfaceDC('F');
    ASSERT_NE(taken, nullptr);
    const int presents = TraceCount("present");
    PlayMovie("data\\movies\\intro.avi", nullptr, 0, 0, 640, 480);
    EXPECT_EQ(TraceCount("present"), presents);
    ReleaseSurfaceDC(taken, 'F');

    PlayMovie("data\\movies\\intro.avi", nullptr, 0, 0, 640, 480);
    SetTimeSource(ShellClock);
    EXPECT_GE(TraceCount("present"), presents + 3);
    BackBufferDC* again = GetSurfaceDC('F');
    EXPECT_NE(again, nullptr) << "the movie gave the context back";
    ReleaseSurfaceDC(again, 'F');
}

// The person's keys and typing on the window's event path, each followed by one frame. The name box
// takes only characters its font can show: the GUI font is a plain one.
class FileDialogTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        MakeFixedWidthFont(font);
        guiFont = &font;
        platformEventHandler = MainWindowProc;
        idleHook = [] { PumpMessages(); };
    }
    void TearDown() override {
        guiFont = nullptr;
        idleHook = nullptr;
        platformEventHandler = nullptr;
        PlatformClearEvents();
        CaptureTest::TearDown();
    }

    void Frame() {
        Advance(0.06);
        FrameTick();
        FrameRender(true);
    }
    void Strike(int scanCode) {
        PlatformEvent event;
        event.type = PlatformEventType::KeyDown;
        event.scanCode = scanCode;
        PlatformPostEvent(event);
        event.type = PlatformEventType::KeyUp;
        PlatformPostEvent(event);
        Frame();
    }
    void Type(const std::string& text) {
        for (const char c : text) TypeCode(static_cast<unsigned char>(c));
    }
    // One character, by its code point, as the window system delivers typed text.
    void TypeCode(uint32_t code) {
        PlatformEvent event;
        event.type = PlatformEventType::Text;
        event.value = static_cast<int>(code);
        PlatformPostEvent(event);
        Frame();
    }
    static constexpr int kEnter = 0x1C, kEscape = 0x01, kHome = 0x147;

    GUIFileDialog* Dialog() { return dynamic_cast<GUIFileDialog*>(guiManager.FindVisibleWindow("fileDialog")); }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        if (GUIFileDialog* dialog = Dialog())
            for (const auto& row : dialog->files->items)
                rows.push_back(static_cast<GUILabel*>(row->widget)->text.ShownText());
        return rows;
    }
    void Open(bool save, const std::string& filter = "Brushes|*.brush", const std::string& extension = "") {
        EditorFileDialog request;
        request.title = "Choose";
        request.filter = filter;
        request.extension = extension;
        const auto answer = [this](bool confirmed, const EditorFileDialog& chosen) {
            answers.push_back(confirmed ? chosen.fileName : "cancelled");
            modalCountAtAnswer = editorHost.modalCount;
        };
        if (save) EditorSaveFileDialog(request, answer);
        else EditorOpenFileDialog(request, answer);
        Frame();
    }

    std::string Message() {
        GUIFileDialog* dialog = Dialog();
        return dialog ? dialog->message->text.ShownText() : std::string("(no dialog)");
    }

    Font font;
    std::vector<std::string> answers;
    int modalCountAtAnswer = -1;
};

// The dialog lists the folder's entries that the filter takes, folders first; a typed folder name
// and Enter go into it, and Escape cancels with the program's current folder unchanged.
TEST_F(FileDialogTest, EditorDialogsAreCancelledAndKeepTheFolder) {
    data.Write("data\\brushes\\hill.brush", "(size 0)\n");
    data.Write("data\\brushes\\Dune.BRUSH", "(size 0)\n");
    data.Write("data\\brushes\\notes.txt", "");
    data.Write("data\\brushes\\old\\a.brush", "(size 0)\n");
    const auto folder = std::filesystem::current_path();
    Open(false);
    GUIFileDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(editorHost.modalCount, 1);
    EXPECT_EQ(dialog->folder, data.dir.string()) << "it opens in the data root";

    Type("data/brushes");
    Strike(kEnter);
    ASSERT_EQ(Dialog(), dialog);
    EXPECT_EQ(dialog->folder, (data.dir / "data" / "brushes").string());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"../", "old/", "Dune.BRUSH", "hill.brush"}));
    EXPECT_EQ(dialog->nameBox->GetText(), "") << "the box empties for the next name";

    Strike(kEscape);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(answers, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(modalCountAtAnswer, 0) << "the tool hears the answer after the bracket";
    EXPECT_EQ(std::filesystem::current_path(), folder);
}

// Open takes only a file that exists, save asks before it replaces one; names that lead out of the
// data roots and the user's folder are refused. The answer is the file's absolute path.
TEST_F(FileDialogTest, TheDialogsTakeOnlyFilesTheyMay) {
    data.Write("data\\hill.brush", "(size 0)\n");
    const std::string hill = (data.dir / "data" / "hill.brush").string();
    // A link in the data root to a folder elsewhere does not take the dialog out of the roots.
    TempFolder elsewhere{"veltor_elsewhere"};
    std::filesystem::create_directory_symlink(elsewhere.path, data.dir / "data" / "out");
    const struct {
        bool save;
        std::vector<std::string> typed;  // each followed by Enter
        std::string message;             // shown after the last one
        std::vector<std::string> answers;
    } cases[] = {
        {false, {"data/dune.brush"}, "The file \"dune.brush\" does not exist.", {}},
        {false, {"../../etc/passwd"}, "\"../../etc/passwd\" lies outside the game's and the user's folders.", {}},
        {false, {"/etc/passwd"}, "\"/etc/passwd\" lies outside the game's and the user's folders.", {}},
        {true, {"data/out/hill"}, "\"data/out/hill\" lies outside the game's and the user's folders.", {}},
        {false, {"data/hill.brush"}, "", {hill}},
        {true, {"nowhere/hill"}, "The folder of \"nowhere/hill\" does not exist.", {}},
        {true, {"data/hill.brush"}, "The file \"hill.brush\" exists: OK replaces it.", {}},
        {true, {"data/hill.brush", ""}, "", {hill}},
        {true, {"data/dune"}, "", {(data.dir / "data" / "dune").string()}},
        {true, {userDir + "/mine"}, "", {userDir + "/mine"}},
    };
    for (const auto& c : cases) {
        answers.clear();
        Open(c.save);
        GUIFileDialog* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        for (const std::string& typed : c.typed) {
            Type(typed);
            Strike(kEnter);
        }
        EXPECT_EQ(answers, c.answers) << c.typed.front();
        if (!c.answers.empty()) continue;
        EXPECT_EQ(dialog->message->text.ShownText(), c.message) << c.typed.front();
        Strike(kEscape);
        EXPECT_EQ(Dialog(), nullptr);
    }
    EXPECT_EQ(editorHost.modalCount, 0);
}

// A save dialog that a tool asks for an extension judges the file that will be written: the name with
// the extension, asked about before it is replaced, never a link, never a hidden file, never in the
// second data root, which is only read.
TEST_F(FileDialogTest, TheSaveDialogJudgesTheFileThatWillBeWritten) {
    data.Write("data\\rock.brush", "(size 0)\n");
    data.Write("data\\demo.trn", "(size 4 4)\n");
    const std::string dataFolder = (data.dir / "data").string();
    TempFolder elsewhere{"veltor_elsewhere"};
    elsewhere.Write("precious.txt", "keep");
    elsewhere.Write("second.brush", "(size 0)\n");
    std::filesystem::create_symlink(elsewhere / "precious.txt", data.dir / "data" / "prec.brush");
    std::filesystem::create_symlink(data.dir / "data" / "rock.brush", data.dir / "data" / "near.brush");
    ScopedValue<std::string> cd{fileSystem.cdPath, elsewhere.path.string()};
    const struct {
        bool save;
        std::vector<std::string> typed;  // each followed by Enter
        std::string message;             // shown after the last one
        std::vector<std::string> answers;
    } cases[] = {
        {true, {"data/rock"}, "The file \"rock.brush\" exists: OK replaces it.", {}},
        {true, {"data/rock", ""}, "", {dataFolder + "/rock.brush"}},
        {true, {"data/demo.trn"}, "", {dataFolder + "/demo.brush"}},
        {true, {"data/new"}, "", {dataFolder + "/new.brush"}},
        {true, {"data/prec", ""}, "\"prec.brush\" is a link: a save never writes through one. Choose another name.", {}},
        {true, {"data/near"}, "\"near.brush\" is a link: a save never writes through one. Choose another name.", {}},
        {true, {"data/.brush"}, "\".brush\" would be a hidden file, which this list never shows: name it otherwise.", {}},
        {true, {"data/.rock"}, "\".brush\" would be a hidden file, which this list never shows: name it otherwise.", {}},
        {true, {elsewhere.path.string() + "/second"},
         "\"" + elsewhere.path.string() + "/second\" lies outside the game's and the user's folders.", {}},
        {false, {elsewhere.path.string() + "/second.brush"}, "", {elsewhere.path.string() + "/second.brush"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.front());
        answers.clear();
        Open(c.save, "Brushes|*.brush", "brush");
        ASSERT_NE(Dialog(), nullptr);
        for (const std::string& typed : c.typed) {
            Type(typed);
            Strike(kEnter);
        }
        EXPECT_EQ(answers, c.answers);
        if (!c.answers.empty()) continue;
        EXPECT_EQ(Message(), c.message);
        Strike(kEscape);
        EXPECT_EQ(Dialog(), nullptr);
    }
    EXPECT_EQ(elsewhere.Read("precious.txt"), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(data.dir / "data" / "prec.brush"));
}

// The name box keeps a name longer than itself and shows its end, where the caret is; a character
// that a file name cannot hold, or that the box's font cannot show, or that the keyboard's codes
// cannot hold, is left out and named in the message.
TEST_F(FileDialogTest, TheNameBoxScrollsAndNamesWhatItLeavesOut) {
    Open(true, "Brushes|*.brush", "brush");
    GUIFileDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    GUIEdit* box = dialog->nameBox;
    const std::string name = "data/" + std::string(150, 'a') + "z";
    Type(name);
    EXPECT_EQ(box->GetText(), name) << "the box dropped what did not fit";
    const auto length = static_cast<int32_t>(box->text.size());
    EXPECT_GT(box->firstShown, 0) << "the start is out of view";
    EXPECT_EQ(box->firstShown + box->shownCount, length) << "the end, where the caret is, is shown";
    EXPECT_LE(box->caretX + box->caretWidth, static_cast<float>(box->right) + 0.5f) << "the caret is off the box";
    EXPECT_EQ(Message(), "");
    // Home shows the start again.
    Strike(kHome);
    EXPECT_EQ(box->firstShown, 0);
    EXPECT_EQ(box->caretX, box->textX);

    const struct {
        uint32_t code;
        std::string message;
    } refused[] = {
        {'*', "\"*\" (U+002A) is left out: a file name cannot hold it."},
        {'|', "\"|\" (U+007C) is left out: a file name cannot hold it."},
        // In the code page, not in the font; the label holds the program's Windows-1250 text.
        {0x17C, "\"\xBF\" (U+017C) is left out: the dialog's font cannot show it."},
        {0x2603, "\"?\" (U+2603) cannot be typed into a file name here."},  // outside the code page
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.code);
        TypeCode(r.code);
        EXPECT_EQ(box->GetText(), name);
        EXPECT_EQ(Message(), r.message);
    }
    Strike(kEnter);
    EXPECT_EQ(answers, std::vector<std::string>{(data.dir / name).string() + ".brush"});
}

// In full screen the bracket shows the cursor and, as the frame loop stops presenting, the host
// presents each frame the dialog is drawn in; in a window the frame loop goes on presenting.
TEST_F(FileDialogTest, TheDialogIsShownInAWindowAndInFullScreen) {
    for (const bool fullScreen : {false, true}) {
        const int32_t mode = renderDevice->modeIndex;
        if (fullScreen) renderDevice->modeIndex = 0;
        Open(true);
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_EQ(editorHost.IsActive(), fullScreen);
        EXPECT_TRUE(cursorShown);
        const int presents = TraceCount("present");
        Frame();
        Frame();
        EXPECT_EQ(TraceCount("present"), presents + 2) << "full screen " << fullScreen;
        Strike(kEscape);
        EXPECT_EQ(Dialog(), nullptr);
        EXPECT_FALSE(editorHost.IsActive());
        EXPECT_EQ(cursorShown, !fullScreen) << "full screen hides it again";
        const int after = TraceCount("present");
        Frame();
        EXPECT_EQ(TraceCount("present"), after + 1);
        renderDevice->modeIndex = mode;
        cursorShown = true;
    }

    // Nested brackets: the outer one keeps the host active until it ends too.
    renderDevice->modeIndex = 0;
    editorHost.BeginModal();
    editorHost.BeginModal();
    editorHost.EndModal();
    EXPECT_TRUE(editorHost.IsActive());
    editorHost.EndModal();
    EXPECT_FALSE(editorHost.IsActive());
    renderDevice->modeIndex = -1;
    cursorShown = true;
}

TEST_F(CaptureTest, SurfaceIsSavedResizedAsATga) {
    const std::string file = (data.dir / "map_image.tga").string();
    EXPECT_FALSE(SaveResizedImage(nullptr, file.c_str(), 64, 64));
    ASSERT_NE(editorHost.back, nullptr);
    EXPECT_FALSE(SaveResizedImage(editorHost.back, file.c_str(), 0.5f, 64));
    EXPECT_FALSE(SaveResizedImage(editorHost.back, file.c_str(), 1e20f, 64));
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(SaveResizedImage(editorHost.back, file.c_str(), 100.7f, 50.2f));
    FileStream stream;
    ASSERT_EQ(stream.Open(file.c_str(), 'r'), 0);
    ImageDesc image;
    std::vector<uint8_t> pixels(static_cast<size_t>(ReadTga(stream, image, nullptr)));
    ASSERT_FALSE(pixels.empty());
    ASSERT_GT(ReadTga(stream, image, pixels.data()), 0);
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 50);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    stream.Close();
    // A size no picture can have, once the surface was read: the old picture goes with the new one.
    EXPECT_FALSE(SaveResizedImage(editorHost.back, file.c_str(), 1e20f, 64));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
