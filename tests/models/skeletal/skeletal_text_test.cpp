// The program's skeleton, mesh and animation text files and the animation cache: bone chains and
// their bind pose, influences handed from the skeleton to the mesh, tracks of animated blocks,
// refusals that would overrun the readers' tables, and use-counted sharing of animations.
#include <gtest/gtest.h>

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "support/data_folder.h"
#include "foundation/logging/exception.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/library_model.h"
#include "models/skeletal/library_renderer.h"
#include "models/skeletal/single_track_mixer.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "models/skeletal/skeletal_text.h"
#include "models/skeletal_fixture.h"
#include "support/fatal_text.h"

namespace {

class SkeletalText : public testing::Test {
protected:
    // Writes text at data\models\<name> and answers that game path.
    std::string File(const std::string& name, const std::string& text) {
        const std::string path = "data\\models\\" + name;
        data.Write(path, text);
        return path;
    }
    // A file that a reader refuses: the reason must name the file and say what is wrong.
    struct Refusal {
        const char* name;
        std::string text;
        const char* reason;
    };
    void ExpectRefused(const Refusal& c, const std::string& path, bool refused) {
        EXPECT_TRUE(refused) << c.name;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }

    DataFolder data;
    SkeletalModelManager manager;
    std::string error;
};

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

void ExpectQuaternion(const CalQuaternion& q, float x, float y, float z, float w, const char* what) {
    EXPECT_NEAR(q.x, x, 1e-5f) << what;
    EXPECT_NEAR(q.y, y, 1e-5f) << what;
    EXPECT_NEAR(q.z, z, 1e-5f) << what;
    EXPECT_NEAR(q.w, w, 1e-5f) << what;
}

void ExpectVector(const CalVector& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

constexpr float kHalf = 0.70710678f;

// An arm of three bones placed by a quarter turn about z, then an unnamed chain of two that gives
// no placement of its own: its first bone keeps what the arm left in the work table.
const char kTwoChains[] =
    "# two objects\n"
    "(Skeleton SkeletonName Arm SkeletonId 3 BonesCount 3 unknownWord (Other 1 2)\n"
    "  Influence 7 v 0 b 0 w 1 x 9\n"
    "  Influence 7 v 1 b 2 w 0.5 x 0\n"
    "  (Bones\n"
    "    origin 1 2 3 QUATERNIONabsmatrix 0 0 0.70710678 0.70710678 QUATERNION 0 0 0 1 QUATERNION-PRISM 1 0 0 0\n"
    "    len 5 end\n"
    "    QUATERNION 0.6 0 0 0.8 len 4 end\n"
    "    QUATERNION 0 0.6 0 0.8 len 2 end))\n"
    "(Skeleton SkeletonId 8 BonesCount 2\n"
    "  Influence 9 v 4 b 1 w 1 x 0\n"
    "  (Bones QUATERNION 0 0 0 1 len 6 end QUATERNION 0 0 0.6 0.8 end))\n";

TEST_F(SkeletalText, SkeletonChainsGetNamesLinksPosesAndBindPose) {
    manager.influences.push_back({1, 1, 1, 1, 0});  // a record of an earlier reading stays
    const std::string path = File("arm.raw", kTwoChains);
    TextSkeleton read = manager.ReadSkeletonFile(path, &error);
    ASSERT_TRUE(read.skeleton) << error;
    EXPECT_EQ(read.skeletonId, 8);  // the last Bones list decides
    CalCoreSkeleton* skeleton = read.skeleton.get();
    ASSERT_EQ(skeleton->getVectorCoreBone().size(), 5u);

    struct Bone {
        const char* name;
        int parent;
        std::vector<int> children;
    } bones[] = {{"Arm_0", -1, {1}}, {"Arm_1", 0, {2}}, {"Arm_2", 1, {}}, {"_0", -1, {4}}, {"_1", 3, {}}};
    for (int i = 0; i < 5; ++i) {
        CalCoreBone* bone = skeleton->getCoreBone(i);
        EXPECT_EQ(bone->getName(), bones[i].name);
        EXPECT_EQ(bone->getParentId(), bones[i].parent) << i;
        EXPECT_EQ(std::vector<int>(bone->getListChildId().begin(), bone->getListChildId().end()), bones[i].children);
        EXPECT_EQ(skeleton->getCoreBoneId(bones[i].name), i);
    }
    EXPECT_EQ(skeleton->getVectorRootCoreBoneId(), (std::vector<int>{0, 3}));

    // The first bone: the object's rotation times its own, conjugated, at the origin; later bones:
    // their own conjugated, at the parent's length.
    ExpectQuaternion(skeleton->getCoreBone(0)->getRotation(), 0, 0, -kHalf, kHalf, "Arm_0");
    ExpectVector(skeleton->getCoreBone(0)->getTranslation(), 1, 2, 3, "Arm_0");
    ExpectQuaternion(skeleton->getCoreBone(1)->getRotation(), -0.6f, 0, 0, 0.8f, "Arm_1");
    ExpectVector(skeleton->getCoreBone(1)->getTranslation(), 5, 0, 0, "Arm_1");
    ExpectVector(skeleton->getCoreBone(2)->getTranslation(), 4, 0, 0, "Arm_2");
    ExpectQuaternion(skeleton->getCoreBone(3)->getRotation(), 0, 0, -kHalf, kHalf, "_0 keeps the arm's placement");
    ExpectVector(skeleton->getCoreBone(3)->getTranslation(), 1, 2, 3, "_0");
    ExpectVector(skeleton->getCoreBone(4)->getTranslation(), 6, 0, 0, "_1");

    // The bind pose undoes each bone's model-space transform, so the rest pose skins every vertex
    // onto itself.
    for (int i = 0; i < 5; ++i) {
        CalCoreBone* bone = skeleton->getCoreBone(i);
        CalQuaternion rotation = bone->getRotationBoneSpace();
        rotation *= bone->getRotationAbsolute();
        ExpectQuaternion(rotation, 0, 0, 0, rotation.w < 0 ? -1 : 1, bones[i].name);
        CalVector translation = bone->getTranslationBoneSpace();
        translation *= bone->getRotationAbsolute();
        translation += bone->getTranslationAbsolute();
        ExpectVector(translation, 0, 0, 0, bones[i].name);
    }

    // Bone numbers of influences count within their chain.
    ASSERT_EQ(manager.influences.size(), 4u);
    const InfluenceRecord& arm = manager.influences[2];
    EXPECT_EQ((std::vector<float>{float(arm.objectId), float(arm.vertexId), float(arm.boneId), arm.weight}),
              (std::vector<float>{7, 1, 2, 0.5f}));
    EXPECT_EQ(manager.influences[1].extra, 9);
    EXPECT_EQ(manager.influences[3].boneId, 4);

    // A file without Skeleton lists gives an empty skeleton.
    TextSkeleton empty = manager.ReadSkeletonFile(File("empty.raw", "# nothing\nBones 3\n"), &error);
    ASSERT_TRUE(empty.skeleton);
    EXPECT_TRUE(empty.skeleton->getVectorCoreBone().empty());
    EXPECT_EQ(empty.skeletonId, -1);
}

TEST_F(SkeletalText, FailedSkeletonWithdrawsItsInfluences) {
    const Refusal cases[] = {
        {"more bones than the count", "(Skeleton BonesCount 2 Influence 1 v 1 b 1 w 1 x 0 (Bones end end end))",
         "closes 3 bones; BonesCount is 2"},
        {"a chain past the work table",
         "(Skeleton BonesCount 17 Influence 1 v 1 b 1 w 1 x 0 (Bones " + Repeat("len 1 end ", 17) + "))",
         "more than 16 bones"},
        {"an object name too long",
         "(Skeleton Influence 1 v 1 b 1 w 1 x 0 SkeletonName " + std::string(128, 'n') + ")", "longer than 127"},
        {"a list for the name", "(Skeleton Influence 1 v 1 b 1 w 1 x 0 SkeletonName (worm))", "a list instead"},
        // An earlier good chain's influences go too: the whole reading failed.
        {"a bad second chain",
         "(Skeleton BonesCount 1 Influence 1 v 1 b 0 w 1 x 0 (Bones end))\n(Skeleton BonesCount 1 (Bones))",
         "closes 0 bones"},
    };
    manager.influences.push_back({5, 5, 5, 1, 0});
    for (const Refusal& c : cases) {
        const std::string path = File("bad.raw", c.text);
        ExpectRefused(c, path, !manager.ReadSkeletonFile(path, &error).skeleton);
        ASSERT_EQ(manager.influences.size(), 1u) << c.name;
    }
    // A keyword without its values raises Parcon's error; what was appended goes as well.
    const std::string path = File("short.raw", "(Skeleton Influence 1 v 1 b 1 w 1 x 0 Influence 2 v)");
    EXPECT_NE(FatalText([&] { manager.ReadSkeletonFile(path); }), kNoFatalError);
    EXPECT_EQ(manager.influences.size(), 1u);
    EXPECT_NE(FatalText([&] { manager.ReadSkeletonFile("data\\models\\missing.raw"); }).find("missing.raw"),
              std::string::npos);
}

TEST_F(SkeletalText, MeshSubmeshesTakeMaterialsFacesAndTheSkeletonsInfluences) {
    // Vertex 0 of object 7 has three records, vertex 1 none; a vertex without OryginalId matches -1.
    manager.influences = {{7, 0, 0, 1, 0}, {8, 0, 5, 1, 0}, {7, 0, 1, 1, 0}, {7, -1, 3, 0.5f, 0}, {7, 0, 2, 1, 0}};
    const std::string path = File("body.raw",
                                  "SubMeshCount 3\n"
                                  "(SubMesh id 7 VertexCount 3 FacesCount 4 TextureCoordinateCount 2 Material\n"
                                  "  TextureName skin.tga [twosided blendFunc src_alpha one_minus_src_alpha sort]\n"
                                  "  (vertex v 0 OryginalId 0 position 1 2 3 normal 0 1 0 uv 0.25 0.5 0.75 1)\n"
                                  "  (vertex v 1 OryginalId 1 position 4e1 -5.5 6x uv 1 1 0 0)\n"
                                  "  (vertex v 2 position 7 8 9)\n"
                                  "  (vertex v 3 position 1 1 1)\n"
                                  "  (face vertices 0 1 2)\n"
                                  "  (face vertices 0 1 3)\n"
                                  "  (face 2 1 0)\n"
                                  "  (face vertices 2 1 0))\n"
                                  // The name is followed by a keyword, which is taken as its options.
                                  "(SubMesh id 8 VertexCount 1 FacesCount 0 TextureCoordinateCount 0\n"
                                  "  TextureName cloth.tga twosided (vertex v 0 OryginalId 0))\n"
                                  "(SubMesh id 9 VertexCount 1 TextureName bark.tga (twosided)\n"
                                  "  (vertex v 0 position 1 1 1))\n");
    CoreModelRecord core("data\\models\\body.mdl");
    CalCoreMaterialPtr earlier(new CalCoreMaterial());
    ASSERT_EQ(core.AddCoreMaterial(earlier.get(), 0), 0);

    CalCoreMeshPtr mesh = manager.ReadMeshFile(path, core, &error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_TRUE(manager.influences.empty());
    ASSERT_EQ(mesh->getCoreSubmeshCount(), 3);

    CalCoreSubmesh* first = mesh->getCoreSubmesh(0);
    EXPECT_EQ(first->getLodCount(), 0);
    EXPECT_EQ(first->getCoreMaterialThreadId(), 1);  // the materials the model had before
    const std::vector<CalCoreSubmesh::Vertex>& vertices = first->getVectorVertex();
    ASSERT_EQ(vertices.size(), 3u);
    ExpectVector(vertices[0].position, 1, 2, 3, "vertex 0");
    ExpectVector(vertices[0].normal, 0, 1, 0, "vertex 0");
    ExpectVector(vertices[1].position, 40, -5.5f, 6, "numbers are their leading decimal");
    ExpectVector(vertices[2].position, 7, 8, 9, "vertex 2");
    EXPECT_EQ(vertices[0].collapseId, -1);
    auto influences = [](const CalCoreSubmesh::Vertex& v) {
        std::vector<std::pair<int, float>> out;
        for (const auto& i : v.vectorInfluence) out.push_back({i.boneId, i.weight});
        return out;
    };
    const float third = 1 / 3.0f;
    EXPECT_EQ(influences(vertices[0]), (std::vector<std::pair<int, float>>{{0, third}, {1, third}, {2, third}}));
    EXPECT_TRUE(vertices[1].vectorInfluence.empty());
    EXPECT_EQ(influences(vertices[2]), (std::vector<std::pair<int, float>>{{3, 0.5f}}));
    const auto& uv = first->getVectorVectorTextureCoordinate();
    EXPECT_EQ((std::vector<float>{uv[0][0].u, uv[0][0].v, uv[1][0].u, uv[1][0].v}),
              (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));

    // The face naming vertex 3 of 3 is refused but still takes its number; a face list without
    // "vertices" adds nothing.
    const std::vector<CalCoreSubmesh::Face>& faces = first->getVectorFace();
    ASSERT_EQ(faces.size(), 4u);
    auto corners = [](const CalCoreSubmesh::Face& f) {
        return std::vector<int>{f.vertexId[0], f.vertexId[1], f.vertexId[2]};
    };
    EXPECT_EQ(corners(faces[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(corners(faces[1]), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(corners(faces[2]), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(corners(faces[3]), (std::vector<int>{0, 0, 0}));

    // One grey material per texture name, its options in the map's word.
    ASSERT_EQ(core.MaterialCount(), 4);
    CalCoreMaterial* skin = core.Core()->getCoreMaterial(1);
    EXPECT_EQ(skin->getMapFilename(0), "skin.tga");
    EXPECT_EQ(skin->getAmbientColor().red, 128);
    EXPECT_EQ(skin->getDiffuseColor().alpha, 255);
    EXPECT_EQ(core.MapWord(1, 0)->flags, 0x80000000u | 0x40000000u | 5u << 20 | 6u << 16 | 2u);
    EXPECT_EQ(mesh->getCoreSubmesh(1)->getCoreMaterialThreadId(), 2);
    EXPECT_EQ(core.MapWord(2, 0)->flags, 0x00210000u);
    EXPECT_EQ(core.MapWord(3, 0)->flags, 0x00210002u);  // a parenthesised list's first word counts too
    // Each submesh takes the records of its own object.
    EXPECT_EQ(influences(mesh->getCoreSubmesh(1)->getVectorVertex()[0]), (std::vector<std::pair<int, float>>{{5, 1}}));
    // No TextureCoordinateCount: nothing reserved, so the vertex is refused.
    EXPECT_EQ(mesh->getCoreSubmesh(2)->getVertexCount(), 0);

    // The model takes the mesh, faces and all.
    ASSERT_EQ(core.AddCoreMesh(mesh.get(), path, &error), 0) << error;
    // Read again without a skeleton: the influences are gone.
    CalCoreMeshPtr again = manager.ReadMeshFile(path, core, &error);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->getCoreSubmesh(0)->getVectorVertex()[0].vectorInfluence.empty());
}

TEST_F(SkeletalText, MeshRefusesCountsAndNamesItCannotHold) {
    // Each text is the inside of one SubMesh list.
    const Refusal cases[] = {
        {"more vertices than items", "VertexCount 100 FacesCount 0 TextureCoordinateCount 1", "VertexCount 100"},
        {"negative faces", "VertexCount 1 FacesCount -1 TextureCoordinateCount 1", "FacesCount -1"},
        {"too many coordinate sets", "VertexCount 0 FacesCount 0 TextureCoordinateCount 9",
         "TextureCoordinateCount 9"},
        {"faces without vertices", "VertexCount 0 FacesCount 1 TextureCoordinateCount 1", "with no vertices"},
        {"a second reservation", "VertexCount 1 FacesCount 0 TextureCoordinateCount 1 TextureCoordinateCount 1",
         "given twice"},
        {"a texture name too long", "TextureName " + std::string(256, 't') + " []", "longer than 255"},
        {"a list for the texture name", "TextureName [twosided]", "a list instead"},
    };
    for (const Refusal& c : cases) {
        manager.influences = {{1, 0, 0, 1, 0}};
        const std::string path = File("bad_mesh.raw", "(SubMesh id 1 " + c.text + ")");
        CoreModelRecord core("m");
        ExpectRefused(c, path, !manager.ReadMeshFile(path, core, &error));
        EXPECT_EQ(manager.influences.size(), 1u) << c.name;
    }
}

// A still object of 4 bones, an arm of 3 animated over 2 frames, and a block whose BonesCount
// comes before its duration, so it counts as still and its track starts one bone later.
const char kThreeBlocks[] =
    "(Animation duration 0 BonesCount 4)\n"
    "(Animation duration 2.5 SkeletonName Arm SkeletonId 3 Frames 2 BonesCount 3\n"
    "  (Frame time 0 origin 1 2 3 QUATERNIONabsmatrix 0 0 0.70710678 0.70710678 QUATERNION 0 0 0 1 len 5 end\n"
    "    QUATERNION 0.6 0 0 0.8 len 4 end QUATERNION 0 0 0 1 end)\n"
    "  (Frame time 2.5 origin 0 0 0 QUATERNION 0 0 0 1 len 7 end\n"
    "    QUATERNION 0 0 0 1 len 4 end QUATERNION 0 0.6 0 0.8 end))\n"
    "(Animation BonesCount 1 duration 1 Frames 1 (Frame time 0.5 origin 9 9 9 end))\n";

TEST_F(SkeletalText, AnimationBlocksBecomeTracksOfConsecutiveBones) {
    const std::string path = File("wave.raw", kThreeBlocks);
    std::shared_ptr<CoreAnimationRecord> record = manager.ReadAnimationFile(path, &error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->fileName, path);
    EXPECT_FLOAT_EQ(record->Duration(), 1);  // the last animated block's
    std::vector<CalCoreTrack*> tracks(record->Animation()->getListCoreTrack().begin(),
                                      record->Animation()->getListCoreTrack().end());
    ASSERT_EQ(tracks.size(), 4u);
    std::vector<int> bones;
    for (CalCoreTrack* t : tracks) bones.push_back(t->getCoreBoneId());
    EXPECT_EQ(bones, (std::vector<int>{4, 5, 6, 8}));

    ASSERT_EQ(tracks[0]->getCoreKeyframeCount(), 2);
    CalCoreKeyframe* first = tracks[0]->getCoreKeyframe(0);
    EXPECT_EQ(first->getTime(), 0);
    ExpectQuaternion(first->getRotation(), 0, 0, -kHalf, kHalf, "bone 4, frame 0");
    ExpectVector(first->getTranslation(), 1, 2, 3, "bone 4, frame 0");
    // Frames start from defaults: no absolute rotation in frame 1.
    ExpectQuaternion(tracks[0]->getCoreKeyframe(1)->getRotation(), 0, 0, 0, 1, "bone 4, frame 1");
    EXPECT_EQ(tracks[0]->getCoreKeyframe(1)->getTime(), 2.5f);
    ExpectQuaternion(tracks[1]->getCoreKeyframe(0)->getRotation(), -0.6f, 0, 0, 0.8f, "bone 5");
    ExpectVector(tracks[1]->getCoreKeyframe(0)->getTranslation(), 5, 0, 0, "bone 5, frame 0");
    ExpectVector(tracks[1]->getCoreKeyframe(1)->getTranslation(), 7, 0, 0, "bone 5, frame 1");
    ExpectQuaternion(tracks[2]->getCoreKeyframe(1)->getRotation(), 0, -0.6f, 0, 0.8f, "bone 6, frame 1");
    ExpectVector(tracks[3]->getCoreKeyframe(0)->getTranslation(), 9, 9, 9, "bone 8");
}

TEST_F(SkeletalText, AnimationRefusesFramesAndBonesOutsideItsCounts) {
    const Refusal cases[] = {
        {"no frames", "(Animation duration 1 Frames 0)", "Frames 0 is below 1"},
        {"a frame before the count", "(Animation duration 1 BonesCount 1 (Frame end) Frames 1)", "before"},
        {"more frames than the count", "(Animation duration 1 Frames 1 BonesCount 1 (Frame end) (Frame end))",
         "more Frame lists than its Frames 1"},
        {"fewer frames than the count", "(Animation duration 1 Frames 3 BonesCount 1 (Frame end))",
         "has 1 Frame lists; Frames is 3"},
        {"a frame with other bones", "(Animation duration 1 Frames 1 BonesCount 2 (Frame end))",
         "closes 1 bones; BonesCount is 2"},
        {"a frame past the work table",
         "(Animation duration 1 Frames 1 BonesCount 16 (Frame " + Repeat("end ", 17) + "))", "more than 16 bones"},
        {"a count past the work table", "(Animation BonesCount 17)", "BonesCount 17"},
        {"a second Frames", "(Animation duration 1 Frames 1 Frames 1)", "Frames twice"},
    };
    for (const Refusal& c : cases) {
        const std::string path = File("bad.raw", c.text);
        ExpectRefused(c, path, !manager.ReadAnimationFile(path, &error));
    }
}

TEST_F(SkeletalText, CacheSharesAnimationsByExactPath) {
    CoreModelRecord core("m");
    const std::string wave = File("wave.raw", kThreeBlocks);
    std::shared_ptr<CoreAnimationRecord> first = manager.GetAnimation(wave, core, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->useCount, 2);
    EXPECT_EQ(manager.GetAnimation(wave, core), first);
    EXPECT_EQ(first->useCount, 3);

    // Another spelling is another entry (callers lower-case paths); the list stays sorted.
    const std::string upper = "DATA\\models\\wave.raw";
    std::shared_ptr<CoreAnimationRecord> second = manager.GetAnimation(upper, core, &error);
    ASSERT_TRUE(second) << error;
    EXPECT_NE(second, first);
    // Library files go to the library's loader, which takes the model's skeleton when it has one.
    data.Write("data\\models\\bend.caf", [] {
        std::vector<uint8_t> bytes = skeletal_fixture::AnimationBytes(3, 1.5f);
        return std::string(bytes.begin(), bytes.end());
    }());
    std::shared_ptr<CoreAnimationRecord> library = manager.GetAnimation("data\\models\\bend.caf", core, &error);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->useCount, 2);
    EXPECT_FLOAT_EQ(library->Duration(), 1.5f);
    std::vector<std::string> names;
    for (const auto& a : manager.animations) names.push_back(a->fileName);
    EXPECT_EQ(names, (std::vector<std::string>{upper, "data\\models\\bend.caf", wave}));

    // Only an extension of exactly "raw" is a text file: "RAW" goes to the library's loader, which
    // refuses text; a missing library file cannot be opened. Failures cache nothing.
    const std::string capitals = File("idle.RAW", kThreeBlocks);
    EXPECT_EQ(FatalText([&] { manager.GetAnimation(capitals, core); }),
              "Cal3d parser skeleton: " + capitals + " load error.");
    EXPECT_EQ(FatalText([&] { manager.GetAnimation("data\\models\\gone.caf", core); }),
              "Cal3d file: data\\models\\gone.caf load error.");
    const std::string bad = File("bad.raw", "(Animation duration 1 Frames 0)");
    EXPECT_FALSE(manager.GetAnimation(bad, core, &error));
    EXPECT_NE(error.find("Frames 0"), std::string::npos);
    EXPECT_EQ(manager.animations.size(), 3u);
}

TEST_F(SkeletalText, PurgeFreesAnimationsThatNoModelUses) {
    const std::string a = File("a.raw", kThreeBlocks), b = File("b.raw", kThreeBlocks), c = File("c.raw", kThreeBlocks);
    std::weak_ptr<CoreAnimationRecord> dropped;
    CoreModelRecord second("second");
    {
        CoreModelRecord first("first");
        first.AddAnimation(manager.GetAnimation(a, first));
        first.AddAnimation(manager.GetAnimation(b, first));
        second.AddAnimation(manager.GetAnimation(b, second));
        first.AddAnimation(manager.GetAnimation(c, first));
        dropped = manager.animations[0];
        manager.Update();  // the first frame's purge: every animation is in use
        EXPECT_FALSE(manager.purgePending);
        EXPECT_EQ(manager.animations.size(), 3u);
    }
    // A model that is gone gives its uses back.
    std::vector<int> counts;
    for (const auto& animation : manager.animations) counts.push_back(animation->useCount);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
    manager.Update();  // the purge waits for a model to be unloaded
    EXPECT_EQ(manager.animations.size(), 3u);
    manager.purgePending = true;
    manager.Update();
    ASSERT_EQ(manager.animations.size(), 1u);
    EXPECT_EQ(manager.animations[0]->fileName, b);
    EXPECT_TRUE(dropped.expired());
    EXPECT_FALSE(manager.purgePending);
}

// The demo worm end to end: its three files make a model whose rest pose leaves every vertex where
// the mesh put it, and whose idle animation sways the head.
TEST_F(SkeletalText, DemoWormPosesAndSways) {
    const std::string skeletonPath = File("worm_skeleton.raw", MakeWormSkeleton());
    const std::string meshPath = File("worm_mesh.raw", MakeWormMesh());
    const std::string idlePath = File("worm_idle.raw", MakeWormIdle());
    CoreModelRecord core("data\\models\\worm.mdl");
    TextSkeleton skeleton = manager.ReadSkeletonFile(skeletonPath, &error);
    ASSERT_TRUE(skeleton.skeleton) << error;
    ASSERT_TRUE(core.SetCoreSkeleton(skeleton.skeleton.get(), skeletonPath, &error)) << error;
    CalCoreMeshPtr mesh = manager.ReadMeshFile(meshPath, core, &error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(core.AddCoreMesh(mesh.get(), meshPath, &error), 0) << error;
    ASSERT_EQ(core.AddAnimation(manager.GetAnimation(idlePath, core, &error)), 0) << error;

    LibraryModel model;
    ASSERT_TRUE(model.Create(core, &error)) << error;
    ASSERT_TRUE(model.AttachMesh(0));
    model.Update(0);
    LibraryRenderer& renderer = model.Renderer();
    auto skinned = [&] {
        EXPECT_TRUE(renderer.BeginRendering());
        EXPECT_TRUE(renderer.SelectMeshSubmesh(0, 0));
        std::vector<SharedVertex> vertices(static_cast<size_t>(renderer.VertexCount()));
        renderer.GetVerticesNormalsAndTexCoords(vertices.data(), 0xFFFFFFFFu);
        renderer.EndRendering();
        return vertices;
    };
    const std::vector<CalCoreSubmesh::Vertex>& rest = mesh->getCoreSubmesh(0)->getVectorVertex();
    std::vector<SharedVertex> posed = skinned();
    ASSERT_EQ(posed.size(), rest.size());
    for (size_t v = 0; v < rest.size(); ++v) {
        ASSERT_FALSE(rest[v].vectorInfluence.empty()) << v;
        EXPECT_NEAR(posed[v].x, rest[v].position.x, 1e-3f) << v;
        EXPECT_NEAR(posed[v].y, rest[v].position.y, 1e-3f) << v;
        EXPECT_NEAR(posed[v].z, rest[v].position.z, 1e-3f) << v;
    }

    // Halfway, the wave has swung the middle bone and with it the head sideways, keeping it level.
    ASSERT_TRUE(model.Mixer()->ExecuteAction(0, 0, 0, 0, 1, SingleTrackMixer::kForever));
    model.Update(1.0f);
    const SharedVertex head = skinned().back();
    EXPECT_GT(std::abs(head.z), 2.0f);
    EXPECT_NEAR(head.y, rest.back().position.y, 1e-3f);
}

// Numbers are the float nearest their decimal text, whichever way the reader converts them:
// digits and powers of ten at the edge of what a float holds exactly, signs, exponents, and the
// texts that are only partly a number.
TEST(SkeletalTextNumbers, DecimalsAreTheNearestFloat) {
    const char* const digitTexts[] = {"0",        "1",        "7",        "988771",   "9999999",  "16777215",
                                      "16777216", "16777217", "33554431", "33554433", "100000001", "4294967297",
                                      "0000012",  "131134",   "2147483648"};
    int checked = 0;
    for (const char* digits : digitTexts) {
        const std::string d = digits;
        for (size_t point = 0; point <= d.size(); ++point) {
            for (int exponent = -14; exponent <= 14; exponent += 1) {
                for (const char* sign : {"", "-", "+"}) {
                    std::string text = sign + d.substr(0, point) + (point < d.size() ? "." + d.substr(point) : "");
                    if (exponent != 0) text += (exponent % 2 ? "e" : "E") + std::to_string(exponent);
                    const std::string plain = text[0] == '+' ? text.substr(1) : text;
                    float expected = 0;
                    std::from_chars(plain.data(), plain.data() + plain.size(), expected);
                    EXPECT_EQ(std::bit_cast<uint32_t>(ParseDecimal(text.c_str())), std::bit_cast<uint32_t>(expected))
                        << text;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 9000);
    const struct {
        const char* text;
        float value;
    } partial[] = {{"1.e5", 1e5f}, {"-.5", -0.5f}, {"2.5e", 2.5f}, {"3e+", 3.0f}, {"12abc", 12.0f},
                   {".", 0.0f},    {"-", 0.0f},    {"inf", 0.0f}, {"0x10", 0.0f}, {"1e400", HUGE_VALF}};
    for (const auto& p : partial) EXPECT_EQ(ParseDecimal(p.text), p.value) << p.text;
    EXPECT_TRUE(std::signbit(ParseDecimal("-0")));
}

}  // namespace
