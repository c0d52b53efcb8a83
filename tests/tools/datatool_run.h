#pragma once
// Running a datatool subcommand in-process on a data root, and reading golden files.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datatool.h"

// datatool --root ROOT SUBCOMMAND ARGS...; the exit code, with standard output and error captured.
inline int RunSubcommand(const std::string& root, const char* subcommand, const std::vector<std::string>& args,
                         std::string& out, std::string& err) {
    std::ostringstream o, e;
    std::vector<std::string> all = {"--root", root, subcommand};
    all.insert(all.end(), args.begin(), args.end());
    const int code = RunDatatool(all, o, e);
    out = o.str();
    err = e.str();
    return code;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// With VELTOR_UPDATE_GOLDEN=1 the golden file is rewritten with the output and true returned (the
// test then skips its comparison); otherwise false.
inline bool RewriteGoldenWhenAsked(const std::filesystem::path& golden, const std::string& output) {
    const char* update = std::getenv("VELTOR_UPDATE_GOLDEN");
    if (!update || std::string(update) != "1") return false;
    std::ofstream(golden, std::ios::binary) << output;
    return true;
}

// The repository's top folder, which holds the demo content.
inline std::string ProjectRoot() {
    return std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string();
}
