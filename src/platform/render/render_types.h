#pragma once
// Numbers and records exchanged with the render device. Every state, primitive type, vertex format,
// clear flag, light and material number is Direct3D 7's, so drawing code reads like the Direct3D 7
// code it replaces; colours are 32-bit ARGB with alpha in the top byte.

#include <cstdint>

#include "foundation/math/vector.h"

// Render states (SetRenderState).
constexpr uint32_t D3DRENDERSTATE_ANTIALIAS = 2;
constexpr uint32_t D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4;
constexpr uint32_t D3DRENDERSTATE_ZENABLE = 7;
constexpr uint32_t D3DRENDERSTATE_FILLMODE = 8;
constexpr uint32_t D3DRENDERSTATE_SHADEMODE = 9;
constexpr uint32_t D3DRENDERSTATE_LINEPATTERN = 10;
constexpr uint32_t D3DRENDERSTATE_ZWRITEENABLE = 14;
constexpr uint32_t D3DRENDERSTATE_ALPHATESTENABLE = 15;
constexpr uint32_t D3DRENDERSTATE_LASTPIXEL = 16;
constexpr uint32_t D3DRENDERSTATE_SRCBLEND = 19;
constexpr uint32_t D3DRENDERSTATE_DESTBLEND = 20;
constexpr uint32_t D3DRENDERSTATE_CULLMODE = 22;
constexpr uint32_t D3DRENDERSTATE_ZFUNC = 23;
constexpr uint32_t D3DRENDERSTATE_ALPHAREF = 24;
constexpr uint32_t D3DRENDERSTATE_ALPHAFUNC = 25;
constexpr uint32_t D3DRENDERSTATE_DITHERENABLE = 26;
constexpr uint32_t D3DRENDERSTATE_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRENDERSTATE_FOGENABLE = 28;
constexpr uint32_t D3DRENDERSTATE_SPECULARENABLE = 29;
constexpr uint32_t D3DRENDERSTATE_ZVISIBLE = 30;
constexpr uint32_t D3DRENDERSTATE_STIPPLEDALPHA = 33;
constexpr uint32_t D3DRENDERSTATE_FOGCOLOR = 34;
constexpr uint32_t D3DRENDERSTATE_FOGTABLEMODE = 35;
constexpr uint32_t D3DRENDERSTATE_FOGSTART = 36;  // float bits
constexpr uint32_t D3DRENDERSTATE_FOGEND = 37;    // float bits
constexpr uint32_t D3DRENDERSTATE_FOGDENSITY = 38;  // float bits
constexpr uint32_t D3DRENDERSTATE_EDGEANTIALIAS = 40;
constexpr uint32_t D3DRENDERSTATE_COLORKEYENABLE = 41;
constexpr uint32_t D3DRENDERSTATE_ZBIAS = 47;
constexpr uint32_t D3DRENDERSTATE_RANGEFOGENABLE = 48;
constexpr uint32_t D3DRENDERSTATE_STENCILENABLE = 52;
constexpr uint32_t D3DRENDERSTATE_STENCILFAIL = 53;
constexpr uint32_t D3DRENDERSTATE_STENCILZFAIL = 54;
constexpr uint32_t D3DRENDERSTATE_STENCILPASS = 55;
constexpr uint32_t D3DRENDERSTATE_STENCILFUNC = 56;
constexpr uint32_t D3DRENDERSTATE_STENCILREF = 57;
constexpr uint32_t D3DRENDERSTATE_STENCILMASK = 58;
constexpr uint32_t D3DRENDERSTATE_STENCILWRITEMASK = 59;
constexpr uint32_t D3DRENDERSTATE_TEXTUREFACTOR = 60;
constexpr uint32_t D3DRENDERSTATE_WRAP0 = 128;  // .. WRAP7 = 135
constexpr uint32_t D3DRENDERSTATE_CLIPPING = 136;
constexpr uint32_t D3DRENDERSTATE_LIGHTING = 137;
constexpr uint32_t D3DRENDERSTATE_EXTENTS = 138;
constexpr uint32_t D3DRENDERSTATE_AMBIENT = 139;
constexpr uint32_t D3DRENDERSTATE_FOGVERTEXMODE = 140;
constexpr uint32_t D3DRENDERSTATE_COLORVERTEX = 141;
constexpr uint32_t D3DRENDERSTATE_LOCALVIEWER = 142;
constexpr uint32_t D3DRENDERSTATE_NORMALIZENORMALS = 143;
constexpr uint32_t D3DRENDERSTATE_COLORKEYBLENDENABLE = 144;
constexpr uint32_t D3DRENDERSTATE_DIFFUSEMATERIALSOURCE = 145;
constexpr uint32_t D3DRENDERSTATE_SPECULARMATERIALSOURCE = 146;
constexpr uint32_t D3DRENDERSTATE_AMBIENTMATERIALSOURCE = 147;
constexpr uint32_t D3DRENDERSTATE_EMISSIVEMATERIALSOURCE = 148;
constexpr uint32_t D3DRENDERSTATE_VERTEXBLEND = 151;
constexpr uint32_t D3DRENDERSTATE_CLIPPLANEENABLE = 152;
constexpr int kRenderStateCount = 256;

