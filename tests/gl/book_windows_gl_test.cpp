// The demo HUD's magic button on headless GL: a press opens the magic book, centred on the screen
// with the hero's spell icons, and a second press closes it; the skill button opens the skill
// window in its place. The frame with the open book is written as a TGA for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/textures/texture_manager.h"
#include "app/textures/tga_file_writer.h"
#include "characters/actor/actor.h"
#include "foundation/images/image_desc.h"
#include "fx/core/effect_library.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_image.h"
#include "gui_gl_fixture.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "platform/path_resolver.h"
#include "platform/render/direct_draw.h"
#include "platform/render/gl/hidden_gl_window.h"
#include "platform/render/render_device.h"
#include "screens/hud/gui_hud_book_buttons.h"
#include "screens/screen_classes.h"
#include "screens/windows/gui_magic.h"
#include "screens/windows/gui_skill.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"
#include "world/location/location.h"

namespace {


// A hero with one learnt offensive skill, so that the skill window has something to show.
class SkilledHero : public Actor {
public:
    void CopySkills(std::vector<Skill*>& out) override { out.push_back(&strike); }
    Skill strike;
};

class BookWindowsGl : public GuiGlTest {
protected:
    std::vector<const char*> DemoFiles() const override {
        return {"data/fonts/default.tga", "data/gui/demo/hud.tga", "data/magic/icons.tga"};
    }
    void LoadMore() override {
        localStrings.Add("data\\local\\strings.txt");
        ASSERT_TRUE(location.CreateTerrainGrid(4, 4, "book.trn"));
        location.hero = &hero;
        locationInUse.emplace(gameSession.currentLocation, &location);
        hero.strike.name = "Strike";
        hero.strike.level = 1;
        hero.strike.group = kSkillGroupOffensive;
    }
    // The book went with the GUI before the hero's spells go.
    void ReleaseMore() override {
        for (Spell* spell : hero.spellBook) delete spell;  // their icons hold textures
        hero.spellBook.Clear();
        hero.activeSpell = nullptr;
        locationInUse.reset();
        location.hero = nullptr;
        localStrings.Clear();
        effectLibrary.Clear();  // the spells' effects hold textures
    }

    // Pixels with any colour inside the rectangle (top-down pixels), and the frame written as a TGA.
    int LitPixels(int left, int top, int right, int bottom, const char* tgaName) {
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        Begin2D();
        ApplyBlendString("sa 1-sa");
        guiManager.Render();
        End2D();
        ImageDesc picture;
        if (!device->LockBackBuffer(picture, 0)) return -1;
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                uint32_t c;
                std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
                if ((c & 0xFFFFFFu) != 0) ++count;
            }
        if (tgaName) {
            const std::filesystem::path file = std::filesystem::absolute(tgaName);
            EXPECT_TRUE(WriteTgaFile(file.string().c_str(), picture));
            std::printf("frame written to %s\n", file.string().c_str());
        }
        device->UnlockBackBuffer();
        return count;
    }

    Location location;
    std::optional<ScopedValue<Location*>> locationInUse;
    SkilledHero hero;
};

TEST_F(BookWindowsGl, TheMagicButtonOpensTheBookWithTheSpellsAndTheSkillButtonTakesItsPlace) {
    ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\gui.cfg"));
    for (const char* path : {"data\\magic\\spell_fireball.spell", "data\\magic\\spell_heal.spell"}) {
        Spell* spell = Spell::CreateFromFile(path);
        ASSERT_NE(spell, nullptr) << path;
        hero.spellBook.Append(spell);
    }
    hero.activeSpell = hero.spellBook[0];
    GUIWindow* hud = guiManager.FindWindow("main", false);
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(guiManager.ShowWindow(hud, true, 0, true));
    auto* magic = dynamic_cast<GUIMagicButton*>(hud->FindWidget("magic", kGuiButtonGameKind));
    auto* skill = dynamic_cast<GUISkillButton*>(hud->FindWidget("skill", kGuiButtonGameKind));
    ASSERT_NE(magic, nullptr);
    ASSERT_NE(skill, nullptr);

    // The book: two 64-pixel icons with an 8-pixel gap after each, under the caption, centred.
    const int closed = LitPixels(440, 300, 584, 468, nullptr);
    magic->OnDown();
    auto* book = dynamic_cast<GUIMagic*>(guiManager.FindVisibleWindow("magics"));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->groups[0].size(), 2u);
    const int open = LitPixels(440, 300, 584, 468, "book_windows_gl.tga");
    EXPECT_GT(open, closed + 2000) << "the spell icons show in the middle of the screen";

    magic->OnDown();
    EXPECT_EQ(guiManager.FindVisibleWindow("magics"), nullptr);
    guiManager.HandleInput();
    magic->OnDown();
    skill->OnDown();
    EXPECT_EQ(guiManager.FindVisibleWindow("magics"), nullptr) << "the skill window closes the book";
    auto* skills = dynamic_cast<GUISkill*>(guiManager.FindVisibleWindow("skills"));
    ASSERT_NE(skills, nullptr);
    EXPECT_EQ(skills->groups[0].size(), 1u);
    LitPixels(0, 0, 1, 1, "skill_window_gl.tga");
}

}  // namespace
