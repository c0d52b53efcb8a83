// A designer's brush files, by input events on the real program: started with "-editor" and "-cheat",
// the demo location loaded from the console opens in the editor; the texture tool copies the painting
// under the brush, "f" saves it through the file dialog under a typed name, "d" loads it back, and
// Escape cancels a dialog. What the test checks is what the designer sees (the dialog, its rows and its
// message) or finds on disk.

#include <SDL.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/draw/font.h"
#include "app/shell/editor_host.h"
#include "foundation/files/file_set.h"
#include "foundation/text/utf8_text.h"
#include "game/session/game_session.h"
#include "gl/demo_by_input.h"
#include "gl/font_ink.h"
#include "gui/widgets/gui_label.h"
#include "gui/windows/gui_file_dialog.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/utf8_text.h"
#include "platform/message_box.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_edit.h"
#include "support/input_driver.h"
#include "support/program_texts.h"
#include "support/temp_folder.h"
#include "world/location/location.h"
#include "world/terrain/terrain_grid_map.h"
#include "support/font_glyph.h"

namespace {

namespace fs = std::filesystem;

fs::path Repository() { return fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path(); }
Location* Here() { return gameSession.currentLocation; }

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EditorFileDialogGl : public demo_by_input::DemoDataTest {
protected:
    // One run of the program in a process of its own (the program runs once a process); its
    // failures are printed as they happen.
    bool RunInOwnProcess(const std::vector<std::string>& switches, const std::function<void(InputDriver&)>& play) {
        return ::RunInOwnProcess("editor", {home_.path, demo_by_input::ShotFolder(), switches}, play);
    }

    TempFolder home_{"veltor_editor_dialog"};
};

// The clipboard's brush as its file would hold it: what the designer would paste.
std::string ClipboardText(const InputDriver& d) {
    const TerrainGridMap* clipboard = Here() ? Here()->terrainClipboard : nullptr;
    if (!clipboard) return {};
    const fs::path file = d.UserFolder() / "clipboard.txt";
    if (!clipboard->Write(file.c_str())) return {};
    const std::string text = FileText(file);
    fs::remove(file);
    return text;
}

// Alt + T takes the texture tool; a few W widen the brush.
void TakeTheTextureTool(InputDriver& d) {
    d.KeyDown("Left Alt");
    d.Frames(2);
    d.Strike("T", 2);
    d.KeyUp("Left Alt");
    d.Frames(2);
    ASSERT_EQ(Here()->editorTool, 4) << "Alt + T did not take the texture tool";
    for (int i = 0; i < 4; ++i) d.Strike("W", 1);
}

// C held and a click copy the painting under the brush at the screen point.
void CopyAt(InputDriver& d, int x, int y) {
    d.MoveTo(x, y, 3);
    d.KeyDown("C");
    d.Frame();
    d.ClickAt(x, y, 1, 2);
    d.KeyUp("C");
    d.Frames(2);
}

// The row of the dialog's list that reads text; -1 when none does.
int RowOf(const InputDriver& d, const std::string& text) {
    const std::vector<std::string> rows = d.Rows(GUIFileDialog::kWindowName, "files");
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == text) return static_cast<int>(i);
    return -1;
}

using font_ink::Drawing;
using font_ink::Pixels;

Pixels FontInk(const Font& font, const std::string& text, float advance) {
    return font_ink::FontInk(Repository(), font, text, advance);
}

// The bright pixels of the picture in the box around a widget: its text's ink (the dialog's panel,
// boxes and the text's shadow are dark).
Pixels ScreenInk(const InputDriver::Picture& picture, const InputDriver::Rect& box) {
    Pixels ink;
    const int margin = 6;
    for (int y = std::max(0, static_cast<int>(box.top) - margin);
         y < std::min(picture.height, static_cast<int>(box.top + box.height) + margin); ++y)
        for (int x = std::max(0, static_cast<int>(box.left) - margin);
             x < std::min(picture.width, static_cast<int>(box.left + box.width) + margin); ++x) {
            const uint32_t rgb = picture.rgb[static_cast<size_t>(y) * picture.width + x];
            if (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) > 400) ink.insert({x, y});
        }
    return ink;
}

