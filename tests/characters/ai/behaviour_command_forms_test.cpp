// The two stored forms of behaviour lists: the text form of event files and the chunk form of saved
// games, each read back to the same commands.

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "characters/ai/behaviour_command.h"
#include "characters/objects/object_side.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/parcon.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"

namespace behaviour_forms_test {

// The list writes to a FILE, so a memory stream stands in for one on disk. It is closed before
// bytes and size are read, because open_memstream settles both on a flush or close. The buffer
// comes from malloc and belongs to the caller, hence the free.
std::string WriteText(const BehaviourCommandList& list) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&bytes, &size);
    list.WriteText(file, 1);
    std::fclose(file);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
}

// Puts the command in a list of one, so that it goes through the same writer as a whole list. If
// the text held no line break, npos + 1 would wrap to 0 and the whole text would come back.
std::string WriteText(const BehaviourCommand& command) {
    BehaviourCommandList list;
    list.commands.push_back(command);
    const std::string text = WriteText(list);
    return text.substr(text.find('\n') + 1);  // without the list's header line
}

// The list as an events file holds it: the text after the parameter's type word.
BehaviourCommandList ReadText(const std::string& text) {
    DataFolder folder;
    folder.Write("data\\behaviour.txt", "[BEHAVIOUR " + text + "]\n");
    Parcon parcon;
    // An EXPECT, since gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(parcon.Load("data\\behaviour.txt", true));
    ParconCursor line(parcon.root->items[1].AsList());
    // Takes the word BEHAVIOUR off the line, so that the list's reader starts at the first header
    // number.
    line.NextString(false, "");
    BehaviourCommandList list;
    list.ReadText(line);
    return list;
}

// Gives the list's elements an enclosing chunk list and closes it before the tree is taken. The
// tree is destroyed on return, so whatever the caller inspects must be held by the loaded list and
// not point into the tree.
BehaviourCommandList SaveAndLoad(const BehaviourCommandList& list) {
    TestChunkWriter writer;
    writer.BeginList("beha", 0);
    list.Save(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    BehaviourCommandList read;
    read.Load(saved.get(), nullptr);
    return read;
}

// Compares parameters as raw 32-bit values, so a float has to come back bit for bit. Strings are
// compared where the written command has one.
void ExpectSameCommand(const BehaviourCommand& read, const BehaviourCommand& written, const char* form) {
    const char* name = BehaviourCommandName(written.Code());
    EXPECT_EQ(read.flags, written.flags) << name << " " << form;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.Arg(i), written.Arg(i)) << name << " #" << i + 1 << " " << form;
        const char* text = written.StringArg(i);
        if (text) {
            EXPECT_STREQ(read.StringArg(i), text) << name << " #" << i + 1 << " " << form;
        }
    }
}

// A value of every parameter's type in every command, so that each type is written and read in
// every place it stands.
BehaviourCommandList EveryCommand() {
    BehaviourCommandList list;
    list.listId = 31;
    list.loopCount = -1;
    list.step = 2;
    list.flags = 1;
    for (int code = 1; code <= kCmdStopEventCall; ++code) {
        BehaviourCommand& command = list.commands.emplace_back(code);
        BehaviourParamDecl declared[3];
        // Asks for the types of the stored forms: JUMP_TO_LABEL's second parameter is a bool here,
        // though the editor's declaration hides it.
        DeclareBehaviourCommandParams(code, declared, false);
        for (int i = 0; i < 3; ++i) {
            // For code 3 the first text is x3 "quoted" ( and a later one is x3, so quotes, blanks
            // and an open bracket must survive the text form.
            const std::string text = "x" + std::to_string(code) + (i == 0 ? " \"quoted\" (" : "");
            switch (declared[i].type) {
                // An undeclared parameter gets a value too, since both forms must keep it.
                case kBehaviourParamNone: command.SetArg(i, 0x5eed + code); break;
                case kBehaviourParamCharacter: command.SetArg(i, static_cast<int32_t>(kSideHero | kSideEnemy1)); break;
                case kBehaviourParamPoint:
                    command.SetArg(i, 100000 + code);
                    command.flags |= BehaviourCommand::kPointIdBit << i;
                    break;
                case kBehaviourParamInt: command.SetArg(i, -7 * code); break;
                // A tenth has no exact binary form, so a form that rounded through a short decimal
                // would be likely to change these bits.
                case kBehaviourParamFloat: command.SetArg(i, std::bit_cast<int32_t>(-0.1f * static_cast<float>(code))); break;
                case kBehaviourParamBool: command.SetArg(i, 1); break;
                default: command.SetStringArg(i, text.c_str()); break;
            }
        }
    }
    return list;
}

