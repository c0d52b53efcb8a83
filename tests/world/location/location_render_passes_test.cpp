// The location's object passes on the Null backend: the draw lists of a small scene built in code,
// which objects a pass draws and how (highlights, lighting, mirror-only), the shadow passes' states,
// the environment-mapped layer, the cell plane and the editor grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/draw/light_manager.h"
#include "characters/objects/dynamic_object.h"
#include "events/fields/field_effect_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/images/image_desc.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/test_level_object.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"
#include "world/location/lighting_cache.h"
#include "world/location/location.h"

namespace {

// Shared by all probes so that the order between different objects shows as well. SetUp empties
// it, and a test that checks several passes clears it in between.
std::vector<std::string> calls;  // what the probes were asked, in order

// Reads through the global renderDevice, which the fixture points at the Null device, so it
// answers with the state at the moment of the call.
uint32_t State(uint32_t state) { return renderDevice->GetRenderState(state); }

// A scene object that records the pass calls; the same over a level and a dynamic object.
template <class Base>
class Probe : public Base {
public:
    Probe(const char* name, int16_t content, const Vec3& at) : name(name) {
        // The members belong to a base that depends on the template parameter, so they are found
        // only through this.
        this->contentFlags = content;
        this->position = at;
    }
    // The lighting state is read inside the call because the location switches lighting off again
    // after the list; reading it later would not show how this object was drawn.
    void Render(int pass, int colour, int part, int last) override {
        char line[96];
        std::snprintf(line, sizeof line, "%s pass=%x colour=%08x part=%d %d lit=%u", name, pass,
                      static_cast<uint32_t>(colour), part, last, State(D3DRENDERSTATE_LIGHTING));
        calls.push_back(line);
    }
    void PrepareRender(const Vec3& eye) override { preparedEye = eye; }
    bool UsesRealTimeLights() override { return lit; }
    void SelectLights(LightManager* lights) override { calls.push_back(std::string(name) + " lights " + (lights ? "on" : "none")); }
    // A null object has no relation. The highlight tests therefore see a colour only when the
    // location finds the hovered object and passes it here.
    int GetRelation(GameObject* other) override { return other ? relation : 0; }
    void RenderReflection(const Mat3& m, int alpha, float u, float v) override {
        calls.push_back(std::string(name) + " reflection");
        // Keeps the texture bound to stage 0 along with the arguments, which shows that it was
        // bound before the object was asked to draw.
        reflection = {m, alpha, u, v, renderDevice->stageTextures[0]};
    }
    // The stencil and cull states are recorded per call, since they differ between the two sides
    // and are put back after the pass.
    void RenderShadowVolume(int front, int) override {
        char line[96];
        std::snprintf(line, sizeof line, "%s volume front=%d stencil=%u shade=%u func=%u ref=%u pass=%u cull=%u", name,
                      front, State(D3DRENDERSTATE_STENCILENABLE), State(D3DRENDERSTATE_SHADEMODE),
                      State(D3DRENDERSTATE_STENCILFUNC), State(D3DRENDERSTATE_STENCILREF),
                      State(D3DRENDERSTATE_STENCILPASS), State(D3DRENDERSTATE_CULLMODE));
        calls.push_back(line);
    }
    void RenderShadow(uint32_t colour) override {
        char line[48];
        std::snprintf(line, sizeof line, "%s shadow %08x", name, colour);
        calls.push_back(line);
    }

