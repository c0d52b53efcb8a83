#include "foundation/formats/parcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include "support/data_folder.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "foundation/test_zip.h"
#include "support/fatal_text.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"

namespace {
// The tree in brackets: a named list as (name items...), an unnamed one as [items...], an empty
// string as "".
void Dump(const ParconList* list, std::string& out) {
    bool unnamed = list->count > 0 && list->items[0].IsString() && !list->items[0].Text();
    out += unnamed ? '[' : '(';
    for (int32_t i = unnamed ? 1 : 0; i < list->count; ++i) {
        const ParconNode& node = list->items[i];
        if (i > (unnamed ? 1 : 0)) out += ' ';
        if (node.IsList())
            Dump(node.AsList(), out);
        else
            out += node.Text() && *node.Text() ? node.Text() : "\"\"";
    }
    out += unnamed ? ']' : ')';
}

std::string Dump(const ParconList* list) {
    std::string out;
    if (list) Dump(list, out);
    return out;
}

class ParconTest : public ::testing::Test {
protected:
    void TearDown() override { activeHeroTag = 0; }

    // Parses text written as data\test.txt.
    std::string Parse(const std::string& text) {
        data.Write("data\\test.txt", text);
        parcon = std::make_unique<Parcon>();
        if (!parcon->Load("data\\test.txt", true)) return "(not loaded)";
        return Dump(parcon->root);
    }
    ParconCursor Root() const { return ParconCursor(parcon->root); }

    DataFolder data;
    std::unique_ptr<Parcon> parcon;
};

TEST_F(ParconTest, ReadsTheTextFormat) {
    struct Case {
        std::string text;
        const char* tree;
    } cases[] = {
        {"(model tree.mdl (scale 2.5))", "(__root__ (model tree.mdl (scale 2.5)))"},
        {"[1 2 3]", "(__root__ [1 2 3])"},
        {"[1 2 3)", "(__root__ [1 2 3])"},
        {"(a b) # c", "(__root__ (a b))"},
        {"(a b#c)", "(__root__ (a b#c))"},
        {"#only\n  # comments\n", "(__root__)"},
        {"(a(b)c[d]e)", "(__root__ (a (b) c [d] e))"},
        {"\"(\" x)", "(__root__ (x))"},  // a quoted bracket is a bracket
        {"\"'(\" \"')\" 'a '<x> '", "(__root__ ( ) a <x> \"\")"},
        {"'( x", "(__root__ \"\" (x))"},  // unquoted, the bracket ends the word
        {"\"\" x\"y", "(__root__ \"\" x\"y)"},
        {"(a (b c", "(__root__ (a (b c)))"},  // missing closers are supplied
        {"a ) b", "(__root__ a)"},           // a surplus closer ends the parse
        {"(a\r\nb)\r\n", "(__root__ (a b))"},
        {"\tx\vy\fz", "(__root__ x y z)"},
        {"() [] x", "(__root__ () [] x)"},
        {"((x) y)", "(__root__ ((x) y))"},
        {std::string("a\0b c\nd", 8), "(__root__ a d)"},
        {"", "(__root__)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.tree) << c.text;

    // Text that only a quoted token can hold.
    Parse("\"a b\" \"say \\\"hi\\\"\" \"c:\\dir\\x\" \"open ended\n\"\xE9\xF3\"");
    ParconCursor cursor = Root();
    EXPECT_STREQ(cursor.NextString(true, ""), "a b");
    EXPECT_STREQ(cursor.NextString(true, ""), "say \"hi\"");  // \" inside stands for a quote
    EXPECT_STREQ(cursor.NextString(true, ""), "c:\\dir\\x");  // other backslashes are plain
    EXPECT_STREQ(cursor.NextString(true, ""), "open ended");
    EXPECT_STREQ(cursor.NextString(true, ""), "\xE9\xF3");
}

TEST_F(ParconTest, CutsLongLinesAndNamesItemsByFile) {
    std::string tree = Parse(std::string(1030, 'a') + " b\n" + std::string(1018, 'c') + "\r\nd");
    EXPECT_EQ(tree, "(__root__ " + std::string(1019, 'a') + " " + std::string(1018, 'c') + " d)");
    ParconNode& item = parcon->root->items[1];
    EXPECT_STREQ(item.sourceFile, "data\\test.txt");
    EXPECT_STREQ(parcon->root->items[0].Text(), "__root__");
}

// What the parser tolerates still loses or moves data, so the log says where.
TEST_F(ParconTest, ToleratedIrregularitiesAreNotedWithFileAndLine) {
    struct Case {
        std::string text;
        const char* note;  // empty: no note at all
    } cases[] = {
        {"(a b)\n[c]\n", ""},
        {std::string(1019, 'c') + "\r\nd", ""},
        {"x\n(a (b c", "\"data\\test.txt\": 2 list(s) not closed at the end of the input (the first opened in "
                       "\"data\\test.txt\", line 2)"},
        {"x\na ) b", "\"data\\test.txt\", line 2: a closing bracket without an open list ends the reading"},
        {"(a \"open\n)", "\"data\\test.txt\", line 1: a quoted text is not closed on its line"},
        {"\n" + std::string(1030, 'a'), "\"data\\test.txt\", line 2: line longer than 1019 characters"},
        {std::string("a\0b", 3), "\"data\\test.txt\", line 1: a NUL byte ends the line"},
    };
    CaptureLog log;
    ScopedValue logInUse(debugLog, &log);
    for (const Case& c : cases) {
        log.lines.clear();
        Parse(c.text);
        if (*c.note)
            EXPECT_NE(log.lines.find(c.note), std::string::npos) << c.text.substr(0, 40) << "\n" << log.lines;
        else
            EXPECT_EQ(log.lines, "") << c.text.substr(0, 40);
    }
    // A damaged file says a few things, not thousands.
    log.lines.clear();
    std::string garbage;
    for (int i = 0; i < 100; ++i) garbage += "\"x\n";
    Parse(garbage);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), '\n'), Parcon::kMaxNotes + 1) << log.lines;
    EXPECT_NE(log.lines.find("further irregularities are not reported"), std::string::npos);
}

