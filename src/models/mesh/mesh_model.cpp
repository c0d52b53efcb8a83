// Loading of static models: MDL2 files, .x files through the .x import, their textures and their
// ".mat" material files.

#include "models/mesh/mesh_model.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/containers/binary_search.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/files/file_names.h"
#include "foundation/images/image_stream_util.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/tokenizer.h"
#include "models/mesh/material_flags.h"
#include "models/xfile/xfile_scene.h"
#include "foundation/formats/key_table.h"

namespace {

// The option of a material line that takes the blend factors.
constexpr auto kMeshMaterialWords = MakeKeyTable("mesh material line", "*.mat",
    "blendFunc");
const KeyTableRegistration kMeshMaterialWordsRegistered(kMeshMaterialWords);

}  // namespace

namespace {

// 128 bytes of names, two box corners of 12 bytes each and four 4-byte counts: 128 + 24 + 16.
constexpr int32_t kMeshHeaderBytes = 168;
constexpr int32_t kMatLineBytes = 256;

float GetFloat(const uint8_t* p) {
    const uint32_t bits = GetU32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// MDL2 files are z-up: (x, y, z) there is (x, z, -y) here.
Vec3 FromFileFrame(const uint8_t* p) { return {GetFloat(p), GetFloat(p + 8), -GetFloat(p + 4)}; }

// Taken in 64 bits, so that the size checks in Mesh::Read can compare it with products too large
// for 32 bits.
int64_t Remaining(Stream& stream) { return int64_t{stream.Size()} - stream.Tell(); }

// Reads count little-endian 32-bit words in blocks and hands each to take(index, bytes).
template <typename Take>
void ReadWords(Stream& stream, size_t count, size_t wordBytes, Take take) {
    // The buffer stays at 4096 items however large count is: 10000 items are read as 4096, 4096
    // and 1808. An item is wordBytes long, 12 for a vector, and no item is split between two
    // blocks. A count of 0 reads nothing.
    constexpr size_t kBlockWords = 4096;
    std::vector<uint8_t> block(std::min(count, kBlockWords) * wordBytes);
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(count - done, kBlockWords);
        stream.Read(block.data(), static_cast<int32_t>(n * wordBytes));
        for (size_t i = 0; i < n; ++i) take(done + i, block.data() + i * wordBytes);
        done += n;
    }
}

void DeleteChain(Mesh* mesh) {
    while (mesh) {
        Mesh* after = mesh->next;
        // The Mesh destructor deletes whatever next still points to. Cutting the link first makes
        // each delete take one mesh; otherwise the first would take the whole chain and leave
        // after pointing at freed memory.
        mesh->next = nullptr;
        delete mesh;
        mesh = after;
    }
}

void Widen(Vec3& min, Vec3& max, const Vec3& p) {
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    min.z = std::min(min.z, p.z);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
    max.z = std::max(max.z, p.z);
}

// The materials list is ordered by this comparison, so upper and lower case count as different
// names.
int CompareMaterialName(const char* name, const TextureRef* entry) { return std::strcmp(name, entry->name); }

}  // namespace

// ---------------------------------------------------------------- Mesh

Mesh::~Mesh() {
    FreeData();
    DeleteChain(next);
}

// Zeroes the counts along with the arrays, so a mesh whose Read fails later reports no vertices or
// indices. Names and box are not reset here.
void Mesh::FreeData() {
    material.Release();
    positions.clear();
    normals.clear();
    for (std::vector<float>& set : uvSets) set.clear();
    colours.clear();
    indices.clear();
    vertexCount = indexCount = uvSetCount = frameCount = 0;
}

