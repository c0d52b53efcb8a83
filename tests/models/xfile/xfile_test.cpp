// Import of .x meshes: headers and syntax errors, the frame and mesh tree, fans, material slots,
// normals, and the text and binary forms giving the same tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "models/xfile/xfile_scene.h"
#include "x_file_writer.h"

namespace {

// The 16 bytes before the newline are four groups of four: "xof ", "0302", "txt " and "0032". The
// header cases in RefusesFilesItCannotRead spoil them one at a time.
const std::string kTextHeader = "xof 0302txt 0032\n";  // the body's first line is line 2

// The scene owns the tree. Node pointers and references taken from it hold only while this object
// lives and until the next Load or Clear on its scene.
struct Loaded {
    XFileScene scene;
    int32_t result = 0;
};

// The result is stored and not checked here, so tests that expect a refusal can use this too.
// Callers assert it before they follow scene.root, which is null after a failed load.
void LoadText(Loaded& loaded, const std::string& body) {
    const std::string file = kTextHeader + body;
    loaded.result = loaded.scene.Load(file.data(), file.size());
}

// The children of a node, in chain order.
std::vector<const XFileNode*> Children(const XFileNode& node) {
    // The pointers are borrowed from the tree: a node owns its first child, and each child owns
    // the next one in the chain.
    std::vector<const XFileNode*> children;
    for (const XFileNode* child = node.child.get(); child; child = child->next.get()) children.push_back(child);
    return children;
}

// Comparing the whole list checks the order of the siblings and also that nothing extra was added,
// so an object that should be left out shows up as a surplus name.
std::vector<std::string> ChildNames(const XFileNode& node) {
    std::vector<std::string> names;
    for (const XFileNode* child : Children(node)) names.push_back(child->name);
    return names;
}

// The one mesh of a file whose only top-level object is that mesh.
const XFileNode& OnlyMesh(const Loaded& loaded) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in functions
    // returning void.
    EXPECT_EQ(loaded.result, kXFileOk) << loaded.scene.error;
    static const XFileNode empty;
    if (!loaded.scene.root || !loaded.scene.root->child) return empty;
    return *loaded.scene.root->child;
}

// Lets a braced list stand inside EXPECT_EQ: the preprocessor would split a bare {0, 1, 2} at its
// commas, but the parentheses of this call hold it together.
std::vector<uint16_t> Indices(std::initializer_list<uint16_t> list) { return list; }

// The vertex members of a Mesh: n vertices, vertex i at (i, i mod 3, 0).
std::string Vertices(int n) {
    // For n = 3 the text is "3;", "0.0;0.0;0.0;,", "1.0;1.0;0.0;," and "2.0;2.0;0.0;;", one per
    // line. The points 0 1 2 lie on a line, as do 3 4 5 and so on, so such triangles have no area
    // and no normal of their own.
    std::string text = std::to_string(n) + ";\n";
    for (int i = 0; i < n; ++i) {
        // A comma separates vertices and a second semicolon closes the list after the last one, so
        // a caller can go straight on with the face count.
        text += std::to_string(i) + ".0;" + std::to_string(i % 3) + ".0;0.0;" + (i + 1 < n ? "," : ";") + "\n";
    }
    return text;
}

// EXPECT_FLOAT_EQ allows a few units in the last place, which a normalised vector may need; what
// tells apart the several calls of one test.
void ExpectNormal(const XVertex& v, float x, float y, float z, const char* what) {
    EXPECT_FLOAT_EQ(v.nx, x) << what;
    EXPECT_FLOAT_EQ(v.ny, y) << what;
    EXPECT_FLOAT_EQ(v.nz, z) << what;
}

