/*
 * Defines Apply with an empty body, so a call leaves the device untouched.
 */
#include "app/camera_view.h"

void CameraView::Apply(RenderDevice& /*device*/) {}