    // Only the pointer is kept; the tests pass string literals, which outlive every probe.
    const char* name;
    bool lit = false;
    int relation = 0;
    Vec3 preparedEye = {0, 0, 0};
    struct {
        Mat3 matrix;
        int alpha;
        float u, v;
        uint32_t texture;
    } reflection = {};
};

using LevelProbe = Probe<TestLevelObject>;

class DynamicProbe : public Probe<DynamicObject> {
public:
    using Probe::Probe;
    // Hands over the one attached object, if there is one, which is how an object outside the
    // visible lists can get into the draw list.
    void CollectDrawnFx(std::vector<GameObject*>& list) override {
        if (attachment) list.push_back(attachment);
    }
    GameObject* attachment = nullptr;
};

class RenderPassTest : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "passes.trn"));
        calls.clear();
        // Cleared after the grid is created, so that Draws counts only what the test itself draws.
        dev.backend->trace.clear();
    }
    // The lists hold bare pointers to probes, and the probes in owned and loose are destroyed
    // before the location because they are declared after it. The lists are therefore emptied
    // here, while everything still exists.
    void TearDown() override {
        location.levelObjects->passLists[0].Clear();
        location.levelObjects->passLists[1].Clear();
        for (auto& list : location.dynamicObjects->passLists) list.clear();
        location.damageFields->drawables.clear();
        // This and the light manager may point at locals of the test body, which are gone by now.
        location.reflectionTexture = nullptr;
        location.lightManager = nullptr;
        gameSession.currentLocation = nullptr;
        // The render pass and the game time are globals; a test that changed them must not pass
        // them on to the next.
        renderState[0] = 0;
        gameTime = 0.0;
    }
    // A level object of the current pass (the manager owns it, so the editor can find it by id).
    LevelProbe* Level(const char* name, int16_t content, const Vec3& at = {0, 0, 0}) {
        auto* probe = new LevelProbe(name, content, at);
        location.levelObjects->Register(probe);
        location.levelObjects->CurrentPassList().Append(probe);
        return probe;
    }
    // A dynamic object in the current pass's visible list, seen or not by the visibility pass.
    DynamicProbe* Dynamic(const char* name, int16_t content, const Vec3& at, bool seen = true) {
        // Held by unique_ptr so that a probe keeps its address when the vector grows; the pass
        // lists and the returned pointer rely on that.
        owned.push_back(std::make_unique<DynamicProbe>(name, content, at));
        DynamicProbe* probe = owned.back().get();
        probe->location = &location;
        probe->SetVisibleInPass(seen);
        // Filed under the pass current at the time of the call, so renderState[0] has to be set
        // before a probe is added for another pass.
        location.dynamicObjects->passLists[CurrentRenderPass()].push_back(probe);
        return probe;
    }
    // Turns a list into names so that a failed comparison can be read. An object that is neither
    // kind of probe would be left out.
    std::vector<std::string> Names(const std::vector<GameObject*>& list) {
        std::vector<std::string> out;
        for (GameObject* object : list) {
            if (auto* level = dynamic_cast<LevelProbe*>(object)) out.push_back(level->name);
            if (auto* dynamic = dynamic_cast<DynamicProbe*>(object)) out.push_back(dynamic->name);
        }
        return out;
    }
    int Draws() const {
        int n = 0;
        // Searching backward from position 0 can match only at the start, so this counts the trace
        // lines that begin with the word draw.
        for (const std::string& line : dev.backend->trace) n += line.rfind("draw ", 0) == 0;
        return n;
    }

    // Members are destroyed in reverse order, so the device comes first and outlives the location
    // and the shared buffers that use it.
    NullDevice dev;
    Location location;
    std::vector<std::unique_ptr<DynamicProbe>> owned;
    std::vector<std::unique_ptr<LevelProbe>> loose;  // objects reached only through others
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, dev.device.get()};
    SharedVertexBuffers buffers{*dev.device};
};

TEST_F(RenderPassTest, DrawListsSortByGroundDistanceAndCollectTheLaterPasses) {
    // The distance runs from the raised eye to the ground position of the object, so the eye's
    // height counts and the object's does not: (40, 0, 0) gives sqrt(40 * 40 + 30 * 30) = 50.
    location.camera.Eye() = {0, 30, 0};
    LevelProbe* opaque = Level("opaque", 1, {40, 0, 0});            // 50 away
    LevelProbe* blended = Level("blended", 8, {0, 0, -120});        // 123
    DynamicProbe* faded = Dynamic("faded", 1, {0, 0, 80});          // 85, half transparent
    // Its content flag alone would make it opaque; the alpha below 255 is what puts it in the
    // later list too.
    faded->alpha = 128;
    Dynamic("high", 1, {0, 5000, 60});                              // 67: the height does not count
    // Nearest of all and in the visible list, but not marked as seen, so its absence below shows
    // that the mark is checked.
    Dynamic("unseen", 1, {1, 0, 1}, false);
    loose.push_back(std::make_unique<LevelProbe>("carried", 4, Vec3{10, 0, 0}));  // 31
    faded->attachment = loose.back().get();
    loose.push_back(std::make_unique<LevelProbe>("field", 2, Vec3{0, 0, 200}));   // 202
    location.damageFields->drawables.push_back(loose.back().get());

    location.BuildDrawLists();
    // Nearest first, at about 31, 50, 67, 85, 123 and 202, with the attachment and the field
    // sorted among the rest and not added at the end.
    EXPECT_EQ(Names(location.drawList),
              (std::vector<std::string>{"carried", "opaque", "high", "faded", "blended", "field"}));
    EXPECT_EQ(Names(location.laterPassList), (std::vector<std::string>{"carried", "faded", "blended", "field"}))
        << "an opaque-only object never draws later; a translucent dynamic object always does";
    EXPECT_NEAR(opaque->cameraDistance, 50, 1);
    EXPECT_NEAR(blended->cameraDistance, 123, 1);
    EXPECT_NEAR(faded->cameraDistance, 85, 1);
    EXPECT_FLOAT_EQ(faded->preparedEye.y, 30.0f);

    // The reflection pass takes its own visible lists and leaves out attachments, effects and fields.
    renderState[0] = 1;
    // CurrentPassList now means the list of pass 1, so the same object is entered a second time.
    location.levelObjects->CurrentPassList().Append(opaque);
    location.dynamicObjects->passLists[1].push_back(faded);
    // The mark made earlier was for pass 0; it has to be set again for the pass now current.
    faded->SetVisibleInPass(true);
    location.BuildDrawLists();
    EXPECT_EQ(Names(location.drawList), (std::vector<std::string>{"opaque", "faded"}));
    EXPECT_EQ(Names(location.laterPassList), (std::vector<std::string>{"faded"}));
}

