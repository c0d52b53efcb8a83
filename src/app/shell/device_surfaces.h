#pragma once
// Services that reach past the render device's own operations to its DirectDraw and Direct3D escapes:
// the gamma ramp, the text contexts of the front and back surfaces, the surfaces by letter, render
// targets with depth buffers, texture copies and the projection of points into texture space. Every
// operation returns null, false or nothing when there is no device.

#include <cstdint>

#include "foundation/math/matrix.h"

class DirectDraw7;
class DirectDrawSurface7;
struct BackBufferDC;
struct DDPixelFormat;
struct DDSurfaceDesc2;

// 3 x 256 entries (red, green, blue) from the gamma g, the brightness (-1 .. 1) and the offsets of
// the three colours.
void BuildGammaRamp(uint16_t* ramp, float gamma, float brightness, float red, float green, float blue);
// Sends a ramp to the display through the front surface's gamma control.
void SetGammaRamp(const uint16_t* ramp);

// The text context of the front ('F') or back ('B') surface, or null.
BackBufferDC* GetSurfaceDC(char letter);
void ReleaseSurfaceDC(BackBufferDC* dc, char letter);

// 'B' back, 'F' front, 'Z' depth surface, or null.
DirectDrawSurface7* GetDeviceSurface(char letter);
DirectDraw7* GetDirectDraw();

// Clears the device's texture of the stage and sets the surface's texture there directly.
int32_t InvalidateTextureStage(int stage, DirectDrawSurface7* surface);

// A surface of the description, texture-managed on a hardware driver, in system memory on the
// software one.
DirectDrawSurface7* CreateDeviceSurface(DDSurfaceDesc2& desc);
// A render target of the display's format with a depth buffer attached unless noDepth is set (or the
// device needs none).
DirectDrawSurface7* CreateRenderTargetTexture(int width, int height, bool noDepth);
// A new texture of width x height holding the top-left rectangle of the source.
DirectDrawSurface7* CopyToNewTexture(DirectDrawSurface7* source, int width, int height);
// Copies the top-left width x height rectangle of the source into a texture of exactly that size;
// false (the texture untouched) for no texture or one of another size.
bool CopyIntoTexture(DirectDrawSurface7* texture, DirectDrawSurface7* source, int width, int height);

int32_t SetRenderTarget(DirectDrawSurface7* surface);
// The surface drawing goes to, with a reference the caller releases.
int32_t GetRenderTarget(DirectDrawSurface7** out);

// out = the device's texture projection applied after matrix.
Mat34& ProjectWithDeviceMatrix(Mat34& out, const Mat34& matrix);
// Texture coordinates of a point projected by the matrix; returns u.
float& ProjectToTexture(float& u, float& v, const Vec3& point, const Mat34& matrix);

// Continue flag of the depth format enumeration: accepts (copies into wanted and stops at) the first
// format with at least 4 stencil bits when wanted asks for stencil, else the first stencil-less format
// of wanted's depth bit count.
int32_t AcceptDepthFormat(DDPixelFormat* format, void* wanted);
