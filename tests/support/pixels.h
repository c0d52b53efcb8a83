#pragma once
// Reading pictures in pixel tests: the channels of an ARGB colour, and a whole file's bytes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
inline int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
inline int Blue(uint32_t argb) { return static_cast<int>(argb & 0xFF); }

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
