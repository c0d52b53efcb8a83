/*
 * Parses short state texts and applies them to the render device, mirroring culling and blending
 * in cachedStateKey. NextToken splits the text for both parsers. SetRenderStateString hands each
 * token to ApplyCode at once, whereas SetBlendString resolves the whole pair through
 * BlendFactorCode before it changes anything. Without a device the texts are still checked and the
 * key still updated. ApplyRenderStateString and ApplyBlendString wrap the parsers and turn an
 * error into a fatal one.
 */
#include "app/draw/render_state_string.h"

#include <cstring>

#include "app/shell/shell_state.h"
#include "foundation/logging/exception.h"
#include "foundation/draw/texture_ref.h"
#include "platform/render/render_device.h"

namespace {

bool IsSeparator(char c) {
    auto code = static_cast<unsigned char>(c);
    // The terminating 0 is not a separator, which is what stops the skipping loop in NextToken at
    // the end of the text.
    return code >= 1 && code <= 32;
}

// The next token of text from position on; false at the end.
bool NextToken(const char* text, size_t& position, const char*& token, size_t& length) {
    while (IsSeparator(text[position])) ++position;
    if (!text[position]) return false;
    // The token points into the caller's text and has no terminator of its own, so it is only
    // meaningful together with its length.
    token = text + position;
    while (text[position] && !IsSeparator(text[position])) ++position;
    length = static_cast<size_t>(text + position - token);
    return true;
}

void SetTextureFiltering(RenderDevice& device, bool on) {
    if (!on) {
        device.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        device.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
        return;
    }
    // The filter states are left as they are in this case, and "tf1" still counts as a valid
    // token.
    if (!device.driver || device.driver->level <= 0) return;  // a software driver keeps point filtering
    // Anisotropic filtering replaces the linear filters when a level is set; the mip filter is
    // then linear without asking DeviceMipFilter.
    if (anisotropyLevel != 0) {
        device.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_ANISOTROPIC);
        device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_ANISOTROPIC);
        device.SetTextureStageState(0, D3DTSS_MAXANISOTROPY, static_cast<uint32_t>(anisotropyLevel));
        device.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
    } else {
        device.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        device.SetTextureStageState(0, D3DTSS_MIPFILTER, DeviceMipFilter());
    }
}

// One three-character token; false when it is not a code of the table.
bool ApplyCode(RenderDevice* device, const char* token) {
    // Reads three characters, so the caller must have checked the length first.
    char digit = token[2];
    if (digit != '0' && digit != '1') return false;
    bool on = digit == '1';
    char a = token[0], b = token[1];
    if (a == 'z' && b == 'w') {
        if (device) device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, on ? 1 : 0);
    } else if (a == 'l' && b == 'p') {
        if (device) device->SetRenderState(D3DRENDERSTATE_LASTPIXEL, on ? 1 : 0);
    } else if (a == 'c' && b == 'm') {
        // The water reflection pass mirrors the scene, which turns the winding round.
        if (device) device->SetRenderState(D3DRENDERSTATE_CULLMODE, !on ? D3DCULL_NONE : reverseCulling ? D3DCULL_CCW : D3DCULL_CW);
        // The key records two-sided drawing, the opposite of the digit: "cm0" sets the bit and
        // "cm1" clears it. It changes even when there is no device.
        if (on) cachedStateKey &= ~kStateKeyTwoSided;
        else cachedStateKey |= kStateKeyTwoSided;
    } else if (a == 'z' && b == 'f') {
        // "zf0" lets every pixel pass the depth comparison but does not change depth writing,
        // which "zw" controls.
        if (device) device->SetRenderState(D3DRENDERSTATE_ZFUNC, on ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
    } else if (a == 't' && b == 'a') {
        if (device) device->SetTextureStageState(0, D3DTSS_ADDRESS, on ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    } else if (a == 't' && b == 'f') {
        if (device) SetTextureFiltering(*device, on);
    } else {
        return false;
    }
    return true;
}

struct FactorName {
    const char* name;
    int code;
};

// The order matters, because BlendFactorCode takes the first name that begins with the text: "1"
// finds one before "1-sc", "sa" finds source alpha before "sasat", and a bare "s" means "sc".
constexpr FactorName kFactors[] = {{"0", D3DBLEND_ZERO},         {"1", D3DBLEND_ONE},
                                   {"sc", D3DBLEND_SRCCOLOR},    {"1-sc", D3DBLEND_INVSRCCOLOR},
                                   {"sa", D3DBLEND_SRCALPHA},    {"1-sa", D3DBLEND_INVSRCALPHA},
                                   {"da", D3DBLEND_DESTALPHA},   {"1-da", D3DBLEND_INVDESTALPHA},
                                   {"dc", D3DBLEND_DESTCOLOR},   {"1-dc", D3DBLEND_INVDESTCOLOR},
                                   {"sasat", D3DBLEND_SRCALPHASAT}};

}  // namespace