// Both forms start from one source list, so the mark (text) or (chunks) tells which of them lost a
// value. The sizes are asserted equal first, because the loop indexes both lists by the written
// one's length.
TEST(BehaviourForms, EveryCommandComesBackFromTextAndFromChunks) {
    const BehaviourCommandList written = EveryCommand();
    const BehaviourCommandList fromText = ReadText(WriteText(written));
    const BehaviourCommandList fromChunks = SaveAndLoad(written);
    for (const BehaviourCommandList* read : {&fromText, &fromChunks}) {
        const char* form = read == &fromText ? "(text)" : "(chunks)";
        EXPECT_EQ(read->listId, 31) << form;
        EXPECT_EQ(read->loopCount, -1) << form;
        EXPECT_EQ(read->step, 2) << form;
        EXPECT_EQ(read->flags, 1) << form;
        ASSERT_EQ(read->commands.size(), written.commands.size()) << form;
        for (size_t i = 0; i < written.commands.size(); ++i)
            ExpectSameCommand(read->commands[i], written.commands[i], form);
    }
    // Written again, the text is the same.
    EXPECT_EQ(WriteText(fromText), WriteText(written));
    EXPECT_EQ(WriteText(fromChunks), WriteText(written));
}

TEST(BehaviourForms, EachTypeIsWrittenInItsOwnWay) {
    // Parameters that fill leaves alone are expected as [0], or as [""] where the parameter is a
    // file name, as in the ADD_WEAPON case.
    auto make = [](int code, auto fill) {
        BehaviourCommand command(code);
        fill(command);
        return command;
    };
    // Side masks become words: hero and helper together give 'HERO 'HELPER, while the enemy group
    // has the single word '<ENEMY>. An animation name gets an apostrophe inside its quotes, a
    // dialog name does not.
    const struct {
        BehaviourCommand command;
        const char* line;
    } kCases[] = {
        // Every line carries three values, even where WAIT declares none.
        {make(kCmdWait,
              [](BehaviourCommand& c) {
                  // Numbers are written as the hexadecimal digits of their 32 bits: 1.5f is
                  // 3fc00000, and in the cases below -1 is ffffffff and 30 is 1e.
                  c.SetArg(1, std::bit_cast<int32_t>(1.5f));
                  c.SetArg(2, std::bit_cast<int32_t>(1.5f));
              }),
         "\t[WAIT 0 [0] [3fc00000] [3fc00000]]\n"},
        {make(kCmdAnim,
              [](BehaviourCommand& c) {
                  c.SetStringArg(0, "attack");
                  c.SetArg(1, -1);
                  c.SetArg(2, 5);
              }),
         "\t[ANIM 0 [\"'attack\"] [ffffffff] [5]]\n"},
        {make(kCmdSetEnemy, [](BehaviourCommand& c) { c.SetArg(0, static_cast<int32_t>(kSideHero | kSideHelper)); }),
         "\t[SET_ENEMY 0 ['HERO 'HELPER] [0] [0]]\n"},
        {make(kCmdSetEnemy, [](BehaviourCommand& c) { c.SetArg(0, static_cast<int32_t>(kSideEnemyGroup)); }),
         "\t[SET_ENEMY 0 ['<ENEMY>] [0] [0]]\n"},
        {make(kCmdShowDialog, [](BehaviourCommand& c) { c.SetStringArg(0, "gate 1"); }),
         "\t[SHOW_DIALOG 0 [\"gate 1\"] [0] [0]]\n"},
        {make(kCmdAddWeapon, [](BehaviourCommand&) {}), "\t[ADD_WEAPON 0 [\"\"] [0] [0]]\n"},
        {make(kCmdJumpToLabel,
              [](BehaviourCommand& c) {
                  c.SetArg(0, 5);
                  c.SetArg(1, 1);
                  c.SetArg(2, 30);
              }),
         "\t[JUMP_TO_LABEL 0 [5] [1] [1e]]\n"},
    };
    for (const auto& c : kCases) EXPECT_EQ(WriteText(c.command), c.line);
}

