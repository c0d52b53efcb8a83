// datatool skill: a skill definition as the game loads it, with its hero-level requirement level by level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datatool_fixture.h"
#include "datatool_run.h"

namespace {

class SkillCommand : public DatatoolDataTest {
protected:
    // The base class gets the subcommand's name, so the tests pass Run only the arguments after
    // it. Files are written relative to the data folder and asked for with data/ in front.
    SkillCommand() : DatatoolDataTest("skill") {}
};

TEST_F(SkillCommand, PrintsTheFieldsAndTheLevels) {
    Write("skills/dodge.skill",
          "(type DODGE (probablity 0.1))\n(group DEFENSIVE)\n(level 1)\n(maxLevel 4)\n(require STAMINA 2)\n"
          "(requireLevel 2 3)\n");
    std::string out, err;
    ASSERT_EQ(Run({"--levels", "1-3", "data/skills/dodge.skill"}, out, err), 0) << err;
    // requireLevel 2 3 is a start and a step: level 1 needs 2, level 2 needs 2 + 3 = 5 and level 3
    // needs 8. The ident comes from the file name, and the name is null because no language was
    // given.
    EXPECT_EQ(out,
              "{\"ident\":\"dodge\",\"type\":21,\"hookMask\":256,\"target\":1,\"group\":2,\"level\":1,\"maxLevel\":4,"
              "\"require\":[12,2],\"name\":null,\"levels\":[{\"level\":1,\"requireLevel\":2},"
              "{\"level\":2,\"requireLevel\":5},{\"level\":3,\"requireLevel\":8}]}\n");

    // The two empty files complete the language's set of three; the strings subcommand, for one,
    // fails when strings_errors.txt is absent.
    Write("local/en/strings_errors.txt", "");
    Write("local/en/strings_edit.txt", "");
    Write("local/en/strings.txt", "skill.dodge = \"Dodge\"\n");
    ASSERT_EQ(Run({"--lang", "EN", "--describe", "data/skills/dodge.skill"}, out, err), 0) << err;
    EXPECT_NE(out.find("\"name\":\"Dodge\""), std::string::npos) << out;
    // In this subcommand --describe takes no value. A level with nothing to describe keeps an
    // empty list.
    EXPECT_NE(out.find("{\"level\":1,\"requireLevel\":2,\"lines\":[]}"), std::string::npos) << out;
}

TEST_F(SkillCommand, TheDemoSkillsLoad) {
    for (const char* path : {"data\\skills\\strong_hit.skill", "data\\skills\\stamina.skill",
                             "data\\skills\\dodge.skill", "data\\skills\\gift.skill"}) {
        std::string out, err;
        ASSERT_EQ(RunSubcommand(ProjectRoot(), "skill", {"--levels", "1-3", path}, out, err), 0) << path << err;
        EXPECT_NE(out.find("{\"level\":3,"), std::string::npos) << out;
        // The range includes both ends and stops there: 1-3 prints level 3 and no level 4.
        EXPECT_EQ(out.find("{\"level\":4,"), std::string::npos) << out;
    }
}

TEST_F(SkillCommand, UsageAndUnreadableFiles) {
    Write("skills/untyped.skill", "(level 1)\n");
    Write("skills/broken.skill", "(maxLevel)\n(type GIFT)\n");
    std::string out, err;
    // No a.skill exists, yet these runs must give the usage code, so the arguments are judged
    // before a file is opened. The ranges cover a reversed one, one that is not a number and one
    // that is too long.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--levels"}, {"--levels", "3-1", "a.skill"}, {"--levels", "1-x", "a.skill"},
             {"--levels", "1-200", "a.skill"}, {"--other", "a.skill"}, {"a.skill", "b.skill"}})
        EXPECT_EQ(Run(args, out, err), kDatatoolUsageError) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(Run({"data/skills/none.skill"}, out, err), 2);
    EXPECT_EQ(Run({"data/skills/untyped.skill"}, out, err), 2);
    EXPECT_NE(err.find("untyped.skill"), std::string::npos) << err;
    // The type is valid here, so the failure comes from maxLevel having no value. The untyped file
    // fails for the opposite reason.
    EXPECT_EQ(Run({"data/skills/broken.skill"}, out, err), 2);
    EXPECT_NE(err.find("broken.skill"), std::string::npos) << err;
}

}  // namespace
