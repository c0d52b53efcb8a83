// Model effect definitions and their libraries: defaults and keys, the colour, flags and lights
// keys, the default name, errors naming the file and line, libraries keyed by lower-cased file and
// by exact name, list files, and one layer drawn over a skeletal instance on the Null backend.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "support/data_folder.h"
#include "foundation/draw/texture_ref.h"
#include "support/log_capture.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_library.h"
#include "models/skeletal_scene.h"
#include "support/fatal_text.h"

namespace {

class ModelEffectTest : public testing::Test {
protected:
    // The library is emptied first because its definitions hold texture references. Definitions
    // local to a test body are already destroyed by now, so a count above 0 means a reference was
    // lost.
    void TearDown() override {
        library.Clear();
        EXPECT_EQ(textureManager.registry.count, 0) << "a texture reference was not given back";
        textureManager.Clear();
    }
    // data\fx\NAME with text.
    std::string Put(const std::string& name, const std::string& text) {
        const std::string path = "data\\fx\\" + name;
        folder.Write(path, text);
        return path;
    }
    // Copies the names in array order without sorting, so a comparison also checks the order the
    // library keeps.
    std::vector<std::string> FileOrder() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < library.byFile.count; ++i) out.push_back(library.byFile.data[i]->fileName);
        return out;
    }
    std::vector<std::string> NameOrder() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < library.byName.count; ++i) out.push_back(library.byName.data[i]->name);
        return out;
    }

    DataFolder folder;
    ModelEffectLibrary library;
};

TEST_F(ModelEffectTest, DefaultsAndEveryKey) {
    ModelEffectDefinition plain;
    // The mixed-case name shows that fileName is lower-cased while the default name keeps its
    // capitals and drops the extension. The unknown list and the loose word must not make the load
    // fail.
    ASSERT_TRUE(plain.Load(Put("Plain.Layer", "# nothing but a comment\n(unknown 1) loose").c_str()));
    EXPECT_EQ(plain.fileName, "data\\fx\\plain.layer");
    EXPECT_EQ(plain.name, "Plain") << "the file name as the path gives it";
    EXPECT_EQ(plain.dist, 1.0f);
    EXPECT_EQ(plain.color, 0x33FFFFFFu);
    EXPECT_EQ(plain.addU, 0.2f);
    EXPECT_EQ(plain.addV, 0.2f);
    EXPECT_EQ(plain.texture, nullptr);
    EXPECT_EQ(plain.modelAlpha, 1.0f);
    EXPECT_EQ(plain.level, 0);
    EXPECT_EQ(plain.timeStart, 0.0f);
    EXPECT_EQ(plain.timeStop, 0.0f);
    EXPECT_EQ(plain.defaultTime, 0.0f);
    EXPECT_EQ(plain.onAttached, 1);
    EXPECT_EQ(plain.flags, 0);
    EXPECT_EQ(plain.noLights, 0);

    ModelEffectDefinition d;
    // Repeats dist and texture to show that the later value holds, and mixes exact flag words with
    // a lower-case one, an unknown one and one inside a list.
    ASSERT_TRUE(d.Load(Put("full.txt", R"((dist 0.5) (color 2 -1 0.5 1) (lights 0) (addU -0.25) (addV 3)
(texture .\Glow) (texture .\frost) (modelAlpha 0.75) (level 4) (timeStart 0.5) (timeStop 1.5) (defaultTime 6)
(onAttached 258) (state HIDE_MODEL PARENT_ONLY hide_model OTHER (FORCE_ALPHA)) (name "Ice Shell") (dist 0.125))")
                           .c_str()));
    EXPECT_EQ(d.dist, 0.125f) << "a repeated key takes its last value";
    // The file gives red, green, blue, alpha, and the packed value has alpha in the top byte: 2
    // becomes FF, -1 becomes 00, 0.5 becomes 7F and alpha 1 becomes FF.
    EXPECT_EQ(d.color, 0xFFFF007Fu) << "clamped to 0..255, 127.5 truncated";
    EXPECT_EQ(d.noLights, 1);
    EXPECT_EQ(d.addU, -0.25f);
    EXPECT_EQ(d.addV, 3.0f);
    ASSERT_NE(d.texture, nullptr);
    EXPECT_EQ(d.texture->name, "data\\fx\\frost");
    EXPECT_EQ(d.texture->refCount, 1) << "the first texture's reference went back";
    EXPECT_EQ(textureManager.registry.count, 1);
    EXPECT_EQ(d.modelAlpha, 0.75f);
    EXPECT_EQ(d.level, 4);
    EXPECT_EQ(d.timeStart, 0.5f);
    EXPECT_EQ(d.timeStop, 1.5f);
    EXPECT_EQ(d.defaultTime, 6.0f);
    // 258 is 0x102, and only its low byte 0x02 is kept.
    EXPECT_EQ(d.onAttached, 2) << "the low byte";
    EXPECT_EQ(d.flags, 12) << "only the exact words count; lists add nothing";
    // HasFlag is true when one of the asked bits is set: 12 holds kHideModel but not kRemoveOnDie,
    // whose value is 1.
    EXPECT_TRUE(d.HasFlag(ModelEffectDefinition::kHideModel | ModelEffectDefinition::kRemoveOnDie));
    EXPECT_FALSE(d.HasFlag(ModelEffectDefinition::kForceAlpha));
    EXPECT_EQ(d.name, "Ice Shell");

    // The leading (lights 0) sets noLights first, so the rows with 1 and -3 prove that a later
    // non-zero value clears it again.
    for (const auto& [lights, noLights] : std::vector<std::pair<const char*, int>>{{"1", 0}, {"-3", 0}, {"0", 1}}) {
        ModelEffectDefinition l;
        ASSERT_TRUE(l.Load(Put("l.txt", std::string("(lights 0) (lights ") + lights + ")").c_str()));
        EXPECT_EQ(l.noLights, noLights) << lights;
    }
    EXPECT_EQ(ModelEffectDefinition::ParseFlag("REMOVE_ON_DIE"), 1);
    EXPECT_EQ(ModelEffectDefinition::ParseFlag("FORCE_ALPHA"), 2);
    EXPECT_EQ(ModelEffectDefinition::ParseFlag(nullptr), 0);
}

