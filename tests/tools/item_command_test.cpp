// datatool item: an item definition as the game creates it, with its tooltip lines.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "datatool_fixture.h"
#include "datatool_run.h"

namespace {

class ItemCommand : public DatatoolDataTest {
protected:
    ItemCommand() : DatatoolDataTest("item") {}
};

TEST_F(ItemCommand, PrintsTheFieldsAndLines) {
    Write("items/axe.item",
          "(itemType WEAPON_HIT_AXE2)\n(hand BOTH)\n(property 12 18)\n(durablity 20.4)\n(price 300)\n"
          "(attrib LIFE 5)\n(attrib DURABILITY -2)\n");
    Write("local/en/strings_errors.txt", "");
    Write("local/en/strings_edit.txt", "");
    Write("local/en/strings.txt",
          "itemProp.DAMAGE2 = \"Damage %s - %s\"\nitemProp.durablity = \"Durability %d of %d\"\n"
          "itemProp.requirements = \"Needs\"\nactorAttrib.STRENGTH = \"Strength\"\n");
    std::string out, err;
    ASSERT_EQ(Run({"--lang", "EN", "--describe", "0x1C", "data/items/axe.item"}, out, err), 0) << err;
    // The durability 20.4 is printed with nine digits of its float value, while the tooltip shows
    // it as the whole number 20. The DURABILITY attribute of -2 is listed as a property and leaves
    // the 20.4 as it is. The requirement texts are supplied too, but all four requirements are 0
    // and no such line appears.
    EXPECT_EQ(out,
              "{\"type\":\"ITEM\",\"name\":null,\"typeMask\":786464,\"hand\":3,\"value\":[12,18],"
              "\"durability\":[20.3999996,20.3999996],\"basePrice\":300,\"propertyValue\":0,"
              "\"requirements\":[0,0,0,0],\"properties\":[[0,5],[26,-2]],\"baseRecord\":null,"
              "\"unidentified\":false,\"lines\":[[\"FFF4F5D4\",\"Damage 12 - 18\"],"
              "[\"FFDDDDDD\",\"Durability 20 of 20\"]]}\n");

    // Without strings no key has a text, so there are no lines.
    ASSERT_EQ(Run({"--generate", "--seed", "7", "data/items/axe.item"}, out, err), 0) << err;
    EXPECT_NE(out.find("\"lines\":[]}"), std::string::npos) << out;
}

TEST_F(ItemCommand, TheDemoGoldCountsItsCoins) {
    std::string out, err;
    // Demo items are read from the project's own data, so the root is passed here instead of using
    // the fixture's Run, which works on the files the test writes.
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "item", {"data\\items\\gold.item"}, out, err), 0) << err;
    EXPECT_NE(out.find("\"typeMask\":131072"), std::string::npos) << out;
}

TEST_F(ItemCommand, TheDemoMagicItemsTakeTheirSpells) {
    // The demo strings lie in the language root itself, so the language folder is ".".
    const struct {
        const char* file;
        const char* name;
        const char* requirement;
    } cases[] = {
        {"book_fireball", "Book of Fire", "Requires: Knowledge 10"},
        {"scroll_heal", "Scroll of Healing", "Requires: Knowledge 5"},
        {"demon_imp", "Imp", "Requires: Knowledge 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string out, err;
        ASSERT_EQ(RunSubcommand(ProjectRoot(), "item",
                                {"--lang", ".", std::string("data\\items\\magic\\") + c.file + ".magicitem"}, out, err),
                  0)
            << err;
        const std::string head = std::string("{\"type\":\"MAGIC_ITEM\",\"name\":\"") + c.name + "\"";
        EXPECT_NE(out.find(head), std::string::npos) << out;
        // The closing brackets belong to the check: they end the line, the list of lines and the
        // whole object, so the requirement must be the last tooltip line.
        EXPECT_NE(out.find(std::string("[\"FFC8E8B9\",\"") + c.requirement + "\"]]}"), std::string::npos) << out;
    }
}

TEST_F(ItemCommand, TheDemoWeaponsPrintTheirWeaponFields) {
    // Each entry is a fragment of the output, not the whole line. The pistol and the staff appear
    // twice because their two fragments do not adjoin. The sword's fragment runs to the final
    // newline, so it also fixes the weapon object as the last key.
    const struct {
        const char* file;
        const char* weapon;
    } cases[] = {
        {"sword",
         "\"weapon\":{\"attackFlags\":1,\"attackDistance\":40,\"reach\":60,\"secondRange\":60,\"hitRange\":60,"
         "\"rangeMin\":0,\"multiDamage\":0,\"dispersion\":0,\"distFactor\":0,\"attackSpeedFactor\":1,\"bullets\":0,"
         "\"animCode\":\"swrd\",\"missile\":null,\"spell\":null,\"spellLevel\":1,\"bonuses\":[]}}\n"},
        {"bow", "\"bullets\":0,\"animCode\":\"bow\",\"missile\":\"data\\\\items\\\\missiles\\\\arrow.missile\",\"spell\":null,"},
        {"pistol", "\"attackFlags\":2,"},
        {"pistol", "\"bullets\":6,\"animCode\":\"pstl\",\"missile\":null,"},
        {"staff", "\"attackFlags\":132,"},
        {"staff", "\"spell\":\"data\\\\magic\\\\spell_fireball.spell\",\"spellLevel\":2,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string out, err;
        ASSERT_EQ(RunSubcommand(ProjectRoot(), "item", {std::string("data\\items\\weapons\\") + c.file + ".weapon"},
                                out, err),
                  0)
            << err;
        EXPECT_NE(out.find(c.weapon), std::string::npos) << out;
        // Position 0 means that the output begins with the type.
        EXPECT_EQ(out.find("{\"type\":\"WEAPON\""), 0u) << out;
    }
    // Other items have no weapon object.
    std::string out, err;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "item", {"data\\items\\gold.item"}, out, err), 0) << err;
    // The key is left out altogether for such items, not printed as null.
    EXPECT_EQ(out.find("\"weapon\""), std::string::npos) << out;
}