// The text strays from what the writer produces: words outside brackets, a side list without its
// other two values, and a command with no number after its name. In the header 4 2 0 1 the id
// comes first, the loop count second and the flags last.
TEST(BehaviourForms, AHandWrittenListReadsItsHeaderPointsSidesAndUnknownNames) {
    const BehaviourCommandList list = ReadText(
        "4 2 0 1\n"
        "\t[ANIM 0 [\"'attack\"] [ffffffff] [5]]\n"
        "\t[SET_ENEMY 0 ['HERO 'ENEMY0]]\n"
        "\tnot a command\n"
        "\t[WALK_TO_POINT 0 [186a1] [41200000] [1]]\n"
        "\t[NO_SUCH_COMMAND 0 [5]]\n"
        "\t[WAIT [0] [3fc00000] [40000000] [1]]\n");
    EXPECT_EQ(list.listId, 4);
    EXPECT_EQ(list.loopCount, 2);
    EXPECT_EQ(list.flags, 1);
    // Six lines follow the header but five commands are kept: the bare words are passed over,
    // while the unknown name in brackets still takes a place.
    ASSERT_EQ(list.commands.size(), 5u);
    EXPECT_STREQ(list.commands[0].StringArg(0), "attack");
    EXPECT_EQ(list.commands[0].Arg(1), -1);
    EXPECT_EQ(list.commands[1].Arg(0), static_cast<int32_t>(kSideHero | kSideEnemy0));
    const BehaviourCommand& walk = list.commands[2];
    // Hexadecimal 186a1 is 100001, and 41200000 is the bit pattern of 10.0f.
    EXPECT_EQ(walk.PointId(0), 100001);
    EXPECT_EQ(walk.FloatArg(1), 10.0f);
    EXPECT_EQ(walk.PointId(1), 0) << "only a point parameter carries an id";
    // An unknown command reads as code 0 and keeps its name and values for the next writing.
    EXPECT_EQ(list.commands[3].Code(), 0);
    // With no declaration to give types, the values are written as quoted text; the two that the
    // line lacked come out as "0".
    EXPECT_EQ(WriteText(list.commands[3]), "\t[\"NO_SUCH_COMMAND\" 0 [\"5\"] [\"0\"] [\"0\"]]\n");
    // Without the number after the name the first value is still the first parameter; a fourth is
    // not read.
    EXPECT_EQ(list.commands[4].FloatArg(1), 1.5f);
    EXPECT_EQ(list.commands[4].FloatArg(2), 2.0f);

    // With no header numbers the loop count must come out as 1, since a list with count 0 would
    // start over after every pass.
    const BehaviourCommandList bare = ReadText("[IDLE 0 [0] [0] [0]]");
    EXPECT_EQ(bare.loopCount, 1) << "a list without its numbers keeps its commands";
    ASSERT_EQ(bare.commands.size(), 1u);
    EXPECT_EQ(bare.commands[0].Code(), kCmdIdle);
}

