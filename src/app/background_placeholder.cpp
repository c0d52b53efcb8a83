#include "app/background_placeholder.h"

Background background;

void CameraView::Apply(RenderDevice&) {}

void Background::SetFullViewport() {
    if (!renderDevice) return;
    renderDevice->SetViewport({0, 0, static_cast<uint32_t>(renderDevice->width),
                               static_cast<uint32_t>(renderDevice->height), 0.0f, 1.0f});
}

void Background::ApplyViewport() { SetFullViewport(); }

void Background::FitViewToViewport() {}
