// Render-state and blend strings on the Null backend's device: the states they set, the cached
// state key they keep, and what a bad string leaves behind.

#include "app/draw/render_state_string.h"

#include <cstring>

#include "app/shell/shell_state.h"
#include "support/draw_test_util.h"
#include "foundation/logging/exception.h"
#include "foundation/draw/texture_ref.h"
#include "support/fatal_text.h"
#include "support/render_device_probe.h"

namespace {

// The key, the culling flag and the anisotropy level are globals that outlive a test, so they are
// zeroed both before and after each one; otherwise a test's result would depend on which ran
// before it.
class RenderStateStringTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        cachedStateKey = 0;
        reverseCulling = 0;
        anisotropyLevel = 0;
        savedLevel = d.driver->level;
    }
    void TearDown() override {
        // The driver's level is changed by the filtering test, so it is put back here, while the
        // base fixture has not yet been torn down.
        d.driver->level = savedLevel;
        cachedStateKey = 0;
        reverseCulling = 0;
        anisotropyLevel = 0;
        DrawTest::TearDown();
    }
    uint32_t State(uint32_t s) const { return d.GetRenderState(s); }
    uint32_t Stage(uint32_t s) const { return RenderDeviceProbe::TextureStageState(d, 0, s); }
    int32_t savedLevel = 0;
};

