// The GUI, font and text functions on the program started over the Null backend, against windows
// loaded from small definition files: the window lookup of the text functions, showing and hiding,
// label, edit and memo texts, full-screen pictures, cursors, localised texts, and the fonts the GUI
// keeps from the scripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/draw/font.h"
#include "app/font_test_util.h"
#include "app/shell/frame_loop.h"
#include "app/shell/startup.h"
#include "app/shell_fixture.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "foundation/text/utf8_text.h"
#include "game/script/script_host.h"
#include "game/bindings/script_fonts.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_script_callback.h"
#include "gui/windows/gui_window.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_edit.h"
#include "game/script_eval.h"
#include "sound/text_window.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"

namespace {

// 'A' 3 wide and 'B' 4 wide, glyph height 3.
const std::vector<std::string> kGuiFontRows = {
    "M.........",
    "S..S...S..",
    "S#.#.#.#..",
    "S.........",
    "M.........",
};

// Fixture that starts the program with two windows loaded from definition files and an edit field
// added to the first in code. Tests call script functions through Eval or Run and then look at the
// windows and the GUI globals directly.
class ScriptGuiTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        data.Write("data\\local\\strings.txt", "gameTitle = \"Veltor\"\nmenu.play = \"Play\"\n");
        // Each control serves a different lookup: caption has a text, blank is a label without
        // one, and hints is a memo, which gives no label text.
        data.Write("data\\gui\\title.win",
                   "(screenSize 1024 768) (size 400 300)\n"
                   "(field LABEL (name caption) (pos 10 40) (size 200 30) (text Hello))\n"
                   "(field LABEL (name blank) (pos 10 80) (size 200 30))\n"
                   "(field MEMO (name hints) (pos 10 200) (size 300 100))\n");
        data.Write("data\\gui\\other.win", "(screenSize 1024 768) (size 100 100)\n");
        Start();
        title = AddWindow("data\\\\gui\\\\title.win");
        other = AddWindow("data\\\\gui\\\\other.win");
        // The edit field is made here, not in the definition file, and handed to the window; the
        // fixture keeps a plain pointer and never deletes it.
        auto* field = new GUIEdit;
        field->name = "entry";
        title->AddWidget(field);
        edit = field;
    }
    void TearDown() override {
        // Both are globals that outlast a test. The label and edit test ends with utf8Text at 1,
        // which would change how the next test's texts are read.
        keyboard.multiByteInput = 0;
        utf8Text = 0;
        ShellTest::TearDown();
    }

    // Loads a window through the script function and returns the one the GUI manager then knows by
    // the file's name. The path is pasted into Lua source, so its backslashes must come already
    // doubled. A quote as the first character of the result means a string came back; a refusal
    // gives nil.
    GUIWindow* AddWindow(const std::string& scriptPath) {
        EXPECT_EQ(Eval("AddGUI('GUIWindow', '" + scriptPath + "')").substr(0, 1), "'");
        const std::string name = std::filesystem::path(scriptPath).stem().string();
        // Where the backslash is no path separator, stem() only drops the extension, so
        // "data\\gui\\title.win" still needs its part after the last backslash, "title". Without
        // any backslash, npos + 1 is 0 and the whole name is kept.
        GUIWindow* window = guiManager.FindWindow(name.substr(name.rfind('\\') + 1).c_str(), false);
        EXPECT_NE(window, nullptr) << scriptPath;
        return window;
    }
    // The :: is needed: inside the class the name Eval finds this one-argument member first and
    // hides the free function.
    std::string Eval(const std::string& expression) { return ::Eval(scriptState, expression); }
    // A failed assertion here leaves only Run, not the calling test, so the checks after it still
    // go on.
    void Run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(scriptState, code.c_str()), 0) << lua_tostring(scriptState, -1);
    }
    std::string WindowName(const GUIWindow* window) const { return window ? window->name : "none"; }

    // Plain pointers to windows that GUIClear deletes; a test that clears the GUI must not use
    // them afterwards.
    GUIWindow* title = nullptr;
    GUIWindow* other = nullptr;
    GUIEdit* edit = nullptr;
};

