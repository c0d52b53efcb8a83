// Reading the skeletal-animation library's files from memory, the side tables kept beside its core
// model, and reading skinned vertices for drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "models/skeletal/bone_math.h"
#include "models/skeletal/cal_file_check.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/library_model.h"
#include "models/skeletal/single_track_mixer.h"
#include "models/skeletal_fixture.h"

using namespace skeletal_fixture;

namespace {

// Little-endian fields for hand-made files.
struct FileBytes {
    std::vector<uint8_t> bytes;
    // Puts the four signature characters, without the string's terminating zero, and then the
    // version, so a file's own fields start at byte 8.
    FileBytes& Tag(const char* magic) {
        bytes.insert(bytes.end(), magic, magic + 4);
        return Int(1100);
    }
    FileBytes& Int(int32_t v) {
        // The bytes are copied as they lie in memory, so the result is little-endian only on a
        // little-endian host.
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
        return *this;
    }
    FileBytes& Float(float f) {
        int32_t v;
        // Copies the bit pattern instead of converting the number: 1.0f must arrive as 0x3F800000,
        // not as the integer 1.
        std::memcpy(&v, &f, 4);
        return Int(v);
    }
    FileBytes& Floats(int n, float f = 0) {
        for (int i = 0; i < n; ++i) Float(f);
        return *this;
    }
    FileBytes& Name(const std::string& s) {
        // The stored length counts the terminating zero: "a" becomes the length 2, the letter and
        // a zero byte.
        Int(static_cast<int32_t>(s.size()) + 1);
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    // Translation, rotation, bind translation, bind rotation.
    FileBytes& RestPose() { return Floats(3).Floats(3).Float(1).Floats(3).Floats(3).Float(1); }
    // A vertex with no texture coordinates and the given influences.
    FileBytes& Vertex(std::vector<int32_t> bones) {
        Floats(6).Int(-1).Int(0).Int(static_cast<int32_t>(bones.size()));
        for (int32_t b : bones) Int(b).Float(1);
        return *this;
    }
};

// Returns the reason for a refusal, and an empty string for an accepted file. A refusal that gave
// no reason would therefore look like acceptance, which is why the truncation test calls
// CheckCalFile directly.
std::string CheckReason(CalFileKind kind, const std::vector<uint8_t>& bytes) {
    std::string reason;
    return CheckCalFile(kind, bytes.data(), bytes.size(), &reason) ? "" : reason;
}

// A three-bone model read from the library's own files.
struct LoadedModel {
    CoreModelRecord core{"data\\models\\arm.mdl"};
    int meshId = -1;
    int materialId = -1;
    // Held beside the core model and not added to it. A test that plays the animation must first
    // pass it to AddAnimation.
    std::shared_ptr<CoreAnimationRecord> animation;
    std::string error;