TEST_F(ModelEffectTest, MissingFilesAnswerFalseAndMissingValuesNameTheFileAndLine) {
    ModelEffectDefinition d;
    EXPECT_FALSE(d.Load(nullptr));
    EXPECT_FALSE(d.Load(""));
    EXPECT_FALSE(d.Load("data\\fx\\none.txt"));
    // Each key lacks its last value; color has three of its four numbers.
    for (const char* key : {"dist", "color 1 1 1", "lights", "addU", "addV", "texture", "modelAlpha", "level",
                            "timeStart", "timeStop", "defaultTime", "onAttached", "name"}) {
        const std::string path = Put("bad.txt", std::string("(dist 2)\n\n(") + key + ")");
        const std::string text = FatalText([&] { d.Load(path.c_str()); });
        EXPECT_NE(text.find("Plik: data\\fx\\bad.txt"), std::string::npos) << key << ": " << text;
        EXPECT_NE(text.find("Linia: 3"), std::string::npos) << key << ": " << text;
    }
}

TEST_F(ModelEffectTest, LibraryKeepsOneDefinitionPerFileAndFindsByExactName) {
    Put("Glow.txt", "(color 1 1 0 0.5)");
    Put("frost.txt", "(name Glow)");
    Put("ghost.txt", "(name Ghost)");
    // Three spellings of one path: the first load adds the definition, and the other two find it
    // by its lower-cased file name and add nothing.
    library.Load("data\\fx\\Glow.txt");
    library.Load("DATA\\FX\\GLOW.TXT");
    library.Load("data\\fx\\glow.txt");
    EXPECT_EQ(FileOrder(), std::vector<std::string>{"data\\fx\\glow.txt"});
    EXPECT_EQ(NameOrder(), std::vector<std::string>{"glow"}) << "loaded from the lower-cased path";
    // Ghost is loaded before frost, so neither array would come out sorted if definitions were
    // just appended.
    library.Load("data\\fx\\ghost.txt");
    library.Load("data\\fx\\frost.txt");
    {
        LogCapture log;
        library.Load("data\\fx\\none.txt");
        EXPECT_NE(LogCapture::Text().find("\"data\\fx\\none.txt\": cannot open the file"), std::string::npos)
            << LogCapture::Text();
    }
    library.Load(nullptr);
    // A path of 300 characters must be turned down like the null one, leaving both arrays as they
    // were.
    library.Load(std::string(300, 'a').c_str());
    EXPECT_EQ(FileOrder(), (std::vector<std::string>{"data\\fx\\frost.txt", "data\\fx\\ghost.txt", "data\\fx\\glow.txt"}));
    // Frost.txt is named Glow and glow.txt got its name from its path, so two names differing only
    // in case stand side by side. Find relies on this order and must not fold case.
    EXPECT_EQ(NameOrder(), (std::vector<std::string>{"Ghost", "Glow", "glow"})) << "byte-wise, capitals first";
    ASSERT_NE(library.Find("glow"), nullptr);
    // The alpha of 0.5 gives 127.5, cut to 7F; red and green are FF and blue is 00.
    EXPECT_EQ(library.Find("glow")->color, 0x7FFFFF00u);
    EXPECT_EQ(library.Find("Glow")->fileName, "data\\fx\\frost.txt");
    EXPECT_EQ(library.Find("GLOW"), nullptr);
    EXPECT_EQ(library.Find(nullptr), nullptr);
    EXPECT_EQ(library.refCount, 0);

    // A broken definition raises the reader's error and adds nothing.
    Put("broken.txt", "(level)");
    // Any text other than kNoFatalError means that the error was raised; the counts below then
    // show that the half-read definition entered neither array.
    EXPECT_NE(FatalText([&] { library.Load("data\\fx\\broken.txt"); }), kNoFatalError);
    EXPECT_EQ(library.byFile.count, 3);
    EXPECT_EQ(library.byName.count, 3);

    library.Clear();
    EXPECT_EQ(library.byFile.count, 0);
    EXPECT_EQ(library.byName.count, 0);
    EXPECT_EQ(library.Find("Ghost"), nullptr);
}