// A lookup that finds its window makes it the active one, even when the control is missing or a
// later argument is bad. A lookup that fails leaves no active window, so 'missing' turns title
// into none. Rows depend on the ones before them and cannot be reordered freely.
TEST_F(ScriptGuiTest, TextFunctionsLookTheWindowUpThroughTheActiveOne) {
    // Each call runs after the ones above it; "active" is the window the scripts act on afterwards.
    const struct {
        const char* call;
        const char* result;
        const char* active;
    } cases[] = {
        {"GUIObjText('title', 'caption')", "'Hello'", "title"},
        {"GUIObjText('TITLE', 'caption')", "'Hello'", "title"},  // looked up again: the same window
        {"GUISetAct('other')", "none", "other"},
        {"GUIObjText('title', 'blank')", "none", "title"},  // an empty text
        {"GUIObjText('title', 'hints')", "none", "title"},  // a memo has no label text
        {"GUIObjText('title', 'nothing')", "none", "title"},
        {"GUIObjText('title')", "bad argument #2 to \"GUIObjText\"", "title"},
        {"GUISetObjText('title', 'caption')", "bad argument #3 to \"GUISetObjText\"", "title"},
        {"GUISetObjText('title', 'nothing')", "none", "title"},  // no control: the text is not read
        {"GUIObjText('missing', 'caption')", "none", "none"},
        {"GUIObjText('missing')", "none", "none"},  // no window: argument 2 is not read
        {"GUIObjText(nil, 'caption')", "bad argument #1 to \"GUIObjText\"", "none"},
        {"GUIEditMaxWidthFactor('title', 'caption', 0.5)", "none", "title"},  // edit fields only
        {"GUISetAct('nobody')", "none", "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(c.call), c.result) << c.call;
        EXPECT_EQ(WindowName(activeWindow), c.active) << c.call;
    }
}

TEST_F(ScriptGuiTest, LabelAndEditTextsAreSetAndRead) {
    Run("GUISetObjText('title', 'caption', 'Welcome')");
    EXPECT_EQ(Eval("GUIObjText('title', 'caption')"), "'Welcome'");
    Run("GUISetObjText('title', 'hints', 'ignored')");  // a memo is a label too
    Run("GUISetObjText('title', 'entry', 'Name\\233')");  // Windows-1250 byte 0xE9
    // The edit keeps UTF-16 text, so the single script byte 0xE9 becomes the one unit U+00E9.
    EXPECT_EQ(edit->text, u"Name\u00e9");
    EXPECT_EQ(edit->font, guiFont);
    EXPECT_EQ(Eval("GUIObjText('title', 'entry')"), "'Name\xe9'");
    // This switch decides how an edit text is given back to the script: off, one byte per
    // character; on, UTF-8, where U+00E9 becomes C3 A9.
    keyboard.multiByteInput = 1;
    EXPECT_EQ(Eval("GUIObjText('title', 'entry')"), "'Name\xc3\xa9'");
    edit->text = u"a\u0119";  // above 255: dropped from single bytes, kept in UTF-8
    EXPECT_EQ(Eval("GUIObjText('title', 'entry')"), "'a\xc4\x99'");
    keyboard.multiByteInput = 0;
    EXPECT_EQ(Eval("GUIObjText('title', 'entry')"), "'a'");
    // The other direction has its own switch: with utf8Text set, the script's bytes 196 153 (C4
    // 99) are read as the one character U+0119, although multiByteInput is off.
    utf8Text = 1;
    Run("GUISetObjText('title', 'entry', 'z\\196\\153')");
    EXPECT_EQ(edit->text, u"z\u0119");

    // The factor is held between 0 and 1, so 2 comes back as 1 and -3 as 0. A numeric string is
    // taken as a number, and a call without a value only reports.
    const struct {
        const char* call;
        const char* result;
    } factors[] = {
        {"GUIEditMaxWidthFactor('title', 'entry')", "1"},
        {"GUIEditMaxWidthFactor('title', 'entry', 0.25)", "0.25"},
        {"GUIEditMaxWidthFactor('title', 'entry', '2')", "1"},
        {"GUIEditMaxWidthFactor('title', 'entry', -3)", "0"},
        {"GUIEditMaxWidthFactor('title', 'entry', 'x')", "0"},
    };
    for (const auto& c : factors) EXPECT_EQ(Eval(c.call), c.result) << c.call;
}

// After the name come visibility, modal kind and drawing for GUIVisible, but only modal kind and
// drawing for GUIChangeVisible, which flips the visibility itself. The rows build on each other; a
// call naming an unknown window must leave title as the row before left it.
TEST_F(ScriptGuiTest, VisibilityIsReportedShownAndToggled) {
    const struct {
        const char* call;
        const char* result;
        bool visible;
        uint8_t modal;
        bool drawn;
    } cases[] = {
        {"GUIVisible('title')", "nil", false, 0, true},  // only reports
        {"GUIVisible('title', 1)", "1", true, 0, true},
        {"GUIVisible('title', 0)", "nil", false, 0, true},
        {"GUIVisible('title', 1, 1, 0)", "1", true, 1, false},
        {"GUIChangeVisible('title')", "nil", false, 1, false},
        {"GUIChangeVisible('title')", "1", true, 1, false},  // the window's own modal and render bytes
        {"GUIChangeVisible('title', 0, 1)", "nil", false, 1, true},
        {"GUIChangeVisible('title', 0, 1)", "1", true, 0, true},
        {"GUIVisible('nobody', 1)", "none", true, 0, true},
        {"GUIChangeVisible('nobody')", "none", true, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(c.call), c.result) << c.call;
        EXPECT_EQ(title->visible, c.visible) << c.call;
        // The modal column is compared only while the window shows. In the hiding rows it is just
        // a filler, as in GUIChangeVisible('title', 0, 1), which passes 0 but has 1 in the table.
        if (title->visible) {
            EXPECT_EQ(title->modalKind, c.modal) << c.call;
        }
        EXPECT_EQ(title->drawn, c.drawn) << c.call;
    }
    // The title window is visible here but with modal kind 0, so it does not count; showing other
    // with kind 1 changes the answer.
    EXPECT_EQ(Eval("GUIIsModal()"), "nil");
    Run("GUIVisible('other', 1, 1)");
    EXPECT_EQ(Eval("GUIIsModal()"), "1");
    // Without a second argument drawing is switched off, not left alone.
    Run("GUISetRender('other')");
    EXPECT_FALSE(other->drawn);
    Run("GUISetRender('other', 1)");
    EXPECT_TRUE(other->drawn);
    Run("GUIOnChangeVis('other', 'OnOther')");
    EXPECT_STREQ(other->onChangeVis.Name(), "OnOther");
    // Anything that is no function name, here a table, takes the callback away.
    Run("GUIOnChangeVis('other', {})");
    EXPECT_EQ(other->onChangeVis.Name(), nullptr);

    // Without an argument the switch is only reported: 1 when on, no result when off. A number
    // sets it and then reports in the same way.
    EXPECT_EQ(Eval("GUIEnableUpdate()"), "1");
    EXPECT_EQ(Eval("GUIEnableUpdate(0)"), "none");
    EXPECT_FALSE(guiManager.updateEnabled);
    EXPECT_EQ(Eval("GUIEnableUpdate('1')"), "none");  // no number: unchanged
    EXPECT_EQ(Eval("GUIEnableUpdate(1)"), "1");
    EXPECT_EQ(Eval("GUIEnableRender(0)"), "none");
    EXPECT_FALSE(guiManager.renderEnabled);
    Run("GUIEnableRender(1)");

    // Called outside a window callback, the clearing works at once: the lookup below finds nothing
    // without a frame step between.
    Run("GUIClear()");
    title = other = nullptr;
    EXPECT_EQ(activeWindow, nullptr);
    EXPECT_EQ(Eval("GUIVisible('title')"), "none");
}

// A window's onChangeVis clears the GUI: the showing goes on with its window, and the game's frame
// step deletes every window after it.
TEST_F(ScriptGuiTest, GUIClearFromAWindowsCallbackClearsAtTheFrameStep) {
    // The assignment stands after GUIClear, so cleared = 1 shows that the callback ran on to its
    // end.
    Run("function Cleared() GUIClear() cleared = 1 end GUIOnChangeVis('other', 'Cleared')");
    EXPECT_EQ(Eval("GUIVisible('other', 1)"), "1");
    EXPECT_EQ(Eval("cleared"), "1");
    // The window has to live on here, since the GUIVisible call that ran the callback still works
    // with it.
    EXPECT_EQ(guiManager.FindWindow("other", false), other);
    EXPECT_EQ(guiManager.FindVisibleWindow("other"), other);
    UpdateFrame();
    EXPECT_EQ(guiManager.FindWindow("other", false), nullptr);
    EXPECT_EQ(guiManager.FindWindow("title", false), nullptr);
    // The frame step has deleted both windows, so the fixture's pointers are dropped.
    title = other = nullptr;
}

TEST_F(ScriptGuiTest, TheActiveMemoTakesTextsAndFonts) {
    WriteFontImage(data, "f.tga", kGuiFontRows);
    // Without an active memo nothing is read.
    EXPECT_EQ(Eval("GUIActMemoSetFont(5)"), "none");
    Run("GUISetActMemo('title', 'hints')");
    // An assertion, not an expectation, because the next line dereferences the pointer.
    ASSERT_NE(activeMemo, nullptr);
    GUIMemo& memo = *activeMemo;
    // The bar separates lines, so this gives two. RGBA(1, 0, 0) has no alpha and becomes opaque
    // red, 0xFFFF0000 with alpha in the top byte.
    Run("GUIActMemoSetText('one|two', RGBA(1, 0, 0))");
    ASSERT_EQ(memo.lines.size(), 2u);
    EXPECT_EQ(memo.lines[1].colour, 0xFFFF0000u);
    Run("GUIActMemoAddText('three')");
    // Without a text nothing is added, so the count stays at three; GUIActMemoSetText without one
    // empties the memo instead.
    Run("GUIActMemoAddText()");
    EXPECT_EQ(memo.lines.size(), 3u);
    Run("GUIActMemoSetText()");
    EXPECT_TRUE(memo.lines.empty());

    // With a memo active the argument is now checked and a wrong type raises an error; the same
    // kind of call did nothing before.
    EXPECT_EQ(Eval("GUIActMemoSetFont('f')"), "bad argument #1 to \"GUIActMemoSetFont\"");
    Run("f = CreateFont('f.tga', 'AB') GUIActMemoSetFont(f, 2, 0.5)");
    EXPECT_EQ(memo.fontSize, 2.0f);
    EXPECT_EQ(memo.fontOffset, 0.5f);
    EXPECT_EQ(memo.fontColor, 0xFFFFFFFFu);  // no colour value
    // The script lets its font go: the memo still draws with it.
    Run("f = nil collectgarbage() collectgarbage()");
    ASSERT_NE(memo.font, nullptr);
    // Reading the height goes through the font itself, so more than the pointer has to have
    // survived the collection.
    EXPECT_EQ(memo.font->GetHeight(), 3.0f);

    Run("GUISetActMemo('title', 'caption')");  // not a memo
    EXPECT_EQ(activeMemo, nullptr);
}

// The GUI must keep a font alive after the script has dropped it, and must not delete a small font
// that a script still holds.
TEST_F(ScriptGuiTest, FontsAssignedToTheGuiOutliveTheScriptsReferences) {
    WriteFontImage(data, "f.tga", kGuiFontRows);
    // The font never gets a script variable, so after the collections only the GUI's hold can keep
    // it.
    Run("AssignCFont(CreateFont('f.tga', 'AB')) collectgarbage() collectgarbage()");
    ASSERT_NE(guiFont, nullptr);
    // 3 for 'A' and 4 for 'B', with no spacing added.
    EXPECT_EQ(guiFont->GetTextWidth(0, "AB"), 7.0f);
    EXPECT_EQ(Eval("AssignCFont(5)"), "bad argument #1 to \"AssignCFont\"");

    // A small font the script owns is not deleted by CreateCFontSmall; its own is.
    Run("small = CreateFont('f.tga', 'AB', nil, 2) AssignCFontSmall(small)");
    // The fourth argument of CreateFont is the spacing. The value 2 marks the script's font, so it
    // can be told from the one CreateCFontSmall makes, which has 0.
    EXPECT_EQ(guiSmallFont->spacing, 2.0f);
    Run("CreateCFontSmall('f.tga', 'AB')");
    ASSERT_NE(guiSmallFont, nullptr);
    EXPECT_EQ(guiSmallFont->spacing, 0.0f);
    // The script's font is used after the GUI has replaced it; had it been deleted along with the
    // change, this call would read a dead font.
    EXPECT_EQ(Eval("GetFontOffset(small)"), "2");
    Run("small = nil collectgarbage() collectgarbage()");
    // The old small font goes before the arguments are read.
    EXPECT_EQ(Eval("CreateCFontSmall('f.tga')"), "bad argument #2 to \"CreateCFontSmall\"");
    // The failed call therefore leaves no small font at all, not the previous one.
    EXPECT_EQ(guiSmallFont, nullptr);
    Run("AssignCFontSmall(CreateFont('f.tga', 'AB'))");
    EXPECT_EQ(Eval("ReloadFontTextures()"), "bad argument #1 to \"ReloadFontTextures\"");
    CloseScripting();  // the state's fonts go with it, and the GUI stops naming them
    EXPECT_EQ(guiFont, nullptr);
    EXPECT_EQ(guiSmallFont, nullptr);
}

TEST_F(ScriptGuiTest, PrintFontToFileWritesTheCallAloneWhereScriptsMayWrite) {
    WriteFontImage(data, "f.tga", kGuiFontRows);
    // A quote in the file name checks the escaping: the written call must be valid Lua again, so
    // it appears as \" there.
    WriteFontImage(data, "g\"q.tga", kGuiFontRows);
    // Names longer than one 1024-byte record are written whole.
    const std::string longName(1100, 'x');
    Run("f = CreateFont({'f.tga', 'g\"q.tga'}, {'AB', 'AB'})");
    Run("PrintFontToFile(f, 'data\\\\font.txt')");
    std::ifstream in(data.dir / "data" / "font.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The whole file is compared, read in binary mode, so an added line end or filler byte would
    // fail.
    EXPECT_EQ(text.str(), "CreateFont({\"f.tga\", \"g\\\"q.tga\"}, {\"AB\", \"AB\"})");

    Font font;
    // Files and characters are written in pairs: "b" has no character list and is left out. The
    // backslash in the first name comes out doubled.
    font.fileLists = {longName + "\\a", "b"};
    font.charLists = {"c"};
    EXPECT_EQ(FontRecordText(font), "CreateFont({\"" + longName + "\\\\a\"}, {\"c\"})");
    // With no complete pair there is no call to write, and the text is empty.
    font.charLists.clear();
    EXPECT_EQ(FontRecordText(font), "");

    LogCapture log;
    // Get(0) is the newest console line; clearing first makes sure it can only come from the call
    // below.
    console->output.Clear();
    Run("PrintFontToFile(f, '/tmp/veltor_font_outside.txt')");
    EXPECT_FALSE(std::filesystem::exists("/tmp/veltor_font_outside.txt"));
    // Told on the console, which shows over the game, and in the log.
    const std::string told = "PrintFontToFile: \"/tmp/veltor_font_outside.txt\" is refused: scripts write only into";
    EXPECT_NE(std::string(console->output.Get(0)).find(told), std::string::npos) << console->output.Get(0);
    EXPECT_NE(LogCapture::Text().find(told), std::string::npos) << LogCapture::Text();
    // A value that is no font is ignored without an error, and no file is made.
    EXPECT_EQ(Eval("PrintFontToFile(1, 'data\\\\x.txt')"), "none");
    EXPECT_FALSE(std::filesystem::exists(data.dir / "data" / "x.txt"));

    // Nor through a link made in the data folder, to a file elsewhere or to a folder elsewhere.
    TempFolder elsewhere("veltor_elsewhere");
    elsewhere.Write("precious.txt", "keep");
    std::filesystem::create_symlink(elsewhere / "precious.txt", data.dir / "data" / "prec.txt");
    std::filesystem::create_directory_symlink(elsewhere.path, data.dir / "data" / "out");
    // The first name is itself a link to a file; the second passes through a linked folder to a
    // file that does not exist yet.
    for (const char* name : {"prec.txt", "out\\\\font.txt"}) {
        // Emptied for each name, since the refusal logged earlier would otherwise satisfy the
        // search.
        LogCapture::Text().clear();
        Run(std::string("PrintFontToFile(f, 'data\\\\") + name + "')");
        EXPECT_NE(LogCapture::Text().find("refused"), std::string::npos) << name;
    }
    EXPECT_EQ(elsewhere.Read("precious.txt"), "keep");
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "font.txt"));
    // The link must still be a link, not replaced by a regular file of the same name.
    EXPECT_TRUE(std::filesystem::is_symlink(data.dir / "data" / "prec.txt"));
}