// The ink moved so that its top-left corner is where the other's is.
Pixels Aligned(const Pixels& ink, const Pixels& to) {
    if (ink.empty() || to.empty()) return ink;
    auto corner = [](const Pixels& p) {
        int left = p.begin()->first, top = p.begin()->second;
        for (const auto& [x, y] : p) left = std::min(left, x), top = std::min(top, y);
        return std::make_pair(left, top);
    };
    const auto [fromX, fromY] = corner(ink);
    const auto [toX, toY] = corner(to);
    Pixels moved;
    for (const auto& [x, y] : ink) moved.insert({x - fromX + toX, y - fromY + toY});
    return moved;
}

std::string Joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += (text.empty() ? "" : ", ") + row;
    return "[" + text + "]";
}

// The dialog opens in the data root; up from there lie the places, the user's folder among them:
// double clicks go up and into it.
void GoToTheUserFolder(InputDriver& d) {
    const char* dialog = GUIFileDialog::kWindowName;
    ASSERT_EQ(RowOf(d, "../"), 0) << Joined(d.Rows(dialog, "files"));
    ASSERT_TRUE(d.DoubleClickRow(dialog, "files", 0));
    const int user = RowOf(d, d.UserFolder().string() + "/");
    ASSERT_GE(user, 0) << Joined(d.Rows(dialog, "files"));
    ASSERT_TRUE(d.DoubleClickRow(dialog, "files", user));
    EXPECT_EQ(d.Text(dialog, "folder"), d.UserFolder().string() + "/");
}

TEST_F(EditorFileDialogGl, ABrushIsSavedUnderATypedNameAndLoadedBack) {
    const char* dialog = GUIFileDialog::kWindowName;
    RunInOwnProcess({"-editor", "-cheat", "-window"}, [&](InputDriver& d) {
        demo_by_input::EnterTheEditor(d);
        if (testing::Test::HasFatalFailure()) return;
        TakeTheTextureTool(d);
        if (testing::Test::HasFatalFailure()) return;

        // The sand path: copied, then saved as "hill" in the user's folder.
        CopyAt(d, 300, 450);
        const std::string sand = ClipboardText(d);
        ASSERT_FALSE(sand.empty()) << "C and a click copied nothing";
        d.Strike("F", 5);
        ASSERT_NE(d.Shown(dialog), nullptr) << "F opened no dialog; " << d.ShownNames();
        EXPECT_EQ(d.Text(dialog, "title").rfind("Zapisz defin", 0), 0u) << d.Text(dialog, "title");
        EXPECT_EQ(editorHost.modalCount, 1);
        d.Screenshot("editor_dialog_save");
        GoToTheUserFolder(d);
        if (testing::Test::HasFatalFailure()) return;
        d.Type("hill");
        d.Strike("enter", 5);
        EXPECT_EQ(d.Shown(dialog), nullptr) << "Enter left the dialog open: " << d.Text(dialog, "message");
        EXPECT_EQ(editorHost.modalCount, 0);
        const fs::path hill = d.UserFolder() / "hill.brush";
        ASSERT_TRUE(fs::exists(hill)) << "no brush file was written";
        EXPECT_EQ(FileText(hill), sand) << "the file does not hold the copied brush";

        // The grass: another brush in the clipboard.
        CopyAt(d, 200, 700);
        ASSERT_NE(ClipboardText(d), sand) << "the grass copies as the sand does: the load would show nothing";

        // Escape closes the open dialog and changes nothing.
        const std::string grass = ClipboardText(d);
        d.Strike("D", 5);
        ASSERT_NE(d.Shown(dialog), nullptr) << "D opened no dialog; " << d.ShownNames();
        d.Strike("esc", 5);
        EXPECT_EQ(d.Shown(dialog), nullptr);
        EXPECT_EQ(editorHost.modalCount, 0);
        EXPECT_EQ(ClipboardText(d), grass);

        // D opens where the save ended: the brush's row is chosen and Enter loads it.
        d.Strike("D", 5);
        ASSERT_NE(d.Shown(dialog), nullptr) << "D opened no dialog; " << d.ShownNames();
        EXPECT_EQ(d.Text(dialog, "folder"), d.UserFolder().string() + "/");
        const int row = RowOf(d, "hill.brush");
        ASSERT_GE(row, 0) << Joined(d.Rows(dialog, "files"));
        EXPECT_EQ(RowOf(d, "veltor.log"), -1) << "the filter lets other files through";
        ASSERT_TRUE(d.ClickRow(dialog, "files", row));
        d.Screenshot("editor_dialog_open");
        d.Strike("enter", 5);
        EXPECT_EQ(d.Shown(dialog), nullptr) << d.Text(dialog, "message");
        EXPECT_EQ(ClipboardText(d), sand) << "the loaded brush is not the saved one";

        // Pasted on the grass (V and a click), the grass shows the sand's painting: copied there
        // again, it is the saved brush.
        d.MoveTo(200, 700, 3);
        d.KeyDown("V");
        d.Frame();
        d.ClickAt(200, 700, 1, 2);
        d.KeyUp("V");
        d.Frames(2);
        CopyAt(d, 200, 700);
        EXPECT_EQ(ClipboardText(d), sand) << "the paste did not lay the loaded brush";
    });
}

