// Camera-facing quads and scaled text lines on the Null backend: the world matrix each draws with,
// the vertices, and the identity world matrix they leave behind.

#include <cmath>
#include <cstring>

#include "app/draw/billboard_draw.h"
#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "support/draw_test_util.h"
#include "foundation/text/utf8_text.h"
#include "game/session/anchored_billboard.h"

namespace {

Vec3 ApplyWorld(const float* w, Vec3 p) {
    return Vec3{w[0] * p.x + w[1] * p.y + w[2] * p.z + w[9], w[3] * p.x + w[4] * p.y + w[5] * p.z + w[10],
                w[6] * p.x + w[7] * p.y + w[8] * p.z + w[11]};
}

class BillboardTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // A camera looking along -x: right is -z, up is +y.
        d.SetLookAt(Vec3{100, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0});
        const float* v = d.viewMatrix.rot.m;
        right = Vec3{v[0], v[1], v[2]};
        up = Vec3{v[3], v[4], v[5]};
    }
    bool WorldIsIdentityMatrix() const { return std::memcmp(&d.worldMatrix, &identityMatrix, sizeof(Mat34)) == 0; }
    Vec3 right{}, up{};
};

TEST_F(BillboardTest, CentredQuadFacesTheCameraAndRolls) {
    identityMatrix.pos = {0, 0, 5};  // the background's world matrix is what comes back
    DrawBillboardQuad(Vec3{1, 2, 3}, 4, 6, 0, 0xFF112233, nullptr);
    ASSERT_EQ(Draws(), std::vector<std::string>{Draw(D3DPT_TRIANGLEFAN, 4, 0)});
    const float* w = nd.backend->lastState.world;
    std::vector<SharedVertex> v = Last();
    // The first corner is the top left one: centre - right w/2 + up h/2.
    Vec3 topLeft = ApplyWorld(w, Vec3{v[0].x, v[0].y, v[0].z});
    EXPECT_VEC3_NEAR(topLeft, 1 - 2 * right.x + 3 * up.x, 2 - 2 * right.y + 3 * up.y, 3 - 2 * right.z + 3 * up.z, 1e-4);
    Vec3 bottomRight = ApplyWorld(w, Vec3{v[2].x, v[2].y, v[2].z});
    EXPECT_VEC3_NEAR(bottomRight, 1 + 2 * right.x - 3 * up.x, 2 + 2 * right.y - 3 * up.y, 3 + 2 * right.z - 3 * up.z,
                     1e-4);
    EXPECT_EQ(v[0].colour, 0xFF112233u);
    EXPECT_TRUE(WorldIsIdentityMatrix());

    // A quarter turn rolls the quad's x axis onto the screen's up.
    const float uv[8] = {0.5f, 0, 0.5f, 1, 1, 1, 1, 0};
    DrawBillboardQuad(Vec3{0, 0, 0}, 2, 2, 1.5707964f, 0xFFFFFFFF, uv);
    w = nd.backend->lastState.world;
    Vec3 x = ApplyWorld(w, Vec3{1, 0, 0});
    EXPECT_VEC3_NEAR(x, up.x, up.y, up.z, 1e-2);
    EXPECT_FLOAT_EQ(Last()[0].u, 0.5f);
    EXPECT_TRUE(WorldIsIdentityMatrix());
}

TEST_F(BillboardTest, AnchoredQuadStandsOnItsPoint) {
    DrawAnchoredBillboard(Vec3{1, 2, 3}, 4, 6, 0xFFFFFFFF, nullptr);
    ASSERT_EQ(Draws(), std::vector<std::string>{Draw(D3DPT_TRIANGLEFAN, 4, 0)});
    const float* w = nd.backend->lastState.world;
    std::vector<SharedVertex> v = Last();
    Vec3 bottomLeft = ApplyWorld(w, Vec3{v[1].x, v[1].y, v[1].z});
    EXPECT_VEC3_NEAR(bottomLeft, 1 - 2 * right.x, 2 - 2 * right.y, 3 - 2 * right.z, 1e-4);
    Vec3 topRight = ApplyWorld(w, Vec3{v[3].x, v[3].y, v[3].z});
    EXPECT_VEC3_NEAR(topRight, 1 + 2 * right.x + 6 * up.x, 2 + 2 * right.y + 6 * up.y, 3 + 2 * right.z + 6 * up.z,
                     1e-4);
    EXPECT_TRUE(WorldIsIdentityMatrix());
}