// Each picture becomes a window named by its path. The mode words are combined as bits, and
// arguments that are no known mode, such as 5 and 'other', are skipped.
TEST_F(ScriptGuiTest, FullScreenPicturesTakeTheirModesWithoutRegardToCase) {
    const struct {
        const char* call;
        const char* name;
        uint32_t flags;
    } cases[] = {
        {"SetGUIImage('data\\\\a', 'STRETCH_WIDTH')", "data\\a", TextWindow::kStretchWidth},
        {"SetGUIImage('data\\\\b', 'stretch_height', 5, 'CONST_PROPORTION', 'other')", "data\\b",
         TextWindow::kStretchHeight | TextWindow::kConstProportion},
        {"SetGUIImage('data\\\\c')", "data\\c", 0},
    };
    for (const auto& c : cases) {
        Run(c.call);
        // The cast is not checked at run time; it relies on SetGUIImage making a TextWindow under
        // this name.
        auto* window = static_cast<TextWindow*>(guiManager.FindWindow(c.name, false));
        ASSERT_NE(window, nullptr) << c.call;
        EXPECT_EQ(window->sizeFlags, c.flags) << c.call;
        EXPECT_TRUE(window->visible) << c.call;
        EXPECT_EQ(window->modalKind, 0) << c.call;
        EXPECT_FALSE(window->drawn) << c.call;
    }
}

