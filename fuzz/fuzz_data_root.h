#pragma once
// The temporary data root a file-reading fuzz target writes its input into: made once per process,
// with an empty "data" folder, set as the game's data root, the math tables ready.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/math/fast_math.h"
#include "platform/path_resolver.h"

// prefix names the folder, e.g. "veltor_fuzz_trn".
inline std::filesystem::path MakeFuzzDataRoot(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
    SetDataRoot(pattern);
    InitMathTables();
    return std::filesystem::path(pattern);
}

inline void PutFuzzFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
