// A level file's object list read into a location with its colour file, written back, read and
// written again: the second and third writing must agree, and every reading must take the colour
// file exactly to its end (text and colours in step).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "level/level_object_manager.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace fuzz_object_list {

namespace {
constexpr const char* kPlacedMesh = R"(xof 0302txt 0032
Material Red { 1.0;0.0;0.0;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }
Mesh Quad {
 4; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
 2; 3;0,1,2;, 3;0,2,3;;
 MeshMaterialList { 1; 2; 0,0;; { Red } }
}
)";
constexpr const char* kPlacedDefinitions = "(model data\\m.x (size 30))\n";

const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_object_list_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
        std::ofstream(std::filesystem::path(pattern) / "data" / "m.x", std::ios::binary) << kPlacedMesh;
        std::ofstream(std::filesystem::path(pattern) / "data" / "m.model", std::ios::binary) << kPlacedDefinitions;
        SetDataRoot(pattern);
        InitMathTables();
        // Skipped objects are logged; keep the run quiet.
        FileLog::debuggerOutput = [](const char*) {};
        debugLog->Open(nullptr, 'w', false);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

bool FitsTheLineLimit(const std::string& text) {
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        if (end - start > Parcon::kMaxLine) return false;
        start = end + 1;
    }
    return true;
}

// Reads "(objects" + list + ")" with the colours of data\a.col into a fresh location, then writes it:
// the list and the new colours (into data\a.col). False when the colours were not read to their end.
bool ReadAndWrite(const std::string& list, std::string& written) {
    std::ofstream(Folder() / "data" / "a.trn", std::ios::binary | std::ios::trunc) << "(objects\n" << list << ")\n";
    ClearPathCache();
    Location location;
    if (!location.CreateTerrainGrid(4, 4, "fuzz.trn")) std::abort();
    bool inStep = true;
    {
        Parcon parcon;
        if (!parcon.Load("data\\a.trn", true)) std::abort();
        ParconCursor root(parcon.root);
        if (!root.NextList()) return false;  // the input closed the list early
        ParconCursor objects(root.CurrentList());
        FileStream colours;
        const bool haveColours = colours.Open("data\\a.col", 'r') == 0;
        location.levelObjects->ReadObjects(objects, haveColours ? &colours : nullptr, nullptr, 0);
        inStep = haveColours && colours.status == Stream::kUsable && colours.Tell() == colours.Size();
    }
    char* bytes = nullptr;
    size_t size = 0;
    FILE* text = open_memstream(&bytes, &size);
    FILE* colours = std::fopen((Folder() / "data" / "a.col").c_str(), "wb");
    if (!text || !colours) std::abort();
    location.levelObjects->WriteObjects(text, colours);
    std::fclose(colours);
    std::fclose(text);
    written.assign(bytes, size);
    std::free(bytes);
    return inStep;
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    Folder();
    std::remove((Folder() / "data" / "a.col").c_str());
    std::string first;
    try {
        ReadAndWrite(std::string(reinterpret_cast<const char*>(data), size), first);
    } catch (const Exception&) {
        return 0;  // a malformed list fails with the file's error
    }
    if (!FitsTheLineLimit(first)) return 0;
    std::string second, third;
    try {
        if (!ReadAndWrite(first, second) || !FitsTheLineLimit(second)) std::abort();
        if (!ReadAndWrite(second, third)) std::abort();
    } catch (const Exception&) {
        std::abort();  // what the writer wrote must read without an error
    }
    if (second != third) std::abort();
    return 0;
}

}  // namespace fuzz_object_list
