// What the textured effect kinds share: the frames a "txr" key names (with the pattern checked
// before it is formatted), their references, the colour pair, PackColour, "transparent" and the
// blend switch that sends only what the device lacks.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/texture_test_util.h"
#include "foundation/logging/exception.h"
#include "foundation/draw/texture_ref.h"
#include "fx/core/effect_colour.h"
#include "fx/fx_draw_scope.h"
#include "fx/fx_fixture.h"
#include "support/log_capture.h"
#include "fx/core/texture_frames.h"
#include "platform/render/render_types.h"

namespace {

// Puts one key through a real file and the parser, so that messages can name the file and the
// line. Successive reads add to the same frames and interval, and a test that needs a clean start
// has to reset both.
class FramesTest : public FxTest {
protected:
    // Reads the first key of text, written as data\fx\k.rect, with read.
    void ReadKey(const std::string& text, const std::function<void(ParconCursor&)>& read) {
        data.Write("data\\fx\\k.rect", text);
        Parcon parcon;
        // A failed assertion leaves only this helper, so read is not called but the calling test
        // goes on.
        ASSERT_TRUE(parcon.Load("data\\fx\\k.rect", true));
        ParconCursor root(parcon.root);
        ASSERT_TRUE(root.NextList());
        ParconCursor key(root.CurrentList());
        // Called while parcon is still alive, because the cursor walks its tree.
        read(key);
    }
    void ReadFrames(const std::string& text, FrameNumbers numbers = FrameNumbers::kWhole) {
        ReadKey(text, [&](ParconCursor& key) { ReadTextureFrames(key, frames, &interval, numbers); });
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Texture* t : frames.textures) names.push_back(t->name);
        return names;
    }

    FxDrawScope draw;
    TextureFrames frames;
    // -1 marks a time that no key has set.
    float interval = -1.0f;
};

TEST_F(FramesTest, PatternsAndRanges) {
    // A range includes both ends, so [2 5] gives four frames. A single number counts from 0, so
    // [2] gives three. A range that runs backwards gives none, yet the time after it is still
    // read. Names come out in lower case.
    const struct {
        const char* text;
        FrameNumbers numbers;
        std::vector<std::string> names;
        // A list in place of the time reads as 0, and a key without a time leaves the -1.
        float interval;
    } cases[] = {
        {"(txr data\\fx\\r%d)", FrameNumbers::kWhole, {"data\\fx\\r0"}, -1.0f},
        {"(txr data\\fx\\Plain)", FrameNumbers::kWhole, {"data\\fx\\plain"}, -1.0f},
        {"(txr data\\fx\\r%d [2 5])", FrameNumbers::kWhole, {"data\\fx\\r2", "data\\fx\\r3", "data\\fx\\r4", "data\\fx\\r5"}, -1.0f},
        {"(txr data\\fx\\r%d [2] 0.25)", FrameNumbers::kWhole, {"data\\fx\\r0", "data\\fx\\r1", "data\\fx\\r2"}, 0.25f},
        {"(txr data\\fx\\r%d x 1 [0.5])", FrameNumbers::kWhole, {"data\\fx\\r0", "data\\fx\\r1"}, 0.0f},
        {"(txr data\\fx\\r%d [5 2] 1)", FrameNumbers::kWhole, {}, 1.0f},
        {"(txr data\\fx\\r%+03i [9 10])", FrameNumbers::kWhole, {"data\\fx\\r+09", "data\\fx\\r+10"}, -1.0f},
        {"(txr data\\fx\\a%%%d [1])", FrameNumbers::kWhole, {"data\\fx\\a%0", "data\\fx\\a%1"}, -1.0f},
        {"(txr data\\fx\\r%d [1.9 3.7])", FrameNumbers::kTruncated, {"data\\fx\\r1", "data\\fx\\r2", "data\\fx\\r3"}, -1.0f},
        {"(txr data\\fx\\r%d x 1.9)", FrameNumbers::kTruncated, {"data\\fx\\r0", "data\\fx\\r1"}, -1.0f},
        {"(txr data\\fx\\r%d [1.9 2])", FrameNumbers::kWhole, {"data\\fx\\r1", "data\\fx\\r2"}, -1.0f},
        // Anything but one whole-number conversion is a name, used as written.
        {"(txr data\\fx\\r%x [1])", FrameNumbers::kWhole, {"data\\fx\\r%x", "data\\fx\\r%x"}, -1.0f},
        {"(txr data\\fx\\r%s)", FrameNumbers::kWhole, {"data\\fx\\r%s"}, -1.0f},
        {"(txr data\\fx\\r%d%d)", FrameNumbers::kWhole, {"data\\fx\\r%d%d"}, -1.0f},
        {"(txr data\\fx\\r%.2d)", FrameNumbers::kWhole, {"data\\fx\\r%.2d"}, -1.0f},
        {"(txr data\\fx\\r%n)", FrameNumbers::kWhole, {"data\\fx\\r%n"}, -1.0f},
    };
    for (const auto& c : cases) {
        // Both are reset because a key appends to the frames and may leave the interval untouched.
        ReleaseFrames(frames);
        interval = -1.0f;
        ReadFrames(c.text, c.numbers);
        EXPECT_EQ(Names(), c.names) << c.text;
        EXPECT_EQ(interval, c.interval) << c.text;
    }

    // A second key appends; one name twice holds two references.
    ReleaseFrames(frames);
    ReadFrames("(txr data\\fx\\same)");
    ReadFrames("(txr data\\fx\\same)");
    ASSERT_EQ(frames.Count(), 2);
    // Both entries point to the same texture, and each holds a reference of its own, so references
    // are given back per entry and not per name.
    EXPECT_EQ(frames.textures[0], frames.textures[1]);
    EXPECT_EQ(frames.textures[0]->refCount, 2);
}