TEST_F(ParconTest, MissingFiles) {
    Parcon quiet;
    EXPECT_FALSE(quiet.Load("data\\nope.txt", false));
    EXPECT_EQ(quiet.root, nullptr);
    EXPECT_EQ(FatalText([] { Parcon p; p.Load("data\\nope.txt", true); }),
              "Błąd w Parcon: Nie mogę znaleźć pliku data\\nope.txt!");
    // A missing include names the including file and the include's line.
    EXPECT_EQ(FatalText([&] { Parse("(a\n\n  b <data\\gone.txt>)"); }),
              "Błąd w Parcon: Nie mogę znaleźć pliku data\\gone.txt!\n\nPlik: data\\test.txt\nLinia: 3");
    EXPECT_EQ(Parse("(a <<data\\gone.txt>> b)"), "(__root__ (a b))");
    // A path longer than a file slot holds is a file that cannot be opened, never an overflow.
    std::string longPath = "data\\" + std::string(200, 'x') + ".txt";
    EXPECT_EQ(FatalText([&] { Parse("<" + longPath + ">"); }),
              "Błąd w Parcon: Nie mogę znaleźć pliku " + longPath + "!\n\nPlik: data\\test.txt\nLinia: 1");
    EXPECT_EQ(Parse("<<" + longPath + ">> z"), "(__root__ z)");
}

TEST_F(ParconTest, Includes) {
    data.Write("data\\inc.txt", "b (c");
    data.Write("data\\common\\c.txt", "common");
    data.Write("data\\velt.txt", "hero");
    // A list may begin in an included file and end in the including one.
    EXPECT_EQ(Parse("(a <data\\inc.txt> d) e"), "(__root__ (a b (c d) e))");
    const ParconList& a = *parcon->root->items[1].AsList();
    EXPECT_STREQ(a.items[1].sourceFile, "data\\inc.txt");
    EXPECT_STREQ(a.items[3].sourceFile, "data\\test.txt");

    data.Write("data\\defs\\main.txt", "<.\\..\\common\\c.txt>\n<.\\..\\..\\..\\common\\c.txt>");
    Parcon relative;
    EXPECT_EQ(FatalText([&] { relative.Load("data\\defs\\main.txt", true); }),
              "Błąd w Parcon: Nie mogę znaleźć pliku ..\\common\\c.txt!\n\nPlik: data\\defs\\main.txt\nLinia: 2");
    data.Write("data\\defs\\main.txt", "<.\\..\\common\\c.txt>");
    Parcon relative2;
    ASSERT_TRUE(relative2.Load("data\\defs\\main.txt", true));
    EXPECT_EQ(Dump(relative2.root), "(__root__ common)");

    EXPECT_EQ(Parse("<?data\\velt.txt> <\"data\\velt.txt\">"), "(__root__ hero hero)");
    EXPECT_EQ(Parse("<?VELT?data\\velt.txt> <<?KESH?data\\velt.txt>> x"), "(__root__ x)");
    activeHeroTag = MakeTag4("VELT");  // as the characters subsystem sets it
    EXPECT_EQ(Parse("<?VELT?data\\velt.txt> <<?KESH?data\\velt.txt>> x"), "(__root__ hero x)");
    EXPECT_EQ(Parse("<?VELTOR?data\\velt.txt>"), "(__root__ hero)");  // four characters count
}

