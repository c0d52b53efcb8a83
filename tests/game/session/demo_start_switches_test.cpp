// The demo started with a designer's switches. Its second language, as a player who starts
// `veltor -lang pl` meets it: the strings files
// of data\local\pl\ begin with the UTF-8 signature, so every text is read as UTF-8 and the font's
// Polish letters draw; the menu, the HUD and the quest log speak Polish, and the dialogues come from
// the language folder's own file (its config.txt names it through LOCAL_PATH\). A maintainer's check
// beside it: the Polish files hold every key and dialogue entry the English ones hold. And a
// configuration script chosen by -config: the show stand's title gives way at once.

#include "game/demo_run.h"

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "app/draw/font.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/text/localisation.h"
#include "foundation/text/utf8_text.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_label.h"
#include "events/slide_show.h"
#include "gui/windows/gui_window.h"

namespace {

using demo_run::DemoRun;
using demo_run::InGame;
using demo_run::Repository;
using demo_run::RunApart;

class DemoStartSwitchesTest : public demo_run::DemoTest {
protected:
    DemoStartSwitchesTest() : DemoTest("demo_start_switches") {}
    void TearDown() override { demo_run::extraSwitches.clear(); }
};

// The keys a strings file defines (lower case: keys compare without case), or the "@@" headers of a
// dialogue text file.
std::set<std::string> Matches(const std::filesystem::path& file, const std::regex& pattern, bool lower) {
    std::set<std::string> found;
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_search(line, match, pattern)) {
            std::string key = match[1];
            if (lower)
                for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            found.insert(key);
        }
    return found;
}

TEST_F(DemoStartSwitchesTest, ThePolishFolderHoldsEveryTextTheEnglishOneHolds) {
    const auto data = Repository() / "data";
    const std::regex key(R"(^\s*(?:\xEF\xBB\xBF)?([^\s=/]\S*)\s*=)");
    for (const char* file : {"strings.txt", "strings_edit.txt", "strings_errors.txt"}) {
        SCOPED_TRACE(file);
        const auto english = Matches(data / "local" / file, key, true);
        const auto polish = Matches(data / "local" / "pl" / file, key, true);
        EXPECT_FALSE(english.empty());
        for (const std::string& k : english) EXPECT_TRUE(polish.count(k)) << k << " has no Polish text";
        for (const std::string& k : polish) EXPECT_TRUE(english.count(k)) << k << " is not an English key";
        std::ifstream in(data / "local" / "pl" / file, std::ios::binary);
        char signature[3] = {};
        in.read(signature, 3);
        EXPECT_EQ(std::string(signature, 3), "\xEF\xBB\xBF") << "without the signature the letters are read as bytes";
    }
    const std::regex header(R"(^@@ (\S+))");
    EXPECT_EQ(Matches(data / "local" / "pl" / "dialogs.txt", header, false),
              Matches(data / "config" / "dialogs" / "demo.txt", header, false));
}

std::string CaptionOf(const char* window, const char* widget) {
    auto* label = dynamic_cast<GUILabel*>(DemoRun::VisibleWidget(window, widget));
    return label ? label->text.ShownText() : "(not shown)";
}

TEST_F(DemoStartSwitchesTest, StartedInPolishTheMenuHudQuestLogAndDialoguesSpeakPolish) {
    demo_run::extraSwitches = {"-lang", "pl"};
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        ASSERT_TRUE(run.FramesUntil([] { return DemoRun::VisibleWidget("menu", "credits") != nullptr; }, 200))
            << "no menu after the title";
        EXPECT_EQ(utf8Text, 1) << "the signature of the strings files did not switch the texts to UTF-8";
        EXPECT_EQ(CaptionOf("menu", "credits"), "Twórcy (C)");
        EXPECT_EQ(CaptionOf("menu", "quit"), "Koniec (Q)");
        // Every Polish letter of the captions has its own glyph, not the font's stand-in.
        ASSERT_NE(guiFont, nullptr);
        for (char16_t letter : std::u16string(u"óąćęłńśźżŁŚŻ")) {
            const Glyph* glyph = guiFont->FindGlyph(letter);
            EXPECT_TRUE(glyph && glyph != guiFont->FindGlyph(0) && glyph->width > 0)
                << "no glyph for U+" << std::hex << static_cast<int>(letter);
        }

        for (const char* key : {"h", "f1", "enter"}) run.Strike(key);
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        run.Frames(5);
        EXPECT_EQ(CaptionOf("main", "questLog"), "Zadania (J)");
        run.Strike("j", 5);
        EXPECT_EQ(CaptionOf("quests", "title"), "Zadania");

        DialogueEntry* greeting = notesManager.FindDialogue("welcome_@01");
        ASSERT_NE(greeting, nullptr) << "the Polish dialogue file was not read";
        const DialogueLines& words = greeting->TextForHero();
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.front(), "Znowu Velt? Wchodź, tylko uważaj na psy.") << "not the Polish greeting Velt hears";
    });
}

// The title has 150 frames by config.lua; config_quick.lua, chosen by -config, gives it 30: the
// introduction (its movie, then its slide show) begins within a second and a little. It also sets the
// ident "show", whose variants of the texts the menu then shows.
TEST_F(DemoStartSwitchesTest, AConfigurationScriptChosenByItsSwitchShortensTheTitle) {
    demo_run::extraSwitches = {"-config", "config_quick.lua"};
    RunApart(home_.path / "run", [](DemoRun& run) {
        int frames = 0;
        EXPECT_TRUE(run.FramesUntil(
            [&] {
                ++frames;
                for (GUIWindow* window : guiManager.visibleStack)
                    if (dynamic_cast<SlideShowWindow*>(window)) return true;
                return false;
            },
            45))
            << "the title was still shown after 45 frames";
        EXPECT_GT(frames, 20) << "the title gave way before its time";
        // The configuration chose the show stand's texts: the menu's quick play reads its variant.
        run.Strike("esc", 10);
        ASSERT_TRUE(run.FramesUntil([] { return DemoRun::VisibleWidget("menu", "quickPlay") != nullptr; }, 60))
            << "no menu after the introduction";
        EXPECT_EQ(CaptionOf("menu", "quickPlay"), "Play the demo (P)");
    });
}

}  // namespace
