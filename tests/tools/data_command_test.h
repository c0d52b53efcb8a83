#pragma once
// Runs one datatool subcommand with a temporary data root as --root and keeps what it printed.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "datatool.h"
#include "foundation/data_folder.h"

class DataCommandTest : public testing::Test {
protected:
    explicit DataCommandTest(const char* subcommand) : command(subcommand) {}

    int Run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--root", data.dir.string(), command};
        all.insert(all.end(), args.begin(), args.end());
        std::ostringstream o, e;
        const int code = RunDatatool(all, o, e);
        out = o.str();
        err = e.str();
        return code;
    }

    const char* command;
    DataFolder data;
    std::string out, err;
};