// The first writing may change the name, but must not turn it into a known one, and writing it
// again after reading must give the same text.
TEST(BehaviourForms, AnUnknownNameStaysUnknownWhenWrittenAndReadAgain) {
    // A backslash cannot end a quoted name; dropping it would make "ANIM\\" the known ANIM.
    const struct {
        const char* name;
        // Backslashes at the end become slashes, both of them where there are two; one inside the
        // name stays, as it does not touch the closing quote.
        const char* line;
    } cases[] = {
        {"ANIM\\", "\t[\"ANIM/\" 0 [\"0\"] [\"0\"] [\"0\"]]\n"},
        {"IDLE\\\\", "\t[\"IDLE//\" 0 [\"0\"] [\"0\"] [\"0\"]]\n"},
        {"NO\\SUCH", "\t[\"NO\\SUCH\" 0 [\"0\"] [\"0\"] [\"0\"]]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourCommand command;
        command.name = c.name;
        ASSERT_EQ(command.Code(), 0);
        const std::string first = WriteText(command);
        EXPECT_EQ(first, c.line);
        const BehaviourCommandList again = ReadText("1 1 0 0\n" + first);
        ASSERT_EQ(again.commands.size(), 1u);
        EXPECT_EQ(again.commands[0].Code(), 0);
        EXPECT_EQ(WriteText(again.commands[0]), first);
    }
}

// The point parameter starts as an id marked by its own bit and turns into a position before
// saving, so the vector and the changed flags are what has to come back.
TEST(BehaviourForms, AResolvedPointAndAFileNameSurviveASavedGame) {
    BehaviourCommandList list;
    BehaviourCommand& fx = list.commands.emplace_back(kCmdFx);
    fx.SetStringArg(0, "data\\fx\\spark.fx");
    fx.SetArg(1, std::bit_cast<int32_t>(2.5f));
    fx.SetArg(2, 100004);
    fx.flags |= BehaviourCommand::kPointIdBit << 2;
    ASSERT_EQ(fx.PointId(2), 100004);
    fx.SetPointVector(2, Vec3{1.0f, -2.0f, 3.5f});
    EXPECT_EQ(fx.PointId(2), 0) << "the position replaces the id";

    const BehaviourCommandList read = SaveAndLoad(list);
    ASSERT_EQ(read.commands.size(), 1u);
    const BehaviourCommand& loaded = read.commands[0];
    EXPECT_STREQ(loaded.StringArg(0), "data\\fx\\spark.fx");
    EXPECT_EQ(loaded.FloatArg(1), 2.5f);
    ASSERT_NE(loaded.VectorArg(2), nullptr);
    EXPECT_EQ(loaded.VectorArg(2)->x, 1.0f);
    EXPECT_EQ(loaded.VectorArg(2)->y, -2.0f);
    EXPECT_EQ(loaded.VectorArg(2)->z, 3.5f);
    EXPECT_EQ(loaded.flags, fx.flags);

    // A copy owns its own text.
    BehaviourCommand copy = loaded.Clone();
    copy.SetStringArg(0, "other.fx");
    EXPECT_STREQ(loaded.StringArg(0), "data\\fx\\spark.fx");
}

TEST(BehaviourForms, TheListsCursorSurvivesASavedGame) {
    struct Case {
        int16_t safePoint;
        uint8_t blockKind, waiting;
        int16_t pendingJump;
    };
    // A walk at the first command resumes there: a safe point of 0 is kept like any other.
    for (const Case& c : {Case{-1, 0, 0, 0}, Case{0, 6, 1, 0}, Case{3, 61, 0, 5}}) {
        BehaviourCommandList list;
        // Six commands of code 0 keep step 4 and safe point 3 inside the list, and they must be
        // saved and counted too.
        list.commands.resize(6);
        list.step = 4;
        list.safePoint = c.safePoint;
        list.blockKind = c.blockKind;
        list.waiting = c.waiting;
        list.pendingJump = c.pendingJump;
        const BehaviourCommandList read = SaveAndLoad(list);
        EXPECT_EQ(read.step, 4);
        EXPECT_EQ(read.safePoint, c.safePoint);
        EXPECT_EQ(read.blockKind, c.blockKind);
        EXPECT_EQ(read.waiting, c.waiting);
        EXPECT_EQ(read.pendingJump, c.pendingJump);
        EXPECT_EQ(read.commands.size(), 6u);
    }
}

TEST(BehaviourForms, ShortSavedElementsReadAsZeros) {
    TestChunkWriter writer;
    writer.BeginList("comm", 0);
    // The first int packs the command code with the string bit of parameter 1, and the second is
    // parameter 0. Parameters 1 and 2 get no int.
    writer.AddInts(2, "data", kCmdWalkToPoint | (BehaviourCommand::kStringBit << 1), 77);
    // The digit in the tag is the parameter's index, so vec2 belongs to parameter 2. Two floats
    // fill x and y, which leaves z to read as 0.
    writer.AddFloats(2, "vec2", 4.0f, 5.0f);
    writer.AddString("str9", "ignored");
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    BehaviourCommand read;
    read.Load(saved.get());
    EXPECT_EQ(read.Code(), kCmdWalkToPoint);
    EXPECT_EQ(read.StringArg(1), nullptr) << "an owned string needs its own element";
    EXPECT_EQ(read.Arg(0), 77);
    EXPECT_EQ(read.Arg(1), 0);
    ASSERT_NE(read.VectorArg(2), nullptr);
    EXPECT_EQ(read.VectorArg(2)->x, 4.0f);
    EXPECT_EQ(read.VectorArg(2)->y, 5.0f);
    EXPECT_EQ(read.VectorArg(2)->z, 0.0f);
}

}  // namespace behaviour_forms_test
