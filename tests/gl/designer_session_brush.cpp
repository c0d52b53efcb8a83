// The designer's session, step 6: a brush region copied, saved as a ".brush" file through the
// editor's file dialog, loaded back through it and pasted.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gl/designer_session.h"
#include "gui/windows/gui_file_dialog.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace designer_session {

namespace fs = std::filesystem;

namespace {

using Picture = InputDriver::Picture;

// Grass left of the road, where the brush is pasted (a point of the screen in the designer's view).
constexpr int kGrassX = 70, kGrassY = 300;

// The key held while the left button clicks at the point.
void ClickWith(InputDriver& d, const char* key, int x, int y) {
    d.MoveTo(x, y, 1);
    d.KeyDown(key);
    d.Frame();
    d.ClickAt(x, y, 1, 1);
    d.KeyUp(key);
    d.Frames(1);
}

// The row of the dialog's list that reads text; -1 when none does.
int RowOf(const InputDriver& d, const std::string& text) {
    const std::vector<std::string> rows = d.Rows(GUIFileDialog::kWindowName, "files");
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == text) return static_cast<int>(i);
    return -1;
}

}  // namespace

// 6. Alt+T; C held and a click copy the painting under the brush (the rock), and F saves it
// through the file dialog under a typed name. Then C and a click on the grass fill the clipboard
// with grass; D loads the file back through the dialog, and V held and a click paste it on the
// grass, which turns grey.
void CopySaveLoadAndPasteABrush(InputDriver& d, Changes& changes) {
    Location* here = Here();
    const char* dialog = GUIFileDialog::kWindowName;
    WithAlt(d, "T");
    ASSERT_EQ(here->editorTool, 4) << "Alt+T did not choose the texture tool";
    ClickWith(d, "C", changes.raisedX, changes.raisedY);
    ASSERT_NE(here->terrainClipboard, nullptr) << "C and a click copied nothing";

    d.Strike("F", 2);
    ASSERT_NE(d.Shown(dialog), nullptr) << "F opened no dialog; " << d.ShownNames();
    EXPECT_EQ(d.Text(dialog, "title").rfind("Zapisz defin", 0), 0u) << d.Text(dialog, "title");
    Shot(d, "06_save_dialog");
    d.TypeQuickly("rock");
    d.Strike("enter", 2);
    ASSERT_EQ(d.Shown(dialog), nullptr) << "Enter left the dialog open: " << d.Text(dialog, "message");
    const fs::path file = fs::path(DataRoot()) / "rock.brush";
    ASSERT_TRUE(fs::exists(file)) << "no brush file was written in the folder the dialog showed";

    d.MoveTo(kGrassX, kGrassY, 1);
    TerrainCornerVertex* grass = here->cursorCornerVertex;
    ASSERT_NE(grass, nullptr) << "the pointer is not on the ground";
    ASSERT_NE(grass->paintedType, changes.paintedSample) << "the grass is painted as the copied ground is";
    d.MoveTo(kAsideX, kAsideY);
    const Picture before = Shot(d, "06_grass");
    ClickWith(d, "C", kGrassX, kGrassY);

    d.Strike("D", 2);
    ASSERT_NE(d.Shown(dialog), nullptr) << "D opened no dialog; " << d.ShownNames();
    const int row = RowOf(d, "rock.brush");
    ASSERT_GE(row, 0) << "the dialog does not list the saved brush";
    ASSERT_TRUE(d.ClickRow(dialog, "files", row, 2));
    d.Strike("enter", 2);
    ASSERT_EQ(d.Shown(dialog), nullptr) << "Enter left the dialog open: " << d.Text(dialog, "message");

    ClickWith(d, "V", kGrassX, kGrassY);
    EXPECT_EQ(grass->paintedType, changes.paintedSample) << "the pasted brush is not the loaded one";
    d.MoveTo(kAsideX, kAsideY);
    const Picture after = Shot(d, "06_pasted");
    EXPECT_LT(Greenness(after, kGrassX, kGrassY, 15), Greenness(before, kGrassX, kGrassY, 15) - 10.0)
        << "the pasted ground is as green as the grass was";
}

}  // namespace designer_session