// A refused path is told on the console, which shows over the game, as well as in the log.
TEST_F(ScriptGuiTest, ScriptPathsOutsideTheDataFoldersAreRefused) {
    LogCapture log;
    // Taken before the calls, so an equal count afterwards shows that no refused path left a
    // window behind.
    const int32_t windows = guiManager.windows.count;
    console->output.Clear();
    EXPECT_EQ(Eval("AddGUI('GUIWindow', '/etc/hostname')"), "nil");
    Run("SetGUIImage('/etc/hostname')");
    Run("LoadCursors('../outside.cur')");
    EXPECT_EQ(guiManager.windows.count, windows);
    std::string shown;
    // Counts down from the oldest line to the newest and joins them, because the three refusals
    // stand on separate console lines.
    for (int32_t i = console->output.lineCount - 1; i >= 0; --i) shown += console->output.Get(i) + std::string("\n");
    for (const std::string told :
         {"AddGUI: \"/etc/hostname\" is refused: scripts read only from the data folders",
          "SetGUIImage: \"/etc/hostname\" is refused: scripts read only from the data folders",
          "LoadCursors: \"../outside.cur\" is refused: scripts read only from the data folders"}) {
        EXPECT_NE(shown.find(told), std::string::npos) << told << "\n" << shown;
        EXPECT_NE(LogCapture::Text().find(told), std::string::npos) << told;
    }
}