bool Mesh::Read(Stream& stream, std::string& error) {
    FreeData();
    if (Remaining(stream) < kMeshHeaderBytes) {
        error = "the mesh record is cut short";
        return false;
    }
    uint8_t header[kMeshHeaderBytes];
    stream.Read(header, kMeshHeaderBytes);
    // The names are UTF-16 in the file; the program keeps the low byte of each unit.
    for (int i = 0; i < kNameBlock; ++i) names[i] = static_cast<char>(header[i * 2]);
    names[kNameBlock] = 0;
    textureName = names;
    const size_t textureLength = std::strlen(names);
    // The block holds the texture name, its terminator and then the material name: after a
    // 4-letter texture name the material name starts at names + 5. A texture name of
    // kLongTextureName characters or more leaves no room for one, and the null pointer keeps the
    // mesh out of the materials list.
    materialName = textureLength < kLongTextureName ? names + textureLength + 1 : nullptr;

    const Vec3 a = FromFileFrame(header + 128), b = FromFileFrame(header + 140);
    // FromFileFrame negates one axis, which swaps its lower and upper bound: file values 1 and 3
    // become -1 and -3. The corners are therefore sorted again on each axis.
    boxMin = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    boxMax = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};

    const int32_t nv = GetI32(header + 152), ni = GetI32(header + 156);
    const int32_t sets = GetI32(header + 160), nf = GetI32(header + 164);
    if (nv < 0 || ni < 0) {
        error = "negative vertex or index count";
        return false;
    }
    if (sets < 0 || sets > kMaxUvSets) {
        error = std::to_string(sets) + " texture-coordinate sets (at most 4)";
        return false;
    }
    if (nf < 1) {
        error = "no position frame";
        return false;
    }
    // Every count is checked against what the stream still holds before anything is allocated.
    const int64_t remaining = Remaining(stream);
    // Each vertex takes 24 bytes per frame for position and normal, 8 per texture-coordinate set
    // and 4 for its colour. With one frame and one set that is 36, so 100 vertices and 300 indices
    // need 3600 + 1200 bytes. The division in the test below comes first so that the product after
    // it cannot overflow.
    const int64_t perVertex = 24 * int64_t{nf} + 8 * int64_t{sets} + 4;
    if ((nv > 0 && perVertex > remaining / nv) || nv * perVertex + 4 * int64_t{ni} > remaining) {
        error = std::to_string(nv) + " vertices and " + std::to_string(ni) + " indices do not fit the file";
        return false;
    }

    const size_t vertexFrames = static_cast<size_t>(nv) * static_cast<size_t>(nf);
    positions.resize(vertexFrames);
    normals.resize(vertexFrames);
    ReadWords(stream, vertexFrames, 12, [&](size_t i, const uint8_t* p) { positions[i] = FromFileFrame(p); });
    ReadWords(stream, vertexFrames, 12, [&](size_t i, const uint8_t* p) { normals[i] = FromFileFrame(p); });
    // Covers the nv normals of the first frame; those of further frames stay as they were read.
    for (int32_t i = 0; i < nv; ++i) Vec3Normalize(&normals[static_cast<size_t>(i)]);
    for (int32_t s = 0; s < sets; ++s) {
        std::vector<float>& set = uvSets[s];
        set.resize(static_cast<size_t>(nv) * 2);
        ReadWords(stream, set.size(), 4, [&](size_t i, const uint8_t* p) { set[i] = GetFloat(p); });
    }
    colours.resize(static_cast<size_t>(nv));
    ReadWords(stream, colours.size(), 4, [&](size_t i, const uint8_t* p) { colours[i] = GetU32(p); });
    // An index takes four bytes in the file and two in the mesh; the first two are kept.
    std::vector<uint16_t> read(static_cast<size_t>(ni));
    ReadWords(stream, read.size(), 4, [&](size_t i, const uint8_t* p) { read[i] = GetU16(p); });
    if (stream.status != 0) {
        error = "the mesh record is cut short";
        return false;
    }
    // Drawing and picking index the vertices directly: a triangle naming a vertex the mesh lacks
    // (or a trailing part-triangle) is dropped here once.
    indices.reserve(read.size() / 3 * 3);
    for (size_t t = 0; t + 3 <= read.size(); t += 3) {
        if (read[t] >= nv || read[t + 1] >= nv || read[t + 2] >= nv) continue;
        indices.insert(indices.end(), {read[t], read[t + 1], read[t + 2]});
    }
    // The counts are set only once everything has been read. indexCount is taken from the
    // triangles kept, so it can be lower than the number in the header.
    vertexCount = nv;
    indexCount = static_cast<int32_t>(indices.size());
    uvSetCount = sets;
    frameCount = nf;
    return true;
}

// Makes zero-filled arrays for one frame and one texture-coordinate set, which LoadX then fills by
// index. Colours stay empty. Negative counts answer false and leave the mesh without data.
bool Mesh::CreateEmpty(int32_t nv, int32_t ni) {
    FreeData();
    if (nv < 0 || ni < 0) return false;
    positions.assign(static_cast<size_t>(nv), Vec3{0, 0, 0});
    normals.assign(static_cast<size_t>(nv), Vec3{0, 0, 0});
    uvSets[0].assign(static_cast<size_t>(nv) * 2, 0.0f);
    indices.assign(static_cast<size_t>(ni), 0);
    vertexCount = nv;
    indexCount = ni;
    uvSetCount = 1;
    frameCount = 1;
    return true;
}

void Mesh::SetTextureNameOnly(const std::string& texture) {
    std::memset(names, 0, sizeof names);
    // Copies at most kNameBlock - 1 characters, so the zeros written just before still end a name
    // that had to be cut.
    std::memcpy(names, texture.data(), std::min(texture.size(), static_cast<size_t>(kNameBlock - 1)));
    textureName = names;
    materialName = "";
}