TEST_F(FramesTest, RefusedKeysNameTheFileAndLoadNothing) {
    const std::string longName = "data\\fx\\" + std::string(120, 'a');  // 128 characters
    const struct {
        std::string text;
        const char* logged;
    } cases[] = {
        {"\n(txr " + longName + ")", "longer than 127"},
        {"\n(txr data\\fx\\r%120d)", "longer than 127"},  // the formatted name is
        {"\n(txr data\\fx\\r%d [0 1024])", "more than 1024"},
        {"\n(txr data\\fx\\r%d [-2147483647 2147483647])", "more than 1024"},
        {"\n(txr ..\\..\\etc\\r%d)", "outside the data folders"},
        {"\n(txr [x])", "names no texture"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        ReadFrames(c.text);
        EXPECT_EQ(frames.Count(), 0) << c.text;
        EXPECT_NE(LogCapture::Text().find("data\\fx\\k.rect, line 2: "), std::string::npos) << LogCapture::Text();
        EXPECT_NE(LogCapture::Text().find(c.logged), std::string::npos) << LogCapture::Text();
    }
    // A refused key must not leave part of its range registered.
    EXPECT_EQ(textureManager.registry.count, 0);

    // 127 characters and 1024 frames are still taken.
    ReadFrames("(txr " + longName.substr(1) + ")");
    EXPECT_EQ(frames.Count(), 1);
    ReadFrames("(txr data\\fx\\r%d [1 1024])");
    // 1 + 1024: the limit applies to each key, not to the frames gathered so far.
    EXPECT_EQ(frames.Count(), 1025);

    // A plain number is passed over, and what it stands before is required.
    for (const char* text : {"(txr data\\fx\\r%d 5)", "(txr)"}) {
        // A missing required value raises an exception that names the file, unlike the refused
        // keys above, which are logged and skipped.
        bool raised = false;
        try {
            ReadFrames(text);
        } catch (const Exception& e) {
            raised = std::string(e.text).find("k.rect") != std::string::npos;
        }
        EXPECT_TRUE(raised) << text;
    }
}

TEST_F(FramesTest, BindCopyReleaseAndStep) {
    // Real files, so that the two textures get handles which can be told apart.
    data.Write("data\\fx\\f0.tga", TgaFile(4, 4, 32));
    data.Write("data\\fx\\f1.tga", TgaFile(4, 4, 32));
    BindFrame(frames, 0);
    EXPECT_EQ(draw.d->stageTextures[0], 0u) << "no frames: no texture";
    ReadFrames("(txr data\\fx\\f%d [1])");
    ASSERT_EQ(frames.Count(), 2);
    const int h0 = frames.textures[0]->handle, h1 = frames.textures[1]->handle;
    EXPECT_NE(h0, 0) << "loaded at once";
    EXPECT_NE(h1, h0);
    BindFrame(frames, 1);
    EXPECT_EQ(draw.d->stageTextures[0], static_cast<uint32_t>(h1));

    {
        // Kept in a scope of its own, so that destroying copy is part of what is tested.
        TextureFrames copy;
        CopyFrames(copy, frames);
        EXPECT_EQ(copy.textures, frames.textures);
        // Copying takes a reference to each texture, so the count goes from 1 to 2. Releasing the
        // source brings it back to 1, and both textures stay registered.
        EXPECT_EQ(frames.textures[0]->refCount, 2);
        ReleaseFrames(frames);
        EXPECT_EQ(copy.textures[0]->refCount, 1);
        EXPECT_EQ(textureManager.registry.count, 2);
        copy.textures.pop_back();  // a single frame binds whatever the index
        // pop_back removed the pointer but not its reference, which has to be given back by hand
        // or the registry would not be empty at the end.
        textureManager.ReleaseTexture(textureManager.registry[1]);
        BindFrame(copy, 5);
        EXPECT_EQ(draw.d->stageTextures[0], static_cast<uint32_t>(h0));
    }
    EXPECT_EQ(textureManager.registry.count, 0) << "the last holder gave every texture back";

    // Three frames at 0.1 s: the frame moves when the timer reaches the interval, and wraps.
    int index = 0;
    float timer = 0.0f;
    // Steps of 0.05 s against an interval of 0.1 s move the frame on every second call: to 1, to
    // 2, and on the sixth call back to 0.
    const int expected[] = {0, 1, 1, 2, 2, 0};
    for (int step = 0; step < 6; ++step) {
        AnimateFrames(index, timer, 0.1f, true, 3, 0.05f);
        EXPECT_EQ(index, expected[step]) << step;
    }
    AnimateFrames(index, timer, 0.0f, false, 3, 1.0f);
    EXPECT_EQ(index, 0) << "not in use";

    // The position is truncated and wrapped by the count: 7.2 becomes 7, and 7 modulo 3 is 1.
    // Negative and not-a-number positions give frame 0, and so does a count of 0, by which nothing
    // can be divided.
    const struct {
        float position;
        int count, frame;
    } at[] = {{0.99f, 3, 0}, {2.5f, 3, 2}, {7.2f, 3, 1}, {-0.5f, 3, 0}, {1e9f, 3, 1}, {std::nanf(""), 3, 0}, {1.0f, 0, 0}};
    for (const auto& a : at) EXPECT_EQ(FrameAt(a.position, a.count), a.frame) << a.position;
}

TEST_F(FramesTest, ColoursPackAndPair) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Red, green, blue and alpha go in, and alpha ends up in the top byte. Blue 0.5 * 255 = 127.5
    // is cut to 127, which is 7F.
    EXPECT_EQ(PackColour(1.5f, -1.0f, 0.5f, 1.0f), 0xFFFF007Fu) << "clamped, then truncated";
    EXPECT_EQ(PackColour(nan, 0.2f, nan, nan), 0x00003300u) << "not a number packs as 0";

    EffectColour start, end;
    uint8_t additive = 0;
    ReadKey("(color ff0000ff 000000ff 1)", [&](ParconCursor& key) { ReadColourPair(key, start, end, additive); });
    EXPECT_EQ(start.packed, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(start.blue, 1.0f);
    EXPECT_FLOAT_EQ(start.alpha, 1.0f);
    EXPECT_EQ(end.packed, 0x000000FFu);
    EXPECT_FLOAT_EQ(end.alpha, 0.0f);
    EXPECT_EQ(additive, 1);
    // Only alpha differs between the two colours: halfway from 1 to 0 is 127.5, cut to 7F.
    EXPECT_EQ(LerpColour(start, end, 0.5f), 0x7F0000FFu);

    // A colour may also be a list of red, green, blue and alpha, with or without a leading word.
    // The second one packs as 0.6 * 255 = 153 = 99, then 00, 33 and 66.
    ReadKey("(color [1.5 -1 0.5 1] (c 0 0.2 0.4 0.6))", [&](ParconCursor& key) { ReadColourPair(key, start, end, additive); });
    EXPECT_EQ(start.packed, 0xFFFF007Fu);
    EXPECT_FLOAT_EQ(start.red, 1.5f) << "the floats are kept as read";
    EXPECT_EQ(end.packed, 0x99003366u);
    EXPECT_EQ(additive, 1) << "no third value: as it was";
    // additive is still 1 from the keys before, so the 0 shows that the list was read as a value
    // and not passed over.
    ReadKey("(color 1 2 [x])", [&](ParconCursor& key) { ReadColourPair(key, start, end, additive); });
    EXPECT_EQ(additive, 0) << "a list reads as 0";

    // The first key lacks its second colour, and the second has a list of three numbers where four
    // are needed.
    for (const char* text : {"(color ff0000ff)", "(color [1 1 1] ff)"}) {
        bool raised = false;
        try {
            ReadKey(text, [&](ParconCursor& key) { ReadColourPair(key, start, end, additive); });
        } catch (const Exception&) {
            raised = true;
        }
        EXPECT_TRUE(raised) << text;
    }
}

TEST_F(FramesTest, DrawGroupsAndBlendFactors) {
    // Values 0 to 4 give the single bit 2 << value, so 3 gives 16. Other values leave the groups
    // as they were, which the 99 makes visible.
    const struct {
        const char* text;
        uint16_t groups;
    } cases[] = {{"(transparent 0)", 2},  {"(transparent 1)", 4},  {"(transparent 2)", 8},  {"(transparent 3)", 16},
                 {"(transparent 4)", 32}, {"(transparent 7)", 99}, {"(transparent -1)", 99}};
    for (const auto& c : cases) {
        uint16_t groups = 99;
        ReadKey(c.text, [&](ParconCursor& key) { ReadDrawGroup(key, groups); });
        EXPECT_EQ(groups, c.groups) << c.text;
    }

    // The key says the device has source alpha / one; it has neither, but only the destination is
    // sent, because only it differs.
    draw.d->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO);
    draw.d->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    cachedStateKey = MakeStateKey(true, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true);
    SetBlendFactors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ZERO);
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    // The key takes over the new destination factor, so the next switch compares against it.
    EXPECT_EQ(cachedStateKey, MakeStateKey(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true));
    // Now the source is what differs from the key, so this time it is sent.
    SetBlendFactors(D3DBLEND_ONE, D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(draw.d->GetRenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ONE);
}

}  // namespace
