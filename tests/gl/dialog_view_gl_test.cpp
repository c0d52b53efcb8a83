// The demo's dialogue view on headless GL: the smith's dialogue, read from the demo dialogues, shows
// page by page with his face and name; closing the view gives its gift to the hero and sets its SET
// flag. The frame is written as a TGA for a person to look at.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/textures/texture_library.h"
#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "app/textures/tga_file_writer.h"
#include "characters/companions/hero_tag.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/images/image_desc.h"
#include "foundation/text/localisation.h"
#include "gui_gl_fixture.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "items/item.h"
#include "platform/path_resolver.h"
#include "platform/render/direct_draw.h"
#include "platform/render/gl/hidden_gl_window.h"
#include "platform/render/render_device.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/views.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"

namespace {

// The hero of the conversation: keeps what it is given.
class TakingHero : public Actor {
public:
    // Takes ownership of the raw pointer by wrapping it in a unique_ptr, so a gift handed over
    // here is freed with the hero. It accepts every item and ignores allowDrop.
    bool TakeItem(Item* item, bool /*allowDrop*/) override {
        taken.emplace_back(item);
        return true;
    }
    std::vector<std::unique_ptr<Item>> taken;
};

// Opaque black, so that a bright pixel in the read-back frame can only come from what was drawn
// after the clear.
constexpr uint32_t kViewBackdrop = 0xFF000000u;

class DialogViewGl : public GuiGlTest {
protected:
    void LoadMore() override {
        ASSERT_TRUE(notesManager.LoadNotes("data\\config\\dialogs\\demo.txt"));
        ASSERT_TRUE(notesManager.LoadDialogues("data\\config\\dialogs\\dialogs.def"));
        // The indexes are built once both the notes and the dialogues are loaded.
        notesManager.BuildIndexes();
        textureLibrary.Load("data\\gui\\faces.lib");
        localStrings.Add("data\\local\\strings.txt");
        SetHeroTag(0);
        RegisterItemKinds();
    }
    void ReleaseMore() override {
        textureLibrary.Clear();
        localStrings.Clear();
        notesManager.Destroy();
        globalFlags.Destroy();
    }

    // Both hero tag globals are held here for the fixture's lifetime, because LoadMore calls
    // SetHeroTag(0).
    ScopedValue<uint32_t> keepHeroTag{currentHeroTag};
    ScopedValue<uint32_t> keepActiveTag{activeHeroTag};
};

TEST_F(DialogViewGl, TheSmithsDialogueShowsAndClosingItGivesTheRingAndSetsTheFlag) {
    // The portrait is a build product and not a source file, so a tree without it skips the test
    // here instead of failing at the lookup of "smith" below.
    if (!std::filesystem::exists(std::filesystem::path(DataRoot()) / "data" / "gui" / "demo" / "face_smith.tga"))
        GTEST_SKIP() << "the portraits are made by the build's demo_face_pictures target";
    ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\gui.cfg"));
    Dialogue* talk = notesManager.FindAnyDialogue("smith_work");
    ASSERT_NE(talk, nullptr);
    // The cast gives null when the window of that name is of another class, which the next line
    // turns into a failure before any member is read.
    auto* view = dynamic_cast<GUIDialView*>(guiManager.ShowTextView("dialog_view", talk, false, true));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(textureLibrary.Find("smith"), nullptr) << "the smith's portrait";
    ASSERT_NE(view->face, nullptr);
    TakingHero hero;
    // Must be set before the view is closed below, since the closing hands over the gift.
    view->giftReceiver = &hero;  // as the talk makes it
    ASSERT_EQ(view->pages.size(), 2u);
    EXPECT_EQ(view->page->text.ShownText(), "1 / 2");
    EXPECT_EQ(view->memo->GetTextLength(), 43) << "I can mend that blade, if you bring me iron.";
    // Fatal, because lines[0] on the next line would read past an empty list.
    ASSERT_FALSE(view->caption->lines.empty());
    EXPECT_EQ(view->caption->lines[0].text, "Borin the smith");

    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kViewBackdrop, 1.0f, 0);
    Begin2D();
    ApplyBlendString("sa 1-sa");
    guiManager.Render();
    End2D();
    ImageDesc picture;
    ASSERT_TRUE(device->LockBackBuffer(picture, 0));
    // The window spans 232 .. 792 across and 184 .. 584 down; its memo lies right of the face.
    const int inMemo = BrightPixels(picture, 368, 254, 768, 504);
    // A strip across the full width that ends at row 180, four rows above the window's top edge at
    // 184, so it must stay black.
    const int outside = BrightPixels(picture, 0, 0, kScreenWidth, 180);
    const std::filesystem::path file = std::filesystem::absolute("dialog_view_gl.tga");
    // An EXPECT and not an ASSERT: a fatal failure would return here with the back buffer still
    // locked. The pixel counts are likewise taken under the lock and judged after it.
    EXPECT_TRUE(WriteTgaFile(file.string().c_str(), picture));
    device->UnlockBackBuffer();
    std::printf("frame written to %s\n", file.string().c_str());
    EXPECT_GT(inMemo, 200) << "the page's letters";
    EXPECT_EQ(outside, 0);

    // Read before closing as well as after, so that the change from 0 to 1 is pinned on the
    // closing and not on the loading or showing.
    EXPECT_EQ(globalFlags.Lookup("smith_met", nullptr), 0);
    ASSERT_TRUE(guiManager.ShowWindow(view, false, 0, true));
    EXPECT_EQ(globalFlags.Lookup("smith_met", nullptr), 1);
    EXPECT_EQ(hero.taken.size(), 1u) << "the ring";
}

}  // namespace