TEST_F(ScriptGuiTest, CursorsTextsAndScreenScale) {
    // cursorName is a global; the scoped value puts the old name back when the test ends.
    ScopedValue cursor(cursorName, std::string("normal"));
    // Longer than the 31 characters a cursor name may keep, so SetDefCursor has to cut it.
    const std::string forty(40, 'c');
    // For an unknown key Str gives a visible marker with the key, while LocalText gives no result,
    // which lets a script test for it. The scale functions divide the screen size by their
    // argument, and '4' as a string works like the number.
    const struct {
        const char* call;
        std::string result;
    } cases[] = {
        {"Str('menu.play')", "'Play'"},
        {"Str('menu.none')", "'-- not found --: menu.none'"},
        {"LocalText('menu.play')", "'Play'"},
        {"LocalText('menu.none')", "none"},
        {"Str()", "bad argument #1 to \"Str\""},
        {"ScaleWidth(2)", std::to_string(renderDevice->width / 2)},
        {"ScaleHeight('4')", std::to_string(renderDevice->height / 4)},
        {"ScaleWidth('x')", "bad argument #1 to \"ScaleWidth\""},
        {"SetCursor()", "bad argument #1 to \"SetCursor\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
    Run("SetDefCursor('" + forty + "')");
    EXPECT_EQ(cursorName, std::string(31, 'c'));
    Run("SetDefCursor()");
    EXPECT_EQ(cursorName, "");
    // SetCursor changes the manager's current cursor, a different value from the default name set
    // above.
    Run("SetCursor('hand')");
    EXPECT_EQ(guiManager.cursor, "hand");
}

// ClearScene presents two frames unless told otherwise and calls the named function once for each,
// so three frames leave drawn at 3. A refused picture path does not stop the frames from being
// shown.
TEST_F(ScriptGuiTest, ClearSceneShowsItsFramesAndTheCursorsFitTheScreen) {
    Run("drawn = 0 function Scene() drawn = drawn + 1 end");
    const struct {
        const char* call;
        int frames;
    } cases[] = {{"ClearScene()", 2}, {"ClearScene(nil, 3, 'Scene')", 3}, {"ClearScene('/etc/hostname', 1)", 1}};
    for (const auto& c : cases) {
        // Only the difference counts, as frames may have been presented before this call.
        const int presents = TraceCount("present");
        Run(c.call);
        EXPECT_EQ(TraceCount("present") - presents, c.frames) << c.call;
    }
    EXPECT_EQ(Eval("drawn"), "3");

    // Set to zero so that the sizes checked below can only come from LoadCursors.
    guiManager.cursorWindow.screenWidth = guiManager.cursorWindow.screenHeight = 0;
    data.Write("data\\gui\\pointer.def", "(screenSize 1024 768) (size 1024 768)\n");
    Run("LoadCursors('data\\\\gui\\\\pointer.def')");
    EXPECT_EQ(guiManager.cursorWindow.name, "pointer");
    // Without this check, two sizes of zero would compare equal and prove nothing.
    ASSERT_GT(guiManager.screenWidth, 0);
    EXPECT_EQ(guiManager.cursorWindow.screenWidth, guiManager.screenWidth);
    EXPECT_EQ(guiManager.cursorWindow.screenHeight, guiManager.screenHeight);
}

// These functions take no window name; they act on the window that holds the active widget, and do
// nothing while there is none.
TEST_F(ScriptGuiTest, EventFunctionsActOnTheActiveWidgetOnly) {
    GUIObject* caption = title->FindWidget("caption", 0);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(Eval("ObjEvGUISetVis(1)"), "none");
    EXPECT_FALSE(title->visible);
    // Makes caption the active widget until the test ends, then restores the former value.
    ScopedValue widget(activeWidget, caption);
    EXPECT_EQ(Eval("ObjEvSetOneImageAlpha('face')"), "bad argument #2 to \"ObjEvSetOneImageAlpha\"");
    Run("ObjEvGUISetVis(1, 1)");
    EXPECT_TRUE(title->visible);
    EXPECT_EQ(title->modalKind, 1);
    // Showing without further arguments resets the rest: the window is drawn again although
    // GUISetRender had turned that off, and its modal kind falls from 1 to 0.
    Run("GUISetRender('title', 0) ObjEvGUISetVis(0) ObjEvGUISetVis(1)");
    EXPECT_TRUE(title->drawn);
    EXPECT_EQ(title->modalKind, 0);
}

}  // namespace
