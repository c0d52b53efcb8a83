#pragma once
// A temporary working folder with data\ for datatool subcommands that read game files, and a runner
// that captures the tool's output.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "datatool.h"
#include "datatool_run.h"
#include "support/temp_folder.h"

class DatatoolDataTest : public testing::Test {
protected:
    explicit DatatoolDataTest(std::string subcommand)
        : command(std::move(subcommand)), folder(command), root(folder.path.string()) {
        std::filesystem::create_directory(folder / "data");
    }

    // datatool --root ROOT COMMAND args...
    int Run(const std::vector<std::string>& args, std::string& out, std::string& err) {
        return RunSubcommand(root, command.c_str(), args, out, err);
    }
    // Writes bytes to data/name.
    void Write(const std::string& name, const std::string& bytes) { folder.Write("data/" + name, bytes); }

    // Each (PATH, message): a run on PATH exits 2, prints nothing and says message on standard error.
    // Then a run without a PATH and one with two are usage errors.
    void ExpectFailures(const std::vector<std::pair<const char*, const char*>>& cases) {
        for (const auto& [path, message] : cases) {
            std::string out, err;
            EXPECT_EQ(Run({path}, out, err), 2) << path;
            EXPECT_EQ(out, "");
            EXPECT_NE(err.find(message), std::string::npos) << err;
        }
        std::string out, err;
        EXPECT_EQ(Run({}, out, err), kDatatoolUsageError);
        EXPECT_EQ(Run({"a", "b"}, out, err), kDatatoolUsageError);
    }

    std::string command;
    TempFolder folder;
    std::string root;
};