// What the designer reads: the brush dialog's title and filter show every letter, the Polish ones
// too. The labels hold the texts as the demo's 8-bit mode draws them (Windows-1250); every one of
// their characters has a glyph with ink in the GUI font, and the screen shows those glyphs one after
// another, pixel for pixel. The fonts the demo script made (the GUI font, which is the HUD's, and
// the small GUI font) find a glyph for every character of every fixed text of the program.
TEST_F(EditorFileDialogGl, TheBrushDialogShowsEveryLetterOfItsTexts) {
    const char* dialog = GUIFileDialog::kWindowName;
    RunInOwnProcess({"-editor", "-cheat", "-window"}, [&](InputDriver& d) {
        demo_by_input::EnterTheEditor(d);
        if (testing::Test::HasFatalFailure()) return;
        TakeTheTextureTool(d);
        if (testing::Test::HasFatalFailure()) return;
        d.MoveTo(300, 450, 3);
        d.Strike("F", 5);
        ASSERT_NE(d.Shown(dialog), nullptr) << "F opened no dialog; " << d.ShownNames();
        ASSERT_EQ(utf8Text, 0) << "the demo's texts are Windows-1250";
        ASSERT_NE(guiFont, nullptr);
        const InputDriver::Picture picture = InputDriver::ReadPicture(d.Screenshot("editor_dialog_letters"));
        ASSERT_EQ(picture.width, 1024);

        const struct {
            const char* widget;
            const char* shown;
        } texts[] = {
            {"title", "Zapisz definicj\xEA p\xEA" "dzla..."},
            {"filter", "Pliki p\xEA" "dzla (*.brush)"},
        };
        for (const auto& text : texts) {
            SCOPED_TRACE(text.widget);
            EXPECT_EQ(d.Text(dialog, text.widget), text.shown);
            const auto* label = dynamic_cast<const GUILabel*>(d.Widget(dialog, text.widget));
            const std::optional<InputDriver::Rect> box = d.DrawnRect(dialog, text.widget);
            ASSERT_TRUE(label && box);
            // Unscaled, a texel of the font is a pixel of the screen.
            ASSERT_EQ(label->text.size, 1.0f);
            ASSERT_FALSE(guiFont->IsScaled(1.0f, 1.0f));
            const float advance = label->text.spacing + guiFont->spacing;
            ASSERT_EQ(advance, std::floor(advance));
            const Pixels wanted = FontInk(*guiFont, text.shown, advance);
            const Pixels shown = ScreenInk(picture, *box);
            EXPECT_EQ(Aligned(wanted, shown), shown)
                << "the font draws:" << Drawing(wanted) << "\nthe screen shows:" << Drawing(shown);
        }

        const std::vector<ProgramText> programTexts = ProgramFixedTexts(Repository());
        for (const Font* font : {guiFont, guiSmallFont}) {
            ASSERT_NE(font, nullptr) << "the demo script made no small GUI font";
            std::string named;
            for (const std::string& one : GlyphsMissing(programTexts, [&](char32_t c) { return FontHasGlyph(*font, c); }))
                named += "\n  " + one;
            EXPECT_TRUE(named.empty()) << (font == guiFont ? "the GUI font" : "the small GUI font") << " cannot draw:"
                                       << named;
        }
    });
}

