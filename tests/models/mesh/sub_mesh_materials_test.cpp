// Sub-mesh material sets of model definitions: materials by name with their flags and the default,
// texture sequences with their frame times, the states made from materials and their updates, and
// stepping through a set.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/texture_test_util.h"
#include "foundation/formats/parcon.h"
#include "support/log_capture.h"
#include "models/mesh/material_state.h"
#include "models/mesh/sub_mesh_materials.h"

namespace {

// Each test turns a short text into a material set and checks both the set and the states made
// from it. Read writes the text through the fixture's data files, parses it and hands the set to
// the test; CreateInstance, or its next and previous variants, then makes a state from a chosen
// material. Frames drives such a state through ModelMaterial::Update, whose time step is the
// shared frameTime rather than an argument. That value must therefore be set before updating and
// put back after each test.
class SubMeshMaterialsTest : public TextureFixture {
protected:
    void TearDown() override {
        frameTime = 0;
        TextureFixture::TearDown();
    }

    // (subMesh BODY) read into a new set whose flags start as given.
    std::unique_ptr<SubMeshMaterials> Read(const std::string& body, uint32_t flags = 0) {
        data.Write("data\\m\\set.txt", "(subMesh " + body + ")");
        // The parsed tree ends with this function while the set lives on, so the set may keep
        // nothing that points into it.
        Parcon parcon;
        parcon.Load("data\\m\\set.txt", true);
        auto set = std::make_unique<SubMeshMaterials>();
        // The flags go in before Read because a material copies the set's flags at the moment it
        // is read; set later, they would reach no material.
        set->overrideFlags = flags;
        ParconCursor cursor(parcon.root->items[1].AsList());
        set->Read(cursor);
        return set;
    }
    // The bare names of a state's frame textures.
    static std::string Names(const MaterialState& state) {
        // Names are joined in frame order with single spaces, repeats included; a state without
        // textures gives an empty string.
        std::string names;
        for (int32_t i = 0; i < state.frameTextures.count; ++i)
            names += std::string(i ? " " : "") + state.frameTextures.data[i]->BareName();
        return names;
    }
    // The frames shown after each of n updates of dt seconds.
    static std::string Frames(const ModelMaterial& material, MaterialState& state, int n, double dt) {
        // Update takes its step from this shared variable, which keeps dt after the call.
        frameTime = dt;
        std::string frames;
        for (int i = 0; i < n; ++i) {
            material.Update(state);
            // The numbers are joined without separators, so a state resting at frame -1 shows as
            // "-1-1-1" after three updates.
            frames += std::to_string(state.frame);
        }
        return frames;
    }
};

TEST_F(SubMeshMaterialsTest, MaterialsTakeTheSetsFlagsAsTheyStandAndOneIsTheDefault) {
    LogCapture log;
    // The set's flags change as the keys are read: glass sees 0x0020 and 0x0003, a sees 0x0C00 and
    // 0x0080 as well. In b, (noShadow 0) still raises 0x0100, while the later (invisible 0) clears
    // 0x0080 from the set but not from a, b or c.
    auto set = Read(R"(2 (transparent) (mat glass) (noLight) (invisible) (mat a 1) (mat b 1 (noShadow 0))
        (mat c) (mat (txr x)) (color 80102030) (invisible 0) (mat d 1 (txr one)) (mat d (txr two)) words)",
                    0x0020);
    EXPECT_EQ(set->subMeshIndex, 2);
    EXPECT_EQ(set->overrideFlags, 0x0020u | 0x0003u | 0x0C00u);
    EXPECT_EQ(set->colour, 0x80102030u);
    ASSERT_EQ(set->materials.size(), 5u);  // the nameless one is left out
    EXPECT_NE(LogCapture::Text().find("data\\m\\set.txt, line 2: a material of sub-mesh 2 has no name"),
              std::string::npos)
        << LogCapture::Text();
    // Materials are kept sorted by name, not in file order, and the two called d count once.
    const char* order[] = {"a", "b", "c", "d", "glass"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(set->materials[i]->name, order[i]);
        EXPECT_EQ(set->materials[i]->set, set.get());
    }
    EXPECT_EQ(set->Find("glass")->overrideFlags, 0x0023u);  // a key after it changes only the set
    EXPECT_EQ(set->Find("a")->overrideFlags, 0x0020u | 0x0003u | 0x0C00u | 0x0080u);
    EXPECT_EQ(set->Find("b")->overrideFlags, 0x0020u | 0x0003u | 0x0C00u | 0x0080u | 0x0100u);
    // The last flagged material is the default; a replacement of the default takes its place.
    EXPECT_EQ(set->defaultMaterial, set->Find("d"));
    // The second d carries no 1 of its own, yet it is the default because it replaced one that
    // was.
    EXPECT_EQ(set->Find("d")->texture->path, "two");
    std::unique_ptr<MaterialState> state = set->CreateInstance(nullptr);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->material, set->Find("d"));
    EXPECT_EQ(Names(*state), "two");
    EXPECT_EQ(state->frame, 0);

    // A 0 after the name does not make b the default, so a request without a name has nothing to
    // fall back on and gives null.
    auto plain = Read("0 (mat a) (mat b 0)");
    EXPECT_EQ(plain->defaultMaterial, nullptr);
    EXPECT_EQ(plain->CreateInstance(nullptr), nullptr);
    EXPECT_EQ(plain->CreateInstance("zz"), nullptr);
    EXPECT_EQ(plain->CreateInstance("b")->material, plain->Find("b"));
}