// Texture stage states (SetTextureStageState).
constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t D3DTSS_BUMPENVMAT00 = 7;  // float bits, as the three below
constexpr uint32_t D3DTSS_BUMPENVMAT01 = 8;
constexpr uint32_t D3DTSS_BUMPENVMAT10 = 9;
constexpr uint32_t D3DTSS_BUMPENVMAT11 = 10;
constexpr uint32_t D3DTSS_TEXCOORDINDEX = 11;
constexpr uint32_t D3DTSS_ADDRESS = 12;
constexpr uint32_t D3DTSS_ADDRESSU = 13;
constexpr uint32_t D3DTSS_ADDRESSV = 14;
constexpr uint32_t D3DTSS_BORDERCOLOR = 15;
constexpr uint32_t D3DTSS_MAGFILTER = 16;
constexpr uint32_t D3DTSS_MINFILTER = 17;
constexpr uint32_t D3DTSS_MIPFILTER = 18;
constexpr uint32_t D3DTSS_MIPMAPLODBIAS = 19;  // float bits
constexpr uint32_t D3DTSS_MAXMIPLEVEL = 20;
constexpr uint32_t D3DTSS_MAXANISOTROPY = 21;
constexpr uint32_t D3DTSS_BUMPENVLSCALE = 22;   // float bits
constexpr uint32_t D3DTSS_BUMPENVLOFFSET = 23;  // float bits
constexpr uint32_t D3DTSS_TEXTURETRANSFORMFLAGS = 24;
constexpr int kStageStateCount = 32;
constexpr int kTextureStages = 8;

// Texture operations and arguments.
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_SELECTARG2 = 3;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTOP_MODULATE2X = 5;
constexpr uint32_t D3DTOP_MODULATE4X = 6;
constexpr uint32_t D3DTOP_ADD = 7;
constexpr uint32_t D3DTOP_ADDSIGNED = 8;
constexpr uint32_t D3DTOP_SUBTRACT = 10;
constexpr uint32_t D3DTOP_BLENDDIFFUSEALPHA = 12;
constexpr uint32_t D3DTOP_BLENDTEXTUREALPHA = 13;
constexpr uint32_t D3DTOP_BLENDCURRENTALPHA = 16;
constexpr uint32_t D3DTOP_BUMPENVMAP = 22;
constexpr uint32_t D3DTOP_BUMPENVMAPLUMINANCE = 23;
constexpr uint32_t D3DTOP_DOTPRODUCT3 = 24;
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;
constexpr uint32_t D3DTA_SPECULAR = 4;
constexpr uint32_t D3DTA_COMPLEMENT = 0x10;
constexpr uint32_t D3DTA_ALPHAREPLICATE = 0x20;

