#pragma once
// Result codes of the .x import: 0 for success, negative failure codes in the numbering of the file
// API that the model data was written for, so callers and logs can tell the causes apart.

#include <cstdint>

constexpr int32_t XResult(uint32_t code) { return static_cast<int32_t>(code); }

constexpr int32_t kXFileOk = 0;
constexpr int32_t kXFileFail = XResult(0x80004005u);  // a frame or mesh that cannot be read
constexpr int32_t kXFileBadFileType = XResult(0x8876035Du);
constexpr int32_t kXFileBadFileVersion = XResult(0x8876035Eu);
constexpr int32_t kXFileBadFileFloatSize = XResult(0x8876035Fu);
constexpr int32_t kXFileBadCompressionType = XResult(0x88760360u);
constexpr int32_t kXFileBadFile = XResult(0x88760361u);
constexpr int32_t kXFileParseError = XResult(0x88760362u);
