#pragma once
// Running a datatool subcommand in-process on a data root, and reading golden files.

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
