// The demo's cut-scene dialogue window on headless GL: the gate guard's first line, read from the
// demo dialogues, shows in the memo along the lower cut-scene bar, and the skip button beside it shows
// its caption. The frames are written as TGAs for a person to look at.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/textures/texture_manager.h"
#include "app/textures/tga_file_writer.h"
#include "characters/companions/hero_tag.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/images/image_desc.h"
#include "foundation/text/localisation.h"
#include "gui/manager/gui_manager.h"
#include "gui_gl_fixture.h"
#include "gui/widgets/gui_memo.h"
#include "platform/path_resolver.h"
#include "platform/render/direct_draw.h"
#include "platform/render/gl/hidden_gl_window.h"
#include "platform/render/render_device.h"
#include "screens/screen_classes.h"
#include "screens/windows/gui_cut_scene_dialog.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"

namespace {

constexpr uint32_t kBackdrop = 0xFF000000u;

class CutSceneDialogGl : public GuiGlTest {
protected:
    void LoadMore() override {
        localStrings.Add("data\\local\\strings.txt");
        ASSERT_TRUE(notesManager.LoadNotes("data\\config\\dialogs\\demo.txt"));
        ASSERT_TRUE(notesManager.LoadDialogues("data\\config\\dialogs\\dialogs.def"));
        notesManager.BuildIndexes();
        SetHeroTag(0);  // the guard's default line, not Velt's
    }
    void ReleaseMore() override {
        notesManager.Destroy();
        globalFlags.Destroy();
        localStrings.Clear();
    }

    ScopedValue<uint32_t> keepHeroTag{currentHeroTag};
    ScopedValue<uint32_t> keepActiveTag{activeHeroTag};
};

TEST_F(CutSceneDialogGl, TheGuardsLineShowsInTheMemo) {
    ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\gui.cfg"));
    auto* dialog = dynamic_cast<GUICutSceneDialog*>(guiManager.cutSceneDialog);
    ASSERT_NE(dialog, nullptr);
    guiManager.SetCutSceneBars(1.0f);
    FlagSet flags;
    DialogueEntry* entry = guiManager.ShowDialogLine("welcome_@01", nullptr, &flags);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->PickSpeaker(), "guard");
    EXPECT_EQ(dialog->memo->GetTextLength(), 41) << "Halt, traveller. The gate closes at dusk.";

    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackdrop, 1.0f, 0);
    Begin2D();
    ApplyBlendString("sa 1-sa");
    guiManager.Render();
    End2D();
    ImageDesc picture;
    ASSERT_TRUE(device->LockBackBuffer(picture, 0));
    // The memo spans 128 .. 928 across and the lowest 100 rows; the screen above stays dark.
    const int inMemo = BrightPixels(picture, 128, kScreenHeight - 100, 928, kScreenHeight);
    const int above = BrightPixels(picture, 0, 0, kScreenWidth, kScreenHeight - 120);
    const std::filesystem::path file = std::filesystem::absolute("cut_scene_dialog_gl.tga");
    EXPECT_TRUE(WriteTgaFile(file.string().c_str(), picture));
    device->UnlockBackBuffer();
    std::printf("frame written to %s\n", file.string().c_str());
    EXPECT_GT(inMemo, 200) << "the line's letters";
    EXPECT_EQ(above, 0);

    // Once the line is skipped, the window draws nothing.
    dialog->Skip();
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackdrop, 1.0f, 0);
    Begin2D();
    ApplyBlendString("sa 1-sa");
    guiManager.Render();
    End2D();
    ASSERT_TRUE(device->LockBackBuffer(picture, 0));
    EXPECT_EQ(BrightPixels(picture, 0, 0, kScreenWidth, kScreenHeight), 0);
    device->UnlockBackBuffer();
}

// The skip button beside the line shows its caption, "Skip" from the strings: drawn, its letters
// change the button's face where they lie.
TEST_F(CutSceneDialogGl, TheSkipButtonShowsItsCaption) {
    ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\gui.cfg"));
    auto* dialog = dynamic_cast<GUICutSceneDialog*>(guiManager.cutSceneDialog);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->skipButton, nullptr);
    guiManager.SetCutSceneBars(1.0f);
    FlagSet flags;
    ASSERT_NE(guiManager.ShowDialogLine("welcome_@01", nullptr, &flags), nullptr);
    EXPECT_EQ(dialog->skipButton->text.ShownText(), "Skip");
    const std::vector<uint32_t> captioned = GuiFrame("cut_scene_skip_gl.tga");
    dialog->skipButton->SetText(nullptr);
    const std::vector<uint32_t> bare = GuiFrame(nullptr);
    EXPECT_GT(ChangedPixels(captioned, bare, dialog->skipButton), 20) << "no caption drawn on the skip button";
}

}  // namespace
