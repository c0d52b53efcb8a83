/*
 * Runs the parcon and strings subcommands in process on small files written to a temporary data
 * root. Write puts a file under that root, and Run passes the root ahead of the subcommand and
 * replaces out and err. A check on either text therefore sees only the latest Run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datatool.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class DataToolTextTest : public ::testing::Test {
protected:
    void Write(const std::string& gamePath, const std::string& bytes) { folder.Write(gamePath, bytes); }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--root", root.string()});
        std::ostringstream o, e;
        int code = RunDatatool(args, o, e);
        out = o.str();
        err = e.str();
        return code;
    }

    TempFolder folder{"veltor_text"};
    // Initialised from folder.path, so it must stay declared after folder.
    const fs::path root = folder.path;
    std::string out, err;
};

TEST_F(DataToolTextTest, ParconPrintsTheTree) {
    Write("data\\m.txt", "(model tree.mdl [1 2] ()) 'x\\\"y \"\x01\xE9\" <<?VELT?data\\v.txt>>");
    Write("data\\v.txt", "velt");
    EXPECT_EQ(Run({"parcon", "data\\m.txt"}), 0) << err;
    // The word after an opening parenthesis names its list, while the square brackets and the
    // empty parentheses give a null name. Numbers stay strings, byte 0x01 is escaped and byte 0xE9
    // comes out as UTF-8. The ?VELT? include adds nothing here because no hero was given.
    EXPECT_EQ(out,
              "{\"name\": \"__root__\", \"items\": [{\"name\": \"model\", \"items\": [\"tree.mdl\", "
              "{\"name\": null, \"items\": [\"1\", \"2\"]}, {\"name\": null, \"items\": []}]}, "
              "\"x\\\\\\\"y\", \"\\u0001\xC3\xA9\"]}\n");
    EXPECT_EQ(Run({"parcon", "--hero", "VELT", "data\\M.TXT"}), 0) << err;
    EXPECT_NE(out.find("\"velt\"]}\n"), std::string::npos) << out;
}

TEST_F(DataToolTextTest, ParconErrors) {
    EXPECT_EQ(Run({"parcon"}), 64);
    EXPECT_EQ(Run({"parcon", "--hero"}), 64);
    EXPECT_EQ(Run({"parcon", "a", "b"}), 64);
    EXPECT_EQ(Run({"parcon", "data\\none.txt"}), 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Błąd w Parcon: Nie mogę znaleźć pliku data\\none.txt!\n");
}

TEST_F(DataToolTextTest, StringsPrintsTexts) {
    Write("data\\local\\pl\\strings_errors.txt", "e = \"from errors\"\n");
    Write("data\\local\\pl\\strings_edit.txt", "k = edit\n");
    Write("data\\local\\pl\\strings.txt", "k = \"main \xE9\"\n");
    EXPECT_EQ(Run({"strings", "PL", "k", "E", "missing"}), 0) << err;
    // The value in strings.txt wins over the one in strings_edit.txt, and language and keys match
    // in either case. Byte 0xE9 is printed unchanged, unlike in parcon. A missing key gets a line
    // of its own and still exits 0.
    EXPECT_EQ(out, "main \xE9\nfrom errors\n-- not found --: missing\n");
    EXPECT_EQ(Run({"strings", "pl"}), 64);
    EXPECT_EQ(Run({"strings", "de", "k"}), 2);
    EXPECT_EQ(err, "Could not open \"data\\local\\de\\strings_errors.txt\".\n");
    // Without the equals sign the line cannot be parsed, and the error has to give its line
    // number.
    Write("data\\local\\pl\\strings.txt", "k main\n");
    EXPECT_EQ(Run({"strings", "pl", "k"}), 2);
    EXPECT_NE(err.find("Line number: 1"), std::string::npos) << err;
}

}  // namespace
