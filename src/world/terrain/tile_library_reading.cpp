/*
 * Cuts a path after its last separator: a/b\c.txt gives a/b\.
 */
#include "world/terrain/tile_library_reading.h"

std::string LibraryFolder(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
