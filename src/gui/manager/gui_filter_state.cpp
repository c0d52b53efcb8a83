/*
 * Switches texture stage 0 between linear and point filtering, using guiFilterState to skip
 * requests that repeat the last one. Code that sets the filters directly must update that variable
 * too, or the next request may be skipped.
 */
#include "gui/manager/gui_filter_state.h"

#include "platform/render/render_device.h"
#include "platform/render/render_types.h"

uint8_t guiFilterState = 0;

namespace {
// Texture filter capability bits that mean linear mip filtering works.
constexpr uint32_t kLinearMipCaps = 0x20020;
}  // namespace

void ApplyGuiFilter(bool filter) {
    const uint8_t wanted = filter ? 1 : 0;
    if (guiFilterState == wanted) return;
    guiFilterState = wanted;
    RenderDevice* device = renderDevice;
    if (!device) return;
    if (filter) {
        // Only hardware drivers are switched to linear filtering.
        if (!device->driver || device->driver->level <= 0) return;
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        // One matching capability bit is enough: caps of 0x20 masked with 0x20020 give 0x20, so
        // mip filtering is linear; caps of 0 give point.
        device->SetTextureStageState(0, D3DTSS_MIPFILTER,
                                     (device->textureFilterCaps & kLinearMipCaps) ? D3DTFP_LINEAR : D3DTFP_POINT);
    } else {
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    }
}