// A host file the program chose is read where it lies; Load keeps to game paths, and the host file's
// includes are game paths too.
TEST_F(ParconTest, HostFilesAreReadWhereTheyLie) {
    TempFolder host{"veltor_host"};
    host.Write("mine.brush", "(size 1) <data\\inc.txt>");
    data.Write("data\\inc.txt", "(type 2)");
    const std::string file = (host / "mine.brush").string();
    Parcon plain;
    EXPECT_FALSE(plain.Load(file.c_str(), false));
    Parcon chosen;
    ASSERT_TRUE(chosen.LoadHostFile(file.c_str(), false));
    EXPECT_EQ(Dump(chosen.root), "(__root__ (size 1) (type 2))");
    // A game path goes through the data roots as Load's do.
    ASSERT_TRUE(chosen.LoadHostFile("data\\inc.txt", false));
    EXPECT_EQ(Dump(chosen.root), "(__root__ (type 2))");
    EXPECT_FALSE(chosen.LoadHostFile((file + "x").c_str(), false));
}

TEST_F(ParconTest, ReadsFromArchives) {
    ASSERT_TRUE(WriteTestZip((data.dir / "data.pak").string(),
                             {{"models/x/def.txt", "(a <.\\b.txt>\r\n  <data\\plain.txt>)"}, {"models/x/b.txt", "b"}}));
    data.Write("data\\plain.txt", "plain");
    Parcon p;
    ASSERT_TRUE(p.Load("data\\models\\x\\def.txt", true));
    EXPECT_EQ(Dump(p.root), "(__root__ (a b plain))");
    EXPECT_STREQ(p.root->items[1].AsList()->items[1].sourceFile, "data\\models\\x\\b.txt");
}

TEST_F(ParconTest, IncludesNestFiveDeep) {
    // f0 includes f1, which includes f2, ...; each adds its own number.
    auto chain = [&](int files) {
        for (int i = 0; i < files; ++i) {
            std::string body = std::to_string(i);
            if (i + 1 < files) body += "\n <data\\f" + std::to_string(i + 1) + ".txt>";
            data.Write("data\\f" + std::to_string(i) + ".txt", body);
        }
    };
    chain(6);
    Parcon five;
    ASSERT_TRUE(five.Load("data\\f0.txt", true));
    EXPECT_EQ(Dump(five.root), "(__root__ 0 1 2 3 4 5)");
    EXPECT_EQ(five.currentSlot, -1);
    chain(7);
    Parcon six;
    EXPECT_EQ(FatalText([&] { six.Load("data\\f0.txt", true); }),
              "Błąd w Parcon: Przy dołączaniu plików maksymalna liczba zagłebień to 5!\n\nPlik: data\\f5.txt\nLinia: 2");
    // Sequential includes reuse the slots.
    data.Write("data\\seq.txt", "s");
    EXPECT_EQ(Parse(std::string(20, ' ') + "<data\\seq.txt> <data\\seq.txt> <data\\seq.txt> <data\\seq.txt> "
                    "<data\\seq.txt> <data\\seq.txt> <data\\seq.txt>"),
              "(__root__ s s s s s s s)");
}