// Texture addressing and filters.
constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTADDRESS_MIRROR = 2;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTADDRESS_BORDER = 4;
constexpr uint32_t D3DTFG_POINT = 1;
constexpr uint32_t D3DTFG_LINEAR = 2;
constexpr uint32_t D3DTFG_ANISOTROPIC = 5;
constexpr uint32_t D3DTFN_POINT = 1;
constexpr uint32_t D3DTFN_LINEAR = 2;
constexpr uint32_t D3DTFN_ANISOTROPIC = 3;
constexpr uint32_t D3DTFP_NONE = 1;
constexpr uint32_t D3DTFP_POINT = 2;
constexpr uint32_t D3DTFP_LINEAR = 3;

// Blend factors, comparisons, culling, stencil operations, fog, shading and fill.
constexpr uint32_t D3DBLEND_ZERO = 1;
constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr uint32_t D3DBLEND_INVSRCCOLOR = 4;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DBLEND_DESTALPHA = 7;
constexpr uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr uint32_t D3DBLEND_INVDESTCOLOR = 10;
constexpr uint32_t D3DBLEND_SRCALPHASAT = 11;
constexpr uint32_t D3DCMP_NEVER = 1;
constexpr uint32_t D3DCMP_LESS = 2;
constexpr uint32_t D3DCMP_EQUAL = 3;
constexpr uint32_t D3DCMP_LESSEQUAL = 4;
constexpr uint32_t D3DCMP_GREATER = 5;
constexpr uint32_t D3DCMP_NOTEQUAL = 6;
constexpr uint32_t D3DCMP_GREATEREQUAL = 7;
constexpr uint32_t D3DCMP_ALWAYS = 8;
constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;
constexpr uint32_t D3DSTENCILOP_KEEP = 1;
constexpr uint32_t D3DSTENCILOP_ZERO = 2;
constexpr uint32_t D3DSTENCILOP_REPLACE = 3;
constexpr uint32_t D3DSTENCILOP_INCRSAT = 4;
constexpr uint32_t D3DSTENCILOP_DECRSAT = 5;
constexpr uint32_t D3DSTENCILOP_INVERT = 6;
constexpr uint32_t D3DSTENCILOP_INCR = 7;
constexpr uint32_t D3DSTENCILOP_DECR = 8;
constexpr uint32_t D3DFOG_NONE = 0;
constexpr uint32_t D3DFOG_EXP = 1;
constexpr uint32_t D3DFOG_EXP2 = 2;
constexpr uint32_t D3DFOG_LINEAR = 3;
constexpr uint32_t D3DSHADE_FLAT = 1;
constexpr uint32_t D3DSHADE_GOURAUD = 2;
constexpr uint32_t D3DFILL_POINT = 1;
constexpr uint32_t D3DFILL_WIREFRAME = 2;
constexpr uint32_t D3DFILL_SOLID = 3;
constexpr uint32_t D3DMCS_MATERIAL = 0;
constexpr uint32_t D3DMCS_COLOR1 = 1;
constexpr uint32_t D3DMCS_COLOR2 = 2;
constexpr uint32_t D3DANTIALIAS_NONE = 0;
constexpr uint32_t D3DANTIALIAS_SORTINDEPENDENT = 2;

// Primitive types.
constexpr int D3DPT_POINTLIST = 1;
constexpr int D3DPT_LINELIST = 2;
constexpr int D3DPT_LINESTRIP = 3;
constexpr int D3DPT_TRIANGLELIST = 4;
constexpr int D3DPT_TRIANGLESTRIP = 5;
constexpr int D3DPT_TRIANGLEFAN = 6;

// Flexible vertex formats.
constexpr uint32_t D3DFVF_XYZ = 0x002;
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_POSITION_MASK = 0x00E;
constexpr uint32_t D3DFVF_NORMAL = 0x010;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_SPECULAR = 0x080;
constexpr uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr int D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t D3DFVF_TEX2 = 0x200;

// Clear flags, transform states, light types.
constexpr uint32_t D3DCLEAR_TARGET = 1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 2;
constexpr uint32_t D3DCLEAR_STENCIL = 4;
constexpr int D3DTRANSFORMSTATE_WORLD = 1;
constexpr int D3DTRANSFORMSTATE_VIEW = 2;
constexpr int D3DTRANSFORMSTATE_PROJECTION = 3;
constexpr int D3DLIGHT_POINT = 1;
constexpr int D3DLIGHT_SPOT = 2;
constexpr int D3DLIGHT_DIRECTIONAL = 3;

