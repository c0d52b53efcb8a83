/*
 * Scans the text character by character and sets a depth state for each code found.
 */
#include "game/render_state_string_placeholder.h"

#include <cstring>

#include "platform/render/render_device.h"
#include "platform/render/render_types.h"

int ApplyRenderStateString(const char* text) {
    if (!text || !renderDevice) return 1;
    // Stops when fewer than three characters remain; of repeated codes the last wins: "zw1zw0"
    // leaves depth write off.
    for (const char* p = text; p[0] && p[1] && p[2]; ++p) {
        if (p[2] != '0' && p[2] != '1') continue;
        const uint32_t on = p[2] == '1' ? 1 : 0;
        if (std::strncmp(p, "zw", 2) == 0) renderDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, on);
        if (std::strncmp(p, "zf", 2) == 0) renderDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, on);
    }
    return 1;
}