TEST_F(RenderPassTest, EqualDistancesDrawInTheOrderObjectsWereMadeWhateverTheirAddressesAndListOrder) {
    // Four dynamic objects 50 from the eye's foot, made one after the other at addresses in the
    // opposite order (as another run's heap may place them), and a level object at the same
    // distance made last. Every order of the visible lists draws them in the order they were made.
    location.camera.Eye() = {0, 0, 0};
    constexpr int kCount = 4;
    // One raw block lets the test choose the address of each object; separate allocations would
    // leave the order to the heap.
    auto* storage = static_cast<std::byte*>(
        ::operator new(sizeof(DynamicProbe) * kCount, std::align_val_t(alignof(DynamicProbe))));
    const char* names[kCount] = {"first", "second", "third", "fourth"};
    // Each point is exactly 50 from the origin, two of them by the 30-40-50 triangle, so only the
    // tie rule can order them.
    const Vec3 at[kCount] = {{50, 0, 0}, {0, 0, 50}, {-30, 0, 40}, {40, 0, -30}};
    std::vector<DynamicProbe*> made;
    for (int i = 0; i < kCount; ++i) {
        // The first object made goes into the last slot and the fourth into slot 0, so address
        // order is the reverse of the order of making.
        made.push_back(new (storage + sizeof(DynamicProbe) * (kCount - 1 - i)) DynamicProbe(names[i], 1, at[i]));
        made.back()->location = &location;
        made.back()->SetVisibleInPass(true);
    }
    ASSERT_GT(made.front(), made.back());
    LevelProbe* last = Level("last", 1, {0, 0, -50});

    std::vector<DynamicProbe*> order = made;
    std::sort(order.begin(), order.end());  // by address: the cells' old order
    // Because the start is sorted, next_permutation goes through all 24 orders before it returns
    // false.
    do {
        location.dynamicObjects->passLists[0].assign(order.begin(), order.end());
        location.BuildDrawLists();
        EXPECT_EQ(Names(location.drawList), (std::vector<std::string>{"first", "second", "third", "fourth", "last"}))
            << "visible list from " << order.front()->name;
        // The distances must be equal to the last bit; a rounding difference would let the sort
        // succeed without the tie rule.
        for (GameObject* object : location.drawList) EXPECT_EQ(object->cameraDistance, last->cameraDistance);
    } while (std::next_permutation(order.begin(), order.end()));

    location.dynamicObjects->passLists[0].clear();
    // Objects built in place need their destructors called by hand before the block is released
    // with the alignment it was allocated with. The visible list is emptied first, as it still
    // points at them.
    for (DynamicProbe* probe : made) probe->~DynamicProbe();
    ::operator delete(storage, std::align_val_t(alignof(DynamicProbe)));
}