TEST_F(ParconTest, DeepNestingNeedsNoDeepStack) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += std::string(1000, '(') + "\n";
    data.Write("data\\deep.txt", text + "x");
    Parcon p;
    ASSERT_TRUE(p.Load("data\\deep.txt", true));
    const ParconList* list = p.root;
    int depth = 0;
    while (list->count > 0 && list->items[list->count - 1].IsList()) {
        list = list->items[list->count - 1].AsList();
        ++depth;
    }
    EXPECT_EQ(depth, 200000);
}

TEST_F(ParconTest, NextGetters) {
    Parse("(size 5 (sub) 1.5e2 12abc abc ff 99999999999 -7)");
    ParconCursor c(parcon->root->items[1].AsList());
    EXPECT_EQ(c.NextInt(true, 7), 5);
    EXPECT_EQ(c.NextInt(true, 7), 7);  // a list gives the default and the cursor moves onto it
    EXPECT_TRUE(c.CurrentList());
    EXPECT_FLOAT_EQ(c.NextFloat(true, 0), 150.0f);
    EXPECT_EQ(c.NextInt(true, 0), 12);
    EXPECT_EQ(c.NextInt(true, 9), 0);
    EXPECT_EQ(c.NextIntBase(16, true, 0), 255);
    EXPECT_EQ(c.NextInt(true, 0), INT32_MAX);
    EXPECT_EQ(c.NextInt(true, 0), -7);
    int32_t end = c.index;
    EXPECT_EQ(c.NextInt(false, 7), 7);
    EXPECT_STREQ(c.NextString(false, "d"), "d");
    EXPECT_EQ(c.index, end);
    EXPECT_EQ(FatalText([&] { c.NextInt(true, 7); }),
              "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\n"
              "Plik: data\\test.txt\nWartość: -7\nNazwa listy: size\nLinia: 1");
    EXPECT_EQ(c.index, end);

    // The line is that of the last value read: a list's where it opens.
    Parse("[\n(x\n)] \n()");
    ParconCursor onList(parcon->root->items[1].AsList());
    onList.Next();
    EXPECT_EQ(FatalText([&] { onList.NextString(true, ""); }),
              "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\n"
              "Plik: data\\test.txt\nWartość: (null)\nNazwa listy: bez nazwy\nLinia: 2");
    ParconCursor empty(parcon->root->items[2].AsList());
    EXPECT_EQ(empty.Current(), nullptr);
    EXPECT_EQ(FatalText([&] { empty.NextFloat(true, 0); }),
              "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\n"
              "Plik: data\\test.txt\nWartość: (null)\nNazwa listy: bez nazwy\nLinia: 4");
    // In a list that goes on in an included file, the file and line of the value read last.
    data.Write("data\\tail.txt", "\n\n 1 2");
    Parse("(pair\n <data\\tail.txt>)");
    ParconCursor pair(parcon->root->items[1].AsList());
    pair.NextInt(true, 0);
    pair.NextInt(true, 0);
    EXPECT_EQ(FatalText([&] { pair.NextInt(true, 0); }),
              "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\n"
              "Plik: data\\tail.txt\nWartość: 2\nNazwa listy: pair\nLinia: 3");
}