// A font of three glyphs on one page, made in memory: 'A' 3 wide, 'B' 4 wide, '%' 2 wide.
class TextDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        utf8Text = 0;
        font.pages.Append(FontPage{0, 1.0f / 64, 1.0f / 64});
        font.cellHeight = 8;
        font.cells[uint8_t{'A'}] = Glyph{0, 0, 0, 3};
        font.cells[uint8_t{'B'}] = Glyph{0, 3, 0, 4};
        font.cells[uint8_t{'%'}] = Glyph{0, 7, 0, 2};
    }
    // The glyph count of the last strip (six vertices each).
    size_t LastGlyphs() const { return nd.backend->lastVertices.size() / sizeof(SharedVertex) / 6; }
    Font font;
};

TEST_F(TextDrawTest, ScalesThroughTheFontAndRestoresTheWorld) {
    font.designWidth = 400;  // on an 800 x 600 screen: x factors double
    font.designHeight = 300;
    DrawTextF(&font, 100, 60, 0.5f, 2, 3, 0, 0xFF00FF00, "%s%d", "AB", 7);  // '7' has no glyph
    const float* w = nd.backend->lastState.world;
    EXPECT_FLOAT_EQ(w[0], 4);
    EXPECT_FLOAT_EQ(w[4], 6);
    EXPECT_FLOAT_EQ(w[8], 1);
    EXPECT_FLOAT_EQ(w[9], 0);
    std::vector<SharedVertex> v = Last();
    ASSERT_GE(v.size(), 12u);
    // The glyph quad runs from the pen and from the line's bottom (y upwards).
    EXPECT_FLOAT_EQ(v[0].x, 25);  // 100 / 4
    EXPECT_FLOAT_EQ(v[1].y, 10);  // 60 / 6: the line's bottom
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);
    EXPECT_EQ(v[0].colour, 0xFF00FF00u);
    EXPECT_EQ(std::memcmp(&d.worldMatrix, &identityMatrix, sizeof(Mat34)), 0);

    nd.backend->trace.clear();
    DrawWideText(&font, 100, 60, 0, 2, 3, 0, 0xFFFFFFFF, u"BA");
    EXPECT_EQ(LastGlyphs(), 2u);
    EXPECT_FLOAT_EQ(nd.backend->lastState.world[4], 6);
    EXPECT_EQ(std::memcmp(&d.worldMatrix, &identityMatrix, sizeof(Mat34)), 0);
}

TEST_F(TextDrawTest, DataTextAsFormatIsDrawnLiterallyUnlessItFits) {
    DrawTextF(&font, 0, 0, 0, 1, 1, 0, 0xFFFFFFFF, "A%B");  // "%B" would read an argument
    EXPECT_EQ(LastGlyphs(), 3u);
    DrawTextF(&font, 0, 0, 0, 1, 1, 0, 0xFFFFFFFF, "A%%");  // a fitting text formats
    EXPECT_EQ(LastGlyphs(), 2u);
    DrawTextF(&font, 0, 0, 0, 1, 1, 0, 0xFFFFFFFF, "%s", "A%s%n");
    EXPECT_EQ(LastGlyphs(), 5u);
    nd.backend->trace.clear();
    DrawTextF(nullptr, 0, 0, 0, 1, 1, 0, 0xFFFFFFFF, "A");
    EXPECT_TRUE(Draws().empty());
}

}  // namespace