TEST_F(RenderPassTest, ObjectListDrawsThePassMirrorsAndHighlightsTheHoveredGroup) {
    LevelProbe* a = Level("a", 1);
    // Its flags 9 are 1 and 8 together, so it belongs to both passes below; only the missing
    // mirror flag keeps it out of the first.
    LevelProbe* b = Level("b", 9);
    LevelProbe* c = Level("c", 8);
    a->mirror = c->mirror = 1;
    std::vector<GameObject*> list = {a, b, c};

    location.DrawObjectList(list, 0x1801, false, true);
    // The third argument walks the list backward, so c comes before b. The fourth is off here, so
    // b is drawn although it is not mirrored, and a is left out because its flags lack 8.
    location.DrawObjectList(list, 8, true, false);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "a pass=1801 colour=00000000 part=0 0 lit=0",
                         "c pass=8 colour=00000000 part=0 0 lit=0",
                         "b pass=8 colour=00000000 part=0 0 lit=0",
                     }))
        << "the reflection pass draws mirrored objects only; the pass word's other bits pass through";

    location.editMode = 1;
    // The hovered object is given by id, which the location can look up because Level registers
    // its probes with the manager.
    location.hoveredObject = a->id;
    location.hoveredPart = 3;
    const struct {
        int relation;
        uint32_t colour;
    } kCases[] = {{0, 0}, {8, 0}, {1, 0xFF0000FF}, {1 | 8, 0xFF0088CC}, {1 | 16, 0xFFFF0000}, {1 | 8 | 16, 0xFFCC5500}};
    // Bit 1 is what switches the highlight on: 8 alone gives no colour. Together with bit 1, 8 and
    // 16 choose among the four colours, and the hovered part, 3, is passed on even where the
    // colour is 0.
    for (const auto& k : kCases) {
        calls.clear();
        b->relation = k.relation;
        std::vector<GameObject*> one = {b};
        location.DrawObjectList(one, 1, false, false);
        char expected[96];
        std::snprintf(expected, sizeof expected, "b pass=1 colour=%08x part=3 -1 lit=0", k.colour);
        EXPECT_EQ(calls, std::vector<std::string>{expected}) << "relation " << k.relation;
    }
}

TEST_F(RenderPassTest, LightingFollowsEachObjectAndTheCursorObjectIsUnlit) {
    LightManager lights;
    LevelProbe* lit = Level("lit", 1);
    LevelProbe* plain = Level("plain", 1);
    LevelProbe* cursor = Level("cursor", 1);
    // The cursor object asks for real-time lights just as the first one does, so its unlit draw
    // below can come only from its being the cursor object.
    lit->lit = cursor->lit = true;
    location.cursorObject = cursor;
    // The first object is listed twice, so lighting has to be switched on again, and its lights
    // selected again, after two unlit objects.
    std::vector<GameObject*> list = {lit, plain, cursor, lit};

    location.DrawObjectList(list, 1, false, false);
    ASSERT_EQ(calls.size(), 4u);
    for (const std::string& call : calls) EXPECT_NE(call.find("lit=0"), std::string::npos) << "no light manager";
    calls.clear();
    location.lightManager = &lights;
    location.DrawObjectList(list, 1, false, false);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "lit lights on",
                         "lit pass=1 colour=00000000 part=0 0 lit=1",
                         "plain pass=1 colour=00000000 part=0 0 lit=0",
                         "cursor pass=1 colour=00000000 part=0 0 lit=0",
                         "lit lights on",
                         "lit pass=1 colour=00000000 part=0 0 lit=1",
                     }));
    EXPECT_EQ(location.lightingOn, 0) << "switched off after the list";
    EXPECT_EQ(State(D3DRENDERSTATE_LIGHTING), 0u);

    // Callers outside the location go through the current location's cached state.
    gameSession.currentLocation = &location;
    // The return value is the state before the call: false when lighting is switched on here, and
    // true when it is switched off below.
    EXPECT_FALSE(SetLightingCached(true));
    EXPECT_EQ(State(D3DRENDERSTATE_LIGHTING), 1u);
    EXPECT_EQ(location.lightingOn, 1);
    EXPECT_TRUE(SetLightingCached(false));
    EXPECT_EQ(State(D3DRENDERSTATE_LIGHTING), 0u);
}