// Walks two sibling chains in step and calls itself for the children. A failed ASSERT leaves only
// the current call, so the levels above go on comparing their own siblings.
void ExpectSameTree(const XFileNode* a, const XFileNode* b, const std::string& where) {
    for (; a && b; a = a->next.get(), b = b->next.get()) {
        const std::string at = where + "/" + a->name;
        EXPECT_EQ(a->name, b->name) << at;
        // Compared as bytes, which is stricter than ==: 0.0 and -0.0 count as different.
        EXPECT_EQ(std::memcmp(a->matrix, b->matrix, sizeof a->matrix), 0) << at;
        EXPECT_EQ(a->hasMesh, b->hasMesh) << at;
        // Must stop here on a mismatch: the memcmp below takes its length from a and would read
        // past the end of a shorter b.
        ASSERT_EQ(a->vertices.size(), b->vertices.size()) << at;
        // data() of an empty vector may be null, and memcmp must not be given a null pointer even
        // for zero bytes.
        if (!a->vertices.empty()) {
            EXPECT_EQ(std::memcmp(a->vertices.data(), b->vertices.data(), a->vertices.size() * sizeof(XVertex)), 0) << at;
        }
        EXPECT_EQ(a->indices, b->indices) << at;
        EXPECT_EQ(a->materialCount, b->materialCount) << at;
        // Goes through all slots and not just materialCount of them, since a slot without
        // triangles can still hold a material, as MaterialsFillSlotsInListOrder shows.
        for (uint32_t s = 0; s < XFileNode::kSlotCount; ++s) {
            const XMaterialSlot &p = a->materials[s], &q = b->materials[s];
            EXPECT_EQ(p.texture, q.texture) << at << " slot " << s;
            EXPECT_EQ(p.indexCount, q.indexCount) << at << " slot " << s;
            EXPECT_EQ(std::memcmp(p.diffuse, q.diffuse, sizeof p.diffuse), 0) << at << " slot " << s;
            EXPECT_EQ(std::memcmp(p.specular, q.specular, sizeof p.specular), 0) << at << " slot " << s;
            EXPECT_EQ(std::memcmp(p.emissive, q.emissive, sizeof p.emissive), 0) << at << " slot " << s;
            EXPECT_EQ(p.power, q.power) << at << " slot " << s;
        }
        EXPECT_EQ(a->hasAlpha, b->hasAlpha) << at;
        ExpectSameTree(a->child.get(), b->child.get(), at);
    }
    // The loop ends with the shorter chain. Only if both ran out together are both pointers null
    // here; otherwise one tree has a sibling more.
    EXPECT_EQ(a == nullptr, b == nullptr) << where << ": chains of different lengths";
}

}  // namespace

