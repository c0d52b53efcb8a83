#pragma once
// A temporary working folder with data\ for datatool subcommands that read game files, and a runner
// that captures the tool's output.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "datatool_run.h"

class DatatoolDataTest : public testing::Test {
protected:
    explicit DatatoolDataTest(std::string subcommand) : command(std::move(subcommand)) {}

    void SetUp() override {
        std::string pattern = testing::TempDir() + command + "XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ASSERT_EQ(mkdir((root + "/data").c_str(), 0700), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    // datatool --root ROOT COMMAND args...
    int Run(const std::vector<std::string>& args, std::string& out, std::string& err) {
        return RunSubcommand(root, command.c_str(), args, out, err);
    }
    // Writes bytes to data/name.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(root + "/data/" + name, std::ios::binary) << bytes;
    }

    std::string command;
    std::string root;
};