TEST_F(ItemCommand, UsageAndUnreadableFiles) {
    Write("items/plain.txt", "(price 3)\n");
    std::string out, err;
    // In order: no file, an option without its value, a seed and a mask that are no numbers, an
    // unknown option, and two files. The mask abc lacks the 0x that the accepted 0x1C has. This
    // test writes neither a.item nor b.item, yet the result is the usage error and not the 2 of an
    // unreadable file.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--seed"}, {"--seed", "x1", "data/items/plain.txt"}, {"--describe", "abc", "a.item"},
             {"--colour", "a.item"}, {"a.item", "b.item"}})
        EXPECT_EQ(Run(args, out, err), kDatatoolUsageError) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(Run({"data/items/none.item"}, out, err), 2);
    // This file exists and its key is well formed, but it is refused all the same.
    EXPECT_EQ(Run({"data/items/plain.txt"}, out, err), 2);
    // The item file alone would already give 2, so the exit code proves little; the name in the
    // message shows that the configuration is what stopped the run.
    EXPECT_EQ(Run({"--config", "data/none.txt", "data/items/plain.txt"}, out, err), 2);
    EXPECT_NE(err.find("none.txt"), std::string::npos) << err;
}

TEST_F(ItemCommand, AModelFileThatIsMissingEndsTheRunAsItEndsTheGamesStart) {
    Write("items/lost.item", "(name lost)\n(itemType RING)\n(model data\\models\\gone.mdl)\n");
    std::string out, err;
    EXPECT_EQ(Run({"data/items/lost.item"}, out, err), 2);
    EXPECT_EQ(out, "");
    // The whole text is compared: first the definition and the line of its model key, the third,
    // then the reader's own message with the missing model. Standard output stays empty, so no
    // part of the JSON is printed before the failure.
    EXPECT_EQ(err, "data\\items\\lost.item, line 3: Błąd w Parcon: Nie mogę znaleźć pliku data\\models\\gone.mdl!\n");
}

// The demo's items through the program itself with the demo configuration: the generator's
// prototypes hold textures of the tool's render scope, so each run must also end cleanly (under the
// sanitizers a use after free at exit fails the run) and print its whole line of JSON.
TEST(ItemProgram, EveryDemoItemExitsCleanlyWithItsJson) {
    namespace fs = std::filesystem;
    const fs::path items = fs::path(ProjectRoot()) / "data" / "items";
    TempFolder folder("item-program");
    // Errors go to a file so that the pipe carries standard output alone. The shell empties the
    // file for each run, so a failure shows only the messages of its own item.
    const std::string errors = (folder.path / "stderr.txt").string();
    int runs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(items)) {
        const std::string extension = entry.path().extension().string();
        // Other definitions below the folder, such as the missiles that weapons refer to, are
        // passed over.
        if (extension != ".item" && extension != ".weapon" && extension != ".magicitem") continue;
        std::string path = "data\\items";
        // The path is rebuilt with backslashes from the parts below the folder: weapons/bow.weapon
        // becomes data\items\weapons\bow.weapon.
        for (const auto& part : fs::relative(entry.path(), items)) path += "\\" + part.string();
        SCOPED_TRACE(path);
        // The single quotes keep the shell from taking the backslashes as escapes.
        const std::string command = std::string("'") + VELTOR_DATATOOL_PATH + "' --root '" + ProjectRoot() +
                                    "' item --config 'data\\config\\config.txt' --lang . '" + path + "' 2>'" + errors + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        std::array<char, 4096> chunk;
        // The output is read to its end before the pipe is closed; otherwise the program could be
        // cut off while it still writes. The chunk has no terminator, so exactly n bytes are
        // appended.
        for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) out.append(chunk.data(), n);
        const int status = pclose(pipe);
        ++runs;
        // The status is in the form wait returns, so a death by signal must be ruled out before
        // the exit code means anything.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(errors);
        EXPECT_EQ(out.rfind("{\"type\":", 0), 0u) << out;
        // With empty output both sides are npos and compare equal; the checks before and after
        // this one fail then.
        EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // one line, nothing after it
        // The condition keeps the start from wrapping below zero when there are fewer than two
        // characters.
        EXPECT_EQ(out.substr(out.size() < 2 ? 0 : out.size() - 2), "}\n") << out;
    }
    // Without a lower bound, a folder with no matching files would pass without one run.
    EXPECT_GE(runs, 10);
}

}  // namespace