// In full screen the frame loop leaves presenting to the editor's host while a dialog is open, and
// the system cursor, which the full-screen display hides, shows for the dialog.
TEST_F(EditorFileDialogGl, TheDialogServesInFullScreen) {
    const char* dialog = GUIFileDialog::kWindowName;
    RunInOwnProcess({"-editor", "-cheat"}, [&](InputDriver& d) {
        ASSERT_TRUE(renderDevice && renderDevice->modeIndex >= 0) << "the program did not start in full screen";
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        demo_by_input::EnterTheEditor(d);
        if (testing::Test::HasFatalFailure()) return;
        TakeTheTextureTool(d);
        if (testing::Test::HasFatalFailure()) return;
        CopyAt(d, 300, 450);
        const std::string sand = ClipboardText(d);
        ASSERT_FALSE(sand.empty()) << "C and a click copied nothing";
        d.Strike("F", 5);
        ASSERT_NE(d.Shown(dialog), nullptr) << "F opened no dialog; " << d.ShownNames();
        EXPECT_TRUE(editorHost.IsActive());
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "no pointer shows for the dialog";
        GoToTheUserFolder(d);
        if (testing::Test::HasFatalFailure()) return;
        d.Type("dune");
        d.Strike("enter", 5);
        EXPECT_EQ(d.Shown(dialog), nullptr) << d.Text(dialog, "message");
        EXPECT_FALSE(editorHost.IsActive());
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        EXPECT_EQ(FileText(d.UserFolder() / "dune.brush"), sand);
    });
}

// The boxes the program shows, as their texts; the run's message boxes come here instead of the
// terminal.
std::vector<std::string>* shownBoxes = nullptr;
int KeepBox(const char* text, const char* /*caption*/, unsigned /*flags*/) {
    if (shownBoxes) shownBoxes->push_back(text);
    return IDOK;
}