// ---------------------------------------------------------------- MeshModel

MeshModel::~MeshModel() { Clear(); }

// Also sets refCount to 0, and Read, Load and LoadX all begin with this call, so references must
// be counted after loading. The entries of materials point into the meshes deleted here, hence
// both go together.
void MeshModel::Clear() {
    DeleteChain(meshes);
    meshes = nullptr;
    materials.clear();
    materials.shrink_to_fit();
    fileName.clear();
    boxMin = boxMax = offset = {0, 0, 0};
    meshCount = 0;
    refCount = 0;
    modelScale = 1.0f;
    edgeNormalFlag = 0;
    error.clear();
}

bool MeshModel::Read(Stream& stream) {
    Clear();
    uint8_t header[32];
    if (Remaining(stream) < static_cast<int64_t>(sizeof header)) {
        error = "not an MDL2 file";
        return false;
    }
    stream.Read(header, sizeof header);
    if (std::memcmp(header, "MDL2", 4) != 0) {
        error = "not an MDL2 file";
        return false;
    }
    int32_t count = GetI32(header + 28);
    // A stored count of 0 is read as one mesh, so a file with nothing after its header fails in
    // Mesh::Read instead of passing as an empty model.
    if (count == 0) count = 1;
    if (count < 0) {
        error = "negative mesh count";
        return false;
    }
    // Starts with the box inside out, so the first corner given to Widen replaces both bounds.
    boxMin = {1e15f, 1e15f, 1e15f};
    boxMax = {-1e15f, -1e15f, -1e15f};
    bool ok = true;
    for (int32_t i = 0; i < count; ++i) {
        auto* mesh = new Mesh;
        std::string why;
        if (!mesh->Read(stream, why)) {
            delete mesh;
            error = "mesh " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + why;
            ok = false;
            break;
        }
        // Each mesh goes in front: the chain runs in reverse file order.
        mesh->next = meshes;
        meshes = mesh;
        ++meshCount;
        Widen(boxMin, boxMax, mesh->boxMin);
        Widen(boxMin, boxMax, mesh->boxMax);
    }
    // A file whose first mesh is already damaged has no box to speak of.
    if (meshCount == 0) boxMin = boxMax = {0, 0, 0};
    return ok;
}

bool MeshModel::Load(const char* path) {
    Clear();
    PakStream stream;
    if (stream.Open(path, 'r') != 0) {
        fileName = path;
        error = "cannot open the file";
        debugLog->Warning(path, 0, "the model file cannot be opened");
        return false;
    }
    // The result is not tested: when a later mesh is damaged, those read before it stay, get their
    // textures and are usable. Load then returns true with the reason in error, so a caller that
    // needs a complete model has to look at error too.
    Read(stream);
    stream.Close();
    // Read cleared error only to fill it again; FinishLoad keeps it.
    const std::string why = error;
    FinishLoad(path);
    error = why;
    if (!error.empty()) debugLog->Printf("MeshModel::Load() : %s\nfile \"%s\"\n", error.c_str(), path);
    return true;
}

bool MeshModel::LoadX(const char* path) {
    Clear();
    XFileScene scene;
    PakStream stream;
    if (stream.Open(path, 'r') == 0) {
        // A negative size would turn into a huge unsigned one, so it is raised to 0 first.
        std::vector<char> bytes(static_cast<size_t>(std::max(stream.Size(), 0)));
        stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
        stream.Close();
        if (scene.Load(bytes.data(), bytes.size()) != kXFileOk) {
            // The model still carries its path: the cache finds and releases models by it.
            fileName = path;
            error = scene.error;
            debugLog->Warning(path, 0, "%s", scene.error.c_str());
            return false;
        }
    } else {
        error = "cannot open the file";
        debugLog->Warning(path, 0, "the model file cannot be opened");
    }

    // The meshes: down the first children to the first node with geometry, then along its siblings.
    const XFileNode* node = scene.root.get();
    while (node && (node->vertices.empty() || node->indices.empty())) node = node->child.get();
    // Points at the link to fill next, so this chain keeps the order of the nodes, unlike the one
    // built by Read.
    Mesh** tail = &meshes;
    for (; node; node = node->next.get()) {
        if (node->vertices.empty() || node->indices.empty()) continue;
        auto* mesh = new Mesh;
        *tail = mesh;
        tail = &mesh->next;
        ++meshCount;
        mesh->CreateEmpty(static_cast<int32_t>(node->vertices.size()), static_cast<int32_t>(node->indices.size()));
        for (size_t i = 0; i < node->vertices.size(); ++i) {
            const XVertex& v = node->vertices[i];
            // Scales by a hundredth and swaps y and z: (100, 200, 300) becomes (1, 3, 2). The
            // normals get the same swap without the scale.
            mesh->positions[i] = {0.01f * v.x, 0.01f * v.z, 0.01f * v.y};
            mesh->normals[i] = {v.nx, v.nz, v.ny};
            mesh->uvSets[0][i * 2] = v.u;
            mesh->uvSets[0][i * 2 + 1] = v.v;
        }
        std::copy(node->indices.begin(), node->indices.end(), mesh->indices.begin());
        // One mesh carries one texture, so the node's first material is taken, without its
        // extension.
        mesh->SetTextureNameOnly(StripExtension(node->materials[0].texture));
    }
    // Swapping two axes mirrors the geometry, which reverses the turning direction of each
    // triangle as seen from outside.
    FlipWinding(-1);
    UpdateBounds();
    const std::string why = error;
    FinishLoad(path);
    error = why;
    return true;
}

