/*
 * Builds the archive in one pass, opening, writing and closing one entry after another. The first
 * failure is remembered in a flag that makes the remaining steps do nothing.
 */
#pragma once
// Writes small zip archives for tests, benchmarks and fuzz seeds with minizip's zip interface.

#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

struct TestZipMember {
    std::string name;
    std::string data;
    bool compress = true;
};

inline bool WriteTestZip(const std::string& path, const std::vector<TestZipMember>& members) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const TestZipMember& m : members) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         m.compress ? Z_DEFLATED : 0, m.compress ? Z_DEFAULT_COMPRESSION : 0,
                                         0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, m.data.data(), static_cast<unsigned>(m.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands first so that it runs even after a failure; with the operands swapped, a
    // failed member would leave the archive open.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}