TEST_F(SubMeshMaterialsTest, TextureSequencesNameEachFrameWithItsTime) {
    struct Case {
        const char* key;
        const char* names;  // of the state's textures
        // A list shorter than the sequence repeats its last time, so (t 0.5 0.25) over four frames
        // gives 0.5 0.25 0.25 0.25. A single number serves every frame and an empty list gives
        // zeros.
        std::vector<float> times;
        // It is 0 with two or more frames and -1 with fewer, as there is nothing to step through.
        int32_t frame;  // of a new state
    };
    const Case cases[] = {
        {"(txrAnim txr\\water%02d 0 3 [0.1 0.1 0.2 0.2])", "water00 water01 water02 water03", {0.1f, 0.1f, 0.2f, 0.2f}, 0},
        {"(txrAnim fire%d 1 4 0)", "fire1 fire2 fire3 fire4", {0, 0, 0, 0}, 0},
        {"(txrAnim one%d 5 5 0.3)", "one5", {0.3f}, -1},
        {"(txrAnim x%d 4 2)", "", {}, -1},
        {"(txrAnim y%d 0 3 (t 0.5 0.25))", "y0 y1 y2 y3", {0.5f, 0.25f, 0.25f, 0.25f}, 0},
        {"(txrAnim z%d 0 1 [])", "z0 z1", {0, 0}, 0},
        {"(txrAnim w%d)", "w0", {0}, -1},
        // The pattern is data: a conversion other than one whole number stands as text.
        {"(txrAnim lit%s 0 1 1)", "lit%s lit%s", {1, 1}, 0},
        {"(txrAnim big%d 0 5000 1)", "", {}, -1},  // more frames than a sequence takes
    };
    for (const Case& c : cases) {
        auto set = Read(std::string("0 (mat m ") + c.key + ")");
        const ModelMaterial& material = *set->materials[0];
        const auto* sequence = dynamic_cast<const MaterialTextureAnim*>(material.texture.get());
        // Even a range that yields no frames, such as 4 to 2, leaves a sequence object on the
        // material.
        ASSERT_NE(sequence, nullptr) << c.key;
        EXPECT_EQ(sequence->frameTimes, c.times) << c.key;
        std::unique_ptr<MaterialState> state = set->CreateInstance("m");
        EXPECT_EQ(Names(*state), c.names) << c.key;
        EXPECT_EQ(state->frame, c.frame) << c.key;
        // A one-frame state shows its only texture although its frame is -1.
        EXPECT_EQ(state->currentTexture, state->frameTextures.count ? state->frameTextures.data[0] : nullptr);
    }
}