TEST(XFileLoad, RefusesFilesItCannotRead) {
    // error is a part of the message, not all of it. The binary cases pass their length because
    // they contain zero bytes, which would end a plain C string. In the first, 16 header bytes are
    // followed by a 2-byte token, a 4-byte count (E8 03 = 1000) and one 4-byte value, 26 in all,
    // so the list starts at byte 16. In the second, the name record takes bytes 16 to 26 and the
    // brace 27 and 28, which puts token 0x63 = 99 at byte 29.
    const struct {
        std::string bytes;
        int32_t result;
        const char* error;
    } cases[] = {
        {"", kXFileBadFile, "too short"},
        {"xof 0302txt 003", kXFileBadFile, "too short"},
        {"xif 0302txt 0032", kXFileBadFileType, "\"xif \""},
        {"xof 0301txt 0032", kXFileBadFileVersion, "\"0301\""},
        {"xof 0302tzip0032", kXFileBadCompressionType, "compressed"},
        {"xof 0303bzip0064", kXFileBadCompressionType, "compressed"},
        {"xof 0302rtf 0032", kXFileBadFileType, "\"rtf \""},
        {"xof 0302txt 0016", kXFileBadFileFloatSize, "\"0016\""},
        // Syntax errors name the line (the header is line 1) or, in binary files, the byte.
        {kTextHeader + "Frame A {\n  Frame B {\n  }\n", kXFileParseError, "line 5: '}' missing at the end of Frame A"},
        {kTextHeader + "Material {\n 1;1;1;1;;\n TextureFilename { \"a.tga; }\n}\n", kXFileParseError,
         "line 4: a string is not closed"},
        {kTextHeader + "Frame A { <3D82AB46-62DA> }", kXFileParseError, "line 2: malformed GUID"},
        {kTextHeader + "\n;\n", kXFileParseError, "line 3: a template or a data object was expected"},
        {kTextHeader + "Frame A {\n @ }", kXFileParseError, "line 3: unexpected character '@'"},
        {kTextHeader + "Frame A\n\n Frame B {}", kXFileParseError, "line 4: '{' expected after Frame"},
        {kTextHeader + "Mesh { 99999999999; }", kXFileParseError, "number out of range"},
        {kTextHeader + "template Broken { <3D82AB46-62DA-11cf-AB39-0020AF71E433>\n", kXFileParseError,
         "template Broken is not closed"},
        {std::string("xof 0302bin 0032\x06\0\xE8\x03\0\0\x01\0\0\0", 26), kXFileParseError,
         "byte 16: a list of 1000 values runs past the end"},
        {std::string("xof 0302bin 0032\x01\0\x05\0\0\0Frame\x0A\0\x63\0", 31), kXFileParseError,
         "byte 29: unknown token code 99"},
    };
    for (const auto& c : cases) {
        Loaded loaded;
        // A good file is loaded into the same scene first, so that a tree left behind by the
        // refused load would be noticed.
        const std::string good = kTextHeader + "Frame Kept {}";
        ASSERT_EQ(loaded.scene.Load(good.data(), good.size()), kXFileOk);
        EXPECT_EQ(loaded.scene.Load(c.bytes.data(), c.bytes.size()), c.result) << c.bytes;
        EXPECT_EQ(loaded.scene.root, nullptr) << c.bytes;  // the earlier tree is gone, none is half-built
        EXPECT_NE(loaded.scene.error.find(c.error), std::string::npos) << c.bytes << " -> " << loaded.scene.error;
    }
}

TEST(XFileLoad, DeepNestingIsRefusedNotRecursedInto) {
    // Every brace is closed again, so the depth is the only thing wrong with this text: 300 levels
    // against a limit of 256.
    std::string body;
    for (int i = 0; i < 300; ++i) body += "Frame {";
    body += std::string(300, '}');
    Loaded loaded;
    LoadText(loaded, body);
    EXPECT_EQ(loaded.result, kXFileParseError);
    EXPECT_NE(loaded.scene.error.find("nested deeper than 256"), std::string::npos) << loaded.scene.error;
}

TEST(XFileLoad, LoneMeshBecomesTheRootsChildWithComputedNormals) {
    // Triangle 0 1 2 faces -y; 0 4 5 has no area; vertex 3 is used by no triangle.
    Loaded loaded;
    // Triangle 0 1 2 has the edges (1,0,0) and (0,0,1), whose cross product is (0,-1,0). The
    // corners of 0 4 5 are (0,0,0), (1,1,1) and (2,2,2), all on one line.
    LoadText(loaded,
             "Mesh Lone {\n 6;\n 0;0;0;, 1;0;0;, 0;0;1;, 5;5;5;, 1;1;1;, 2;2;2;;\n"
             " 2;\n 3;0,1,2;,\n 3;0,4,5;;\n}\n");
    ASSERT_EQ(loaded.result, kXFileOk) << loaded.scene.error;
    const XFileNode& root = *loaded.scene.root;
    // The file names no such frame: the loader makes this root itself and hangs the top-level
    // objects below it.
    EXPECT_EQ(root.name, "D3DFile_Root");
    EXPECT_FALSE(root.hasMesh);
    ASSERT_EQ(Children(root).size(), 1u);
    const XFileNode& mesh = *root.child;
    EXPECT_EQ(mesh.name, "Lone");
    EXPECT_TRUE(mesh.hasMesh);
    ASSERT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(mesh.indices, Indices({0, 1, 2, 0, 4, 5}));
    // Without a material list all triangles go to slot 0, which is then the one slot counted.
    EXPECT_EQ(mesh.materialCount, 1u);
    EXPECT_EQ(mesh.materials[0].indexCount, 6u);
    EXPECT_FLOAT_EQ(mesh.vertices[2].z, 1.0f);
    ExpectNormal(mesh.vertices[1], 0, -1, 0, "lit vertex");
    ExpectNormal(mesh.vertices[2], 0, -1, 0, "lit vertex");
    // Vertex 0 belongs to both triangles, yet it is expected to have the default (0,0,1) and
    // neither the -y of the first triangle nor a mix of the two.
    ExpectNormal(mesh.vertices[0], 0, 0, 1, "vertex of a face without area");
    ExpectNormal(mesh.vertices[4], 0, 0, 1, "vertex of a face without area");
    ExpectNormal(mesh.vertices[3], 0, 0, 1, "unused vertex");
    EXPECT_FALSE(mesh.hasAlpha);

    // Has to come last: root and mesh refer into the tree that this destroys.
    loaded.scene.Clear();
    EXPECT_EQ(loaded.scene.root, nullptr);
}