// Gives point filtering when there is no device.
uint32_t DeviceMipFilter() {
    const RenderDevice* device = renderDevice;
    bool linear = device && (device->textureFilterCaps &
                             (D3DPTFILTERCAPS_LINEARMIPLINEAR | D3DPTFILTERCAPS_MIPFLINEAR)) != 0;
    return linear ? D3DTFP_LINEAR : D3DTFP_POINT;
}

int BlendFactorCode(const char* text, size_t length) {
    // An empty text would match the first name in the table, since comparing zero characters
    // always succeeds.
    if (!text || length == 0) return kNoBlendFactor;
    for (const FactorName& factor : kFactors) {
        // The name may be longer than the text but not shorter: "sas" gives the code of "sasat",
        // while "sax" matches nothing.
        if (std::strlen(factor.name) >= length && std::strncmp(factor.name, text, length) == 0) return factor.code;
    }
    return kNoBlendFactor;
}

// A null or empty text is valid and changes nothing, unlike in SetBlendString, where both are
// syntax errors.
StateStringError SetRenderStateString(const char* text) {
    if (!text) return StateStringError::None;
    RenderDevice* device = renderDevice;
    size_t position = 0;
    const char* token = nullptr;
    size_t length = 0;
    while (NextToken(text, position, token, length)) {
        // The length test comes first, so ApplyCode never reads past a short token.
        if (length != 3 || !ApplyCode(device, token)) return StateStringError::Syntax;
    }
    return StateStringError::None;
}

StateStringError SetBlendString(const char* text) {
    size_t position = 0;
    const char* token = nullptr;
    size_t length = 0;
    if (!text || !NextToken(text, position, token, length)) return StateStringError::Syntax;
    int source = BlendFactorCode(token, length);
    if (source == kNoBlendFactor) return StateStringError::SourceFactor;
    if (!NextToken(text, position, token, length)) return StateStringError::Syntax;
    int destination = BlendFactorCode(token, length);
    if (destination == kNoBlendFactor) return StateStringError::DestinationFactor;
    // A third token is refused here, before any state has been touched.
    if (NextToken(text, position, token, length)) return StateStringError::Syntax;

    RenderDevice* device = renderDevice;
    // Source times one plus destination times zero is a plain overwrite, so blending is switched
    // off and the device's factors stay as they were.
    if (source == D3DBLEND_ONE && destination == D3DBLEND_ZERO) {
        if (device) device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
        cachedStateKey &= ~kStateKeyBlend;
        return StateStringError::None;
    }
    if (device) {
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, static_cast<uint32_t>(source));
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, static_cast<uint32_t>(destination));
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    }
    // The mask clears bit 31 and bits 16 to 23 before the new values go in, with the source in
    // bits 20 to 23 and the destination in 16 to 19. The blend codes run from 1 to 11 and fit four
    // bits each: "sa 1-sa" has codes 5 and 6 and adds 0x00560000.
    cachedStateKey = (cachedStateKey & 0x7F00FFFFu) | kStateKeyBlend | (static_cast<uint32_t>(source) << 20) |
                     (static_cast<uint32_t>(destination) << 16);
    return StateStringError::None;
}

int ApplyRenderStateString(const char* text) {
    if (SetRenderStateString(text) != StateStringError::None)
        FatalError("bad argument #%d to \"%s\"", 1, "SetRenderState");
    return 1;
}

// The three kinds of error end in the same message, so callers that must tell them apart use
// SetBlendString. A null text is fatal here.
int ApplyBlendString(const char* text) {
    if (SetBlendString(text) != StateStringError::None) FatalError("bad argument #%d to \"%s\"", 1, "SetBlending");
    return 1;
}