// The order matters: LoadTextures resets each state key and builds the list of named materials,
// and the material file, which has the model's name with the extension .mat, is then matched
// against that list.
void MeshModel::FinishLoad(const char* path) {
    fileName = path;
    LoadTextures(GetFolder(path, true));
    LoadMataterials((StripExtension(path) + ".mat").c_str());
}

void MeshModel::LoadTextures(const std::string& folder) {
    for (Mesh* mesh = meshes; mesh; mesh = mesh->next) {
        mesh->material.Release();
        // The texture manager opens the file later through the file system, whose resolver keeps
        // names from model files inside the data roots. An untextured mesh names none: the folder
        // alone is no texture to look for.
        mesh->material.texture =
            mesh->textureName[0] ? textureManager.GetTexture(0, (folder + mesh->textureName).c_str()) : nullptr;
        mesh->material.holdsRef = 1;
        // This is the state of a material that no line of the material file names.
        mesh->material.stateKey = 0;
        mesh->material.SetName(mesh->materialName, false);
        // A mesh without a material name cannot be named by a material file.
        if (!mesh->materialName) continue;
        int32_t at = 0;
        // A miss leaves the insertion place in at, which keeps the list sorted for the searches
        // here and in LoadMataterials. A name already listed gets no second entry.
        if (!BinarySearch(materials.data(), static_cast<int32_t>(materials.size()), mesh->materialName,
                          CompareMaterialName, &at))
            materials.insert(materials.begin() + at, &mesh->material);
    }
    LoadPendingTextures();
}

void MeshModel::LoadMataterials(const char* path) {
    PakStream stream;
    // The material file is optional: when it does not open, the keys stay as LoadTextures set them
    // and nothing is reported.
    if (stream.Open(path, 'r') == 0) LoadMataterials(stream, path);
}

void MeshModel::LoadMataterials(Stream& stream, const char* path) {
    char line[kMatLineBytes];
    int lineNumber = 0;
    while (stream.ReadLine(line, sizeof line)) {
        ++lineNumber;
        std::string name;
        const char* rest = TokenizeConfig(name, line);
        if (!rest) continue;
        int32_t at = 0;
        // A line for a material this model does not have is passed over, with its options left
        // unread.
        if (!BinarySearch(materials.data(), static_cast<int32_t>(materials.size()), name.c_str(), CompareMaterialName,
                          &at))
            continue;
        MaterialFlags& key = materials[static_cast<size_t>(at)]->stateKey;
        // Starts from zero for each line, so a later line with the same name replaces the earlier
        // one and does not add to it.
        key = 0;
        std::string option;
        while ((rest = TokenizeConfig(option, rest))) {
            std::string source, destination;
            if (option == kMeshMaterialWords("blendFunc")) {
                // blendFunc takes two more words, source and then destination; for other options
                // both strings stay empty. If either word is missing, rest becomes null and the
                // line is reported.
                rest = TokenizeConfig(source, rest);
                if (rest) rest = TokenizeConfig(destination, rest);
                if (!rest)
                    FatalError("LoadMataterials() : missing parameter for \"%s\" keyword\nfile \"%s\", line %d",
                               "blendFunc", path, lineNumber);
            }
            switch (ApplyMaterialOption(key, option, source, destination)) {
                case MaterialOption::Applied: break;
                // The message names the source factor if that one is unknown and otherwise the
                // destination.
                case MaterialOption::BadBlendFactor:
                    FatalError("LoadMataterials() : unknown blend mode \"%s\"\nfile \"%s\", line %d",
                               (ParseBlendFactor(source) == kUnknownBlendFactor ? source : destination).c_str(), path,
                               lineNumber);
                case MaterialOption::NotAnOption:
                    FatalError("LoadMataterials() : unknown parameter \"%s\"\nfile \"%s\", line %d", option.c_str(),
                               path, lineNumber);
            }
        }
    }
}