// The brush save dialog judges the very file the brush goes to: the typed name with ".brush". Saved
// twice under one name, the second save asks first; a name typed with another extension is saved as
// the brush file and the file of that name is left alone; a link is never written through, and no
// hidden file is made. A name longer than the box is kept whole, one longer than a file name (or its
// temporary's) may be is refused; a save that fails (nothing copied) says so in a box that names the
// file and why, and in the log.
TEST_F(EditorFileDialogGl, TheBrushSaveDialogAsksAboutTheFileItWrites) {
    const char* dialog = GUIFileDialog::kWindowName;
    TempFolder elsewhere{"veltor_elsewhere"};
    elsewhere.Write("precious.txt", "keep");
    RunInOwnProcess({"-editor", "-cheat", "-window"}, [&](InputDriver& d) {
        std::vector<std::string> boxes;
        shownBoxes = &boxes;
        messageBoxOverride = KeepBox;
        demo_by_input::EnterTheEditor(d);
        if (testing::Test::HasFatalFailure()) return;
        TakeTheTextureTool(d);
        if (testing::Test::HasFatalFailure()) return;
        const fs::path user = d.UserFolder();
        // Types the name into the save dialog (opened by F) and takes it with Enter.
        auto saveAs = [&](const std::string& name) {
            d.Strike("F", 5);
            ASSERT_NE(d.Shown(dialog), nullptr) << "F opened no dialog; " << d.ShownNames();
            d.TypeQuickly(name, 24, 2);
            d.Strike("enter", 5);
        };

        // Nothing copied yet: the box names the file and the reason.
        d.Strike("F", 5);
        ASSERT_NE(d.Shown(dialog), nullptr) << "F opened no dialog; " << d.ShownNames();
        GoToTheUserFolder(d);
        if (testing::Test::HasFatalFailure()) return;
        d.Type("empty");
        d.Strike("enter", 5);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find((user / "empty.brush").string() + "\nnothing is copied"), std::string::npos) << boxes[0];
        // A long name: the box breaks the path into lines that fit a screen, its reason keeps a line of
        // its own, and the log keeps the failure.
        const std::string longEmpty = (user / (std::string(200, 'e') + ".brush")).string();
        saveAs(std::string(200, 'e'));
        ASSERT_EQ(boxes.size(), 2u);
        std::istringstream lines(boxes[1]);
        std::string joined;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(Utf8ToUtf16(line.c_str()).size(), kBoxLineCharacters) << line;
            joined += line;
        }
        EXPECT_NE(joined.find(longEmpty + "nothing is copied"), std::string::npos) << boxes[1];
        const std::string reason = "\nnothing is copied to save (C and a click copy the brush)";
        EXPECT_EQ(boxes[1].substr(boxes[1].size() - std::min(boxes[1].size(), reason.size())), reason) << boxes[1];
        std::ifstream logStream(d.LogFile(), std::ios::binary);
        const std::string log(std::istreambuf_iterator<char>(logStream), {});
        EXPECT_NE(log.find(longEmpty + " nothing is copied to save"), std::string::npos) << log;

        CopyAt(d, 300, 450);
        const std::string sand = ClipboardText(d);
        ASSERT_FALSE(sand.empty()) << "C and a click copied nothing";
        std::ofstream(user / "demo.trn") << "keep";
        fs::create_symlink(elsewhere / "precious.txt", user / "prec.brush");

        // The same name twice: the second save asks before it replaces the brush file.
        saveAs("rock");
        EXPECT_EQ(d.Shown(dialog), nullptr) << d.Text(dialog, "message");
        EXPECT_EQ(FileText(user / "rock.brush"), sand);
        saveAs("rock");
        ASSERT_NE(d.Shown(dialog), nullptr) << "rock.brush was replaced without a word";
        EXPECT_EQ(d.Text(dialog, "message"), "The file \"rock.brush\" exists: OK replaces it.");
        d.Strike("enter", 5);
        EXPECT_EQ(d.Shown(dialog), nullptr) << d.Text(dialog, "message");

        // Another extension: the brush file is written, the file of that name kept.
        saveAs("demo.trn");
        EXPECT_EQ(d.Shown(dialog), nullptr) << d.Text(dialog, "message");
        EXPECT_EQ(FileText(user / "demo.brush"), sand);
        EXPECT_EQ(FileText(user / "demo.trn"), "keep");

        // A link and a hidden file are refused in the dialog, however often OK is pressed.
        for (const char* name : {"prec", ".brush"}) {
            SCOPED_TRACE(name);
            saveAs(name);
            d.Strike("enter", 5);
            ASSERT_NE(d.Shown(dialog), nullptr) << "the dialog took " << name;
            EXPECT_NE(d.Text(dialog, "message").find(name[0] == '.' ? "hidden file" : "is a link"), std::string::npos)
                << d.Text(dialog, "message");
            d.Strike("esc", 5);
        }
        EXPECT_EQ(elsewhere.Read("precious.txt"), "keep");
        EXPECT_TRUE(fs::is_symlink(user / "prec.brush"));
        EXPECT_FALSE(fs::exists(user / ".brush"));

        // A name longer than the box is kept whole; one longer than a file name may be is said so.
        const std::string longName(120, 'w');
        saveAs(longName);
        EXPECT_EQ(d.Shown(dialog), nullptr) << d.Text(dialog, "message");
        EXPECT_EQ(FileText(user / (longName + ".brush")), sand);
        saveAs(std::string(300, 'x'));
        ASSERT_NE(d.Shown(dialog), nullptr);
        EXPECT_EQ(d.Text(dialog, "message"), "A name of 300 bytes is longer than a file name may be (255).");
        d.Strike("esc", 5);
        // The brush is written under a longer temporary name first: the longest name it may have
        // leaves room for that, and one letter more is said so in the dialog.
        const size_t longest = NAME_MAX - TemporaryNameExtraLength();
        const std::string fits(longest - std::strlen(".brush"), 'f');
        saveAs(fits);
        EXPECT_EQ(d.Shown(dialog), nullptr) << d.Text(dialog, "message");
        EXPECT_EQ(FileText(user / (fits + ".brush")), sand);
        saveAs(fits + "g");
        ASSERT_NE(d.Shown(dialog), nullptr) << "a name too long for the write passed the dialog";
        EXPECT_EQ(d.Text(dialog, "message"), "A name of " + std::to_string(longest + 1) +
                                                 " bytes is longer than a saved file's name may be (" +
                                                 std::to_string(longest) + ").");
        d.Strike("esc", 5);
        EXPECT_FALSE(fs::exists(user / (fits + "g.brush")));
        EXPECT_EQ(boxes.size(), 2u);

        // Letters the dialog's font may lack are never dropped without a word.
        d.Strike("F", 5);
        ASSERT_NE(d.Shown(dialog), nullptr) << d.ShownNames();
        d.Type("żółw");
        const auto* box = dynamic_cast<const GUIEdit*>(d.Widget(dialog, "name"));
        ASSERT_NE(box, nullptr);
        const std::string held = keyboard.multiByteInput ? box->GetText() : Cp1250ToUtf8(box->GetText().c_str());
        const std::string message = d.Text(dialog, "message");
        EXPECT_TRUE(held == "żółw" || message.find("U+") != std::string::npos)
            << "the box holds \"" << held << "\" and the message reads \"" << message << "\"";
        d.Strike("esc", 5);
        messageBoxOverride = nullptr;
        shownBoxes = nullptr;
    });
}

}  // namespace