TEST(XFileLoad, FacesBecomeFansAndBadFacesAddNothing) {
    // Faces: a pentagon, one of 2 vertices, one of 1, one of 0, and triangles with an index past the
    // 15 vertices (dropped) and a good one.
    Loaded loaded;
    // Vertices(15) makes the indices 0 to 14, so 15 in the fifth face is the first value out of
    // range.
    LoadText(loaded, "Mesh Fans {\n" + Vertices(15) +
                         " 6;\n 5;10,11,12,13,14;,\n 2;1,2;,\n 1;3;,\n 0;;,\n 3;1,2,15;,\n 3;4,5,6;;\n}\n");
    const XFileNode& mesh = OnlyMesh(loaded);
    // A fan keeps the face's first vertex and gives n - 2 triangles: the pentagon becomes 10 11
    // 12, 10 12 13 and 10 13 14. Faces of 2, 1 or 0 vertices give none, and the bad index costs
    // its own face only, since 4 5 6 still follows.
    EXPECT_EQ(mesh.indices, Indices({10, 11, 12, 10, 12, 13, 10, 13, 14, 4, 5, 6}));
    EXPECT_EQ(mesh.materials[0].indexCount, 12u);
}

TEST(XFileLoad, MaterialListsSortFacesIntoSlots) {
    // Three triangles: face 0 = 0 1 2, face 1 = 3 4 5, face 2 = 6 7 8.
    const std::string mesh = "Mesh Sorted {\n" + Vertices(9) + " 3;\n 3;0,1,2;,\n 3;3,4,5;,\n 3;6,7,8;;\n";
    // A list reads as material count, face-index count, then one material number per face.
    // slotCounts are in indices, three to a triangle. In the case "18; 3; 17,0,16" faces 0 and 2
    // are dropped and face 1 alone remains, so slot 0 has 3 indices.
    const struct {
        const char* list;
        std::vector<uint16_t> indices;
        std::vector<uint32_t> slotCounts;
        uint32_t materialCount;
    } cases[] = {
        // Slot 0 takes face 1, slot 1 faces 0 and 2, in that order, after slot 0.
        {"2; 3; 1,0,1;;", {3, 4, 5, 0, 1, 2, 6, 7, 8}, {3, 6}, 2},
        // A face-index count other than the face count puts every face into slot 0 in file order.
        {"2; 2; 1,0;;", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {9}, 1},
        // One material: slot 0, whatever the indices say.
        {"1; 3; 0,5,0;;", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {9}, 1},
        // Material numbers of 16 or more, and numbers at or past the material count, drop their faces.
        {"18; 3; 17,0,16;;", {3, 4, 5}, {3}, 1},
        {"2; 3; 0,2,1;;", {0, 1, 2, 6, 7, 8}, {3, 3}, 2},
    };
    for (const auto& c : cases) {
        Loaded loaded;
        LoadText(loaded, mesh + " MeshMaterialList { " + c.list + " }\n}\n");
        const XFileNode& node = OnlyMesh(loaded);
        EXPECT_EQ(node.indices, c.indices) << c.list;
        // Follows the slots that received triangles, not the number written in the list: 18 listed
        // materials of which only slot 0 is used give 1.
        EXPECT_EQ(node.materialCount, c.materialCount) << c.list;
        for (size_t s = 0; s < c.slotCounts.size(); ++s) EXPECT_EQ(node.materials[s].indexCount, c.slotCounts[s]) << c.list;
    }
}