TEST_F(ModelEffectTest, ListFilesLoadEveryPathRelativeToTheList) {
    Put("layers\\a.txt", "(level 1)");
    Put("b.txt", "(level 2) (name Bee)");
    // Paths starting with a dot are taken from the list's own folder, and the other as it stands.
    // The parenthesised part is passed over, the missing file adds nothing, and the last path is
    // a.txt again in capitals, so two definitions remain.
    Put("layers\\list.txt", ".\\a.txt\ndata\\fx\\b.txt (ignored list) .\\missing.txt .\\A.TXT");
    library.LoadList("data\\fx\\layers\\list.txt");
    EXPECT_EQ(NameOrder(), (std::vector<std::string>{"Bee", "a"}));
    {
        LogCapture log;
        library.LoadList("data\\fx\\nolist.txt");
        EXPECT_NE(LogCapture::Text().find("\"data\\fx\\nolist.txt\": cannot open the file"), std::string::npos);
    }
    library.LoadList(nullptr);
    EXPECT_EQ(library.byFile.count, 2);
}

class ModelEffectDraw : public SkeletalSceneTest {
protected:
    // The definition is a member and would outlive TearDown, so it gives its texture back here,
    // before the base class takes the scene down.
    void TearDown() override {
        definition.Release();
        SkeletalSceneTest::TearDown();
    }
    // The vertices that the draws of the last Render wrote, per draw.
    std::vector<std::vector<SharedVertex>> DrawnVertices(size_t first) const {
        std::vector<std::vector<SharedVertex>> out;
        const std::vector<SharedVertex> written = Written();
        size_t at = first;
        for (const std::string& line : Draws()) {
            int vertices = 0;
            // Only the vertex count is stored; the starred fields are read and dropped. A line
            // that doesn't match leaves the count at 0 and yields an empty slice.
            std::sscanf(line.c_str(), "draw type=%*d fvf=%*x vertices=%d", &vertices);
            out.emplace_back(written.begin() + static_cast<long>(at),
                             written.begin() + static_cast<long>(at + static_cast<size_t>(vertices)));
            at += static_cast<size_t>(vertices);
        }
        return out;
    }

    ModelEffectDefinition definition;
};

