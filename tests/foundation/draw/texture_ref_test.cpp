/*
 * Runs the texture binding and holder code against a null device, so every result is read back
 * from recorded device state. The fixture replaces the global render device and the texture
 * release function, and each of its tests starts from a known cached state key with culling not
 * reversed. The binding tests write a marker into the device's blend and cull states, make one
 * call, and then see which markers were overwritten. That works because BindTexture and SetCulling
 * compare with the shared cachedStateKey, not with the device. The holder test follows reference
 * counts through the replaced release function.
 */
#include "foundation/draw/texture_ref.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/images/image_desc.h"
#include "platform/render/render_device.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"

namespace {

// References given back through the holders land here instead of in the texture manager.
std::vector<Texture*> givenBack;
// Notes each call, also one that leaves references behind, so the size of givenBack counts
// releases and not textures that reached zero. It frees nothing, which lets the tests keep their
// Texture objects on the stack.
int CountingRelease(Texture* texture) {
    givenBack.push_back(texture);
    return --texture->refCount;
}

constexpr uint32_t kUntouched = 99;  // written behind the cache's back: still there means not sent

class TextureRefTest : public testing::Test {
protected:
    void SetUp() override {
        givenBack.clear();
        // The cache is global and outlives a test. This one-sided key without blending is the
        // baseline that SetCullingSendsOnlyChanges relies on when it expects its first call to
        // send nothing.
        cachedStateKey = MakeStateKey(false, D3DBLEND_ONE, D3DBLEND_ZERO, false);
        reverseCulling = 0;
        uint32_t pixels[4] = {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF};
        ImageDesc image;
        ImageCreate(image, pixelFormatA8R8G8B8, 2, 2, 1, false);
        image.levels[0].data = reinterpret_cast<uint8_t*>(pixels);
        // Bytes per row: 2 pixels of 4 bytes each.
        image.levels[0].pitch = 8;
        handle = dev.device->CreateTexture(0, image, -1, 0x204);
        // Handle 0 stands for an empty stage in the checks below, so a failed creation would make
        // a bound stage look the same as an emptied one.
        ASSERT_NE(handle, 0);
    }
    void TearDown() override { reverseCulling = 0; }
    // Marks the blend and cull states so that a later check sees whether anything was sent.
    void MarkStates() {
        for (uint32_t s : {D3DRENDERSTATE_SRCBLEND, D3DRENDERSTATE_DESTBLEND, D3DRENDERSTATE_CULLMODE})
            dev.device->SetRenderState(s, kUntouched);
    }
    uint32_t State(uint32_t s) const { return dev.device->GetRenderState(s); }

    NullDevice dev;
    // Members are destroyed in reverse order, so both ScopedValue objects end before the device
    // that this one refers to.
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, dev.device.get()};
    ScopedValue<int (*)(Texture*)> release{textureReleaseFunction, CountingRelease};
    int handle = 0;
};

