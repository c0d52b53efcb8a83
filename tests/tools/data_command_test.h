#pragma once
// Runs one datatool subcommand with a temporary data root as --root and keeps what it printed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datatool_run.h"
#include "support/data_folder.h"

class DataCommandTest : public testing::Test {
protected:
    explicit DataCommandTest(const char* subcommand) : command(subcommand) {}

    int Run(const std::vector<std::string>& args) { return RunSubcommand(data.dir.string(), command, args, out, err); }

    const char* command;
    DataFolder data;
    std::string out, err;
};