TEST_F(SubMeshMaterialsTest, UpdatesStepThroughFramesByTheirTimes) {
    auto set = Read(R"(0 (mat timed (txrAnim t%d 0 3 [0.25 0.25 0.5 0.5])) (mat zero (txrAnim f%d 1 4 0))
        (mat negative (txrAnim n%d 0 2 -0.1)) (mat tiny (txrAnim s%d 0 2 1e-30)) (mat one (txrAnim o%d 5 5 0.3)))");
    auto run = [&](const char* name, int n, double dt) {
        // A new state per run starts at the first frame with no time carried over from the run
        // before.
        std::unique_ptr<MaterialState> state = set->CreateInstance(name);
        std::string frames = Frames(*set->Find(name), *state, n, dt);
        // The index is raised to 0 because a one-frame sequence stays at -1 while showing texture
        // 0.
        EXPECT_EQ(state->currentTexture, state->frameTextures.count ? state->frameTextures.data[std::max(state->frame, 0)]
                                                                    : nullptr);
        return frames;
    };
    // One cycle lasts 1.5 s. After the second update exactly 0.25 s have passed and frame 0 still
    // shows; it gives way only once its time is exceeded, at 0.375 s. These steps are exact in
    // binary, so rounding cannot move the boundary.
    EXPECT_EQ(run("timed", 13, 0.125), "0011222233330");
    EXPECT_EQ(run("timed", 1, 15.375), "1");  // ten whole cycles and 0.375 s
    EXPECT_EQ(run("zero", 5, 0.05), "12301");   // one frame per update
    EXPECT_EQ(run("negative", 4, 0.05), "1201");  // counts as 0
    // Taking 1e-30 s off 0.05 s frame by frame would practically never finish. Only the return
    // with one digit is checked, not which frame it lands on.
    EXPECT_EQ(run("tiny", 1, 0.05).size(), 1u);   // ends
    EXPECT_EQ(run("one", 3, 0.5), "-1-1-1");
}

TEST_F(SubMeshMaterialsTest, StatesScrollAndTakeTheMaterialsColour) {
    // Three numbers after color are red, green and blue from 0 to 1 with full alpha, giving
    // 0xFFFF0000; the single number in the first test is the packed hexadecimal value.
    auto set = Read("0 (mat scroll (moveUV 0.5 0) (color 1 0 0)) (mat still (txr s))");
    const ModelMaterial& scroll = *set->Find("scroll");
    std::unique_ptr<MaterialState> state = set->CreateInstance("scroll");
    ASSERT_TRUE(state->uvOffsets);
    EXPECT_EQ(state->colour, 0xFFFF0000u);
    EXPECT_EQ(state->frameTextures.count, 0);
    // 16 updates of 0.125 s at 0.5 per second move u by 1.0, and the offset is not wrapped back to
    // 0.
    Frames(scroll, *state, 16, 0.125);  // two seconds
    EXPECT_FLOAT_EQ(state->uvOffsets[0], 1.0f);
    EXPECT_FLOAT_EQ(state->uvOffsets[1], 0.0f);
    // Applying a material again restarts its scrolling from zero.
    scroll.Apply(*state);
    EXPECT_EQ(state->uvOffsets[0], 0.0f);
    // Applying another material replaces everything the old one gave: the offsets go, and the
    // colour drops to 0 because this material names none.
    set->Find("still")->Apply(*state);
    EXPECT_FALSE(state->uvOffsets);
    EXPECT_EQ(state->colour, 0u);
    EXPECT_EQ(Names(*state), "s");
}

TEST_F(SubMeshMaterialsTest, NextAndPreviousWrapAroundTheSet) {
    // Stepping follows the sorted order a, b, c and not the order written here.
    auto set = Read("0 (mat c) (mat a) (mat b)");
    const ModelMaterial *a = set->Find("a"), *c = set->Find("c");
    // A material outside the set is treated like none: next starts at the first material and
    // previous at the last.
    ModelMaterial foreign;
    EXPECT_EQ(set->CreateNextInstance(a)->material, set->Find("b"));
    EXPECT_EQ(set->CreateNextInstance(c)->material, a);
    EXPECT_EQ(set->CreateNextInstance(&foreign)->material, a);
    EXPECT_EQ(set->CreateNextInstance(nullptr)->material, a);
    EXPECT_EQ(set->CreatePreviousInstance(a)->material, c);
    EXPECT_EQ(set->CreatePreviousInstance(c)->material, set->Find("b"));
    EXPECT_EQ(set->CreatePreviousInstance(&foreign)->material, c);
    SubMeshMaterials empty;
    EXPECT_EQ(empty.CreateNextInstance(a), nullptr);
    EXPECT_EQ(empty.CreatePreviousInstance(a), nullptr);
}

}  // namespace
