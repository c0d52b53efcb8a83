#pragma once
// The water's bump map: a texture of the texture manager turned into a du/dv surface for the bump
// stage, red as du and green as dv. Only a device that offers the bump stages (and more than two
// blend stages) gets one; callers take null as "no bump mapping" and draw without it.

class DirectDrawSurface7;
struct Texture;

// The bump surface (the caller releases it), or null. With texture the caller receives the
// manager's texture and its reference; without, the reference is given back. *texture is null
// whenever the result is.
DirectDrawSurface7* CreateBumpTexture(const char* name, Texture** texture);