TEST_F(ModelEffectDraw, LayerIsPushedOutScrolledTintedAndCulled) {
    SkeletalModelInstance* instance = ThreeParts();
    ASSERT_NE(instance, nullptr);
    Put("shell.tga", WriteTga32(2, 2, {0, 0, 0, 0}));
    ASSERT_TRUE(definition.Load(
        Put("shell.txt", "(dist 3) (color 1 0.5 0.25 0.5) (addU 0.5) (addV -1) (texture .\\shell)").c_str()));
    ASSERT_NE(definition.texture->handle, 0);

    // Scaled 1.5 along every axis: the push-out stays 3 world units, 2 in the model's units.
    const Mat34 world{{{1.5f, 0, 0, 0, 1.5f, 0, 0, 0, 1.5f}}, {1, 2, 3}};
    // Sets the cached key and the device's cull mode together, as a two-sided material would leave
    // them, so that the end of the test can tell whether Render put both back.
    cachedStateKey = kStateKeyTwoSided;
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    const size_t first = Written().size();
    nd.backend->trace.clear();
    // At time 2 the scroll is 0.5 * 2 = 1 in u and -1 * 2 = -2 in v. The alpha of 0.5 scales the
    // stored 7F.
    definition.Render(*instance, world, 2.0f, 0.5f);

    const uint32_t shell = TraceId(definition.texture);
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawLine(4, 6, definition.texture), DrawLine(6, 12, definition.texture),
                                                 DrawLine(8, 18, definition.texture)}));
    EXPECT_EQ(nd.backend->lastState.stageTextures[0], shell);
    EXPECT_EQ(nd.backend->lastRenderStates[D3DRENDERSTATE_CULLMODE], D3DCULL_CW) << "back faces culled";
    EXPECT_EQ(d.worldMatrix.rot.m[0], 1.5f);
    EXPECT_EQ(d.worldMatrix.pos.z, 3.0f);
    const std::vector<std::vector<SharedVertex>> drawn = DrawnVertices(first);
    ASSERT_EQ(drawn.size(), 3u);
    // Counts submeshes across the parts, pairing each cache with the draw of the same position;
    // this holds only while Render draws them in cache order.
    size_t mesh = 0;
    for (const std::vector<SubmeshCache>& caches : instance->vertexCache) {
        for (const SubmeshCache& cache : caches) {
            ASSERT_EQ(drawn[mesh].size(), cache.vertices.size());
            for (size_t i = 0; i < cache.vertices.size(); ++i) {
                const SharedVertex& skin = cache.vertices[i];
                const SharedVertex& layer = drawn[mesh][i];
                // The layer vertex is the skinned one moved along its normal by 3 / 1.5 = 2 model
                // units, which the world matrix scales back to 3.
                EXPECT_NEAR(layer.x, skin.x + skin.nx * 2, 1e-3f);
                EXPECT_NEAR(layer.y, skin.y + skin.ny * 2, 1e-3f);
                EXPECT_NEAR(layer.z, skin.z + skin.nz * 2, 1e-3f);
                EXPECT_FLOAT_EQ(layer.u, skin.u + 1.0f);
                EXPECT_FLOAT_EQ(layer.v, skin.v - 2.0f);
                // Alpha 127 * 0.5 is 63.5, cut to 3F; the colour bytes stay FF, 7F and 3F.
                EXPECT_EQ(layer.colour, 0x3FFF7F3Fu) << "alpha 0x7F halved";
            }
            ++mesh;
        }
    }
    // The key found on entry is current again, culling off with it.
    EXPECT_EQ(cachedStateKey, kStateKeyTwoSided);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_CULLMODE), D3DCULL_NONE);
}

TEST_F(ModelEffectDraw, AlphaScalesTheStoredAlphaOnlyWhenNotNegative) {
    SkeletalModelInstance* instance = ThreeParts();
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(definition.Load(Put("plain.txt", "(dist 0) (color 0.2 0.4 0.6 0.8)").c_str()));
    // The products come out whole: 0.2, 0.4, 0.6 and 0.8 of 255 are 51, 102, 153 and 204, so
    // rounding plays no part in the cases below.
    ASSERT_EQ(definition.color, 0xCC336699u);
    struct Case {
        float alpha;
        uint32_t colour;
    } cases[] = {{-1, 0xCC336699u}, {0, 0x00336699u}, {1, 0xCC336699u}, {0.5f, 0x66336699u}, {4, 0xFF336699u}};
    // A negative alpha leaves the stored CC alone. Otherwise CC is multiplied and clamped: 204 *
    // 0.5 = 102, which is 66, and 204 * 4 = 816, which becomes FF.
    for (const Case& t : cases) {
        nd.backend->trace.clear();
        definition.Render(*instance, Translation(0, 0, 0), 0, t.alpha);
        ASSERT_EQ(Draws().size(), 3u);
        EXPECT_EQ(nd.backend->lastState.stageTextures[0], 0u) << "no texture";
        const std::vector<SharedVertex> last = Last();
        // The third submesh of the first part is the one drawn last, so its cache is the match for
        // Last().
        const SharedVertex& skin = instance->vertexCache[0][2].vertices[1];
        EXPECT_EQ(last[1].colour, t.colour) << t.alpha;
        EXPECT_EQ(last[1].x, skin.x) << "a distance of 0 leaves the positions";
        // The scroll speeds keep their 0.2 default here; u stays put because the time passed to
        // Render is 0.
        EXPECT_EQ(last[1].u, skin.u);
    }
}

}  // namespace