    // Uses EXPECT because gtest's ASSERT macros return from the function, which a constructor does
    // not allow. The mesh and material ids are only stored here; a test that depends on them
    // checks them itself.
    LoadedModel() {
        EXPECT_TRUE(core.LoadCoreSkeleton(SkeletonBytes(3), "data\\models\\arm.csf", &error)) << error;
        meshId = core.LoadCoreMesh(MeshBytes(3), "data\\models\\arm.cmf", &error);
        materialId = core.LoadCoreMaterial(MaterialBytes({"skin.tga", "glow.tga"}), "data\\models\\arm.crf", &error);
        animation = core.LoadCoreAnimation(AnimationBytes(3, 2.0f), "data\\models\\wave.caf", &error);
        EXPECT_TRUE(animation) << error;
    }
};

}  // namespace

TEST(CoreModelRecord, ReadsTheLibraryFormatsFromBuffers) {
    LoadedModel m;
    ASSERT_EQ(m.meshId, 0) << m.error;
    ASSERT_EQ(m.materialId, 0) << m.error;
    CalCoreModel* core = m.core.Core();
    ASSERT_EQ(core->getCoreSkeleton()->getVectorCoreBone().size(), 3u);
    EXPECT_EQ(core->getCoreSkeleton()->getCoreBone(2)->getName(), "bone_2");
    EXPECT_EQ(m.core.skeletonFileName, "data\\models\\arm.csf");
    EXPECT_EQ(core->getCoreMaterial(0)->getMapFilename(1), "glow.tga");
    EXPECT_FLOAT_EQ(m.animation->Duration(), 2.0f);
    EXPECT_EQ(m.animation->fileName, "data\\models\\wave.caf");
    // Two tracks for three bones: an animation need not have a track for every bone of its
    // skeleton.
    EXPECT_EQ(m.animation->Animation()->getTrackCount(), 2u);

    // 16-bit copies of the faces, and a typed word per map (empty for the library's own materials).
    CalCoreSubmesh* submesh = core->getCoreMesh(0)->getCoreSubmesh(0);
    const std::vector<uint16_t>* faces = m.core.Faces(submesh);
    ASSERT_TRUE(faces);
    ASSERT_EQ(faces->size(), submesh->getVectorFace().size() * 3);
    // The flat list holds three corners per face, so entry i belongs to face i / 3, corner i % 3.
    // Entry 4, for example, is corner 1 of face 1.
    for (size_t i = 0; i < faces->size(); ++i) EXPECT_EQ((*faces)[i], submesh->getVectorFace()[i / 3].vertexId[i % 3]);
    ASSERT_TRUE(m.core.MapWord(0, 1));
    EXPECT_EQ(m.core.MapWord(0, 1)->flags, 0u);
    // Material 0 has maps 0 and 1 and is still the only material, so map 2 and material 1 are both
    // out of range. Each must answer null instead of a word.
    EXPECT_EQ(m.core.MapWord(0, 2), nullptr);
    EXPECT_EQ(m.core.MapWord(1, 0), nullptr);

    CalCoreMaterialPtr own(new CalCoreMaterial());
    own->reserve(1);
    own->setMap(0, {"cloth.tga", nullptr});
    // The loaded material took id 0, so this one gets 1. The word passed along is kept outside the
    // library's material and comes back as the flags of its map.
    EXPECT_EQ(m.core.AddCoreMaterial(own.get(), 0x80560002u), 1);
    EXPECT_EQ(m.core.MapWord(1, 0)->flags, 0x80560002u);
}

// The library reads past a short buffer and reserves memory from counts it never read; every cut of
// a good file must be refused before it gets there.
TEST(CalFileCheck, RefusesEveryTruncatedFile) {
    struct File {
        CalFileKind kind;
        std::vector<uint8_t> bytes;
    } files[] = {
        {CalFileKind::Skeleton, SkeletonBytes(3)},
        {CalFileKind::Mesh, MeshBytes(3, 2)},
        {CalFileKind::Material, MaterialBytes({"skin.tga"})},
        {CalFileKind::Animation, AnimationBytes(3, 1.0f)},
    };
    for (const File& f : files) {
        // The whole file has to pass first; otherwise the refusals below could come from a bad
        // fixture and would say nothing about the cuts.
        ASSERT_EQ(CheckReason(f.kind, f.bytes), "") << CalFileKindName(f.kind);
        // Begins at size 0, so an empty file is covered too. Only the size passed on shrinks while
        // the buffer stays whole: a checker that read past its size would find good bytes there
        // and accept the cut.
        for (size_t size = 0; size < f.bytes.size(); ++size) {
            std::string reason;
            EXPECT_FALSE(CheckCalFile(f.kind, f.bytes.data(), size, &reason))
                << CalFileKindName(f.kind) << " cut at " << size;
            EXPECT_FALSE(reason.empty());
        }
    }
    CoreModelRecord core("m");
    std::vector<uint8_t> cut = MeshBytes(2);
    // Twelve bytes keep the signature, the version and the submesh count, so the header is sound
    // and the submesh it promises is absent.
    cut.resize(12);
    std::string error;
    EXPECT_EQ(core.LoadCoreMesh(cut, "data\\models\\short.cmf", &error), -1);
    EXPECT_NE(error.find("mesh \"data\\models\\short.cmf\""), std::string::npos) << error;
    EXPECT_EQ(core.Core()->getCoreMeshCount(), 0);
}

TEST(CalFileCheck, RefusesCountsAndIndicesTheLibraryWouldTrust) {
    // Bone 0 is the root and lists one child; bone 1 has the given parent and no children. The two
    // links agree only for (0, 1), and the cases below break one of them at a time or both.
    auto skeleton = [](int32_t parent, int32_t child) {
        FileBytes f;
        f.Tag("CSF").Int(2).Name("a").RestPose().Int(-1).Int(1).Int(child).Name("b").RestPose().Int(parent).Int(0);
        return f.bytes;
    };
    // One submesh of two vertices (one texture set count given) and one face.
    auto mesh = [](int32_t sets, int32_t influenceBone, int32_t corner) {
        FileBytes f;
        // After the submesh count come the material, vertex, face, level-of-detail, spring and
        // coordinate set counts or ids, in the library's order.
        f.Tag("CMF").Int(1).Int(0).Int(2).Int(1).Int(0).Int(0).Int(sets);
        for (int v = 0; v < 2; ++v) {
            // Writes two floats for each declared set, so with 9 sets the data really is there and
            // the refusal must come from the limit on sets, not from a short file. A negative
            // count writes none.
            f.Floats(6).Int(-1).Int(0).Floats(2 * (sets > 0 ? sets : 0)).Int(1).Int(influenceBone).Float(1);
        }
        // The face's corners are 0, 1 and the given one. With two vertices, 1 is the last valid
        // corner and 2 the first invalid one.
        f.Int(0).Int(1).Int(corner);
        return f.bytes;
    };
    auto animation = [](float duration, int32_t keyCount, int32_t bone) {
        FileBytes f;
        f.Tag("CAF").Float(duration).Int(1).Int(bone).Int(keyCount);
        // One key is its time, a translation and a rotation: eight floats. The case without key
        // frames leaves room for exactly one such key, so that the count of 0 is refused and not a
        // missing tail.
        for (int k = 0; k < keyCount; ++k) f.Float(0).Floats(3).Floats(3).Float(1);
        return f.bytes;
    };
    // The name's three bytes are all present and match its length, but the last of them is not
    // zero. This separates a missing terminator from a truncated name.
    std::vector<uint8_t> unterminated = FileBytes().Tag("CRF").Floats(4).Int(1).Int(3).bytes;
    unterminated.insert(unterminated.end(), {'a', 'b', 'c'});
    std::vector<uint8_t> newer = skeleton(0, 1);
    // Byte 4 is the low byte of the version, right after the signature: 1100 is 0x044C, so 0x4D
    // there makes 0x044D.
    newer[4] = 0x4D;  // version 1101

    struct Case {
        const char* name;
        CalFileKind kind;
        std::vector<uint8_t> bytes;
        // Only a part of the message is compared, and the part also fixes which check reports
        // first. In skeleton(1, 1) bone 1 is listed by bone 0 but names itself as parent, and the
        // expected reason is the ancestor loop, not the mismatched child. In the case of sets
        // without vertices no vertex bytes are needed, so a size check alone could not catch the
        // huge count.
        const char* reason;  // empty: accepted
    } cases[] = {
        {"good skeleton", CalFileKind::Skeleton, skeleton(0, 1), ""},
        {"child out of range", CalFileKind::Skeleton, skeleton(0, 2), "names child 2 of 2 bones"},
        {"parent out of range", CalFileKind::Skeleton, skeleton(5, 1), "names parent 5 of 2 bones"},
        {"child whose parent is another bone", CalFileKind::Skeleton, skeleton(-1, 1), "whose parent is -1"},
        {"bone its own parent", CalFileKind::Skeleton, skeleton(1, 1), "bone 1 is its own ancestor"},
        {"no bones", CalFileKind::Skeleton, FileBytes().Tag("CSF").Int(0).bytes, "no bones"},
        {"bone count beyond the file", CalFileKind::Skeleton, FileBytes().Tag("CSF").Int(1 << 30).bytes,
         "does not fit"},
        {"newer version", CalFileKind::Skeleton, newer, "version 1101"},
        {"wrong signature", CalFileKind::Mesh, skeleton(0, 1), "signature"},
        {"good mesh", CalFileKind::Mesh, mesh(1, 0, 1), ""},
        {"face corner beyond the vertices", CalFileKind::Mesh, mesh(1, 0, 2), "names vertex 2 of 2"},
        {"negative influence bone", CalFileKind::Mesh, mesh(0, -1, 1), "names bone -1"},
        {"too many coordinate sets", CalFileKind::Mesh, mesh(9, 0, 1), "9 texture coordinate sets"},
        {"vertex count beyond the file", CalFileKind::Mesh,
         FileBytes().Tag("CMF").Int(1).Int(0).Int(1 << 28).Int(0).Int(0).Int(0).Int(1).bytes, "needs more bytes"},
        {"sets without vertices", CalFileKind::Mesh,
         FileBytes().Tag("CMF").Int(1).Int(0).Int(0).Int(0).Int(0).Int(0).Int(1 << 30).bytes,
         "texture coordinate sets"},
        {"unterminated map name", CalFileKind::Material, unterminated, "not terminated"},
        {"good animation", CalFileKind::Animation, animation(1, 1, 0), ""},
        {"zero duration", CalFileKind::Animation, animation(0, 1, 0), "duration"},
        {"no key frames", CalFileKind::Animation, FileBytes().Tag("CAF").Float(1).Int(1).Int(0).Int(0).Floats(8).bytes,
         "no key frames"},
        {"negative bone", CalFileKind::Animation, animation(1, 1, -3), "names bone -3"},
    };
    for (const Case& c : cases) {
        const std::string reason = CheckReason(c.kind, c.bytes);
        // Acceptance needs its own branch: searching for an empty string succeeds in any text, so
        // a good file that was refused would pass the test below.
        if (*c.reason == 0) {
            EXPECT_EQ(reason, "") << c.name;
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        }
    }
}

TEST(CoreModelRecord, ModelIsMadeOnlyWhenMeshesAndAnimationsFitTheSkeleton) {
    std::string error;
    LibraryModel model;
    {
        CoreModelRecord core("data\\models\\bare.mdl");
        EXPECT_FALSE(model.Create(core, &error));
        EXPECT_NE(error.find("has no skeleton"), std::string::npos) << error;
    }
    {
        // A mesh made for four bones on a skeleton of two.
        CoreModelRecord core("m");
        ASSERT_TRUE(core.LoadCoreSkeleton(SkeletonBytes(2), "two.csf", &error));
        // The mesh is accepted although it does not fit the skeleton; the two are compared only
        // when a model is created. Bones 0 and 1 exist, so bone 2 is the first one reported.
        ASSERT_EQ(core.LoadCoreMesh(MeshBytes(4), "four.cmf", &error), 0);
        EXPECT_FALSE(model.Create(core, &error));
        EXPECT_NE(error.find("mesh \"four.cmf\" names bone 2; skeleton \"two.csf\" has 2 bones"), std::string::npos)
            << error;
        EXPECT_FALSE(model.IsCreated());
    }
    {
        CoreModelRecord core("m");
        ASSERT_TRUE(core.LoadCoreSkeleton(SkeletonBytes(2), "two.csf", &error));
        core.AddAnimation(core.LoadCoreAnimation(AnimationBytes(4, 1.0f), "four.caf", &error));
        EXPECT_FALSE(model.Create(core, &error));
        EXPECT_NE(error.find("animation \"four.caf\" has a track for bone 2"), std::string::npos) << error;
        // A fitting skeleton makes the same core model usable.
        ASSERT_TRUE(core.LoadCoreSkeleton(SkeletonBytes(4), "four.csf", &error));
        EXPECT_TRUE(model.Create(core, &error)) << error;
        // A mesh added later is not skinned with bones the skeleton lacks.
        ASSERT_EQ(core.LoadCoreMesh(MeshBytes(6), "six.cmf", &error), 0);
        EXPECT_FALSE(model.AttachMesh(0));
        // The model is declared outside this block and would otherwise outlive the core model it
        // was made from.
        model.Destroy();
    }
}

TEST(CoreModelRecord, RefusesTextReaderObjectsItCannotUse) {
    CoreModelRecord core("m");
    std::string error;
    CalCoreSkeleton* looped = MakeChainSkeleton(3);
    looped->getCoreBone(2)->addChildId(0);  // bone 0 is a root, not bone 2's child
    EXPECT_FALSE(core.SetCoreSkeleton(looped, "loop.raw", &error));
    EXPECT_NE(error.find("skeleton \"loop.raw\": bone 2 names child 0"), std::string::npos) << error;

    CalCoreSkeleton* circle = MakeChainSkeleton(3);
    // The child lists still form a plain chain, so only following the parents reveals the loop. A
    // walk that waited for a root would never end here.
    circle->getCoreBone(0)->setParentId(2);  // 0 -> 2 -> 1 -> 0
    EXPECT_FALSE(core.SetCoreSkeleton(circle, "circle.raw", &error));
    EXPECT_NE(error.find("skeleton \"circle.raw\": bone 0 has a parent outside the skeleton or is its own ancestor"),
              std::string::npos)
        << error;

    CalCoreMesh* badFace = MakeChainMesh(2);
    CalCoreSubmesh::Face face;
    face.vertexId[0] = 0;
    face.vertexId[1] = 1;
    face.vertexId[2] = 4;
    // Replaces the second face and leaves the first one good, so the check has to look beyond face
    // 0. The mesh has vertices 0 to 3, which makes 4 the first index past the end.
    badFace->getCoreSubmesh(0)->setFace(1, face);
    EXPECT_EQ(core.AddCoreMesh(badFace, "face.raw", &error), -1);
    EXPECT_NE(error.find("mesh \"face.raw\": a face of submesh 0 names vertex 4 of 4"), std::string::npos) << error;

    // 16-bit indices reach 65536 vertices.
    CalCoreMesh* big = new CalCoreMesh();
    CalCoreSubmesh* submesh = new CalCoreSubmesh();
    // One vertex more than the limit and no faces at all, so the count itself is refused even
    // though no index is out of range.
    submesh->reserve(65537, 0, 0, 0);
    big->addCoreSubmesh(submesh);
    EXPECT_EQ(core.AddCoreMesh(big, "big.raw", &error), -1);
    EXPECT_NE(error.find("65537 vertices (at most 65536)"), std::string::npos) << error;
    EXPECT_EQ(core.Core()->getCoreMeshCount(), 0);
    EXPECT_EQ(core.Core()->getCoreSkeleton(), nullptr);
}

// Cached animations outlive the models that share them; each model gives its use back.
TEST(CoreAnimationRecord, CoreModelsGiveTheirUseBack) {
    std::shared_ptr<CoreAnimationRecord> shared = MakeBendAnimation(3, 1.0f);
    shared->useCount = 2;  // as the cache sets it when it loads the animation
    {
        CoreModelRecord first("a");
        EXPECT_EQ(first.AddAnimation(shared), 0);
        {
            CoreModelRecord second("b");
            // Takes id 0 in the second core model, so the shared animation gets 1 there and 0 in
            // the first: ids belong to a core model, not to the animation.
            second.AddAnimation(MakeBendAnimation(3, 1.0f));
            EXPECT_EQ(second.AddAnimation(shared), 1);
            // AddAnimation does not count a use; whoever shares the animation does. From 2 this
            // makes 3, the end of the second core model brings it back to 2 and the end of the
            // first to 1.
            shared->useCount += 1;
            EXPECT_EQ(second.Core()->getCoreAnimation(1), shared->Animation());
        }
        EXPECT_EQ(shared->useCount, 2);
    }
    EXPECT_EQ(shared->useCount, 1);
    EXPECT_EQ(shared->Animation()->getTrackCount(), 2u);
}

TEST(LibraryRenderer, SkinnedVerticesInTheSharedLayout) {
    LoadedModel m;
    std::string error;
    m.core.AddAnimation(m.animation);
    LibraryModel model;
    ASSERT_TRUE(model.Create(m.core, &error)) << error;
    ASSERT_TRUE(model.AttachMesh(0));
    // Without a running action the update would leave the arm in its rest pose, and the check on
    // the bent tip below would fail.
    ASSERT_TRUE(model.Mixer()->ExecuteAction(0, 0, 0, 0, 1, SingleTrackMixer::kForever));
    ASSERT_TRUE(model.Update(0.7f));

    LibraryRenderer& renderer = model.Renderer();
    ASSERT_TRUE(renderer.BeginRendering());
    EXPECT_EQ(renderer.MeshCount(), 1);
    EXPECT_EQ(renderer.SubmeshCount(0), 1);
    // A failed selection leaves no submesh selected, so the face pointer is null until a valid one
    // is chosen.
    EXPECT_FALSE(renderer.SelectMeshSubmesh(0, 1));
    EXPECT_EQ(renderer.GetFacesRaw(), nullptr);
    ASSERT_TRUE(renderer.SelectMeshSubmesh(0, 0));
    ASSERT_EQ(renderer.VertexCount(), 6);
    std::vector<SharedVertex> ours(6);
    ASSERT_EQ(renderer.GetVerticesNormalsAndTexCoords(ours.data(), 0x80FF2010u), 6);
    // The library's own packing: position, normal, one coordinate pair.
    std::vector<float> library(6 * 8);
    // Reads the library's renderer directly and relies on the submesh selected through the wrapper
    // above, so it has to stay between that selection and EndRendering.
    ASSERT_EQ(model.Model()->getRenderer()->getVerticesNormalsAndTexCoords(library.data(), 1), 6);
    for (int v = 0; v < 6; ++v) {
        const float* l = &library[static_cast<size_t>(v) * 8];
        const SharedVertex& o = ours[static_cast<size_t>(v)];
        // Compared exactly, without a tolerance, because both sides should carry the library's own
        // skinning results. The colour is checked apart, as the library's packing has none.
        EXPECT_EQ(std::vector<float>({o.x, o.y, o.z, o.nx, o.ny, o.nz, o.u, o.v}), std::vector<float>(l, l + 8)) << v;
        EXPECT_EQ(o.colour, 0x80FF2010u);
    }
    // The bent pose moved the tip away from its rest place (2, 0, 0).
    EXPECT_GT(std::abs(ours[4].y), 0.1f);
    ASSERT_EQ(renderer.FaceCount(), 4);
    // Each bone has two vertices, and each pair of neighbouring bones is joined by two triangles:
    // three bones give four faces, or twelve indices.
    EXPECT_EQ(std::vector<uint16_t>(renderer.GetFacesRaw(), renderer.GetFacesRaw() + 12),
              (std::vector<uint16_t>{0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5}));
    EXPECT_EQ(renderer.MapWord(0), nullptr);  // no material set chosen yet
    renderer.EndRendering();
}

TEST(LibraryRenderer, SubmeshWithoutCoordinatesKeepsTheLayoutAndItsMaterialWord) {
    CoreModelRecord core("m");
    std::string error;
    ASSERT_TRUE(core.SetCoreSkeleton(MakeChainSkeleton(2), "s.raw", &error));
    ASSERT_EQ(core.AddCoreMesh(MakeChainMesh(2, 0), "bare.raw", &error), 0);
    CalCoreMaterial* material = new CalCoreMaterial();
    material->reserve(1);
    material->setMap(0, {"skin.tga", nullptr});
    ASSERT_EQ(core.AddCoreMaterial(material, 0x80220000u), 0);
    // The thread must exist before a material can be entered in it. The next call then maps thread
    // 0 and set 0 to material 0.
    core.Core()->createCoreMaterialThread(0);
    core.Core()->setCoreMaterialId(0, 0, 0);

    LibraryModel model;
    ASSERT_TRUE(model.Create(core, &error)) << error;
    ASSERT_TRUE(model.AttachMesh(0));
    // Comes after AttachMesh because the library hands the set to the meshes attached at that
    // moment. Without it the map word would be null, as in the test above.
    model.SetMaterialSet(0);
    // No time passes, so the vertices keep their rest places and can be compared with whole
    // numbers.
    EXPECT_TRUE(model.Update(0));
    LibraryRenderer& renderer = model.Renderer();
    ASSERT_TRUE(renderer.BeginRendering());
    ASSERT_TRUE(renderer.SelectMeshSubmesh(0, 0));
    std::vector<SharedVertex> ours(4);
    ASSERT_EQ(renderer.GetVerticesNormalsAndTexCoords(ours.data(), 0xFFFFFFFFu), 4);
    EXPECT_EQ(ours[3].x, 1.0f);
    EXPECT_EQ(ours[3].y, 1.0f);
    EXPECT_EQ(ours[3].nz, 1.0f);
    EXPECT_EQ(ours[3].u, 0.0f);
    EXPECT_EQ(ours[3].v, 0.0f);
    ASSERT_TRUE(renderer.MapWord(0));
    EXPECT_EQ(renderer.MapWord(0)->flags, 0x80220000u);
    renderer.EndRendering();
}

TEST(LibraryModel, UnmadeOrDestroyedModelAnswersNothing) {
    LibraryModel model;
    // Destroy is allowed before any Create, and the calls after it must refuse or return null
    // without touching a library model that does not exist.
    model.Destroy();
    EXPECT_FALSE(model.Update(0.1f));
    EXPECT_FALSE(model.UpdateMixer(0.1f));
    EXPECT_FALSE(model.UpdateSkeletonIfMust());
    EXPECT_FALSE(model.SetAnimTime(0, 1));
    EXPECT_FALSE(model.AttachMesh(0));
    EXPECT_FALSE(model.Renderer().BeginRendering());
    EXPECT_EQ(model.Mixer(), nullptr);

    LoadedModel m;
    std::string error;
    ASSERT_TRUE(model.Create(m.core, &error)) << error;
    EXPECT_TRUE(model.Mixer());
    // The core model in m is declared after the model and goes first at the end of the test, so
    // the model is taken down by hand. The second call checks that repeating it does no harm.
    model.Destroy();
    model.Destroy();
    EXPECT_FALSE(model.IsCreated());
    EXPECT_EQ(model.Skeleton(), nullptr);
}

// Storage order as rows: for a quarter turn about z the library's matrix reads (0 -1 0, 1 0 0, 0 0 1).
TEST(BoneMath, RotationMatrixInStorageOrder) {
    const Mat3 m = BoneRotationMatrix(AboutZ(1.5707964f));
    const float expected[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    // The tolerance is needed because the float nearest to a quarter turn is not exact: its cosine
    // is about -4e-8, not 0. Reading the nine numbers by columns instead of rows would give the
    // opposite turn.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6f) << i;
}