// A token is a two-letter code and one digit. States persist between calls, so each later string
// flips values that an earlier one set, which shows that both digits write.
TEST_F(RenderStateStringTest, CodesSetTheirStatesInOrder) {
    EXPECT_EQ(ApplyRenderStateString("zw0 zf1"), 1);
    EXPECT_EQ(State(D3DRENDERSTATE_ZWRITEENABLE), 0u);
    EXPECT_EQ(State(D3DRENDERSTATE_ZFUNC), D3DCMP_LESSEQUAL);
    ApplyRenderStateString("\tzw1\nzf0  lp1 ta0");  // any control character or blank separates
    EXPECT_EQ(State(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    EXPECT_EQ(State(D3DRENDERSTATE_ZFUNC), D3DCMP_ALWAYS);
    EXPECT_EQ(State(D3DRENDERSTATE_LASTPIXEL), 1u);
    EXPECT_EQ(Stage(D3DTSS_ADDRESS), D3DTADDRESS_CLAMP);
    ApplyRenderStateString("lp0 ta1 tf0");
    EXPECT_EQ(State(D3DRENDERSTATE_LASTPIXEL), 0u);
    EXPECT_EQ(Stage(D3DTSS_ADDRESS), D3DTADDRESS_WRAP);
    EXPECT_EQ(Stage(D3DTSS_MINFILTER), D3DTFN_POINT);
    EXPECT_EQ(Stage(D3DTSS_MAGFILTER), D3DTFG_POINT);
    EXPECT_EQ(Stage(D3DTSS_MIPFILTER), D3DTFP_POINT);
    // No tokens at all is valid here, whereas an empty blend string is a syntax error.
    EXPECT_EQ(SetRenderStateString(""), StateStringError::None);
    EXPECT_EQ(SetRenderStateString(" \t "), StateStringError::None);
}

// cm0 sets the two-sided bit in the cached key and cm1 clears it again. The reflection flag is
// read when the string is applied, so cm1 has to be applied again after the flag changes.
TEST_F(RenderStateStringTest, CullingFollowsTheReflectionPassAndTheKey) {
    ApplyRenderStateString("cm0");
    EXPECT_EQ(State(D3DRENDERSTATE_CULLMODE), D3DCULL_NONE);
    EXPECT_EQ(cachedStateKey, kStateKeyTwoSided);
    ApplyRenderStateString("cm1");
    EXPECT_EQ(State(D3DRENDERSTATE_CULLMODE), D3DCULL_CW);
    EXPECT_EQ(cachedStateKey, 0u);
    reverseCulling = 1;  // the water reflection pass
    ApplyRenderStateString("cm1");
    EXPECT_EQ(State(D3DRENDERSTATE_CULLMODE), D3DCULL_CCW);
}

// The same tf1 gives different filters as the driver level, the anisotropy level and the device's
// filter caps change.
TEST_F(RenderStateStringTest, FilteringDependsOnTheDriver) {
    d.driver->level = 0;
    ApplyRenderStateString("tf0");
    ApplyRenderStateString("tf1");  // a software driver keeps point filtering
    EXPECT_EQ(Stage(D3DTSS_MINFILTER), D3DTFN_POINT);

    d.driver->level = 1;
    anisotropyLevel = 4;
    ApplyRenderStateString("tf1");
    EXPECT_EQ(Stage(D3DTSS_MINFILTER), D3DTFN_ANISOTROPIC);
    EXPECT_EQ(Stage(D3DTSS_MAGFILTER), D3DTFG_ANISOTROPIC);
    EXPECT_EQ(Stage(D3DTSS_MAXANISOTROPY), 4u);
    EXPECT_EQ(Stage(D3DTSS_MIPFILTER), D3DTFP_LINEAR);

    // Without anisotropy, min and mag fall back to linear. The mip filter is chosen separately
    // from the caps, and the linear value left by the previous tf1 must be overwritten with point.
    anisotropyLevel = 0;
    d.textureFilterCaps = 0;
    ApplyRenderStateString("tf1");
    EXPECT_EQ(Stage(D3DTSS_MINFILTER), D3DTFN_LINEAR);
    EXPECT_EQ(Stage(D3DTSS_MAGFILTER), D3DTFG_LINEAR);
    EXPECT_EQ(Stage(D3DTSS_MIPFILTER), D3DTFP_POINT);  // no linear mip filtering on this device
    d.textureFilterCaps = D3DPTFILTERCAPS_MIPFLINEAR;
    ApplyRenderStateString("tf1");
    EXPECT_EQ(Stage(D3DTSS_MIPFILTER), D3DTFP_LINEAR);
}

// The bad strings cover a missing separator, a digit out of range, no digit, an unknown code,
// upper case, a bad token after a good one, and an extra digit.
TEST_F(RenderStateStringTest, ABadTokenStopsAfterTheTokensBeforeIt) {
    for (const char* bad : {"zw0zf1", "zw2", "zw", "xx1", "ZW1", "zw0 qq1", "zw01"})
        EXPECT_EQ(SetRenderStateString(bad), StateStringError::Syntax) << bad;
    // Seeded with a value other than the one zf0 sets (ALWAYS), so the check below would notice if
    // parsing went on past zq1. Tokens before the bad one stay applied; nothing is rolled back.
    d.SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    EXPECT_EQ(FatalText([] { ApplyRenderStateString("zw0 zq1 zf0"); }),
              "bad argument #1 to \"SetRenderState\"");
    EXPECT_EQ(State(D3DRENDERSTATE_ZWRITEENABLE), 0u);            // before the bad token
    EXPECT_EQ(State(D3DRENDERSTATE_ZFUNC), D3DCMP_LESSEQUAL);     // after it
}

// The key holds the blending flag in bit 31, the source code from bit 20 and the destination code
// from bit 16. "sa 1-sa" has codes 5 and 6, giving 0x80560000 plus the two-sided bit, which blend
// strings must preserve.
TEST_F(RenderStateStringTest, BlendStringsSetFactorsAndTheKey) {
    cachedStateKey = kStateKeyTwoSided;
    ApplyBlendString("sa 1-sa");
    EXPECT_EQ(State(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(State(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(State(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(cachedStateKey, 0x80000000u | 5u << 20 | 6u << 16 | kStateKeyTwoSided);
    ApplyBlendString("s 1-s");  // prefixes choose the first name in table order
    EXPECT_EQ(State(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCCOLOR);
    EXPECT_EQ(State(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCCOLOR);
    EXPECT_EQ(cachedStateKey, 0x80000000u | 3u << 20 | 4u << 16 | kStateKeyTwoSided);
    // Source times one plus destination times zero is plain overwriting, so blending is switched
    // off. The masks check just the enable and two-sided bits, leaving the key's factor fields
    // unasserted.
    ApplyBlendString(" 1\t0 ");
    EXPECT_EQ(State(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(cachedStateKey & 0x80000000u, 0u);
    EXPECT_EQ(cachedStateKey & kStateKeyTwoSided, kStateKeyTwoSided);
    EXPECT_EQ(State(D3DRENDERSTATE_SRCBLEND), D3DBLEND_SRCCOLOR);  // "1 0" leaves the factors alone
}

// Exactly two tokens are needed, and both must be known before anything is written: "1 sab" has a
// good source, yet changes no state.
TEST_F(RenderStateStringTest, BlendErrorsApplyNothing) {
    const struct {
        const char* text;
        StateStringError error;
    } cases[] = {
        {"", StateStringError::Syntax},
        {"sa", StateStringError::Syntax},
        {"sa 1-sa 1", StateStringError::Syntax},
        {"x 1", StateStringError::SourceFactor},
        {"1 sab", StateStringError::DestinationFactor},
        {"1-sc0 1", StateStringError::SourceFactor},
    };
    for (const auto& c : cases) {
        cachedStateKey = 0;
        // Blend strings write 0 or 1 here, so a surviving 7 proves that the state was not touched
        // at all.
        d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 7);
        EXPECT_EQ(SetBlendString(c.text), c.error) << c.text;
        EXPECT_EQ(cachedStateKey, 0u) << c.text;
        EXPECT_EQ(State(D3DRENDERSTATE_ALPHABLENDENABLE), 7u) << c.text;
    }
    EXPECT_EQ(FatalText([] { ApplyBlendString("q 1"); }), "bad argument #1 to \"SetBlending\"");
    EXPECT_EQ(FatalText([] { ApplyBlendString("1 0 0"); }), "bad argument #1 to \"SetBlending\"");
}

// The token must be a prefix of the name, not the reverse. "1-" is too long for "1" and so reaches
// "1-sc" (4); "sas" passes over "sa" to "sasat" (11); "sasatx" is longer than any name it
// resembles and finds none.
TEST(BlendFactorCodeTest, FirstNameThatBeginsWithTheToken) {
    const struct {
        const char* token;
        int code;
    } cases[] = {{"0", 1},     {"1", 2},    {"sc", 3}, {"1-sc", 4}, {"sa", 5},   {"1-sa", 6},
                 {"da", 7},    {"1-da", 8}, {"dc", 9}, {"1-dc", 10}, {"sasat", 11}, {"s", 3},
                 {"1-", 4},    {"sas", 11}, {"d", 7},  {"1-d", 8},  {"sasatx", kNoBlendFactor},
                 {"x", kNoBlendFactor}};
    for (const auto& c : cases) EXPECT_EQ(BlendFactorCode(c.token, std::strlen(c.token)), c.code) << c.token;
    // With length 2 just "sa" is compared, so a token can be looked up in place inside a longer
    // string.
    EXPECT_EQ(BlendFactorCode("sa 1-sa", 2), 5);  // only the given length counts
}

}  // namespace