TEST(XFileLoad, MaterialsFillSlotsInListOrder) {
    // The list names a material declared after the mesh, holds one inline, and names one that does
    // not exist (skipped without taking a number).
    const std::string longName(100, 't');
    Loaded loaded;
    // Glass takes slot 0 and the inline material slot 1. Nowhere takes none, so although the list
    // announces three materials, slot 2 stays empty.
    LoadText(loaded,
             "Mesh Painted {\n" + Vertices(3) +
                 " 1; 3;0,1,2;;\n"
                 " MeshMaterialList {\n  3; 1; 0;;\n  { Glass }\n  { Nowhere }\n"
                 "  Material {\n   0.1;0.2;0.3;1.0;;\n   4.0;\n   0.5;0.6;0.7;;\n   0.0;0.0;0.25;;\n"
                 "   TextureFilename { \"" + longName + "\"; }\n  }\n }\n}\n"
                 "Material Glass {\n 1.0;1.0;1.0;0.5;;\n 20.0;\n 1.0;1.0;1.0;;\n 0.0;0.0;0.0;;\n"
                 " TextureFilename { \"glass.tga\"; }\n}\n");
    const XFileNode& mesh = OnlyMesh(loaded);
    const XMaterialSlot& glass = mesh.materials[0];
    EXPECT_EQ(glass.texture, "glass.tga");
    EXPECT_FLOAT_EQ(glass.diffuse[3], 0.5f);
    EXPECT_FLOAT_EQ(glass.power, 20.0f);
    EXPECT_TRUE(mesh.hasAlpha);  // diffuse alpha 0.5
    const XMaterialSlot& inline_ = mesh.materials[1];
    // Texture names are cut to 79 characters, the same limit as for node names.
    EXPECT_EQ(inline_.texture, longName.substr(0, 79));
    const float diffuse[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(inline_.diffuse[i], diffuse[i]);
        // A Material record has no ambient colour, so the slot's ambient is expected to repeat the
        // diffuse one, alpha included.
        EXPECT_FLOAT_EQ(inline_.ambient[i], diffuse[i]);
    }
    // The file gives three values for each of these colours; the fourth is expected to be 0.
    const float specular[4] = {0.5f, 0.6f, 0.7f, 0.0f}, emissive[4] = {0, 0, 0.25f, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(inline_.specular[i], specular[i]);
        EXPECT_FLOAT_EQ(inline_.emissive[i], emissive[i]);
    }
    EXPECT_FLOAT_EQ(inline_.power, 4.0f);
    EXPECT_EQ(mesh.materials[2].texture, "");
    EXPECT_EQ(mesh.materials[2].power, 0.0f);
    EXPECT_EQ(mesh.materialCount, 1u);  // only slot 0 received triangles
    EXPECT_EQ(mesh.materials[0].indexCount, 3u);
}

