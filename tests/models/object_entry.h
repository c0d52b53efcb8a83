#pragma once
// One object-list entry of a level file as the list writer frames it, for the object text tests and
// fuzz target (object_entry_reader.h reads one).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "models/objects/level_object.h"

// " (obj KIND\n", the object's keys, " )\n"; empty when no memory stream can be opened.
inline std::string WrittenEntry(LevelObject& o) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&bytes, &size);
    if (!f) return "";
    char kind[32];
    std::fprintf(f, " (obj %s\n", o.GetTypeName(kind));
    o.WriteText(f, 0);
    std::fputs(" )\n", f);
    std::fclose(f);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
}