TEST_F(ParconTest, FloatWordsReadAsZeroAndNumeralsBeyondRangeKeepTheDefault) {
    const struct {
        const char* text;
        float wanted;
        const char* logged;  // nullptr: nothing
    } cases[] = {
        {"(size 2.5)", 2.5f, nullptr},
        {"(size -1e30)", -1e30f, nullptr},
        {"(size nan)", 0.0f, "data\\test.txt, line 1: size: the value \"nan\" is no number; it reads as 0\n"},
        {"(size\n -NAN)", 0.0f, "data\\test.txt, line 2: size: the value \"-NAN\" is no number; it reads as 0\n"},
        {"(size inf)", 0.0f, "data\\test.txt, line 1: size: the value \"inf\" is no number; it reads as 0\n"},
        {"[\n\n infinity]", 0.0f, "data\\test.txt, line 3: (no name): the value \"infinity\" is no number"},
        {"(size 1e39)", 7.0f,
         "data\\test.txt, line 1: size: the value \"1e39\" is beyond the float's range; the field keeps its value\n"},
        {"(size -1e39)", 7.0f, "the value \"-1e39\" is beyond the float's range"},
        {"(size .5e99)", 7.0f, "the value \".5e99\" is beyond the float's range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Parse(c.text);
        ParconCursor cursor(parcon->root->items[1].AsList());
        LogCapture log;
        EXPECT_EQ(cursor.NextFloat(true, 7.0f), c.wanted);
        if (c.logged) EXPECT_NE(LogCapture::Text().find(c.logged), std::string::npos) << LogCapture::Text();
        else EXPECT_EQ(LogCapture::Text(), "");
    }
    // A colour keeps its own rule: a channel that is no number is 1, an infinite one its nearest end.
    Parse("[nan 1e39 -inf]");
    LogCapture log;
    EXPECT_EQ(Root().NextColor(true, 0), 0xFFFFFF00u);
    EXPECT_EQ(LogCapture::Text(), "");
}

TEST_F(ParconTest, ItemTests) {
    Parse("(a 1) [b] (c) x 123 1.5 1.2.3 \"\" -1 ()");
    ParconCursor c = Root();
    EXPECT_TRUE(c.IsNextList());
    EXPECT_TRUE(c.IsNextListNamed("a"));
    EXPECT_TRUE(c.IsNextListNamed(nullptr));
    EXPECT_FALSE(c.IsNextListNamed("A"));
    EXPECT_FALSE(c.IsNextString());
    EXPECT_TRUE(c.NextList());
    EXPECT_FALSE(c.IsNextListNamed(nullptr));  // [b] has no name
    EXPECT_TRUE(c.IsNextList());
    c.Next();
    EXPECT_TRUE(c.IsNextListNamed("c"));
    c.Next();
    EXPECT_TRUE(c.IsNextString());
    EXPECT_FALSE(c.NextList());
    struct Expect {
        bool integer, number;
    } expected[] = {{false, false}, {true, true}, {false, true}, {false, false}, {true, true}, {false, false}};
    for (const Expect& e : expected) {
        ASSERT_TRUE(c.Next());
        EXPECT_EQ(c.IsInteger(), e.integer) << c.CurrentText();
        EXPECT_EQ(c.IsNumber(), e.number) << c.CurrentText();
    }
    EXPECT_FALSE(c.IsNextListNamed(nullptr));  // () has not even a name item
    c.Next();
    EXPECT_FALSE(c.IsInteger());
    EXPECT_FALSE(c.Next());
}

TEST_F(ParconTest, Colours) {
    Parse("[1 0.5 0] [2 -1 0 0.5] 80FF0000 FF00 [1 1 1 [x]] [0.5 nan 1] (rgb 0 1 0) [1 1]");
    ParconCursor c = Root();
    EXPECT_EQ(c.NextColor(true, 0), 0xFFFF7F00u);
    EXPECT_EQ(c.NextColor(true, 0), 0x7FFF0000u);
    EXPECT_EQ(c.NextColor(true, 0), 0x80FF0000u);
    EXPECT_EQ(c.AsColor(1), 0x80FF0000u);
    EXPECT_EQ(c.NextColor(true, 0), 0x0000FF00u);  // six digits or fewer leave alpha 0
    EXPECT_EQ(c.NextColor(true, 0), 0x00FFFFFFu);  // a fourth item that is a list is alpha 0
    EXPECT_EQ(c.NextColor(true, 0), 0xFF7FFFFFu);  // not a number counts as 1
    EXPECT_EQ(c.NextColor(true, 0), 0xFF00FF00u);
    EXPECT_EQ(FatalText([&] { c.NextColor(true, 0); }),
              "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\n"
              "Plik: data\\test.txt\nWartość: 1\nNazwa listy: bez nazwy\nLinia: 1");
    EXPECT_EQ(c.NextColor(false, 0x12345678u), 0x12345678u);
}

TEST_F(ParconTest, Paths) {
    ScopedValue<std::string> folder{languageFolder, "data\\local\\pl\\"};
    data.Write("data\\models\\x\\def.txt",
               ".\\..\\tex\\a.tga ..\\a.tga .\\b.tga LOCAL_PATH\\faces\\a.tga plain\\c.tga .hidden "
               ".\\..\\..\\..\\..\\up.tga .\\" + std::string(300, 'p'));
    Parcon p;
    ASSERT_TRUE(p.Load("data\\models\\x\\def.txt", true));
    ParconCursor c(p.root);
    std::string buffer;
    EXPECT_STREQ(c.NextPath(&buffer, true, ""), "data\\models\\tex\\a.tga");
    EXPECT_EQ(buffer, "data\\models\\tex\\a.tga");
    EXPECT_STREQ(c.NextPath(nullptr, true, ""), "..\\a.tga");
    EXPECT_STREQ(c.NextPath(nullptr, true, ""), "data\\models\\x\\b.tga");
    EXPECT_STREQ(c.NextPath(nullptr, true, ""), "data\\local\\pl\\faces\\a.tga");
    EXPECT_STREQ(c.AsPath(nullptr, ""), "data\\local\\pl\\faces\\a.tga");
    EXPECT_STREQ(c.NextPath(nullptr, true, ""), "plain\\c.tga");
    EXPECT_STREQ(c.NextPath(nullptr, true, ""), ".hidden");
    EXPECT_STREQ(c.NextPath(nullptr, true, ""), "..\\up.tga");  // no folder left to remove
    EXPECT_STREQ(c.NextPath(nullptr, true, "too long"), "too long");
    EXPECT_STREQ(c.NextPath(nullptr, false, "end"), "end");

    // Opened by a path with "/" between its folders, the file's folder is found all the same.
    Parcon slashes;
    ASSERT_TRUE(slashes.Load("data/models/x/def.txt", true));
    ParconCursor s(slashes.root);
    EXPECT_STREQ(s.NextPath(nullptr, true, ""), "data/models/tex\\a.tga");
}

// A writer's quoted strings read back as the text that was escaped, whatever characters it holds;
// only what a quoted string cannot carry at all changes.
TEST_F(ParconTest, EscapedQuotedStringsReadBack) {
    struct Case {
        const char* text;
        const char* readBack;
    } cases[] = {
        {"old gate", "old gate"},
        {"say \"hi\"", "say \"hi\""},
        {"a\\\"b", "a\\\"b"},          // a backslash before a quote stays a backslash
        {"\"", "\""},
        {"data\\models\\a.mdl", "data\\models\\a.mdl"},
        {"(", "("},                   // would open a list
        {"]", "]"},                   // would close one
        {"(a", "(a"},
        {"'quoted", "'quoted"},       // the literal marker itself
        {"<other.txt>", "<other.txt>"},  // would be an include
        {"#1", "#1"},
        {"", ""},
        {"folder\\", "folder"},       // a final backslash would escape the closing quote
        {"two\nlines", "two lines"},  // a line feed would end the string
    };
    for (const Case& c : cases) {
        std::string escaped = ParconEscapeQuoted(c.text);
        Parse("(name \"" + escaped + "\")\n(next 1)\n");
        ParconCursor root = Root();
        ASSERT_TRUE(root.NextList()) << escaped;
        ParconCursor name(root.CurrentList());
        EXPECT_STREQ(name.NextString(false, "(none)"), c.readBack) << escaped;
        EXPECT_FALSE(name.Next()) << escaped;
        EXPECT_TRUE(root.IsNextListNamed("next")) << "the lists after it are intact: " << escaped;
    }
}

TEST(ParconParseString, ParsesOneListFromMemory) {
    std::string token;
    size_t position = 0;
    ParconList* list = ParconParseString(true, "abc [10 20] 100 # rest", &position, token);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Dump(list), "(abc [10 20] 100)");
    EXPECT_EQ(position, 16u);
    EXPECT_EQ(list->items[0].sourceFile, nullptr);
    ParconFreeNodeList(list);

    struct Case {
        bool named;
        const char* text;
        const char* tree;
    } cases[] = {
        {false, "1 2 (x y)", "[1 2 (x y)]"},
        {false, "1 'a <b> \"c d\"\nnext", "[1 'a <b> c d]"},
        {true, "a (b [c", "(a (b [c]))"},
        {true, "a ) b", "(a)"},
        {true, "(x) y", "((x) y)"},
        {false, "  # nothing", ""},
        {false, "", ""},
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        ParconList* l = ParconParseString(c.named, c.text, &pos, token);
        EXPECT_EQ(Dump(l), c.tree) << c.text;
        ParconFreeNodeList(l);
    }

    std::string deep(100000, '[');
    size_t pos = 0;
    ParconList* nested = ParconParseString(false, deep.c_str(), &pos, token);
    EXPECT_EQ(pos, deep.size());
    ParconFreeNodeList(nested);
}

}  // namespace