TEST(XFileLoad, FramesNestAndTheirTransformsAreMirroredInZ) {
    // The values 1 to 16 make each element recognisable, so a swapped row and column would show as
    // well as a wrong sign.
    std::string matrix;
    for (int i = 1; i <= 16; ++i) matrix += std::to_string(i) + (i < 16 ? ".0," : ".0;;");
    const std::string longName(90, 'n');
    Loaded loaded;
    // Skin is held by Body and then referred to once more as { Skin }; a loader that followed the
    // reference would list it twice.
    LoadText(loaded, "Frame Body {\n FrameTransformMatrix { " + matrix +
                         " }\n Frame Arm {}\n Mesh Skin {\n" + Vertices(3) +
                         " 1; 3;0,1,2;;\n }\n { Skin }\n Frame " + longName + " {}\n}\nFrame Hat {}\n");
    ASSERT_EQ(loaded.result, kXFileOk) << loaded.scene.error;
    const XFileNode& root = *loaded.scene.root;
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Body", "Hat"}));
    const XFileNode& body = *root.child;
    // The reference to Skin adds nothing; the long name is cut to 79 characters.
    EXPECT_EQ(ChildNames(body), (std::vector<std::string>{"Arm", "Skin", longName.substr(0, 79)}));
    // The signs change in the third column of rows 0, 1 and 3 (3, 7, 15) and in the first two
    // elements of the third row (9, 10). 11 lies in both that row and that column and keeps its
    // sign; 12, the last of the third row, is also expected unchanged.
    const float mirrored[16] = {1, 2, -3, 4, 5, 6, -7, 8, -9, -10, 11, 12, 13, 14, -15, 16};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(body.matrix[i], mirrored[i]) << i;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Hat has no FrameTransformMatrix and gets the identity. The comparison is by bytes, so
    // mirroring must not leave a -0.0 behind.
    EXPECT_EQ(std::memcmp(root.child->next->matrix, identity, sizeof identity), 0);
}

TEST(XFileLoad, ObjectsWhoseRecordsCannotBeReadAreLeftOut) {
    // A transform of 15 values takes its frame along; a mesh with too few vertices, or with a child
    // record too short for its count, is left out; their siblings stay.
    Loaded loaded;
    // Each text is well formed, only its numbers do not add up: Short announces 3 vertices and
    // gives 2, BadNormals 3 normals and gives 2, BadList 4 face entries and gives 2. Inner is
    // sound, but disappears along with Bent.
    LoadText(loaded,
             "Frame Bent { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0; } Frame Inner {} }\n"
             "Mesh Short { 3; 0;0;0;, 1;0;0;; }\n"
             "Mesh BadNormals {\n" + Vertices(3) + " 1; 3;0,1,2;;\n MeshNormals { 3; 0;0;1;, 0;0;1;; }\n}\n"
             "Mesh BadList {\n" + Vertices(3) + " 1; 3;0,1,2;;\n MeshMaterialList { 1; 4; 0,0; }\n}\n"
             "Frame Kept {}\n");
    // A record that cannot be used costs its object, not the file; kXFileParseError is for broken
    // syntax.
    ASSERT_EQ(loaded.result, kXFileOk) << loaded.scene.error;
    EXPECT_EQ(ChildNames(*loaded.scene.root), std::vector<std::string>{"Kept"});
}

