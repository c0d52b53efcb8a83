#pragma once
// What the two terrain tile library readers share beside the reading place of every Parcon reader
// (foundation/formats/parcon_place.h): the folder their entry names are relative to.

#include <string>

#include "foundation/formats/parcon_place.h"

// The folder of a library file with its separator (a backslash or a slash); empty for a bare file name. Entry
// names are relative to it.
std::string LibraryFolder(const std::string& path);
