#include "app/background_placeholder.h"

#include "foundation/basic_draw.h"

Background background;
// Bound at constant initialisation, so other files' static objects may use it.
Mat34& identityMatrix = background.view.worldMatrix;

void CameraView::Apply(RenderDevice&) {}

void Background::SetFullViewport() {
    if (!renderDevice) return;
    renderDevice->SetViewport({0, 0, static_cast<uint32_t>(renderDevice->width),
                               static_cast<uint32_t>(renderDevice->height), 0.0f, 1.0f});
}

void Background::ApplyViewport() { SetFullViewport(); }

void Background::FitViewToViewport() {}
