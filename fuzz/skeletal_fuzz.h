#pragma once
// What the skeletal model fuzz targets share: a model made from whatever the readers built, posed,
// animated and skinned without fault; and a temporary data root for readers that open game paths.
#include <cal3d/coremodel.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/library_model.h"
#include "models/skeletal/library_renderer.h"
#include "models/skeletal/single_track_mixer.h"
#include "platform/path_resolver.h"

// Makes a model of core (when it passes the bone checks), plays animation 0 and reads every
// submesh's skinned vertices; aborts on a face that names a vertex outside its submesh.
inline void ExerciseSkeletalModel(CoreModelRecord& core) {
    LibraryModel model;
    std::string error;
    if (!model.Create(core, &error)) return;
    for (int mesh = 0; mesh < core.Core()->getCoreMeshCount(); ++mesh) model.AttachMesh(mesh);
    model.SetMaterialSet(0);
    model.Update(0);
    if (core.AnimationCount() > 0) {
        model.Mixer()->ExecuteAction(0, 0, 0.3f, 0, 1.5f, 5.0f);
        model.Update(0.2f);
        model.UpdateMixer(0.7f);
        model.SetAnimTime(0, 3.3f);
        model.UpdateSkeletonIfMust();
    }
    LibraryRenderer& renderer = model.Renderer();
    if (!renderer.BeginRendering()) return;
    std::vector<SharedVertex> vertices;
    for (int mesh = 0; mesh < renderer.MeshCount(); ++mesh) {
        for (int submesh = 0; submesh < renderer.SubmeshCount(mesh); ++submesh) {
            if (!renderer.SelectMeshSubmesh(mesh, submesh)) continue;
            vertices.resize(static_cast<size_t>(renderer.VertexCount()));
            renderer.GetVerticesNormalsAndTexCoords(vertices.data(), 0xFFFFFFFFu);
            const uint16_t* faces = renderer.GetFacesRaw();
            for (int i = 0; faces && i < renderer.FaceCount() * 3; ++i) {
                if (faces[i] >= vertices.size()) std::abort();
            }
            renderer.MapWord(0);
        }
    }
    renderer.EndRendering();
}

// Writes bytes to data\<name> under a temporary data root made once per process; answers its game
// path.
inline std::string WriteFuzzDataFile(const char* name, const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_skeletal_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
        SetDataRoot(pattern);
        return std::filesystem::path(pattern);
    }();
    std::ofstream(folder / "data" / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ClearPathCache();
    return std::string("data\\") + name;
}
