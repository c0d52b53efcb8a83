#include "game/script_services_placeholder.h"

#include <cstring>
#include <string>

#include "platform/render/render_device.h"
#include "platform/render/render_types.h"

void RegisterScriptFunctions() {}

int RunScriptTasks() { return 0; }

namespace {

int BlendFactor(const std::string& name) {
    static const struct {
        const char* name;
        int factor;
    } kFactors[] = {{"0", D3DBLEND_ZERO},          {"1", D3DBLEND_ONE},          {"sc", D3DBLEND_SRCCOLOR},
                    {"1-sc", D3DBLEND_INVSRCCOLOR}, {"sa", D3DBLEND_SRCALPHA},     {"1-sa", D3DBLEND_INVSRCALPHA},
                    {"da", D3DBLEND_DESTALPHA},     {"1-da", D3DBLEND_INVDESTALPHA}, {"dc", D3DBLEND_DESTCOLOR},
                    {"1-dc", D3DBLEND_INVDESTCOLOR}, {"sasat", D3DBLEND_SRCALPHASAT}};
    for (const auto& f : kFactors)
        if (name == f.name) return f.factor;
    return -1;
}

}  // namespace

void ApplyBlendString(const char* text) {
    if (!renderDevice || !text) return;
    const char* space = std::strchr(text, ' ');
    if (!space) return;
    const int source = BlendFactor(std::string(text, space));
    const int destination = BlendFactor(space + 1);
    if (source < 0 || destination < 0) return;
    const bool off = source == D3DBLEND_ONE && destination == D3DBLEND_ZERO;
    renderDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, off ? 0 : 1);
    renderDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, source);
    renderDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, destination);
}

void ApplyRenderStateString(const char* text) {
    if (!renderDevice || !text) return;
    static const struct {
        const char* code;
        uint32_t state;
    } kCodes[] = {{"zw", D3DRENDERSTATE_ZWRITEENABLE}, {"zf", D3DRENDERSTATE_ZENABLE}};
    for (const char* p = text; p[0] && p[1] && p[2]; ++p) {
        for (const auto& c : kCodes) {
            if (p[0] == c.code[0] && p[1] == c.code[1] && (p[2] == '0' || p[2] == '1')) {
                renderDevice->SetRenderState(c.state, p[2] - '0');
                p += 2;
                break;
            }
        }
    }
}