TEST(XFileLoad, NormalsAndTextureCoordinatesAreTakenOnlyWhenTheyMatchTheVertices) {
    // Left open like the mesh in MaterialListsSortFacesIntoSlots, so both halves of the test close
    // it with their own child records.
    const std::string mesh = "Mesh M {\n" + Vertices(3) + " 1; 3;0,1,2;;\n";
    Loaded matching;
    LoadText(matching, mesh + " MeshNormals { 3; 1;0;0;, 0;1;0;, 0;0;-1;; 1; 3;0,1,2;; }\n"
                              " MeshTextureCoords { 3; 0.25;0.5;, 1;0;, 0;1;; }\n}\n");
    const XFileNode& taken = OnlyMesh(matching);
    ExpectNormal(taken.vertices[0], 1, 0, 0, "file normal");
    // The sign of z in vertex data is kept as the file has it, unlike the third row and column of
    // a frame's matrix.
    ExpectNormal(taken.vertices[2], 0, 0, -1, "file normal");
    EXPECT_FLOAT_EQ(taken.vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(taken.vertices[0].v, 0.5f);
    EXPECT_FLOAT_EQ(taken.vertices[2].v, 1.0f);

    Loaded other;
    // Both records are complete for their own count of 2, so the mesh stays, in contrast to
    // BadNormals above; they are merely ignored because the mesh has 3 vertices.
    LoadText(other, mesh + " MeshNormals { 2; 1;0;0;, 0;1;0;; 0;; }\n MeshTextureCoords { 2; 0.25;0.5;, 1;0;; }\n}\n");
    const XFileNode& computed = OnlyMesh(other);
    // Vertices (0,0,0) (1,1,0) (2,2,0) lie on a line: no direction, so (0, 0, 1).
    ExpectNormal(computed.vertices[0], 0, 0, 1, "computed normal");
    // The ignored record has 0.25 for this vertex, so 0 shows that it was not taken in part
    // either.
    EXPECT_EQ(computed.vertices[0].u, 0.0f);
}

TEST(XFileLoad, TemplatesAndObjectsOfOtherKindsAreSkipped) {
    // Declared templates are skipped; one that carries the standard Mesh identifier under another
    // name makes its objects meshes. Header, animations and unknown objects are ignored wherever
    // they stand.
    Loaded loaded;
    // Maille writes its identifier with CF where Mesh has cf, so the comparison must ignore case.
    // Both comment styles, # and //, occur as well.
    LoadText(loaded,
             "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n DWORD nVertices;\n"
             " array Vector vertices[nVertices];\n [...]\n}\n"
             "template Maille { <3D82AB44-62DA-11CF-AB39-0020AF71E433> DWORD n; [...] }\n"
             "Header { 1; 0; 1; }  # a comment\n"
             "AnimationSet Walk { Animation { { Body } AnimationKey { 0; 1; 0; 4; 0.0;0.0;0.0;1.0;;; } } }\n"
             "Frame Body {  // another comment\n"
             " Thing { 1; \"text\"; Frame Hidden {} }\n"
             " Maille M {\n" + Vertices(3) + " 1; 3;0,1,2;;\n Unknown { }\n }\n"
             "}\n");
    ASSERT_EQ(loaded.result, kXFileOk) << loaded.scene.error;
    const XFileNode& root = *loaded.scene.root;
    ASSERT_EQ(ChildNames(root), std::vector<std::string>{"Body"});
    // M is there because the identifier and not the word Maille decides what it is. Hidden is
    // missing because an unknown object is skipped with everything inside it.
    ASSERT_EQ(ChildNames(*root.child), std::vector<std::string>{"M"});
    EXPECT_EQ(root.child->child->indices.size(), 3u);
}

TEST(XFileLoad, TextAndBinaryFormsGiveTheSameTree) {
    XMeshDesc mesh;
    mesh.name = "Box";
    // Very small, very large and endless fractions are included because the text form must give
    // back exactly the same floats, or the byte comparison of the vertices fails.
    mesh.positions = {0, 0, 0, 1.5f, 0, 0, 1.5f, 2, 0, 0, 2, 0, -0.125f, 1e-7f, 3.3333333f, 1e20f, -7, 0.1f};
    // Each face is its vertex count followed by its indices: the quad 0 1 2 3 and the triangles 0
    // 4 5 and 5 4 2.
    mesh.faces = {4, 0, 1, 2, 3, 3, 0, 4, 5, 3, 5, 4, 2};
    mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0.6f, 0.8f, 0, 0, 1, 0};
    mesh.texCoords = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.25f, 0.75f, 0.125f};
    // One entry per face. The quad and the last triangle go to slot 1, which makes 6 + 3 = 9
    // indices, and the middle triangle gives slot 0 its 3.
    mesh.faceMaterials = {1, 0, 1};
    XMaterialDesc shared;
    shared.name = "Shared";
    shared.colour[3] = 0.75f;
    shared.texture = "stone.tga";
    XMaterialDesc own;
    own.colour[0] = 0.2f;
    own.power = 3;
    own.specular[1] = 0.5f;
    own.emissive[2] = 0.25f;
    mesh.materials = {shared, own};
    // Copied only once mesh is filled, then stripped, so the same shape also passes through
    // computed normals and the single default slot.
    XMeshDesc plain = mesh;
    plain.name = "Plain";
    plain.normals.clear();
    plain.materials.clear();
    plain.faceMaterials.clear();

    // One function writes every form, so the files differ in encoding alone and any difference
    // between the trees comes from reading or writing it.
    const auto write = [&](XFileWriter::Form form, int floatBits) {
        XFileWriter writer(form, floatBits);
        WriteXNamedMaterials(writer, mesh);
        writer.BeginObject("Frame", "Outer");
        writer.BeginObject("FrameTransformMatrix");
        const float m[16] = {0.5f, 0, 0, 0, 0, 1, 0.25f, 0, 0, -0.25f, 1, 0, 10, 20, 30.5f, 1};
        writer.Matrix(m);
        writer.EndObject();
        writer.BeginObject("Frame", "Inner");
        WriteXMesh(writer, mesh);
        writer.EndObject();
        WriteXMesh(writer, plain);
        writer.EndObject();
        return writer.Finish();
    };
    const std::string text = write(XFileWriter::Form::Text, 32);
    XFileScene fromText;
    ASSERT_EQ(fromText.Load(text.data(), text.size()), kXFileOk) << fromText.error << "\n" << text;
    ASSERT_EQ(ChildNames(*fromText.root), std::vector<std::string>{"Outer"});
    // Root, Outer, Inner, Box: the first child each time, as Inner is written before the plain
    // mesh. Checking the count here makes sure the trees compared below are not equal merely
    // because both lost their materials.
    EXPECT_EQ(fromText.root->child->child->child->materialCount, 2u);
    // Widening a float to 64 bits and narrowing it again gives the same value, so the byte
    // comparison holds for both widths.
    for (int bits : {32, 64}) {
        const std::string binary = write(XFileWriter::Form::Binary, bits);
        XFileScene fromBinary;
        ASSERT_EQ(fromBinary.Load(binary.data(), binary.size()), kXFileOk) << fromBinary.error;
        ExpectSameTree(fromText.root.get(), fromBinary.root.get(), std::to_string(bits) + "-bit");
    }
}

