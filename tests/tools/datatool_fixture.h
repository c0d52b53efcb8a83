#pragma once
// A temporary working folder with data\ for datatool subcommands that read game files, and a runner
// that captures the tool's output.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

    std::string command;
    TempFolder folder;
    std::string root;
};
