// Level-file object entries through the object text form: every "obj" entry of the input is read
// into a level object (of the class its kind word names, for the editor's kinds) and written back;
// what it writes must read back to the very same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor_object_kinds.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "models/objects/level_object.h"
#include "models/object_entry.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace fuzz_object_text {

namespace {
constexpr const char* kPlacedMesh = R"(xof 0302txt 0032
Material Red { 1.0;0.0;0.0;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }
Material Green { 0.0;1.0;0.0;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }
Mesh Quad {
 4; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
 2; 3;0,1,2;, 3;0,2,3;;
 MeshMaterialList { 2; 2; 0,1;; { Red } { Green } }
}
)";
constexpr const char* kPlacedDefinitions = R"((model data\m.x (subMesh 0 (mat a) (mat b 1)) (subMesh 1 (mat c)))
(model data\m.x (size 30) (model data\m.x)))";

class FuzzObject : public LevelObject {
public:
    void SetScale(const Vec3&) override {}
    Vec3& GetScale(Vec3& out) override {
        out = {1, 1, 1};
        return out;
    }
    void Render(int, int, int, int) override {}
    void Animate() override {}
    bool CheckVisible() override { return false; }
};

const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_object_text_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
        // A model and a definition file of two entries that MODEL entries can name.
        std::ofstream(std::filesystem::path(pattern) / "data" / "m.x", std::ios::binary) << kPlacedMesh;
        std::ofstream(std::filesystem::path(pattern) / "data" / "m.model", std::ios::binary) << kPlacedDefinitions;
        SetDataRoot(pattern);
        InitMathTables();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

Location& FuzzLocation() {
    static Location location;
    return location;
}

// Every top-level "obj" entry of the text, read into a fresh object and written as the list writer would.
template <class F>
void ForEachEntry(const std::string& text, F&& written) {
    std::ofstream(Folder() / "data" / "a.txt", std::ios::binary | std::ios::trunc) << text;
    ClearPathCache();
    Parcon parcon;
    if (!parcon.Load("data\\a.txt", true)) return;
    ParconCursor root(parcon.root);
    while (root.NextList()) {
        ParconCursor entry(root.CurrentList());
        const char* name = entry.CurrentText();
        if (!name || std::string(name) != "obj") continue;
        entry.Next();  // the kind word, which picks the class
        std::unique_ptr<LevelObject> o = MakeEditorObject(entry.CurrentText());
        if (!o) o = std::make_unique<FuzzObject>();
        o->SetLocation(&FuzzLocation());
        o->id = 1;  // as registered
        o->ReadText(entry, nullptr);
        written(WrittenEntry(*o));
    }
}

// Lines beyond the parser's line limit are cut on reading; only entries within it must round-trip.
bool FitsTheLineLimit(const std::string& text) {
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        if (end - start > Parcon::kMaxLine) return false;
        start = end + 1;
    }
    return true;
}

void CheckRoundTrip(const std::string& first) {
    if (!FitsTheLineLimit(first)) return;
    int entries = 0;
    try {
        ForEachEntry(first, [&](const std::string& again) {
            ++entries;
            if (again != first) std::abort();
        });
    } catch (const Exception&) {
        std::abort();  // what the writer wrote must read without an error
    }
    if (entries != 1) std::abort();
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    Folder();
    std::vector<std::string> written;
    try {
        ForEachEntry(std::string(reinterpret_cast<const char*>(data), size),
                     [&](const std::string& text) { written.push_back(text); });
    } catch (const Exception&) {
    }
    for (const std::string& text : written) CheckRoundTrip(text);
    return 0;
}

}  // namespace fuzz_object_text
