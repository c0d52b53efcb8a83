// The saved state of effects from arbitrary BIN bytes: a root whose "fxs" lists go to a location's
// effect list, whose "fxl" lists are attachment definitions and whose "att" lists are running
// attachments (bones found on a small skeleton). Whatever reads back is written again; once read a
// second time, saving gives the same bytes for ever.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/fast_math.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "fx/core/fx_attachment.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/library_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal_fixture.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace fuzz_fx_save_chunks {

namespace {

// A data root with the effect files the seeds name, and four bones bone_0 .. bone_3 in a row.
struct Scene {
    Scene() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_fxsave_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "data" / "fx");
        std::ofstream(folder / "data" / "fx" / "a.glow") << "(size 3)\n";
        std::ofstream(folder / "data" / "fx" / "b.fx") << "(dyn (life 2) (free 1) (rot X))\n";
        std::ofstream(folder / "data" / "fx" / "c.fx") << "\n";
        SetDataRoot(folder.string());
        InitMathTables();

        std::string error;
        if (!core.SetCoreSkeleton(skeletal_fixture::MakeChainSkeleton(4), "b.csf", &error)) std::abort();
        if (!model.model.Create(core, &error)) std::abort();
    }
    ~Scene() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    CoreModelRecord core{"b.mdl"};
    SkeletalModelInstance model;
};

// What one reading restored.
struct Restored {
    explicit Restored(Location* location) : list(location) {}
    ~Restored() {
        for (auto& attached : attachments) {
            delete attached->instance;
            attached->instance = nullptr;
        }
    }
    EffectList list;
    std::vector<FxAttachmentList> definitions;
    std::vector<std::unique_ptr<AttachedFx>> attachments;
};

void Read(Chunk* root, Restored& out, SkeletalModelInstance* model) {
    for (ChunkReader reader(root); !reader.AtEnd(); reader.Next()) {
        Chunk* child = reader.Current();
        if (child->type != 'L') continue;
        if (reader.tag == MakeTag("fxs")) {
            out.list.ReadSave(child);
        } else if (reader.tag == MakeTag("fxl")) {
            FxAttachment::ReadList(child, out.definitions.emplace_back(), model);
        } else if (reader.tag == MakeTag("att")) {
            auto attached = std::make_unique<AttachedFx>();
            attached->ReadSave(child, model);
            out.attachments.push_back(std::move(attached));
        }
    }
}

std::vector<uint8_t> Write(const Restored& in, const std::string& path) {
    ChunkWriter writer;
    writer.BeginList("root", 0);
    in.list.WriteSave(writer, "fxs");
    for (const FxAttachmentList& definitions : in.definitions) FxAttachment::WriteList(writer, definitions, "fxl");
    for (const auto& attached : in.attachments) {
        writer.BeginList("att", 0);
        attached->WriteSave(writer);
        writer.EndList(false);
    }
    writer.EndList(false);
    if (!SaveBinFile(writer.openLists[0], path.c_str())) std::abort();
    writer.Destroy();
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The bytes of a restore of the file at path, written back to it.
std::vector<uint8_t> Cycle(const std::string& path, Location& location, SkeletalModelInstance* model) {
    Chunk root;
    std::vector<uint8_t> bytes;
    if (BinFile::Load(&root, path.c_str())) {
        Restored restored(&location);
        Read(&root, restored, model);
        bytes = Write(restored, path);
    }
    root.Free();
    return bytes;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    static Location location;
    const std::string path = (scene.folder / "input.bin").string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    // The first reading settles defaults (a prototype's own values, bytes of floats); from the second
    // on the bytes must not change.
    if (!Cycle(path, location, &scene.model).empty()) {
        const std::vector<uint8_t> second = Cycle(path, location, &scene.model);
        if (second != Cycle(path, location, &scene.model)) std::abort();
    }
    effectLibrary.Clear();
    return 0;
}

}  // namespace fuzz_fx_save_chunks