// Capability bits the program tests.
constexpr uint32_t D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT = 0x800;
constexpr uint32_t D3DPRASTERCAPS_ZBUFFERLESSHSR = 0x8000;
constexpr uint32_t D3DPRASTERCAPS_ANISOTROPY = 0x20000;
constexpr uint32_t D3DPTFILTERCAPS_LINEARMIPLINEAR = 0x20;
constexpr uint32_t D3DPTFILTERCAPS_MIPFLINEAR = 0x20000;
constexpr uint32_t D3DTEXOPCAPS_BUMPENVMAP = 0x200000;
constexpr uint32_t D3DTEXOPCAPS_BUMPENVMAPLUMINANCE = 0x400000;

// Result codes of the Direct3D escapes.
constexpr int32_t D3D_OK = 0;
constexpr int32_t DDERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057u);
constexpr int32_t DDERR_GENERIC = static_cast<int32_t>(0x80004005u);

// Bytes one vertex of the format takes; 0 for a format the device does not know.
int VertexFormatSize(uint32_t fvf);

// Colour with four float channels (Direct3D 7 colour value).
struct ColorValue {
    float r, g, b, a;
};

// Direct3D 7 material layout (68 bytes).
struct Material {
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power;
};

// Direct3D 7 light layout (104 bytes): type 1 point, 2 spot, 3 directional.
struct Light {
    int32_t type;
    ColorValue diffuse;
    ColorValue specular;
    ColorValue ambient;
    Vec3 position;
    Vec3 direction;
    float range;
    float falloff;
    float attenuation0;
    float attenuation1;
    float attenuation2;
    float theta;
    float phi;
};

// Direct3D 7 viewport layout (24 bytes).
struct Viewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

static_assert(sizeof(Material) == 68 && sizeof(Light) == 104 && sizeof(Viewport) == 24,
              "Direct3D 7 record layouts");

// A display mode of a driver.
struct DisplayMode {
    int32_t width;
    int32_t height;
    int32_t bits;
};

// One driver of the device: a linked list through next, as the mode search walks it.
struct RenderDriver {
    RenderDriver* next = nullptr;
    char name[64] = {};
    int32_t level = 0;  // 0 software, 1 hardware, 2 hardware transform and lighting
    int32_t windowed = 0;  // can draw into a window
    DisplayMode* modes = nullptr;
    int32_t modeCount = 0;
    uint32_t deviceIds[2] = {};  // the two device identifiers (with and without stencil)
};

// Triangle capabilities of the device description (Direct3D 7 primitive caps).
struct PrimitiveCaps {
    uint32_t rasterCaps = 0;
    uint32_t zCmpCaps = 0;
    uint32_t srcBlendCaps = 0;
    uint32_t destBlendCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t textureAddressCaps = 0;
};

// The parts of the Direct3D 7 device description the program reads.
struct DeviceDesc {
    uint32_t devCaps = 0;
    PrimitiveCaps triCaps;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t maxAnisotropy = 0;
    uint32_t stencilCaps = 0;
    uint32_t textureOpCaps = 0;
    uint16_t maxTextureBlendStages = 0;
    uint16_t maxSimultaneousTextures = 0;
    uint32_t maxActiveLights = 0;
    uint16_t maxUserClipPlanes = 0;
};

// Maps projected coordinates onto the screen: x = p.x * scaleX + offsetX and so on. The z pair
// turns the projected depth (0 at the near end, -1 at the far end) into 0 .. 1.
struct ViewportTransform {
    float scaleX, offsetX;
    float scaleY, offsetY;
    float scaleZ, offsetZ;
    int32_t orthographic;  // the last projection was orthographic
};

// A plane a x + b y + c z + d; the inside is where the value is >= 0.
struct Plane {
    float a, b, c, d;
};