TEST_F(RenderPassTest, ShadowPassesDrawOnlyCastersWithTheStencilStatesInOrder) {
    LevelProbe* caster = Level("caster", 1);
    // It is drawn like the caster but does not cast, so it must leave no line in either shadow
    // pass.
    Level("other", 1);
    caster->castsShadow = 1;
    // The shadow calls take no list of their own, so the draw lists have to be built before them.
    location.BuildDrawLists();

    location.DrawShadowVolumes();
    // In Direct3D terms the test always passes (8) and front faces add one to the stencil (7).
    // Back faces subtract one (8) with the culling reversed, so a count stays only where a surface
    // lies inside the volume. The front must come first.
    const std::string front = "caster volume front=1 stencil=1 shade=1 func=8 ref=1 pass=7 cull=3";
    const std::string back = "caster volume front=0 stencil=1 shade=1 func=8 ref=1 pass=8 cull=2";
    EXPECT_EQ(calls, (std::vector<std::string>{front, back}));
    EXPECT_EQ(State(D3DRENDERSTATE_STENCILZFAIL), D3DSTENCILOP_KEEP);
    EXPECT_EQ(State(D3DRENDERSTATE_STENCILWRITEMASK), 0xFFFFFFFFu);
    // After the pass, culling and the stencil are off and shading is back to Gouraud, so the flat
    // shading of the volumes does not leak into later drawing.
    EXPECT_EQ(State(D3DRENDERSTATE_CULLMODE), D3DCULL_NONE);
    EXPECT_EQ(State(D3DRENDERSTATE_STENCILENABLE), 0u);
    EXPECT_EQ(State(D3DRENDERSTATE_SHADEMODE), D3DSHADE_GOURAUD);

    calls.clear();
    location.DrawSimpleShadows();
    // The colour is black with alpha 0x4F, 79 of 255, which is about 31 percent.
    EXPECT_EQ(calls, std::vector<std::string>{"caster shadow 4f000000"});
}

TEST_F(RenderPassTest, EnvironmentMappedLayerNeedsTheTextureAndRunsBackward) {
    // Bit 0x40 marks an object for this layer; the 1 beside it makes no difference, as the object
    // with only 1 is skipped.
    LevelProbe* first = Level("first", 0x41);
    LevelProbe* dull = Level("dull", 1);
    LevelProbe* last = Level("last", 0x40);
    std::vector<GameObject*> list = {first, dull, last};
    location.DrawEnvironmentMapped(list);
    EXPECT_TRUE(calls.empty()) << "no reflection texture";

    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, 4, 4, 1, true);
    Texture texture;
    texture.handle = dev.device->CreateTexture(0, image, 1, 0);
    // The pixel block belongs to the test and is freed only after CreateTexture has been given the
    // image.
    std::free(block);
    location.reflectionTexture = &texture;
    // A slanted view gives a rotation that differs from its transpose, so the matrix check below
    // can tell the two apart.
    ApplyPerspective(*dev.device, {0, 100, 0}, {1, -1, 2}, 60, 0.75f, 1, 1000);
    gameTime = 0.5;
    location.DrawEnvironmentMapped(list);
    EXPECT_EQ(calls, (std::vector<std::string>{"last reflection", "first reflection"}));
    const float* view = dev.device->viewMatrix.rot.m;
    const float* m = first->reflection.matrix.m;
    // Each object receives the transpose of the view rotation, which for a pure rotation is its
    // inverse and leads from view space back to the world.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) EXPECT_FLOAT_EQ(m[row * 3 + column], view[column * 3 + row]);
    EXPECT_EQ(first->reflection.alpha, 255);
    // With gameTime at 0.5 the texture shifts are 0.1 * sin(2.0), about 0.0909, and 0.14 *
    // cos(1.5), about 0.0099.
    EXPECT_NEAR(first->reflection.u, 0.1f * std::sin(2.0f), 1e-5f);
    EXPECT_NEAR(first->reflection.v, 0.14f * std::cos(1.5f), 1e-5f);
    EXPECT_EQ(first->reflection.texture, static_cast<uint32_t>(texture.handle));
}

