#pragma once
// The water's bump map. The fixed-function backends offer no bump environment mapping, so no bump
// surface is ever made: callers take the null result as "no bump mapping" and draw without it.

class DirectDrawSurface7;
struct Texture;

// Null, with *texture (when given) set to null.
DirectDrawSurface7* CreateBumpTexture(const char* name, Texture** texture);
