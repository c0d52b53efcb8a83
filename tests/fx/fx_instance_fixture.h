#pragma once
// What the tests of instances, lists and attachments share: effect files in the fixture's data
// root loaded through the library, a probe effect that records what its host asks of it, a chain
// skeleton to hang effects on, and the bytes of a saved tree.

#include <cal3d/skeleton.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "fx/fx_fixture.h"
#include "models/skeletal/library_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal_fixture.h"

// Records the host's calls as short lines in a shared log.
class ProbeEffect : public Effect {
public:
    ProbeEffect(std::vector<std::string>* log_, const std::string& tag_, uint16_t groups = 8, bool showing_ = true)
        : log(log_), tag(tag_), showing(showing_) {
        renderGroups = groups;
    }

    bool Update() override {
        Note("update");
        if (onUpdate) onUpdate();
        return showing;
    }
    void Render(int groupMask, uint32_t colour) override {
        Note("render " + std::to_string(groupMask) + " " + std::to_string(colour));
    }
    void SetEndPosition(const Vec3& point) override {
        end = point;
        Note("end");
    }
    void SetOrientation(const Mat3& rotation) override {
        orientation = rotation;
        Note("orient");
    }
    void Resume() override { Note("resume"); }
    void Detach(int removed) override { Note("detach " + std::to_string(removed)); }

    void Note(const std::string& what) {
        if (log) log->push_back(tag + " " + what);
    }

    std::vector<std::string>* log;
    std::string tag;
    bool showing;
    std::function<void()> onUpdate;
    Vec3 end = {0, 0, 0};
    Mat3 orientation = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};
};

// A dynamic object that stays where the test puts it.
using Carrier = InViewObject<DynamicObject>;

inline bool Near(const Vec3& v, const Vec3& expected) {
    return std::fabs(v.x - expected.x) < 1e-4f && std::fabs(v.y - expected.y) < 1e-4f &&
           std::fabs(v.z - expected.z) < 1e-4f;
}

inline bool Near(const Mat3& m, const Mat3& expected) {
    for (int i = 0; i < 9; ++i)
        if (std::fabs(m.m[i] - expected.m[i]) > 1e-4f) return false;
    return true;
}

inline const Mat3 kIdentity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
inline const Mat3 kQuarterAboutY = {{0, 0, 1, 0, 1, 0, -1, 0, 0}};  // a half turn times 0.5 about Y

// A skeleton of bones bone_0 .. bone_<n-1>, bone i one unit along x from its parent.
struct ChainModel {
    explicit ChainModel(int bones) {
        std::string error;
        EXPECT_TRUE(core.SetCoreSkeleton(skeletal_fixture::MakeChainSkeleton(bones), "chain.csf", &error)) << error;
        EXPECT_TRUE(library.Create(core, &error)) << error;
        library.Skeleton()->calculateState();
    }
    CalBone* Bone(const char* name) { return instance.FindBone(name); }

    CoreModelRecord core{"data\\models\\chain.mdl"};
    SkeletalModelInstance instance;
    LibraryModel& library = instance.model;
};

class FxListTest : public FxTest {
protected:
    void TearDown() override {
        location.effects->Clear();
        effectLibrary.Clear();
        FxTest::TearDown();
    }

    // Writes data\fx\<name> and returns its game path.
    std::string File(const std::string& name, const std::string& text) {
        data.Write("data\\fx\\" + name, text);
        return "data\\fx\\" + name;
    }

    // A library instance of a new file.
    std::unique_ptr<EffectInstance> Instance(const std::string& name, const std::string& text) {
        return effectLibrary.Instantiate(File(name, text).c_str());
    }

    // The bytes a BIN file of the tree holds.
    std::string Bytes(const Chunk* root) {
        const std::filesystem::path path = data.dir / "tree.bin";
        EXPECT_TRUE(SaveBinFile(root, path.c_str()));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// A writer whose tree is freed with it.
struct TreeWriter : ChunkWriter {
    TreeWriter() { BeginList("root", 0); }
    ~TreeWriter() { Destroy(); }
    // The root, closed (spare slots trimmed) on the first call.
    Chunk* Root() {
        if (!closed) EndList(false);
        closed = true;
        return openLists[0];
    }
    bool closed = false;
};