TEST(XFileLoad, DemoRockIsAMossyStone) {
    // Two steps up from the test data directory. The macro must not end in a slash, or the first
    // parent_path would only remove that.
    const auto path = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / "data/models/demo/rock.x";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    // The parentheses around the first iterator are needed: without them this line would declare a
    // function.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    XFileScene scene;
    ASSERT_EQ(scene.Load(bytes.data(), bytes.size()), kXFileOk) << scene.error;
    ASSERT_EQ(ChildNames(*scene.root), std::vector<std::string>{"Rock"});
    ASSERT_EQ(ChildNames(*scene.root->child), std::vector<std::string>{"RockMesh"});
    const XFileNode& rock = *scene.root->child->child;
    EXPECT_EQ(rock.indices.size(), 240u);  // 80 triangles
    EXPECT_EQ(rock.materialCount, 2u);
    // Both slots must really have triangles, so that the stone shows both of its materials.
    EXPECT_GT(rock.materials[0].indexCount, 0u);
    EXPECT_GT(rock.materials[1].indexCount, 0u);
    // It stands on the ground, which a .x file's z measures up from.
    float top = 0.0f;
    for (const XVertex& v : rock.vertices) {
        EXPECT_GE(v.z, 0.0f);
        top = std::max(top, v.z);
    }
    // With the loop's check that no vertex lies below 0, this makes the stone more than 20 units
    // high.
    EXPECT_GT(top, 20.0f);
}