TEST_F(RenderPassTest, CellPlaneIsOneIndexedDrawUpTo65535Vertices) {
    // The grid's first vertex is (-50, 0, -50); two cells along x, one along z.
    location.DrawCellPlane(0, 1, 0, 0, 100, 0xFF123456, 0, 0, 1, 2);
    ASSERT_EQ(Draws(), 1);
    // The cell ranges include both ends: 0 to 1 by 0 to 0 is two cells, so 3 x 2 = 6 vertices and
    // 2 * 6 = 12 indices. Type 4 is a triangle list, and format 0x152 is position, normal, diffuse
    // colour and one texture coordinate pair.
    EXPECT_NE(dev.backend->trace.back().find("type=4 fvf=0x152 vertices=6 indices=12"), std::string::npos)
        << dev.backend->trace.back();
    const std::vector<uint16_t> firstCell(dev.backend->lastIndices.begin(), dev.backend->lastIndices.begin() + 6);
    // A row has three vertices, so 3 and 4 lie one row further along z than 0 and 1, and the two
    // triangles share the edge from 1 to 3.
    EXPECT_EQ(firstCell, (std::vector<uint16_t>{3, 1, 0, 3, 4, 1}));
    ASSERT_EQ(dev.backend->lastVertices.size(), 6 * sizeof(SharedVertex));
    const auto* v = reinterpret_cast<const SharedVertex*>(dev.backend->lastVertices.data());
    // Vertex 5 is the far corner, two cells of 50 along x and one along z from (-50, -50). It
    // carries the last texture pair (1, 2), while vertex 1, halfway along x, has u = 0.5.
    EXPECT_FLOAT_EQ(v[5].x, 50.0f);
    EXPECT_FLOAT_EQ(v[5].y, 100.0f);
    EXPECT_FLOAT_EQ(v[5].z, 0.0f);
    EXPECT_FLOAT_EQ(v[5].ny, 1.0f);
    EXPECT_FLOAT_EQ(v[5].u, 1.0f);
    EXPECT_FLOAT_EQ(v[5].v, 2.0f);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
    EXPECT_EQ(v[1].colour, 0xFF123456u);

    location.DrawCellPlane(0, 255, 0, 255, 0, 0xFFFFFFFF, 0, 0, 1, 1);  // 257 x 257 vertices
    location.DrawCellPlane(0, 254, 0, 254, 0, 0xFFFFFFFF, 0, 0, 1, 1);  // 65,536
    // A range whose end lies before its start holds no cells. Like the two oversized planes above,
    // it draws nothing and the count stays at 1.
    location.DrawCellPlane(1, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 1, 1);
    EXPECT_EQ(Draws(), 1);
    // 254 cells a side need 255 x 255 vertices, the largest square that 16-bit indices and the
    // limit of 65535 allow.
    location.DrawCellPlane(0, 253, 0, 253, 0, 0xFFFFFFFF, 0, 0, 1, 1);  // 65,025
    EXPECT_EQ(Draws(), 2);
}

// Looking down at 45 degrees from height 500, the view meets y = 0 at z = 500, and a 4 x 2 grid of
// 50-unit cells spans 900 to 1100 by 450 to 550. Raised to 200 it is met after a drop of 300, at z
// = 300. A level view never meets the plane, so the eye's own place is used, with z = 260 brought
// to the cell line at 250.
TEST_F(RenderPassTest, EditorGridCentresWhereTheViewMeetsItsPlaneOrUnderALevelView) {
    struct Case {
        const char* what;
        Vec3 eye, direction;
        float height;
        float minX, maxX, minZ, maxZ;
    } kCases[] = {
        {"looking down onto y = 0", {1000, 500, 0}, {0, -0.7071f, 0.7071f}, 0, 900, 1100, 450, 550},
        {"onto a raised grid", {1000, 500, 0}, {0, -0.7071f, 0.7071f}, 200, 900, 1100, 250, 350},
        {"a level view", {1000, 500, 260}, {1, 0, 0}, 0, 900, 1100, 200, 300},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        location.camera.Eye() = c.eye;
        location.camera.Direction() = c.direction;
        dev.backend->trace.clear();
        // Starts the shared buffer over, so that the first four vertices read below are the plane
        // of this case and not of an earlier one.
        dev.device->GetVertexBuffer(sharedVertexBuffer)->Reset();
        location.DrawEditorGrid(4, 2, c.height, 0x4488FF88, 1);
        // The plane, 5 lines along z, 3 along x, the origin marker.
        ASSERT_GE(Draws(), 10);
        const auto* quad = reinterpret_cast<const SharedVertex*>(
            dev.device->GetVertexBuffer(sharedVertexBuffer)->Range(0, 4));
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        for (int i = 0; i < 4; ++i) {
            minX = std::min(minX, quad[i].x);
            maxX = std::max(maxX, quad[i].x);
            minZ = std::min(minZ, quad[i].z);
            maxZ = std::max(maxZ, quad[i].z);
            // The plane is laid 0.1 below the height asked for.
            EXPECT_FLOAT_EQ(quad[i].y, c.height - 0.1f);
            EXPECT_EQ(quad[i].colour, 0x4488FF88u);
        }
        // Exact comparison works because the centre is brought to whole cells, which removes the
        // small error of the rounded direction 0.7071.
        EXPECT_EQ(minX, c.minX);
        EXPECT_EQ(maxX, c.maxX);
        EXPECT_EQ(minZ, c.minZ);
        EXPECT_EQ(maxZ, c.maxZ);
    }
}

}  // namespace
