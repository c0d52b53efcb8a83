// datatool spell: a spell definition as the game loads it, with its costs level by level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datatool_fixture.h"
#include "datatool_run.h"

namespace {

class SpellCommand : public DatatoolDataTest {
protected:
    // Run adds the subcommand's name, so the tests give only its options and path.
    SpellCommand() : DatatoolDataTest("spell") {}
};

TEST_F(SpellCommand, PrintsTheFieldsAndTheLevels) {
    Write("magic/spell_frost.spell",
          "(type SPELL THUNDER (type FRO 2))\n(magic_energy WATER)\n(range 400)\n(maxLevel 5)\n"
          "(requireMana 10 2.5)\n(requireBelief 1)\n(requireKnow 3 1.9995)\n(fxScale 1 0.1)\n"
          "(pathLen 2.5 -0.5 (minVal -5))\n");
    std::string out, err;
    ASSERT_EQ(Run({"--levels", "1-2", "data/magic/spell_frost.spell"}, out, err), 0) << err;
    // Costs are a start plus a step for each further level. Mana keeps its fraction, 10 + 2.5 =
    // 12.5, but know is rounded: 3 + 1.9995 = 4.9995 prints as 5, where cutting it off would give
    // 4. pathLen 2.5 rounds up to 3, then 2.5 - 0.5 gives 2. Belief has no step and stays 1. The
    // first three code numbers are the ASCII letters of FRO, followed by its 2.
    EXPECT_EQ(out,
              "{\"name\":\"frost\",\"file\":\"data\\\\magic\\\\spell_frost.spell\",\"form\":1,\"code\":[70,82,79,2],"
              "\"school\":2,\"effect\":true,\"targetKind\":32,\"repeat\":1,\"range\":400,\"maxLevel\":5,\"levels\":["
              "{\"level\":1,\"mana\":10,\"belief\":1,\"know\":3,\"fxScale\":1,\"pathLen\":3},"
              "{\"level\":2,\"mana\":12.5,\"belief\":1,\"know\":5,\"fxScale\":1.10000002,\"pathLen\":2}]}\n");
}

TEST_F(SpellCommand, DescribesEachLevel) {
    Write("magic/spell_frost.spell",
          "(type SPELL THUNDER (type FRO 2))\n(magic_energy WATER)\n(maxLevel 2)\n(requireMana 10 2.5)\n"
          "(requireKnow 3 2)\n");
    Write("local/en/strings_errors.txt", "");
    Write("local/en/strings_edit.txt", "");
    Write("local/en/strings.txt",
          "magic.frost = \"Frost\"\nmagicDescr.frost = \"Freezes.\"\nmagicWATER = \"Water\"\n"
          "magicDescr.MANA = \"Mana\"\nitemProp.spellLevel = \"Level\"\n"
          "itemProp.spellLevelMax = \"Highest level\"\n");
    std::string out, err;
    // The range goes one past maxLevel 2 on purpose: a level above the highest is still described.
    // The value of --describe may be written in hexadecimal.
    ASSERT_EQ(Run({"--lang", "EN", "--levels", "2-3", "--describe", "0x15", "data/magic/spell_frost.spell"}, out, err),
              0)
        << err;
    // Carried by no item: no requirement line; above the highest level only that line.
    const std::string lines2 =
        "\"lines\":[[\"FFFFDF8F\",\"Frost\"],[\"FFF4F5D4\",\"Level: 2\"],[\"FFB9C9D8\",\"Water\"],"
        "[\"FFDDBB88\",\"Freezes.\"],[\"FFFFFFFF\",\"Mana: 12.5\"]]}";
    // Mana goes on growing past the highest level: 10 + 2 * 2.5 = 15. The closing brackets in both
    // expected strings pin the last line, so level 2, which equals maxLevel, must not carry the
    // "Highest level" line.
    const std::string lines3 =
        "\"lines\":[[\"FFFFDF8F\",\"Frost\"],[\"FFF4F5D4\",\"Level: 3\"],[\"FFB9C9D8\",\"Water\"],"
        "[\"FFDDBB88\",\"Freezes.\"],[\"FFFFFFFF\",\"Mana: 15\"],[\"FFFF4444\",\"Highest level\"]]}";
    EXPECT_NE(out.find(lines2), std::string::npos) << out;
    EXPECT_NE(out.find(lines3), std::string::npos) << out;
    // Without --describe there are no lines.
    ASSERT_EQ(Run({"data/magic/spell_frost.spell"}, out, err), 0) << err;
    // This run also leaves out --lang, so a spell can be printed with no strings loaded.
    EXPECT_EQ(out.find("lines"), std::string::npos) << out;
}

TEST_F(SpellCommand, TheDemoFireballHasThreeLevels) {
    std::string out, err;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "spell", {"--levels", "1-3", "data\\magic\\spell_fireball.spell"}, out, err),
              0)
        << err;
    EXPECT_NE(out.find("\"name\":\"fireball\""), std::string::npos) << out;
    EXPECT_NE(out.find("{\"level\":3,"), std::string::npos) << out;
    // What ends the list is the range asked for, not the spell's maxLevel, since levels above that
    // are printed too.
    EXPECT_EQ(out.find("{\"level\":4,"), std::string::npos) << out;
}

TEST_F(SpellCommand, UsageAndUnreadableFiles) {
    Write("magic/broken.spell", "(requireMana)\n");
    std::string out, err;
    // As in the skill tests, a.spell does not exist, so a usage code shows that the arguments were
    // refused before any file was opened. --describe needs a number, so x is refused as well.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--levels"}, {"--levels", "3-1", "a.spell"}, {"--levels", "1-x", "a.spell"},
             {"--levels", "1-200", "a.spell"}, {"--describe", "x", "a.spell"}, {"--describe"},
             {"a.spell", "b.spell"}})
        EXPECT_EQ(Run(args, out, err), kDatatoolUsageError) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(Run({"data/magic/none.spell"}, out, err), 2);
    // requireMana without a value makes the whole definition unreadable, and the error has to name
    // the file.
    EXPECT_EQ(Run({"data/magic/broken.spell"}, out, err), 2);
    EXPECT_NE(err.find("broken.spell"), std::string::npos) << err;
}

}  // namespace