TEST_F(TextureRefTest, BindSendsOnlyTheStatesThatChanged) {
    const uint32_t blendAdd = MakeStateKey(true, D3DBLEND_SRCALPHA, D3DBLEND_ONE, false);
    const uint32_t blendAlpha = MakeStateKey(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true);
    // Each row gives the cached key, the key to bind and the three device values expected
    // afterwards. In the second row both keys have the source factor SRCALPHA, so its marker
    // stays; the destination goes from ONE to INVSRCALPHA and the key becomes two-sided, so both
    // of those are sent. Factors are compared only when both keys carry them: a cached or new key
    // made with false leaves both blend markers in place.
    struct Case {
        const char* what;
        uint32_t cached, key;
        uint8_t reverse;
        uint32_t src, dst, cull;  // expected after the bind
    } cases[] = {
        {"same key: nothing", blendAdd, blendAdd, 0, kUntouched, kUntouched, kUntouched},
        {"destination and culling differ", blendAdd, blendAlpha, 0, kUntouched, D3DBLEND_INVSRCALPHA,
         D3DCULL_NONE},
        {"culling back on", blendAlpha, blendAdd, 0, kUntouched, D3DBLEND_ONE, D3DCULL_CW},
        {"culling back on, reversed", blendAlpha, blendAdd, 1, kUntouched, D3DBLEND_ONE, D3DCULL_CCW},
        {"cached key without blend factors sends none", MakeStateKey(false, 2, 1, false), blendAlpha, 0,
         kUntouched, kUntouched, D3DCULL_NONE},
        {"key without blend factors sends none", blendAdd, MakeStateKey(false, 9, 9, false), 0, kUntouched,
         kUntouched, kUntouched},
        {"both factors", MakeStateKey(true, D3DBLEND_ONE, D3DBLEND_ZERO, false), blendAlpha, 0,
         D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DCULL_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the cache by hand makes each row independent of the one before it.
        cachedStateKey = c.cached;
        reverseCulling = c.reverse;
        MarkStates();
        BindTexture(nullptr, c.key, nullptr);
        EXPECT_EQ(State(D3DRENDERSTATE_SRCBLEND), c.src);
        EXPECT_EQ(State(D3DRENDERSTATE_DESTBLEND), c.dst);
        EXPECT_EQ(State(D3DRENDERSTATE_CULLMODE), c.cull);
        // The cache takes the whole new key, also in the rows where no blend factor was sent.
        EXPECT_EQ(cachedStateKey, c.key);
    }
}

TEST_F(TextureRefTest, BindChoosesTextureAndKeyFromArgumentsOrHolder) {
    Texture held;
    held.kind = 1;  // the kind is the stage
    held.handle = handle;
    // Its kind stays at the default, which the check further down expects to select stage 0,
    // unlike the held texture on stage 1.
    Texture other;
    other.handle = handle;
    TextureRef ref;
    ref.SetTexture(&held, false);
    ref.stateKey = MakeStateKey(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false);

    // Key 0 together with a holder means that the holder's own stateKey is used.
    BindTexture(&ref, 0, nullptr);
    EXPECT_EQ(dev.device->stageTextures[1], static_cast<uint32_t>(handle));
    EXPECT_EQ(cachedStateKey, ref.stateKey);

    // A repeated bind sends the texture again but no state.
    MarkStates();
    // Emptying the stage directly on the device is what shows that the second bind sends the
    // texture again.
    dev.device->SetTexture(1, 0);
    BindTexture(&ref, 0, nullptr);
    EXPECT_EQ(dev.device->stageTextures[1], static_cast<uint32_t>(handle));
    EXPECT_EQ(State(D3DRENDERSTATE_SRCBLEND), kUntouched);
    EXPECT_EQ(State(D3DRENDERSTATE_CULLMODE), kUntouched);

    // The texture argument wins over the holder's.
    BindTexture(&ref, 0, &other);
    EXPECT_EQ(dev.device->stageTextures[0], static_cast<uint32_t>(handle));

    // No texture anywhere: stage 0 is emptied.
    TextureRef empty;
    // The two-sided flag keeps this key from being 0, which would ask for the holder's key
    // instead.
    BindTexture(&empty, MakeStateKey(false, 0, 0, true), nullptr);
    EXPECT_EQ(dev.device->stageTextures[0], 0u);

    // Key 0 and no holder: nothing at all, not even the texture.
    dev.device->SetTexture(0, handle);
    uint32_t before = cachedStateKey;
    BindTexture(nullptr, 0, &other);
    EXPECT_EQ(dev.device->stageTextures[0], static_cast<uint32_t>(handle));
    EXPECT_EQ(cachedStateKey, before);
    ref.Release();
}

TEST_F(TextureRefTest, SetCullingSendsOnlyChanges) {
    MarkStates();
    SetCulling(false);  // already on
    EXPECT_EQ(State(D3DRENDERSTATE_CULLMODE), kUntouched);
    SetCulling(true);
    EXPECT_EQ(State(D3DRENDERSTATE_CULLMODE), D3DCULL_NONE);
    // The previous call overwrote the cull marker, so it has to be set again before the next check
    // for silence.
    MarkStates();
    SetCulling(true);
    EXPECT_EQ(State(D3DRENDERSTATE_CULLMODE), kUntouched);
    reverseCulling = 1;
    SetCulling(false);
    EXPECT_EQ(State(D3DRENDERSTATE_CULLMODE), D3DCULL_CCW);
    // SetCulling must also clear the two-sided bit in the shared key, or the next BindTexture
    // would compare against a stale culling state.
    EXPECT_EQ(cachedStateKey & kStateKeyTwoSided, 0u);
}

// Alpha is the top byte: 0x01 and 0xFE are the outermost values that count as partial, while 0x00
// and 0xFF do not, whatever the colour bits hold.
TEST(HasPartialAlphaTest, OnlyAlphaBytesBetweenTheExtremes) {
    struct {
        uint32_t colour;
        bool partial;
    } cases[] = {{0x00FFFFFF, false}, {0xFF000000, false}, {0x80123456, true},
                 {0x01000000, true},  {0xFEFFFFFF, true},  {0xFFFFFFFF, false}};
    for (const auto& c : cases) EXPECT_EQ(HasPartialAlpha(c.colour), c.partial) << std::hex << c.colour;
}

TEST_F(TextureRefTest, HolderReferencesAndNames) {
    Texture texture;
    texture.refCount = 1;
    TextureRef a;
    a.SetTexture(&texture, true);
    EXPECT_EQ(texture.refCount, 2);

    // Setting the held texture again must not give it away in between.
    texture.refCount = 1;
    a.SetTexture(&texture, true);
    EXPECT_EQ(texture.refCount, 1);
    EXPECT_EQ(a.texture, &texture);

    char text[] = "portrait";
    a.SetName(text, true);
    a.stateKey = 0x80560000u;
    TextureRef shared, owned;
    shared.Assign(a, false);
    owned.Assign(a, true);
    // The pointers are compared, not the text: a shared assignment borrows the name of a, an
    // owning one has a copy of its own.
    EXPECT_EQ(shared.name, a.name);
    EXPECT_NE(owned.name, a.name);
    EXPECT_STREQ(owned.name, "portrait");
    EXPECT_EQ(owned.stateKey, a.stateKey);
    EXPECT_EQ(texture.refCount, 2);  // shared took none, owned one
    owned.Assign(owned, true);       // self-assignment keeps everything
    EXPECT_EQ(owned.texture, &texture);
    EXPECT_STREQ(owned.name, "portrait");

    givenBack.clear();
    // The borrower goes first, while a still keeps the name alive. It gives nothing back; then
    // owned takes the count from 2 to 1 and a takes it from 1 to 0, which makes the two entries
    // expected below.
    shared.Release();
    EXPECT_TRUE(givenBack.empty());
    owned.Release();
    a.Release();
    EXPECT_EQ(givenBack.size(), 2u);
    EXPECT_EQ(texture.refCount, 0);
    EXPECT_EQ(a.texture, nullptr);
    EXPECT_EQ(a.name, nullptr);
    EXPECT_EQ(a.stateKey, 0u);
}

}  // namespace
