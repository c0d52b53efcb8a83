/*
 * Carries out Direct3D-style draws, clears, texture and pixel transfers with OpenGL's
 * fixed-function pipeline in an SDL window. PrepareWindow has to come before the window is made;
 * SetVideoMode then creates the context and looks up the entry points that the other calls rely
 * on. Draw rebuilds its state for each call in a fixed order: fixed states, transforms and lights,
 * vertex arrays, texture stages, then a fragment program if a bump stage needs one. target_ is 0
 * for the back buffer or the id of a texture, and it decides which way up the picture is drawn.
 */
#include "platform/render/gl/gl_backend.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/render/gl/gl_stage_program.h"
#include "platform/render/gl/overlay_font.h"
#include "platform/render/render_types.h"

// Entry points above OpenGL 1.1, taken from the context once it exists.
struct GlBackend::Functions {
    // A pointer stays null where the context has no such function. Load insists on five of them;
    // the rest are optional and have to be tested before use, through HasFramebuffers,
    // fragmentPrograms or a direct null check.
    PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTexture = nullptr;
    PFNGLSECONDARYCOLORPOINTERPROC SecondaryColorPointer = nullptr;
    PFNGLFOGCOORDPOINTERPROC FogCoordPointer = nullptr;
    PFNGLWINDOWPOS2IPROC WindowPos2i = nullptr;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLPROVOKINGVERTEXPROC ProvokingVertex = nullptr;
    PFNGLGENBUFFERSPROC GenBuffers = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLBUFFERDATAPROC BufferData = nullptr;
    PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
    PFNGLGENPROGRAMSARBPROC GenPrograms = nullptr;
    PFNGLDELETEPROGRAMSARBPROC DeletePrograms = nullptr;
    PFNGLBINDPROGRAMARBPROC BindProgram = nullptr;
    PFNGLPROGRAMSTRINGARBPROC ProgramString = nullptr;
    PFNGLPROGRAMENVPARAMETER4FVARBPROC ProgramEnvParameter = nullptr;
    // Guards the anisotropy enums: without the extension neither the limit is queried nor the
    // texture parameter set.
    bool anisotropic = false;
    bool fragmentPrograms = false;  // the bump stages are drawn through fragment programs

    // Needs a current context, because SDL looks the names up in the GL library behind it. Returns
    // false when one of the required functions is missing, and SetVideoMode then gives the context
    // up.
    bool Load() {
        // Tries the core name first and the older extension name second. The lambda takes the
        // member by reference, so the cast gets its function type from the member itself.
        auto get = [](auto& fn, const char* name, const char* alternative = nullptr) {
            void* p = SDL_GL_GetProcAddress(name);
            if (!p && alternative) p = SDL_GL_GetProcAddress(alternative);
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
        };
        get(ActiveTexture, "glActiveTexture", "glActiveTextureARB");
        get(ClientActiveTexture, "glClientActiveTexture", "glClientActiveTextureARB");
        get(SecondaryColorPointer, "glSecondaryColorPointer", "glSecondaryColorPointerEXT");
        get(FogCoordPointer, "glFogCoordPointer", "glFogCoordPointerEXT");
        get(WindowPos2i, "glWindowPos2i", "glWindowPos2iARB");
        get(GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
        get(DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
        get(BindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
        get(FramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT");
        get(CheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
        get(GenRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
        get(DeleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
        get(BindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
        get(RenderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT");
        get(FramebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
        get(ProvokingVertex, "glProvokingVertex", "glProvokingVertexEXT");
        get(GenBuffers, "glGenBuffers", "glGenBuffersARB");
        get(BindBuffer, "glBindBuffer", "glBindBufferARB");
        get(BufferData, "glBufferData", "glBufferDataARB");
        get(DeleteBuffers, "glDeleteBuffers", "glDeleteBuffersARB");
        anisotropic = SDL_GL_ExtensionSupported("GL_EXT_texture_filter_anisotropic") == SDL_TRUE;
        // The ARB names are looked up only where the extension is announced, and the flag needs
        // all five, so code that sees fragmentPrograms set can call them without further tests.
        if (SDL_GL_ExtensionSupported("GL_ARB_fragment_program") == SDL_TRUE) {
            get(GenPrograms, "glGenProgramsARB");
            get(DeletePrograms, "glDeleteProgramsARB");
            get(BindProgram, "glBindProgramARB");
            get(ProgramString, "glProgramStringARB");
            get(ProgramEnvParameter, "glProgramEnvParameter4fvARB");
            fragmentPrograms = GenPrograms && DeletePrograms && BindProgram && ProgramString && ProgramEnvParameter;
        }
        // Multitexturing, the secondary colour and window positions are part of OpenGL 2.1.
        return ActiveTexture && ClientActiveTexture && SecondaryColorPointer && FogCoordPointer && WindowPos2i;
    }

    // Render targets need the whole group, so a single missing function turns them off:
    // SetRenderTarget then refuses textures and the other callers leave the framebuffer binding
    // alone.
    bool HasFramebuffers() const {
        return GenFramebuffers && DeleteFramebuffers && BindFramebuffer && FramebufferTexture2D &&
               CheckFramebufferStatus && GenRenderbuffers && DeleteRenderbuffers && BindRenderbuffer &&
               RenderbufferStorage && FramebufferRenderbuffer;
    }
};

namespace {

// GL's pixel layout for each texture format the backend offers.
struct TextureLayout {
    // FindLayout compares this with an image's format; the three fields after it go to
    // glTexImage2D unchanged.
    PixelFormat format;
    // The format GL is asked to store the texels in; layout and type describe the memory they are
    // read from.
    GLint internalFormat;
    GLenum layout;
    GLenum type;
};

// The packed _REV types read each texel as one word with alpha in the top bits, which is how the
// A8R8G8B8 family is stored. The first entry has to stay A8R8G8B8, since FindLayout returns it by
// index for block-compressed images.
const TextureLayout kTextureLayouts[] = {
    {pixelFormatA8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {pixelFormatX8R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {pixelFormatR5G6B5, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {pixelFormatA1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {pixelFormatA4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
};

// Bump maps: each signed byte goes up as b + 128, du in luminance and dv in alpha (the stage
// program reads them back). Offered only where the bump stages are drawn (ModeCaps).
const TextureLayout kBumpLayout = {pixelFormatV8U8, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};

// Returns null for a format that cannot be uploaded, which CreateTexture and Upload treat as
// failure. The pointer refers to a constant table, so it may be kept and compared, as Upload does
// with kBumpLayout.
const TextureLayout* FindLayout(const PixelFormat& format) {
    for (const TextureLayout& layout : kTextureLayouts)
        if (layout.format == format) return &layout;
    // Found here even where the bump stages are not offered: ModeCaps decides what is advertised,
    // not this lookup.
    if (format == pixelFormatV8U8) return &kBumpLayout;
    // Block-compressed images are unpacked to A8R8G8B8 before they reach GL.
    if (format.IsBlockCompressed()) return &kTextureLayouts[0];
    return nullptr;
}

// Kept apart from kTextureLayouts because these have no GL layout of their own. Init still lists
// them as supported, since UnpackBlocks turns them into A8R8G8B8.
const PixelFormat kBlockFormats[] = {pixelFormatDXT1, pixelFormatDXT2, pixelFormatDXT3, pixelFormatDXT4,
                                     pixelFormatDXT5};

// Widens each channel to 8 bits by repeating its top bits below, so that full intensity stays
// full: red 31 gives 248 | 7 = 255, where a plain shift would stop at 248. Green 32 gives 128 | 2
// = 130.
uint32_t Expand565(uint16_t c) {
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Channel-wise (a * wa + b * wb) / (wa + wb) of two opaque colours.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) {
    // Alpha starts opaque and the loop covers only the three colour bytes, so the alpha of a and b
    // has no effect on the result.
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // Integer division rounds down: 255 and 0 with weights 2 and 1 give 510 / 3 = 170. The
        // weights must not both be zero.
        out |= ((ca * wa + cb * wb) / (wa + wb)) << shift;
    }
    return out;
}

// One level of a DXT image as ARGB texels; false when the level holds fewer bytes than its blocks.
bool UnpackBlocks(const ImageDesc& image, int level, std::vector<uint32_t>& out) {
    // Each level halves the size and stops at 1, so a 16 x 2 image has a third level of 4 x 1.
    const int w = std::max(1, image.width >> level), h = std::max(1, image.height >> level);
    // Sizes round up to whole 4 x 4 blocks: a level of 10 x 6 takes 3 blocks across and 2 down,
    // which is 48 bytes at 8 bytes a block or 96 at 16.
    const int across = (w + 3) / 4, down = (h + 3) / 4;
    const int kind = image.format.kind;
    const int blockBytes = kind == PixelFormat::Dxt1 ? 8 : 16;
    const int64_t needed = int64_t{across} * down * blockBytes;
    const ImageLevel& l = image.levels[level];
    // For compressed levels pitch is compared with the byte count of the whole level, not of one
    // row. The test comes before any block is read, so a short level gives false without reading
    // past its data.
    if (!l.data || l.pitch < needed) return false;
    out.assign(static_cast<size_t>(w) * h, 0);
    for (int by = 0; by < down; ++by)
        for (int bx = 0; bx < across; ++bx) {
            // Blocks are stored row by row without padding, so the block's index times its size is
            // its offset.
            const uint8_t* block = l.data + (static_cast<int64_t>(by) * across + bx) * blockBytes;
            uint8_t alpha[16];
            // Dxt1 carries no alpha block; these values are simply not used for it, because its
            // alpha comes from the palette.
            std::fill(std::begin(alpha), std::end(alpha), 0xFF);
            // Dxt2 and Dxt3 are decoded alike, as are Dxt4 and Dxt5 below: the colour is taken as
            // stored, with no division by alpha.
            if (kind == PixelFormat::Dxt2 || kind == PixelFormat::Dxt3) {
                for (int i = 0; i < 16; ++i) {
                    // Two texels share a byte, the even one in the low half: texel 0 is bits 0 to
                    // 3 of byte 0, texel 1 is bits 4 to 7.
                    const int nibble = (block[i / 2] >> ((i & 1) * 4)) & 0x0F;
                    // 255 / 15 is 17, so the factor spreads 0 .. 15 over the full range: 8 becomes
                    // 136 and 15 becomes 255.
                    alpha[i] = static_cast<uint8_t>(nibble * 17);
                }
            } else if (kind == PixelFormat::Dxt4 || kind == PixelFormat::Dxt5) {
                uint32_t values[8];
                values[0] = block[0];
                values[1] = block[1];
                // The order of the two end values picks the table. The larger first gives six
                // steps in between; otherwise there are four steps and the exact values 0 and 255.
                if (values[0] > values[1]) {
                    // With ends 200 and 60 the first step is (6 * 200 + 60) / 7 = 180 and the last
                    // is (200 + 6 * 60) / 7 = 80.
                    for (int i = 1; i < 7; ++i) values[i + 1] = ((7 - i) * values[0] + i * values[1]) / 7;
                } else {
                    // With ends 50 and 200 the first step is (4 * 50 + 200) / 5 = 80 and the last
                    // is (50 + 4 * 200) / 5 = 170.
                    for (int i = 1; i < 5; ++i) values[i + 1] = ((5 - i) * values[0] + i * values[1]) / 5;
                    values[6] = 0;
                    values[7] = 255;
                }
                uint64_t bits = 0;
                // Sixteen 3-bit indices fill 48 bits and cross byte borders, so the six bytes are
                // joined into one number, lowest byte first, before they are split.
                for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
                for (int i = 0; i < 16; ++i) alpha[i] = static_cast<uint8_t>(values[(bits >> (3 * i)) & 7]);
            }
            // The other kinds keep 8 bytes of alpha before the 8 bytes of colour; Dxt1 has the
            // colour alone.
            const uint8_t* colour = kind == PixelFormat::Dxt1 ? block : block + 8;
            // Built from bytes so that neither the alignment of the data nor the byte order of the
            // machine matters. The order of c0 and c1 is tested below, so the raw 16-bit values
            // are kept.
            const uint16_t c0 = static_cast<uint16_t>(colour[0] | colour[1] << 8);
            const uint16_t c1 = static_cast<uint16_t>(colour[2] | colour[3] << 8);
            uint32_t palette[4] = {Expand565(c0), Expand565(c1), 0, 0};
            // Only Dxt1 can choose the palette with a transparent entry, by storing c0 <= c1. The
            // other kinds use the four-colour palette whatever the order, since their alpha is
            // stored separately.
            if (c0 > c1 || kind != PixelFormat::Dxt1) {
                // Thirds between the ends: a red of 255 against 0 gives 170 here and 85 in the
                // next entry.
                palette[2] = Mix(palette[0], palette[1], 2, 1);
                palette[3] = Mix(palette[0], palette[1], 1, 2);
            } else {
                palette[2] = Mix(palette[0], palette[1], 1, 1);
                palette[3] = 0;  // transparent black
            }
            // The top byte is widened to unsigned before its shift, because shifting an int by 24
            // could run into the sign bit.
            const uint32_t indices = static_cast<uint32_t>(colour[4] | colour[5] << 8 | colour[6] << 16) |
                                     static_cast<uint32_t>(colour[7]) << 24;
            for (int i = 0; i < 16; ++i) {
                // Texels run left to right, then down: texel 6 lies in column 2 of row 1 of its
                // block.
                const int x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Blocks at the right and bottom edge can reach past the level. At width 10 the
                // third block covers columns 8 to 11, and 10 and 11 are dropped; without the test
                // they would land in the next row or past the end of out.
                if (x >= w || y >= h) continue;
                uint32_t texel = palette[(indices >> (2 * i)) & 3];
                // Replaces the palette's opaque alpha by the decoded one. Dxt1 is left alone, or
                // its transparent entry would turn opaque.
                if (kind != PixelFormat::Dxt1) texel = (texel & 0xFFFFFFu) | static_cast<uint32_t>(alpha[i]) << 24;
                out[static_cast<size_t>(y) * w + x] = texel;
            }
        }
    return true;
}

// Render states are stored as 32-bit integers, some of which hold the bits of a float: 0x3F800000
// becomes 1.0. Copying the bytes avoids the aliasing rules that a pointer cast would break.
float FloatBits(uint32_t value) {
    float f;
    std::memcpy(&f, &value, sizeof f);
    return f;
}

// Writes red, green, blue, alpha, the order GL's float colours use: 0x80FF0000 gives 1, 0, 0 and
// about 0.502.
void ArgbToFloats(uint32_t argb, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

GLenum CompareFunction(uint32_t d3d) {
    // Direct3D's comparisons NEVER .. ALWAYS (1 .. 8) are in GL's order.
    if (d3d < D3DCMP_NEVER || d3d > D3DCMP_ALWAYS) return GL_ALWAYS;
    // Works because both lists are consecutive: 4 (LESSEQUAL) is three after NEVER, and GL_NEVER +
    // 3 is GL_LEQUAL. A value outside the range, such as a state left at 0, has already become
    // GL_ALWAYS, so that nothing is rejected by it.
    return GL_NEVER + (d3d - D3DCMP_NEVER);
}

// The source flag matters for 12 and 13, which stand for a pair of factors, and for unknown
// values, which become ONE and ZERO so that the new pixel replaces the old one.
GLenum BlendFactor(uint32_t d3d, bool source) {
    switch (d3d) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case 12: return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;  // BOTHSRCALPHA
    case 13: return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;  // BOTHINVSRCALPHA
    default: return source ? GL_ONE : GL_ZERO;
    }
}

// The names cross over: GL_INCR stops at the maximum, so it matches INCRSAT, while Direct3D's
// plain INCR wraps round and needs GL_INCR_WRAP. The same holds for DECR. Unknown values keep the
// stencil as it is.
GLenum StencilOperation(uint32_t d3d) {
    switch (d3d) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum PrimitiveMode(int type) {
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

GLint AddressMode(uint32_t d3d) {
    switch (d3d) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    // Clamping to the edge texel keeps the border colour out of filtered edges; only the BORDER
    // mode is meant to show that colour.
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// A combiner source and operand for a Direct3D texture argument.
void CombineArgument(uint32_t arg, bool alpha, GLenum& source, GLenum& operand) {
    // The low four bits select the source; the complement and alpha-replicate flags above them
    // select the operand further down.
    switch (arg & 0x0F) {
    case D3DTA_DIFFUSE: source = GL_PRIMARY_COLOR; break;
    case D3DTA_TEXTURE: source = GL_TEXTURE; break;
    case D3DTA_TFACTOR: source = GL_CONSTANT; break;
    case D3DTA_SPECULAR: source = GL_PRIMARY_COLOR; break;  // the combiner cannot read the specular colour
    // D3DTA_CURRENT lands here. GL_PREVIOUS at unit 0 is the primary colour, which agrees with
    // Direct3D's current value at the first stage.
    default: source = GL_PREVIOUS; break;
    }
    const bool complement = (arg & D3DTA_COMPLEMENT) != 0;
    // GL's alpha combiner accepts only alpha operands, so an alpha half takes this branch with or
    // without the replicate flag.
    if (alpha || (arg & D3DTA_ALPHAREPLICATE))
        operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else
        operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// Sets the colour or the alpha half of a unit's combiner from a Direct3D operation.
void SetCombiner(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2) {
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum sources[3] = {alpha ? GLenum(GL_SRC0_ALPHA) : GLenum(GL_SRC0_RGB),
                               alpha ? GLenum(GL_SRC1_ALPHA) : GLenum(GL_SRC1_RGB),
                               alpha ? GLenum(GL_SRC2_ALPHA) : GLenum(GL_SRC2_RGB)};
    const GLenum operands[3] = {alpha ? GLenum(GL_OPERAND0_ALPHA) : GLenum(GL_OPERAND0_RGB),
                                alpha ? GLenum(GL_OPERAND1_ALPHA) : GLenum(GL_OPERAND1_RGB),
                                alpha ? GLenum(GL_OPERAND2_ALPHA) : GLenum(GL_OPERAND2_RGB)};
    const GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
    // Fills one combiner slot. GL numbers its slots from 0, so Direct3D's argument 1 goes to slot
    // 0 and argument 2 to slot 1.
    auto argument = [&](int slot, uint32_t arg) {
        GLenum source, operand;
        CombineArgument(arg, alpha, source, operand);
        glTexEnvi(GL_TEXTURE_ENV, sources[slot], static_cast<GLint>(source));
        glTexEnvi(GL_TEXTURE_ENV, operands[slot], static_cast<GLint>(operand));
    };
    GLint mode = GL_MODULATE;
    float factor = 1.0f;
    switch (op) {
    case D3DTOP_DISABLE:  // alpha only: the current value passes
        mode = GL_REPLACE;
        argument(0, D3DTA_CURRENT);
        break;
    case D3DTOP_SELECTARG1:
        mode = GL_REPLACE;
        argument(0, arg1);
        break;
    case D3DTOP_SELECTARG2:
        mode = GL_REPLACE;
        argument(0, arg2);
        break;
    case D3DTOP_ADD:
        mode = GL_ADD;
        argument(0, arg1);
        argument(1, arg2);
        break;
    case D3DTOP_ADDSIGNED:
    case 9:  // ADDSIGNED2X
        // GL computes a + b - 0.5, so an argument of 0.5 changes nothing: 0.7 and 0.5 give 0.7,
        // and the doubled form gives 1.4, clamped to 1.
        mode = GL_ADD_SIGNED;
        factor = op == 9 ? 2.0f : 1.0f;
        argument(0, arg1);
        argument(1, arg2);
        break;
    case D3DTOP_SUBTRACT:
        // GL subtracts slot 1 from slot 0, so the argument order has to stay as it is.
        mode = GL_SUBTRACT;
        argument(0, arg1);
        argument(1, arg2);
        break;
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case 14:  // BLENDFACTORALPHA
    case D3DTOP_BLENDCURRENTALPHA: {
        // GL computes slot0 * weight + slot1 * (1 - weight), so argument 1 shows fully where the
        // weight is 1. With a weight of 0.25, values 1 and 0 give 0.25.
        mode = GL_INTERPOLATE;
        argument(0, arg1);
        argument(1, arg2);
        // The operations differ only in whose alpha is the weight, so they share this branch and
        // choose just the source of slot 2.
        uint32_t weight = op == D3DTOP_BLENDDIFFUSEALPHA   ? D3DTA_DIFFUSE
                          : op == D3DTOP_BLENDTEXTUREALPHA ? D3DTA_TEXTURE
                          : op == 14                       ? D3DTA_TFACTOR
                                                           : D3DTA_CURRENT;
        GLenum source, operand;
        CombineArgument(weight, true, source, operand);
        glTexEnvi(GL_TEXTURE_ENV, sources[2], static_cast<GLint>(source));
        // The weight is an alpha value even in the colour half, so its operand is fixed to alpha.
        glTexEnvi(GL_TEXTURE_ENV, operands[2], GL_SRC_ALPHA);
        break;
    }
    case D3DTOP_DOTPRODUCT3:
        if (alpha) {  // the dot product already fills alpha; keep the colour stage's result
            mode = GL_REPLACE;
            argument(0, D3DTA_CURRENT);
        } else {
            // The RGBA form writes the dot product to alpha as well as to colour.
            mode = GL_DOT3_RGBA;
            argument(0, arg1);
            argument(1, arg2);
        }
        break;
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE:
        // Fixed function cannot offset the next stage's coordinates: the stage passes the current
        // value on.
        mode = GL_REPLACE;
        argument(0, D3DTA_CURRENT);
        break;
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
        // The doubling is not part of GL's modulate mode; it is applied afterwards through the
        // unit's scale.
        factor = op == D3DTOP_MODULATE2X ? 2.0f : 4.0f;
        [[fallthrough]];
    default:  // MODULATE, and the rarer operations as their nearest product
        mode = GL_MODULATE;
        argument(0, arg1);
        argument(1, arg2);
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, mode);
    // Set on each call, also when it is 1, because the unit keeps its scale between draws: a
    // MODULATE2X from the draw before would otherwise brighten this one.
    glTexEnvf(GL_TEXTURE_ENV, scale, factor);
}

// Row-major 4x4 product a * b.
void Multiply4(const float a[16], const float b[16], float out[16]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// Row-major 4x4 of an affine 3x4 (rotation rows, then translation).
void AffineTo4(const float m[12], float out[16]) {
    // The input holds nine rotation values and then the translation at 9, 10 and 11. The
    // translation moves to the fourth column, at indices 3, 7 and 11 of the result.
    for (int r = 0; r < 3; ++r) {
        out[r * 4 + 0] = m[r * 3 + 0];
        out[r * 4 + 1] = m[r * 3 + 1];
        out[r * 4 + 2] = m[r * 3 + 2];
        out[r * 4 + 3] = m[9 + r];
    }
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
}

// Inverse of a row-major affine 4x4; false when its 3x3 part is singular.
bool InvertAffine(const float m[16], float out[16]) {
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // The determinant shrinks with the cube of a uniform scale: 0.001 gives 1e-9 and passes, while
    // 1e-7 gives 1e-21 and counts as singular. On false nothing has been written to out, and the
    // caller needs its own fallback.
    if (!std::isfinite(det) || std::fabs(det) < 1e-20f) return false;
    const float k = 1.0f / det;
    const float r[9] = {(e * i - f * h) * k, (c * h - b * i) * k, (b * f - c * e) * k,
                        (f * g - d * i) * k, (a * i - c * g) * k, (c * d - a * f) * k,
                        (d * h - e * g) * k, (b * g - a * h) * k, (a * e - b * d) * k};
    for (int row = 0; row < 3; ++row) {
        out[row * 4 + 0] = r[row * 3 + 0];
        out[row * 4 + 1] = r[row * 3 + 1];
        out[row * 4 + 2] = r[row * 3 + 2];
        // The inverse of p' = R p + t is p = R^-1 p' - R^-1 t; this is the second term. For a pure
        // translation by 5 it is -5.
        out[row * 4 + 3] = -(r[row * 3 + 0] * m[3] + r[row * 3 + 1] * m[7] + r[row * 3 + 2] * m[11]);
    }
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
    return true;
}

// GL's column-major layout of a row-major 4x4.
void ToColumnMajor(const float m[16], float out[16]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = m[r * 4 + c];
}

// Direct3D fills a pixel whose centre lies exactly on a top edge and leaves it on a bottom edge;
// GL, counting y upwards in the window, decides such ties the other way. Moving everything up by
// 1/64 pixel (twice this, in normalised units per pixel) settles the ties as Direct3D does and is
// far below anything else visible.
constexpr float kTieShift = 2.0f / 64.0f;

// Turns a clip transform whose z / w is Direct3D's depth (0 .. 1) and whose y points up into GL's:
// z / w in -1 .. 1, y flipped when drawing into a texture, and everything moved by half a pixel so
// that Direct3D's pixel centres (at whole coordinates) fall on GL's (at halves).
void ToGlClip(float m[16], int viewportWidth, int viewportHeight, bool flipY) {
    for (int c = 0; c < 4; ++c) {
        if (flipY) m[4 + c] = -m[4 + c];
        // Takes z / w from 0 .. 1 to -1 .. 1 by computing 2z - w: depth 0 becomes -1, 0.5 becomes
        // 0 and 1 stays 1.
        m[8 + c] = 2.0f * m[8 + c] - m[12 + c];
    }
    // A pixel is 2 / width wide in normalised units, so this is half of one: 0.00125 at a width of
    // 800. An empty viewport gets no shift instead of a division by zero.
    const float dx = viewportWidth > 0 ? 1.0f / static_cast<float>(viewportWidth) : 0.0f;
    // Direct3D's y grows downwards, so its half pixel is negative in the window. Drawing into a
    // texture has y flipped already, which makes the shift positive.
    const float dy = viewportHeight > 0 ? (flipY ? 1.0f : kTieShift - 1.0f) / static_cast<float>(viewportHeight) : 0.0f;
    for (int c = 0; c < 4; ++c) {
        // Adding a multiple of the w row moves the point by a constant after the division by w, so
        // the shift is the same number of pixels at every distance.
        m[c] += dx * m[12 + c];
        m[4 + c] += dy * m[12 + c];
    }
}

// GL transforms the position and the spot direction by the modelview that is current at this call,
// so the caller has to have the view matrix alone loaded. The colours are passed by the address of
// r and read as four floats in a row.
void SetLight(int index, const Light& light) {
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + index);
    glLightfv(id, GL_DIFFUSE, &light.diffuse.r);
    glLightfv(id, GL_SPECULAR, &light.specular.r);
    glLightfv(id, GL_AMBIENT, &light.ambient.r);
    if (light.type == D3DLIGHT_DIRECTIONAL) {
        // Direct3D gives the direction the light travels; GL wants the direction toward the light.
        const float toward[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 0.0f};
        glLightfv(id, GL_POSITION, toward);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
        return;
    }
    const float position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
    glLightfv(id, GL_POSITION, position);
    // GL divides by the sum of the three terms, so all zeros would divide by zero. A constant of 1
    // leaves such a light undimmed.
    const bool noAttenuation = light.attenuation0 == 0.0f && light.attenuation1 == 0.0f && light.attenuation2 == 0.0f;
    glLightf(id, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.0f : light.attenuation0);
    glLightf(id, GL_LINEAR_ATTENUATION, light.attenuation1);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.attenuation2);
    if (light.type == D3DLIGHT_SPOT) {
        const float direction[3] = {light.direction.x, light.direction.y, light.direction.z};
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        // phi is the full angle of the cone in radians, while GL wants half of it in degrees:
        // 1.0472 (60 degrees) gives 30. GL accepts 0 to 90 here, or exactly 180 for no cone.
        const float cutoff = std::clamp(light.phi * 0.5f * 57.29578f, 0.0f, 90.0f);
        glLightf(id, GL_SPOT_CUTOFF, cutoff);
        // GL rejects exponents outside 0 .. 128 and would keep the old one, so the value is
        // clamped.
        glLightf(id, GL_SPOT_EXPONENT, std::clamp(light.falloff, 0.0f, 128.0f));
    } else {
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    }
}

// Byte offsets from the start of a vertex; -1 means that the format lacks the component, which is
// why callers test for >= 0. texCoordSets counts the coordinate pairs that begin at texCoords.
struct VertexLayout {
    int normal = -1, diffuse = -1, specular = -1, texCoords = -1;
    int texCoordSets = 0;
};

VertexLayout LayoutOf(uint32_t fvf) {
    VertexLayout layout;
    // Components follow the position in a fixed order, so each one present pushes the later ones
    // back. XYZ with normal, diffuse and one texture set gives 12, 24 and 28. A pre-transformed
    // position has a fourth float and takes 16 bytes.
    int offset = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) layout.normal = offset, offset += 12;
    if (fvf & D3DFVF_DIFFUSE) layout.diffuse = offset, offset += 4;
    if (fvf & D3DFVF_SPECULAR) layout.specular = offset, offset += 4;
    layout.texCoordSets = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (layout.texCoordSets) layout.texCoords = offset;
    return layout;
}

}  // namespace

GlBackend::GlBackend() = default;

// Release returns at once when no context exists, so destroying a backend that never had a mode
// does nothing to GL.
GlBackend::~GlBackend() { Release(); }

// The GL driver allocates and frees its working memory draw by draw (a software rasteriser, its
// transformed vertices). With the C library's default the freed top of the heap goes back to the
// system after every draw and the next draw faults it in again, page by page: that costs more than
// the drawing. A frame's worth of freed memory is kept for the next frame instead.
static void KeepFreedHeap() {
#if defined(__GLIBC__)
    // A static initialiser, so the threshold of 128 MiB is set once for the process however many
    // contexts are made. The setting affects the whole heap, not just the GL driver.
    static const bool once = mallopt(M_TRIM_THRESHOLD, 128 << 20) != 0;
    (void)once;
#endif
}

namespace {

// The environment the software rasteriser was chosen with: the values the process had before, put
// back when a later window is made without it.
struct SoftwareChoice {
    // True while the environment variable holds this program's value. It stops a second software
    // window from saving that value as if it had been the user's.
    bool made = false;
    // Tells an unset variable from one set to an empty string; the first is put back by removing
    // it, the second by setting it.
    bool hadValue = false;
    std::string value;
};
SoftwareChoice softwareChoice;
constexpr const char* kAlwaysSoftware = "LIBGL_ALWAYS_SOFTWARE";

// Mesa's software rasterisers name themselves in the renderer string.
bool IsSoftwareRasteriser(const char* renderer) {
    // glGetString can return null, for example without a current context; that counts as not
    // software.
    if (!renderer) return false;
    // Looks for the names anywhere in the string, because the renderer string carries more text
    // around them.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

}  // namespace

// Has to be called before each GL window is created: SDL reads these attributes while it makes the
// window and its context, so changing them later has no effect on a window that exists.
void GlBackend::PrepareWindow(bool antialias, bool softwareRasteriser) {
    // Mesa chooses its driver when the GL library meets the display, which SDL does while making the
    // first GL window (the library stays while a GL window exists): the choice must be in the
    // environment before that.
    if (softwareRasteriser && !softwareChoice.made) {
        // The old value has to be copied into the string before setenv, which may replace the
        // memory that getenv points to.
        const char* before = std::getenv(kAlwaysSoftware);
        softwareChoice = {true, before != nullptr, before ? before : ""};
        setenv(kAlwaysSoftware, "1", 1);
    } else if (!softwareRasteriser && softwareChoice.made) {
        if (softwareChoice.hadValue) setenv(kAlwaysSoftware, softwareChoice.value.c_str(), 1);
        else unsetenv(kAlwaysSoftware);
        // Clearing the record allows a later software window to save the environment afresh.
        softwareChoice = {};
    }
    // Starts from SDL's defaults so that attributes set for an earlier window do not carry over.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The compatibility profile matters: the drawing here uses matrix stacks, combiners and client
    // arrays, which a core profile does not have.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // Both values are written in either case. With antialiasing each pixel has 4 samples;
    // SetVideoMode then switches multisampling on or off for the mode.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, antialias ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, antialias ? 4 : 0);
}

// Runs before any context exists, so it reports what can be assumed beforehand; ModeCaps corrects
// the bump support later. Fails only when SDL's video part has not been started.
bool GlBackend::Init(BackendCaps& caps) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    BackendDriver driver;
    driver.windowed = true;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        // Colour formats of 3 or 4 bytes all count as 32 bits: SDL describes a 4-byte format
        // without alpha as 24 bits deep, which would otherwise be dropped by the next test.
        const int bits = SDL_BYTESPERPIXEL(mode.format) >= 3 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        if (bits != 16 && bits != 32) continue;
        DisplayMode entry{mode.w, mode.h, bits};
        // SDL lists a size once for each refresh rate, while the entries here differ only by size
        // and depth, so repeats are left out.
        bool known = false;
        for (const DisplayMode& m : driver.modes)
            known = known || (m.width == entry.width && m.height == entry.height && m.bits == entry.bits);
        if (!known) driver.modes.push_back(entry);
    }
    // A display that lists no usable mode (the offscreen driver) still has the desktop's.
    SDL_DisplayMode desktop;
    if (driver.modes.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
        driver.modes.push_back({desktop.w, desktop.h, SDL_BYTESPERPIXEL(desktop.format) == 2 ? 16 : 32});
    // Sorted by size and depth, as the mode search expects to walk them.
    std::sort(driver.modes.begin(), driver.modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        if (a.width != b.width) return a.width < b.width;
        if (a.height != b.height) return a.height < b.height;
        return a.bits < b.bits;
    });
    // One driver a level, with the same modes: 2 transforms and lights in GL, 1 takes the vertices
    // transformed and lit by the device, 0 is Mesa's software rasteriser, which the window must have
    // been made for (PrepareWindow).
    caps.drivers.clear();
    // One driver object is reused: only level and name change between the copies, so the modes
    // gathered above go into each of them.
    for (const auto& [level, name] : {std::pair<int, const char*>{2, "OpenGL"},
                                      {1, "OpenGL without hardware T&L"},
                                      {0, "OpenGL software rasteriser"}}) {
        driver.level = level;
        driver.name = name;
        caps.drivers.push_back(driver);
    }
    // Remembers the level by driver index, because SetVideoMode is given only the index. With the
    // order above, index 2 is level 0, the software level.
    levels_.clear();
    for (const BackendDriver& d : caps.drivers) levels_.push_back(d.level);
    // What every OpenGL 2.1 implementation with the fixed-function pipeline can do; stages beyond the
    // units the context has are left out when drawing.
    DeviceDesc& d = caps.desc;
    d.triCaps.rasterCaps = D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT | D3DPRASTERCAPS_ANISOTROPY;
    d.triCaps.textureFilterCaps = D3DPTFILTERCAPS_LINEARMIPLINEAR | D3DPTFILTERCAPS_MIPFLINEAR;
    // Fixed figures, as no context can be asked yet. SetVideoMode later reads the real numbers of
    // units, lights and clip planes and the drawing keeps within them.
    d.maxTextureWidth = d.maxTextureHeight = 4096;
    d.maxAnisotropy = 16;
    d.maxTextureBlendStages = 8;
    d.maxSimultaneousTextures = 8;
    d.maxActiveLights = 8;
    d.maxUserClipPlanes = 6;
    // Cleared first so that a second Init does not list the formats twice. The bump format is
    // missing on purpose: ModeCaps adds it once the context is known to draw it.
    caps.textureFormats.clear();
    for (const TextureLayout& layout : kTextureLayouts) caps.textureFormats.push_back(layout.format);
    for (const PixelFormat& format : kBlockFormats) caps.textureFormats.push_back(format);
    return true;
}

// Returns 0 on success, 1 without a window, 2 when full screen fails, 3 when no context can be
// made, 4 when a required entry point is missing and 5 when the software level is asked of a
// context that is not a software one. out is filled only on success.
int GlBackend::SetVideoMode(const BackendModeRequest& request, BackendMode& out) {
    auto* window = static_cast<SDL_Window*>(request.window);
    if (!window) return 1;
    // A mode index of 0 or more asks for full screen; a negative one stays in a window and takes
    // the window's own size.
    if (request.modeIndex >= 0) {
        SDL_DisplayMode mode{};
        mode.w = request.width;
        mode.h = request.height;
        // The window takes the mode's size too, so the picture fills the mode even where the window
        // system leaves a full-screen window as it was.
        SDL_SetWindowSize(window, request.width, request.height);
        if (SDL_SetWindowDisplayMode(window, &mode) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
            return 2;
    } else if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window, 0);
    }
    // A context is used with the window it was made for, so a different window drops everything
    // and starts afresh. The same window keeps its context.
    if (context_ && window != window_) Release();
    const bool fresh = !context_;
    if (fresh) {
        context_ = SDL_GL_CreateContext(window);
        if (!context_) return 3;
        KeepFreedHeap();
        window_ = window;
        const char* videoDriver = SDL_GetCurrentVideoDriver();
        // Compared once here and used by Present on each frame.
        finishEachFrame_ = videoDriver && std::strcmp(videoDriver, "offscreen") == 0;
        gl_ = std::make_unique<Functions>();
        // Creating the context also made it current, which the lookup needs. On failure Release
        // deletes the context, so the next call starts again with a fresh one.
        if (!gl_->Load()) {
            Release();
            return 4;
        }
        // The starting values stand if a query fails and writes nothing.
        GLint units = 1, lights = 8, planes = 6;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        glGetIntegerv(GL_MAX_LIGHTS, &lights);
        glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
        // Loops over units also index the stage arrays of the draw state, so the count must not
        // exceed kTextureStages even where the GL has more units.
        textureUnits_ = std::clamp<int>(units, 1, kTextureStages);
        maxLights_ = std::max<int>(lights, 0);
        maxClipPlanes_ = std::clamp<int>(planes, 0, kClipPlanes);
        // Used as the upper bound when a stage's anisotropy is clamped, since GL refuses values
        // under 1 and limits those above its maximum.
        if (gl_->anisotropic) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
        // Bound where a stage has no texture of its own (its texture reads are passed over).
        const uint32_t white = 0xFFFFFFFFu;
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A single opaque white texel. It lets a unit stay enabled without a texture, which its
        // combiner needs in order to run.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
        whiteTexture_ = name;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Rows start on any byte. With GL's default of 4, a 16-bit texture 3 texels wide would be
        // read as if each 6-byte row were padded to 8.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        // Flat shading takes a triangle's colour from its first vertex, as Direct3D does.
        if (gl_->ProvokingVertex) gl_->ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    } else {
        SDL_GL_MakeCurrent(window, context_);
    }
    // The software level is had only where the context draws in software; the context stays for
    // the other levels.
    const bool softwareLevel = request.driverIndex >= 0 && request.driverIndex < static_cast<int>(levels_.size()) &&
                               levels_[static_cast<size_t>(request.driverIndex)] == 0;
    // Tests the renderer that was really given, not the request: the environment variable only
    // works if it was set before the GL library chose its driver. The context is kept, so another
    // level can be set next.
    if (softwareLevel && !IsSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) return 5;
    if (!fresh) {
        // A new mode on the same window: the device creates its textures again.
        BindBackBuffer();
        DropTextures();
    }
    // The drawable can have more pixels than the window's size says on high-density displays, so
    // viewports and read-backs use this size.
    SDL_GL_GetDrawableSize(window, &width_, &height_);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits_);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits_);
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    // GL's own answer is preferred; where it reports 0 the figure from SDL stays.
    if (depth > 0) depthBits_ = depth;
    // A mode without stencil stores 0 even if the buffer has stencil bits. Clear, the stencil test
    // and the depth copies check this field, so it turns stencil work off throughout.
    stencilBits_ = request.stencil ? stencil : 0;
    if (request.antialias) glEnable(GL_MULTISAMPLE);
    else glDisable(GL_MULTISAMPLE);
    target_ = 0;
    BindBackBuffer();
    out.width = width_;
    out.height = height_;
    out.bits = request.modeIndex >= 0 ? request.bits : 32;
    out.depthBits = depthBits_;
    out.stencilBits = stencilBits_;
    return 0;
}

void GlBackend::Resize(int width, int height) {
    // The size in pixels from SDL goes before the arguments, which serve only when there is no
    // window or SDL reports an empty drawable.
    if (window_) SDL_GL_GetDrawableSize(window_, &width_, &height_);
    if (width_ <= 0 || height_ <= 0) width_ = width, height_ = height;
}

// Deletes what belongs to the context while that context is current, then the context, and resets
// gl_ last because the deletions call through it. It may be called repeatedly and after a failed
// Load, when some of the pointers are null.
void GlBackend::Release() {
    if (!context_) return;
    SDL_GL_MakeCurrent(window_, context_);
    // Leaves a texture's framebuffer before DropTextures deletes it.
    if (gl_ && gl_->HasFramebuffers()) gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    DropTextures();
    if (gl_ && gl_->DeleteBuffers)
        for (auto& [key, buffer] : kept_) gl_->DeleteBuffers(1, &buffer.name);
    kept_.clear();
    if (gl_ && gl_->fragmentPrograms)
        for (auto& [text, program] : programs_)
            if (program) gl_->DeletePrograms(1, &program);
    programs_.clear();
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    whiteTexture_ = 0;
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    window_ = nullptr;
    gl_.reset();
    target_ = 0;
}

// Texture ids handed out earlier are invalid after this, so the owner has to create its textures
// again. target_ is reset because it may name one of them. The context must be current.
void GlBackend::DropTextures() {
    for (auto& [id, texture] : textures_) {
        if (gl_ && gl_->HasFramebuffers()) {
            if (texture.framebuffer) gl_->DeleteFramebuffers(1, &texture.framebuffer);
            if (texture.depthStencil) gl_->DeleteRenderbuffers(1, &texture.depthStencil);
        }
        glDeleteTextures(1, &texture.name);
    }
    textures_.clear();
    target_ = 0;
}

void GlBackend::Present(bool noVsync) {
    if (!context_) return;
    const int interval = noVsync ? 0 : 1;
    // Only a change of the setting reaches SDL; swapInterval_ remembers the value sent last.
    if (interval != swapInterval_) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval_ = interval;
    }
    // A screen's swap waits for the frame before; a swap on the offscreen driver's pbuffer does
    // nothing at all, so the driver would queue frame after frame (gigabytes within seconds) unless
    // each frame is finished here.
    if (finishEachFrame_) glFinish();
    SDL_GL_SwapWindow(window_);
}

// Answers for whatever draws go to at the moment: the texture's size while one is the target,
// otherwise the back buffer's. The y conversions in Clear and Draw depend on it.
void GlBackend::TargetSize(int& width, int& height) const {
    width = width_;
    height = height_;
    if (target_) {
        auto it = textures_.find(target_);
        if (it != textures_.end()) width = it->second.width, height = it->second.height;
    }
}

// Changes only GL's binding and not target_. Callers that leave a texture target for good set
// target_ to 0 themselves.
void GlBackend::BindBackBuffer() {
    if (gl_ && gl_->HasFramebuffers()) gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
}

void GlBackend::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil, const PixelRect& rect) {
    if (!context_) return;
    int targetWidth, targetHeight;
    TargetSize(targetWidth, targetHeight);
    // The rectangle is cut to the target; one that ends up empty clears nothing.
    const int left = std::max(0, rect.left), right = std::min(targetWidth, rect.right);
    const int top = std::max(0, rect.top), bottom = std::min(targetHeight, rect.bottom);
    if (right <= left || bottom <= top) return;
    glEnable(GL_SCISSOR_TEST);
    // GL counts from the bottom in the window: in a target 600 high, a rectangle from 100 to 200
    // starts at 400. A texture is drawn upside down, so its top row is already GL's first and top
    // is used as it is.
    glScissor(left, target_ ? top : targetHeight - bottom, right - left, bottom - top);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float c[4];
        ArgbToFloats(argb, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        // glClear obeys the write masks, so a mask left closed by an earlier draw would leave the
        // old contents. The depth and stencil masks below are opened for the same reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // Skipped in a mode without stencil; the value is cut to the 8 bits that are kept.
    if ((flags & D3DCLEAR_STENCIL) && stencilBits_) {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
}

// Sets both sides of each switch, on or off, since the context still has the state of the last
// draw. It also prepares fogCoords_, rangeFog_ and stageFog_, which Draw and UseStageProgram read
// later, so it has to run before them.
void GlBackend::SetupFixedStates(const DrawState& state, bool pretransformed, bool hasSpecular) {
    const uint32_t* rs = state.renderStates;
    // Depth.
    if (rs[D3DRENDERSTATE_ZENABLE] && depthBits_ > 0) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunction(rs[D3DRENDERSTATE_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // With the depth test off GL writes no depth at all, so this mask matters only while the test
    // is on.
    glDepthMask(rs[D3DRENDERSTATE_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (rs[D3DRENDERSTATE_ZBIAS]) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls the surface toward the viewer by whole steps of the depth buffer: a bias of 2 is
        // -2 units. The slope factor stays 0, so the shift does not depend on the angle of the
        // polygon.
        glPolygonOffset(0.0f, -static_cast<float>(rs[D3DRENDERSTATE_ZBIAS]));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Alpha test and blending.
    if (rs[D3DRENDERSTATE_ALPHATESTENABLE]) {
        glEnable(GL_ALPHA_TEST);
        // The reference is a byte in Direct3D and a fraction in GL: 128 becomes about 0.502.
        glAlphaFunc(CompareFunction(rs[D3DRENDERSTATE_ALPHAFUNC]),
                    static_cast<float>(rs[D3DRENDERSTATE_ALPHAREF] & 0xFF) / 255.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    if (rs[D3DRENDERSTATE_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(rs[D3DRENDERSTATE_SRCBLEND], true), BlendFactor(rs[D3DRENDERSTATE_DESTBLEND], false));
    } else {
        glDisable(GL_BLEND);
    }
    // Opened again here because WriteDepth closes the colour mask while it works.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (rs[D3DRENDERSTATE_DITHERENABLE]) glEnable(GL_DITHER);
    else glDisable(GL_DITHER);
    // Culling: the picture reaches the window unmirrored, so a winding Direct3D sees clockwise GL
    // sees clockwise too; drawing into a texture mirrors it vertically and swaps the sides.
    const uint32_t cull = rs[D3DRENDERSTATE_CULLMODE];
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        // With counter-clockwise as the front, GL_BACK means clockwise faces. Culling CW in the
        // window drops GL's back; in a texture the mirrored picture reverses the winding, so the
        // test against target_ flips the choice.
        const bool cullGlBack = (cull == D3DCULL_CW) != (target_ != 0);
        glCullFace(cullGlBack ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    switch (rs[D3DRENDERSTATE_FILLMODE]) {
    case D3DFILL_POINT: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case D3DFILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
    }
    glShadeModel(rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    // Stencil.
    if (rs[D3DRENDERSTATE_STENCILENABLE] && stencilBits_) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(CompareFunction(rs[D3DRENDERSTATE_STENCILFUNC]), static_cast<GLint>(rs[D3DRENDERSTATE_STENCILREF]),
                      rs[D3DRENDERSTATE_STENCILMASK]);
        glStencilMask(rs[D3DRENDERSTATE_STENCILWRITEMASK]);
        glStencilOp(StencilOperation(rs[D3DRENDERSTATE_STENCILFAIL]), StencilOperation(rs[D3DRENDERSTATE_STENCILZFAIL]),
                    StencilOperation(rs[D3DRENDERSTATE_STENCILPASS]));
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    // Fog: the table mode, else the vertex mode, by depth in view space; with neither, the
    // specular colour's alpha is the fog factor.
    // Pre-transformed vertices get no vertex fog computed: theirs is the specular alpha. Table fog
    // of pre-transformed vertices is not offered.
    const uint32_t fogMode = rs[D3DRENDERSTATE_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRENDERSTATE_FOGTABLEMODE]
                             : pretransformed                              ? D3DFOG_NONE
                                                                           : rs[D3DRENDERSTATE_FOGVERTEXMODE];
    // Cleared for each draw: fogCoords_ being non-empty is the signal that this draw takes its fog
    // from the specular alpha, so old contents would switch that on by mistake.
    fogCoords_.clear();
    rangeFog_ = false;
    stageFog_ = StageProgramFog::None;
    // A computed fog needs a position in view space, so it applies only to untransformed vertices.
    // Without a mode the factor has to come from the vertex, so fog is on only if there is a
    // specular colour.
    if (rs[D3DRENDERSTATE_FOGENABLE] && (fogMode != D3DFOG_NONE ? !pretransformed : hasSpecular)) {
        glEnable(GL_FOG);
        float colour[4];
        ArgbToFloats(rs[D3DRENDERSTATE_FOGCOLOR], colour);
        glFogfv(GL_FOG_COLOR, colour);
        if (fogMode == D3DFOG_NONE) {
            // factor = (end - c) / (end - start) with start 1 and end 0 is c itself.
            glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
            glFogi(GL_FOG_MODE, GL_LINEAR);
            glFogf(GL_FOG_START, 1.0f);
            glFogf(GL_FOG_END, 0.0f);
            fogCoords_.push_back(0.0f);  // marks the fog coordinates as wanted
            // The stage program has to repeat the fog of the fixed pipeline, and the coordinate
            // trick above is linear fog.
            stageFog_ = StageProgramFog::Linear;
        } else {
            // Range fog (vertex fog only) counts the distance from the eye, not the depth: a point
            // at the view's edge fogs more than one straight ahead at the same depth. The draw
            // hands the distances over as fog coordinates.
            rangeFog_ = rs[D3DRENDERSTATE_RANGEFOGENABLE] && rs[D3DRENDERSTATE_FOGTABLEMODE] == D3DFOG_NONE;
            // For plain depth fog GL takes the fragment's own depth in view space; for range fog
            // it interpolates the distances that Draw computes for each vertex.
            glFogi(GL_FOG_COORD_SRC, rangeFog_ ? GL_FOG_COORD : GL_FRAGMENT_DEPTH);
            glFogi(GL_FOG_MODE, fogMode == D3DFOG_EXP ? GL_EXP : fogMode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
            stageFog_ = fogMode == D3DFOG_EXP    ? StageProgramFog::Exp
                        : fogMode == D3DFOG_EXP2 ? StageProgramFog::Exp2
                                                 : StageProgramFog::Linear;
            // Start, end and density are all set whatever the mode; GL reads the ones its mode
            // needs.
            glFogf(GL_FOG_START, FloatBits(rs[D3DRENDERSTATE_FOGSTART]));
            glFogf(GL_FOG_END, FloatBits(rs[D3DRENDERSTATE_FOGEND]));
            glFogf(GL_FOG_DENSITY, FloatBits(rs[D3DRENDERSTATE_FOGDENSITY]));
        }
    } else {
        glDisable(GL_FOG);
    }
}

// Draw calls this while the modelview holds only the view matrix and loads the model's transform
// afterwards. Changing that order would move the lights along with the object.
void GlBackend::SetupLighting(const DrawState& state, bool hasNormal, bool hasDiffuse) {
    const uint32_t* rs = state.renderStates;
    glEnable(GL_LIGHTING);
    // Scaling in the modelview also scales the normals; normalising makes the brightness
    // independent of it, at some cost per vertex.
    if (rs[D3DRENDERSTATE_NORMALIZENORMALS]) glEnable(GL_NORMALIZE);
    else glDisable(GL_NORMALIZE);
    // The current normal stands in when the vertices have none. A zero normal makes the diffuse
    // term of each light zero, so the normal of an earlier draw cannot light this one.
    if (!hasNormal) glNormal3f(0.0f, 0.0f, 0.0f);
    float ambient[4];
    ArgbToFloats(rs[D3DRENDERSTATE_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRENDERSTATE_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    const bool specular = rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
    // The separate mode adds the highlight after texturing, so a dark texture does not swallow it.
    // This is the counterpart of the colour sum that Draw uses for unlit vertices.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
    const Material& m = state.material;
    const float black[4] = {0, 0, 0, 0};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? &m.specular.r : black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.emissive.r);
    // GL takes a shininess of 0 to 128 and ignores a call outside it, which would leave the last
    // material's value in force.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.power, 0.0f, 128.0f));
    // The vertex colour can stand for one material colour.
    GLenum tracked = 0;
    if (hasDiffuse && rs[D3DRENDERSTATE_COLORVERTEX]) {
        const bool diffuse = rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
        const bool ambientToo = rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
        if (diffuse && ambientToo) tracked = GL_AMBIENT_AND_DIFFUSE;
        else if (diffuse) tracked = GL_DIFFUSE;
        else if (ambientToo) tracked = GL_AMBIENT;
        else if (rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1) tracked = GL_EMISSION;
    }
    if (tracked) {
        // The tracked colour is chosen before tracking is enabled; the other way round GL would at
        // once copy the current colour into whatever was tracked before.
        glColorMaterial(GL_FRONT_AND_BACK, tracked);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
    // Lights are given in world space: the modelview holds the view alone while they are set.
    int used = 0;
    // Lights are packed into GL's slots from 0 up. Those past the GL's limit are left out, so the
    // earlier entries of the list have precedence.
    for (int i = 0; i < state.lightCount && used < maxLights_; ++i) {
        SetLight(used, state.lights[i].light);
        glEnable(static_cast<GLenum>(GL_LIGHT0 + used));
        ++used;
    }
    // Switches off the slots that an earlier draw with more lights has left on.
    for (int i = used; i < maxLights_; ++i) glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
}

// Walks the stages in order and gives each its texture, sampling, combiner and coordinates. The
// coordinate pointers refer to the buffer bound at that moment, so Draw has to leave the kept
// buffer bound, or none, to match Attribute.
void GlBackend::SetupStages(const DrawCall& call, const DrawState& state, int texCoordSets) {
    const VertexLayout layout = LayoutOf(call.fvf);
    bool on = true;
    for (int unit = 0; unit < textureUnits_; ++unit) {
        gl_->ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        // GL keeps two active units, one for textures and combiners and one for the coordinate
        // arrays; both have to move together.
        gl_->ClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        const uint32_t* st = state.stageStates[unit];
        // The first disabled stage ends the chain: the flag stays false, so later units are
        // switched off even if their own states name an operation.
        if (on && st[D3DTSS_COLOROP] == D3DTOP_DISABLE) on = false;
        if (!on) {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            continue;
        }
        // Enabled even for a stage without a texture, because GL skips the combiner of a unit that
        // has texturing off.
        glEnable(GL_TEXTURE_2D);
        uint32_t name = state.stageTextures[unit];
        auto it = textures_.find(name);
        // A stage whose texture is being drawn into counts as untextured.
        const bool usable = it != textures_.end() && name != target_;
        glBindTexture(GL_TEXTURE_2D, usable ? it->second.name : whiteTexture_);
        if (usable) {
            // With a single level the mipmap filters are not used, whatever the stage asks for.
            // With several, a mip filter that is neither POINT nor LINEAR leaves the plain filter,
            // which reads level 0 only.
            const bool mipmapped = it->second.levels > 1;
            const uint32_t mag = st[D3DTSS_MAGFILTER], min = st[D3DTSS_MINFILTER], mip = st[D3DTSS_MIPFILTER];
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR);
            // Any filter other than POINT counts as linear, the anisotropic one included; the
            // degree of anisotropy is set separately below.
            const bool linear = min != D3DTFN_POINT;
            GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
            if (mipmapped && mip == D3DTFP_POINT) minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            if (mipmapped && mip == D3DTFP_LINEAR) minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
            // The stage's mipmap level bias is a float stored in the state's bits.
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, std::bit_cast<float>(st[D3DTSS_MIPMAPLODBIAS]));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(st[D3DTSS_ADDRESSU]));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(st[D3DTSS_ADDRESSV]));
            float border[4];
            ArgbToFloats(st[D3DTSS_BORDERCOLOR], border);
            glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
            if (gl_->anisotropic) {
                const bool aniso = mag == D3DTFG_ANISOTROPIC || min == D3DTFN_ANISOTROPIC;
                // Written as 1 when the stage does not ask for it, because GL stores the value
                // with the texture and an earlier draw may have raised it.
                const float level = aniso ? std::clamp(static_cast<float>(st[D3DTSS_MAXANISOTROPY]), 1.0f, maxAnisotropy_) : 1.0f;
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
            }
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        float factor[4];
        ArgbToFloats(state.renderStates[D3DRENDERSTATE_TEXTUREFACTOR], factor);
        // The constant colour belongs to each unit, while Direct3D has one texture factor for all
        // stages, so it is repeated for each of them. The combiner reads it for D3DTA_TFACTOR.
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        // Without a texture the stage draws untextured: a half that would read the texture passes
        // the current value on (the diffuse colour and alpha at the first stage).
        auto readsTexture = [](uint32_t op, uint32_t arg1, uint32_t arg2) {
            if (op == D3DTOP_BLENDTEXTUREALPHA) return true;
            const bool one = op == D3DTOP_SELECTARG1, two = op == D3DTOP_SELECTARG2;
            // An argument counts only if the operation uses it: SELECTARG1 with a texture in
            // argument 2 does not read the texture and keeps its own operation.
            return (!two && (arg1 & 0x0F) == D3DTA_TEXTURE) || (!one && (arg2 & 0x0F) == D3DTA_TEXTURE);
        };
        for (bool alpha : {false, true}) {
            const uint32_t op = st[alpha ? D3DTSS_ALPHAOP : D3DTSS_COLOROP];
            const uint32_t arg1 = st[alpha ? D3DTSS_ALPHAARG1 : D3DTSS_COLORARG1];
            const uint32_t arg2 = st[alpha ? D3DTSS_ALPHAARG2 : D3DTSS_COLORARG2];
            // Colour and alpha are decided separately. MODULATE of texture and current without a
            // texture becomes the current value, while a half that reads only the diffuse colour
            // stays as it was asked for.
            if (!usable && readsTexture(op, arg1, arg2))
                SetCombiner(alpha, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
            else
                SetCombiner(alpha, op, arg1, arg2);
        }
        // The coordinate set the stage reads; generated coordinates are not offered.
        int set = static_cast<int>(st[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        // A stage that asks for a set the vertices lack reads the first one: with one set, an
        // index of 1 becomes 0 and the pointer stays inside the vertex.
        if (set >= texCoordSets) set = 0;
        if (texCoordSets > 0) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            // Each set is two floats, so set 1 starts 8 bytes after set 0. With a first set at 28
            // it is read from offset 36.
            glTexCoordPointer(2, GL_FLOAT, call.stride, Attribute(call, layout.texCoords + 8 * set));
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            // Without coordinates the unit would otherwise keep the ones set last; a fixed 0, 0
            // makes the result the same for each draw.
            glMultiTexCoord2f(static_cast<GLenum>(GL_TEXTURE0 + unit), 0.0f, 0.0f);
        }
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    // Leaves unit 0 active, as texture uploads and other calls bind on whichever unit is current.
    gl_->ActiveTexture(GL_TEXTURE0);
    gl_->ClientActiveTexture(GL_TEXTURE0);
}

// Returns true with the program enabled, in which case it replaces the combiners and Draw has to
// disable it afterwards. False means the combiners set by SetupStages are used. It relies on
// stageFog_ from SetupFixedStates.
bool GlBackend::UseStageProgram(const DrawState& state, bool colourSum) {
    if (!gl_->fragmentPrograms) return false;
    std::vector<StageProgramStage> stages;
    bool bump = false;
    for (int unit = 0; unit < textureUnits_; ++unit) {
        const uint32_t* st = state.stageStates[unit];
        // The collected stages are consecutive from unit 0, so an index into the list is also the
        // unit's number.
        if (st[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        StageProgramStage s;
        s.colourOp = st[D3DTSS_COLOROP];
        s.colourArg1 = st[D3DTSS_COLORARG1];
        s.colourArg2 = st[D3DTSS_COLORARG2];
        s.alphaOp = st[D3DTSS_ALPHAOP];
        s.alphaArg1 = st[D3DTSS_ALPHAARG1];
        s.alphaArg2 = st[D3DTSS_ALPHAARG2];
        const uint32_t name = state.stageTextures[unit];
        // The same condition as in SetupStages, so that the program and the bound textures agree
        // on which stages have one.
        s.textured = textures_.count(name) != 0 && name != target_;
        bump = bump || s.colourOp == D3DTOP_BUMPENVMAP || s.colourOp == D3DTOP_BUMPENVMAPLUMINANCE;
        stages.push_back(s);
    }
    // Every other draw goes through the fixed-function combiners.
    if (!bump) return false;
    // The text depends on the operations, the arguments, the fog and the colour sum, and serves as
    // the key: draws that agree in them share one program. Matrices and colours are passed as
    // parameters and need no new program.
    const std::string text = StageProgramText(stages, stageFog_, colourSum);
    auto found = programs_.find(text);
    if (found == programs_.end()) {
        // Clears errors left by earlier calls, so that the test after ProgramString speaks for
        // this program only.
        while (glGetError() != GL_NO_ERROR) {
        }
        GLuint program = 0;
        gl_->GenPrograms(1, &program);
        gl_->BindProgram(GL_FRAGMENT_PROGRAM_ARB, program);
        gl_->ProgramString(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()),
                           text.data());
        if (glGetError() != GL_NO_ERROR) {
            // Not taken by this GL: the draw goes through the combiners, without the bump.
            gl_->DeletePrograms(1, &program);
            program = 0;
        }
        // A refused program is stored as 0, so the same text is not compiled again on each draw.
        found = programs_.emplace(text, program).first;
    }
    if (!found->second) return false;
    gl_->BindProgram(GL_FRAGMENT_PROGRAM_ARB, found->second);
    float factor[4];
    ArgbToFloats(state.renderStates[D3DRENDERSTATE_TEXTUREFACTOR], factor);
    // Environment parameters are shared between programs, so entry 0, the texture factor, and the
    // values for the stages below are sent again at each use.
    gl_->ProgramEnvParameter(GL_FRAGMENT_PROGRAM_ARB, 0, factor);
    for (size_t i = 0; i < stages.size(); ++i) {
        const uint32_t* st = state.stageStates[i];
        // The states hold these numbers as float bits. The four matrix entries go in one vector,
        // in the order 00, 01, 10, 11.
        const float matrix[4] = {FloatBits(st[D3DTSS_BUMPENVMAT00]), FloatBits(st[D3DTSS_BUMPENVMAT01]),
                                 FloatBits(st[D3DTSS_BUMPENVMAT10]), FloatBits(st[D3DTSS_BUMPENVMAT11])};
        const float luminance[4] = {FloatBits(st[D3DTSS_BUMPENVLSCALE]), FloatBits(st[D3DTSS_BUMPENVLOFFSET]), 0, 0};
        gl_->ProgramEnvParameter(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(StageProgramMatrixEntry(static_cast<int>(i))),
                                 matrix);
        gl_->ProgramEnvParameter(GL_FRAGMENT_PROGRAM_ARB,
                                 static_cast<GLuint>(StageProgramLuminanceEntry(static_cast<int>(i))), luminance);
    }
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    return true;
}

// Called with a mode set, since it depends on the context and its number of units. It removes the
// bump entries first and adds them back if they can be drawn, so repeated calls, or a change to a
// weaker context, leave the list correct and without duplicates.
void GlBackend::ModeCaps(DeviceDesc& desc, std::vector<PixelFormat>& textureFormats) {
    constexpr uint32_t bump = D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE;
    textureFormats.erase(std::remove(textureFormats.begin(), textureFormats.end(), pixelFormatV8U8),
                         textureFormats.end());
    desc.textureOpCaps &= ~bump;
    // The bump stages need fragment programs and two texture units; without them the device offers
    // none and the water is drawn without its ripples.
    if (!context_ || !gl_ || !gl_->fragmentPrograms || textureUnits_ < 2) return;
    desc.textureOpCaps |= bump;
    textureFormats.push_back(pixelFormatV8U8);
}

// Returns true with the vertex buffer bound, and false, with nothing changed, when the call has no
// kept vertices or GL has no buffers; the vertices are then read from memory. On true the caller
// has to unbind it before client arrays are used again.
bool GlBackend::BindKept(const DrawCall& call) {
    if (!call.keptKey || !call.keptBase || call.keptBytes <= 0 || !gl_->GenBuffers || !gl_->BindBuffer ||
        !gl_->BufferData)
        return false;
    // Creates an empty entry for a key seen for the first time; its buffer name is made just
    // below.
    KeptBuffer& buffer = kept_[call.keptKey];
    if (!buffer.name) gl_->GenBuffers(1, &buffer.name);
    gl_->BindBuffer(GL_ARRAY_BUFFER, buffer.name);
    // The version is the only sign that the contents changed, so whoever edits the vertices has to
    // change it. A new size also forces a new upload.
    if (buffer.version != call.keptVersion || buffer.bytes != call.keptBytes) {
        gl_->BufferData(GL_ARRAY_BUFFER, call.keptBytes, call.keptBase, GL_STATIC_DRAW);
        buffer.version = call.keptVersion;
        buffer.bytes = call.keptBytes;
    }
    return true;
}

// With a buffer bound GL reads a pointer argument as a byte offset into that buffer. If vertices
// lies 320 bytes after keptBase, an attribute at 12 becomes 332. Without one it is a real address
// in the vertex memory.
const void* GlBackend::Attribute(const DrawCall& call, int offset) const {
    if (!keptBound_) return call.vertices + offset;
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(call.vertices - call.keptBase) + offset);
}

// Drops the GL copy for a key whose vertices are going away. Entries are found by address alone,
// so one left behind could be matched by new data at the same address. Unknown keys are ignored.
void GlBackend::ForgetKept(const void* key) {
    auto it = kept_.find(key);
    if (it == kept_.end()) return;
    if (context_ && gl_ && gl_->DeleteBuffers) {
        // The delete acts on the current context, so this one is made current before it.
        SDL_GL_MakeCurrent(window_, context_);
        gl_->DeleteBuffers(1, &it->second.name);
    }
    kept_.erase(it);
}

// The order of the steps matters: the fixed states prepare the fog, the view matrix is loaded for
// lights and clip planes before the model's, the kept buffer is bound before the pointers are set,
// and the program comes after the stages it may replace.
void GlBackend::Draw(const DrawCall& call, const DrawState& state) {
    // Reset first because Attribute depends on it: pre-transformed draws never bind a kept buffer
    // and need real addresses.
    keptBound_ = false;
    if (!context_ || !call.vertices || call.vertexCount <= 0 || !state.renderStates) return;
    const bool pretransformed = (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    const VertexLayout layout = LayoutOf(call.fvf);
    int targetWidth, targetHeight;
    TargetSize(targetWidth, targetHeight);
    const bool flipY = target_ != 0;

    // Viewport and scissor: Direct3D counts y downwards from the top.
    const Viewport& vp = state.viewport;
    const int vx = static_cast<int>(vp.x), vy = static_cast<int>(vp.y);
    const int vw = static_cast<int>(vp.width), vh = static_cast<int>(vp.height);
    // Turns the top edge into GL's bottom edge: in a window 600 high, a viewport at y 50 with
    // height 200 starts at 350. A texture target keeps the value, as its rows run from the top.
    const int glY = flipY ? vy : targetHeight - (vy + vh);
    glEnable(GL_SCISSOR_TEST);
    // The scissor holds clears and pre-transformed vertices to the viewport; the latter are drawn
    // with a GL viewport that covers the whole target. Negative sizes are an error in GL, hence
    // the maximum with 0.
    glScissor(vx, glY, std::max(vw, 0), std::max(vh, 0));

    SetupFixedStates(state, pretransformed, layout.specular >= 0);

    float projection[16];
    float gl[16];
    if (pretransformed) {
        // Screen pixels straight through: x, y in pixels of the whole target, z already 0 .. 1.
        glViewport(0, 0, targetWidth, targetHeight);
        glDepthRange(0.0, 1.0);
        // Direct3D's pixel centres lie on whole coordinates, GL's on halves: x + 0.5 and y + 0.5.
        const float w = static_cast<float>(targetWidth), h = static_cast<float>(targetHeight);
        const float sy = flipY ? 2.0f / h : -2.0f / h;
        // Maps a pixel to 2x / w + 1 / w - 1: at width 800, x = 0 gives -0.99875, the centre of
        // the first pixel. The second row does the same for y, from the top down in the window,
        // and the third takes depth 0 .. 1 to -1 .. 1.
        const float pixel[16] = {2.0f / w, 0, 0, 1.0f / w - 1.0f,
                                 0, sy, 0, flipY ? 1.0f / h - 1.0f : 1.0f - (1.0f - kTieShift) / h,
                                 0, 0, 2.0f, -1.0f,
                                 0, 0, 0, 1.0f};
        std::memcpy(projection, pixel, sizeof pixel);
        ToColumnMajor(projection, gl);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(gl);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        // Clip planes are given in world space, which vertices already in screen pixels no longer
        // have.
        for (int i = 0; i < maxClipPlanes_; ++i) glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
        // x, y, z scaled by 1 / rhw so that colours and texture coordinates interpolate with
        // perspective, as Direct3D does with rhw.
        positions_.resize(static_cast<size_t>(call.vertexCount) * 4);
        for (int i = 0; i < call.vertexCount; ++i) {
            float v[4];
            std::memcpy(v, call.vertices + static_cast<size_t>(i) * call.stride, sizeof v);
            // An rhw of 0.25 gives w = 4: x = 100 is stored as 400 and the division by w brings it
            // back to 100. Zero, negative or non-finite values use 1, which avoids a division by
            // zero and gives flat interpolation.
            const float w4 = (v[3] > 0.0f && std::isfinite(v[3])) ? 1.0f / v[3] : 1.0f;
            float* p = &positions_[static_cast<size_t>(i) * 4];
            p[0] = v[0] * w4;
            p[1] = v[1] * w4;
            p[2] = v[2] * w4;
            p[3] = w4;
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        // GL reads this array only at the draw itself, so the storage is a member and must not
        // change until then.
        glVertexPointer(4, GL_FLOAT, 0, positions_.data());
    } else {
        glViewport(vx, glY, vw, vh);
        glDepthRange(vp.minZ, vp.maxZ);
        // Modelview = view o world; projection = clip o (view o world)^-1, so that lighting, fog and
        // clip planes work in view space while the whole transform stays the device's.
        float world[16], view[16], modelView[16], inverse[16];
        AffineTo4(state.world, world);
        AffineTo4(state.view, view);
        Multiply4(view, world, modelView);
        // Saved before the fallback below can replace modelView, so that range fog is measured
        // with the real transform.
        std::memcpy(rangeModelView_, modelView, sizeof rangeModelView_);
        if (InvertAffine(modelView, inverse)) {
            // state.clip takes model positions all the way to clip space. Multiplying by the
            // inverse of the modelview leaves just the part after view space, and GL's own product
            // of the two gives state.clip again.
            Multiply4(state.clip, inverse, projection);
        } else {
            std::memcpy(projection, state.clip, sizeof projection);
            // For a transform that cannot be inverted the whole clip matrix becomes the projection
            // and the modelview the identity (indices 0, 5, 10 and 15 are the diagonal), so that
            // positions still come out right.
            for (int i = 0; i < 16; ++i) modelView[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        }
        ToGlClip(projection, vw, vh, flipY);
        ToColumnMajor(projection, gl);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(gl);
        glMatrixMode(GL_MODELVIEW);
        // Loads the view alone for now; glClipPlane and the lights are transformed by it at the
        // moment they are set.
        ToColumnMajor(view, gl);
        glLoadMatrixf(gl);
        // Lights and clip planes are world-space; GL takes them through the current modelview.
        const uint32_t* rs = state.renderStates;
        const uint32_t planes = rs[D3DRENDERSTATE_CLIPPLANEENABLE];
        for (int i = 0; i < maxClipPlanes_; ++i) {
            const GLenum id = static_cast<GLenum>(GL_CLIP_PLANE0 + i);
            // Bit i enables plane i. Planes beyond the GL's limit are ignored, and a missing plane
            // array counts as all off.
            if ((planes & (1u << i)) && state.clipPlanes) {
                const Plane& p = state.clipPlanes[i];
                const double equation[4] = {p.a, p.b, p.c, p.d};
                glClipPlane(id, equation);
                glEnable(id);
            } else {
                glDisable(id);
            }
        }
        if (rs[D3DRENDERSTATE_LIGHTING]) SetupLighting(state, layout.normal >= 0, layout.diffuse >= 0);
        else glDisable(GL_LIGHTING);
        // Only now does the full modelview replace the view, for the vertices themselves. Lights
        // and planes already set are not affected.
        ToColumnMajor(modelView, gl);
        glLoadMatrixf(gl);
        glEnableClientState(GL_VERTEX_ARRAY);
        // Vertices kept from frame to frame are drawn from a GL copy, sent again only when changed.
        keptBound_ = BindKept(call);
        // Like the other pointers below, this keeps the buffer bound at the time of the call, so
        // BindKept has to have run by now.
        glVertexPointer(3, GL_FLOAT, call.stride, Attribute(call, 0));
    }

    if (layout.normal >= 0 && !pretransformed) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, call.stride, Attribute(call, layout.normal));
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (layout.diffuse >= 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        // GL_BGRA as the size makes GL read the bytes as blue, green, red, alpha, which is how a
        // 32-bit ARGB value lies in little-endian memory.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, call.stride, Attribute(call, layout.diffuse));
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        // The current colour stands in for a missing array; white leaves textures unchanged when
        // they are multiplied by it.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // The specular colour adds after texturing when lighting is off.
    const bool colourSum = layout.specular >= 0 && state.renderStates[D3DRENDERSTATE_SPECULARENABLE] &&
                           (pretransformed || !state.renderStates[D3DRENDERSTATE_LIGHTING]);
    if (colourSum) {
        glEnable(GL_COLOR_SUM);
        glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
        gl_->SecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, call.stride, Attribute(call, layout.specular));
    } else {
        glDisable(GL_COLOR_SUM);
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    }
    if (rangeFog_) {
        // Per vertex, as Direct3D's vertex fog: the eye distance under view o world.
        fogCoords_.resize(static_cast<size_t>(call.vertexCount));
        for (int i = 0; i < call.vertexCount; ++i) {
            float v[3];
            std::memcpy(v, call.vertices + static_cast<size_t>(i) * call.stride, sizeof v);
            float e[3];
            for (int r = 0; r < 3; ++r)
                e[r] = rangeModelView_[r * 4] * v[0] + rangeModelView_[r * 4 + 1] * v[1] +
                       rangeModelView_[r * 4 + 2] * v[2] + rangeModelView_[r * 4 + 3];
            // A point at (3, 0, 4) in view space has distance 5 although its depth is 4, so it
            // gets more fog than one straight ahead at that depth.
            fogCoords_[static_cast<size_t>(i)] = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        }
        glEnableClientState(GL_FOG_COORD_ARRAY);
        if (keptBound_) gl_->BindBuffer(GL_ARRAY_BUFFER, 0);  // the fog coordinates are the draw's own
        gl_->FogCoordPointer(GL_FLOAT, 0, fogCoords_.data());
        // Binds the vertex buffer again, because SetupStages still has to set the texture
        // coordinate pointers as offsets into it.
        if (keptBound_) BindKept(call);
    } else if (!fogCoords_.empty() && layout.specular >= 0) {
        fogCoords_.resize(static_cast<size_t>(call.vertexCount));
        for (int i = 0; i < call.vertexCount; ++i)
            fogCoords_[static_cast<size_t>(i)] =
                static_cast<float>(call.vertices[static_cast<size_t>(i) * call.stride + layout.specular + 3]) / 255.0f;
        glEnableClientState(GL_FOG_COORD_ARRAY);
        if (keptBound_) gl_->BindBuffer(GL_ARRAY_BUFFER, 0);  // the fog coordinates are the draw's own
        gl_->FogCoordPointer(GL_FLOAT, 0, fogCoords_.data());
        if (keptBound_) BindKept(call);
    } else {
        glDisableClientState(GL_FOG_COORD_ARRAY);
    }
    SetupStages(call, state, layout.texCoordSets);
    // Needs the fog kind and the textures settled by the steps above; when it returns false the
    // combiners from SetupStages stand.
    const bool programmed = UseStageProgram(state, colourSum);

    const GLenum mode = PrimitiveMode(call.primitive);
    // The indices are read from memory as 16-bit values, which works because only the vertex
    // buffer target is bound here.
    if (call.indices)
        glDrawElements(mode, call.indexCount, GL_UNSIGNED_SHORT, call.indices);
    else
        glDrawArrays(mode, 0, call.vertexCount);
    if (programmed) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    if (keptBound_) gl_->BindBuffer(GL_ARRAY_BUFFER, 0);  // the next draw's client arrays
}

// Judges success by glGetError, so callers clear old errors first. With replace the existing
// storage is overwritten and must have the same size; without it the storage of each level is
// made. The texture stays bound.
bool GlBackend::Upload(TextureObject& texture, const ImageDesc& image, bool replace) {
    const TextureLayout* layout = FindLayout(image.format);
    if (!layout || image.levelCount < 1) return false;
    glBindTexture(GL_TEXTURE_2D, texture.name);
    if (image.format.IsBlockCompressed()) {
        std::vector<uint32_t> texels;
        for (int level = 0; level < image.levelCount; ++level) {
            // The buffer is reused from level to level; UnpackBlocks resizes it for each one.
            if (!UnpackBlocks(image, level, texels)) return false;
            const int w = std::max(1, image.width >> level), h = std::max(1, image.height >> level);
            if (replace)
                glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, layout->layout, layout->type, texels.data());
            else
                glTexImage2D(GL_TEXTURE_2D, level, layout->internalFormat, w, h, 0, layout->layout, layout->type,
                             texels.data());
        }
        return glGetError() == GL_NO_ERROR;
    }
    const int bytes = image.format.BytesPerPixel();
    const bool bump = layout == &kBumpLayout;
    std::vector<uint8_t> offsetBytes;
    for (int level = 0; level < image.levelCount; ++level) {
        const ImageLevel& l = image.levels[level];
        // GL's row length counts pixels, so a pitch that is not a whole number of pixels cannot be
        // expressed and is refused.
        if (!l.data || bytes <= 0 || l.pitch % bytes != 0) return false;
        const int w = std::max(1, image.width >> level), h = std::max(1, image.height >> level);
        const uint8_t* pixels = l.data;
        if (bump) {
            // Works on a copy, so that the caller's bump map keeps its signed bytes.
            offsetBytes.assign(l.data, l.data + static_cast<size_t>(l.pitch) * static_cast<size_t>(h));
            // Flipping the top bit adds 128 to a signed byte: -128 becomes 0, 0 becomes 128 and
            // 127 becomes 255.
            for (uint8_t& b : offsetBytes) b ^= 0x80;
            pixels = offsetBytes.data();
        }
        // Lets rows be longer than the level is wide: a pitch of 512 bytes at 2 bytes a pixel is a
        // row length of 256.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, l.pitch / bytes);
        if (replace)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, layout->layout, layout->type, pixels);
        else
            glTexImage2D(GL_TEXTURE_2D, level, layout->internalFormat, w, h, 0, layout->layout, layout->type, pixels);
    }
    // Back to tightly packed rows, which the other uploads and glDrawPixels calls here count on.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return glGetError() == GL_NO_ERROR;
}

// Returns the GL texture name as the id, which is never 0 for a real texture, so 0 means failure.
// A failed upload leaves nothing behind.
uint32_t GlBackend::CreateTexture(const ImageDesc& image) {
    if (!context_ || image.width <= 0 || image.height <= 0 || !FindLayout(image.format)) return 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    TextureObject texture;
    glGenTextures(1, &texture.name);
    texture.width = image.width;
    texture.height = image.height;
    texture.levels = std::max(1, image.levelCount);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    // GL treats a texture as incomplete when levels up to the maximum are missing. An image with 3
    // levels sets the maximum to 2, so a chain that ends early can still be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture.levels - 1);
    // Plain filters until a draw sets the stage's own.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (!Upload(texture, image, false)) {
        glDeleteTextures(1, &texture.name);
        return 0;
    }
    textures_[texture.name] = texture;
    return texture.name;
}

// Keeps the id and the GL storage and only overwrites the texels, so an image of another size is
// refused: a new size needs a new texture.
bool GlBackend::UpdateTexture(uint32_t id, const ImageDesc& image) {
    auto it = textures_.find(id);
    if (!context_ || it == textures_.end() || image.width != it->second.width || image.height != it->second.height)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    return Upload(it->second, image, true);
}

void GlBackend::DeleteTexture(uint32_t id) {
    auto it = textures_.find(id);
    if (!context_ || it == textures_.end()) return;
    // Leaves the texture's framebuffer before deleting it, so that drawing goes on in the back
    // buffer and target_ does not name a dead id.
    if (target_ == id) SetRenderTarget(0);
    if (gl_->HasFramebuffers()) {
        if (it->second.framebuffer) gl_->DeleteFramebuffers(1, &it->second.framebuffer);
        if (it->second.depthStencil) gl_->DeleteRenderbuffers(1, &it->second.depthStencil);
    }
    glDeleteTextures(1, &it->second.name);
    textures_.erase(it);
}

// Reads the back buffer even while a texture is the target, and puts the target back before
// returning. The result has the top row first, one ARGB word for each pixel.
bool GlBackend::ReadColour(std::vector<uint32_t>& argb) {
    if (!context_ || width_ <= 0 || height_ <= 0) return false;
    if (target_ && gl_->HasFramebuffers()) gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::vector<uint32_t> rows(static_cast<size_t>(width_) * height_);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    if (target_) SetRenderTarget(target_);
    // GL gives the bottom row first.
    argb.resize(rows.size());
    // Reverses the rows: at a height of 3, row 0 is taken from GL's row 2, and row 1 stays in
    // place.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&argb[static_cast<size_t>(y) * width_], &rows[static_cast<size_t>(height_ - 1 - y) * width_],
                    static_cast<size_t>(width_) * 4);
    return true;
}

namespace {
// Everything that would change pixels written with glDrawPixels, switched off.
void PlainPixelState() {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_SUM);
    glDisable(GL_DITHER);
    glPixelZoom(1.0f, 1.0f);
}
}  // namespace

bool GlBackend::WriteColour(const std::vector<uint32_t>& argb) {
    // The size must fit the back buffer exactly, as the rows below are found by multiplying with
    // width_ and height_.
    if (!context_ || argb.size() != static_cast<size_t>(width_) * height_) return false;
    if (target_ && gl_->HasFramebuffers()) gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<uint32_t> rows(argb.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(&rows[static_cast<size_t>(height_ - 1 - y) * width_], &argb[static_cast<size_t>(y) * width_],
                    static_cast<size_t>(width_) * 4);
    PlainPixelState();
    // glDrawPixels makes fragments that would otherwise be tested against the depth buffer and
    // write to it; with the test off, depth neither hides the picture nor changes.
    glDisable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Counts down so that unit 0 is the active one at the end.
    for (int unit = textureUnits_ - 1; unit >= 0; --unit) {
        gl_->ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glDisable(GL_TEXTURE_2D);
    }
    // Sets the position directly in window pixels, so neither the matrices nor the viewport of the
    // last draw matter.
    gl_->WindowPos2i(0, 0);
    glDrawPixels(width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    if (target_) SetRenderTarget(target_);
    return true;
}

bool GlBackend::ReadDepth(std::vector<uint32_t>& values) {
    if (!context_ || width_ <= 0 || height_ <= 0 || depthBits_ <= 0) return false;
    if (target_ && gl_->HasFramebuffers()) gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    const size_t count = static_cast<size_t>(width_) * height_;
    std::vector<uint32_t> depth(count);
    std::vector<uint8_t> stencil(count, 0);
    // GL scales depth to the full 32 bits whatever the buffer's precision, so 1.0 reads as
    // 0xFFFFFFFF; the shift below reduces it again.
    glReadPixels(0, 0, width_, height_, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
    if (stencilBits_) glReadPixels(0, 0, width_, height_, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    if (target_) SetRenderTarget(target_);
    // Depth in the low bits at the device's precision, stencil above it; top row first.
    const int shift = 32 - std::min(depthBits_, 24);
    values.resize(count);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t from = static_cast<size_t>(height_ - 1 - y) * width_ + x;
            values[static_cast<size_t>(y) * width_ + x] =
                (depth[from] >> shift) | (static_cast<uint32_t>(stencil[from]) << std::min(depthBits_, 24));
        }
    return true;
}

// The reverse of ReadDepth, with the same packing: values it returned can be put back as they are,
// as long as the size and the depth bits have not changed in between.
bool GlBackend::WriteDepth(const std::vector<uint32_t>& values) {
    if (!context_ || depthBits_ <= 0 || values.size() != static_cast<size_t>(width_) * height_) return false;
    if (target_ && gl_->HasFramebuffers()) gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    const int bits = std::min(depthBits_, 24);
    const uint32_t mask = (1u << bits) - 1u;
    std::vector<uint32_t> depth(values.size());
    std::vector<uint8_t> stencil(values.size());
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const uint32_t v = values[static_cast<size_t>(y) * width_ + x];
            const size_t to = static_cast<size_t>(height_ - 1 - y) * width_ + x;
            // At 24 bits 0xFFFFFF becomes 0xFFFFFF00 | 0xFF = 0xFFFFFFFF; at 16 bits 0x8000
            // becomes 0x80008000. A plain shift would leave the far plane slightly under 1.0.
            const uint32_t d = v & mask;
            // Spread the value over 32 bits so that the full value maps to 1.0.
            depth[to] = (d << (32 - bits)) | (d >> (2 * bits - 32 > 0 ? 2 * bits - 32 : 0));
            stencil[to] = static_cast<uint8_t>(v >> bits);
        }
    PlainPixelState();
    // Depth pixels also carry the current colour as fragments; the closed mask keeps them out of
    // the picture.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // GL writes depth only while the test is on, so it is enabled with a comparison that passes
    // everywhere.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDepthRange(0.0, 1.0);
    gl_->WindowPos2i(0, 0);
    glDrawPixels(width_, height_, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
    if (stencilBits_) {
        glDisable(GL_DEPTH_TEST);
        // Stencil writes go through the stencil mask, which the last draw may have narrowed.
        glStencilMask(0xFF);
        gl_->WindowPos2i(0, 0);
        glDrawPixels(width_, height_, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    }
    // Opened again for clears and pixel writes that follow.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (target_) SetRenderTarget(target_);
    return true;
}

// Id 0 selects the back buffer. An unknown id, or a GL without framebuffers, gives false and
// leaves the current target as it was, while a framebuffer that turns out incomplete gives false
// with the back buffer selected.
bool GlBackend::SetRenderTarget(uint32_t textureId) {
    if (!context_) return false;
    if (textureId == 0) {
        target_ = 0;
        BindBackBuffer();
        return true;
    }
    auto it = textures_.find(textureId);
    if (it == textures_.end() || !gl_->HasFramebuffers()) return false;
    TextureObject& texture = it->second;
    // The framebuffer is made on first use and kept with the texture, so textures that are only
    // sampled cost nothing extra. It has its own depth and stencil buffer in the texture's size,
    // separate from the back buffer's.
    if (!texture.framebuffer) {
        gl_->GenFramebuffers(1, &texture.framebuffer);
        gl_->GenRenderbuffers(1, &texture.depthStencil);
        gl_->BindRenderbuffer(GL_RENDERBUFFER, texture.depthStencil);
        gl_->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, texture.width, texture.height);
        gl_->BindFramebuffer(GL_FRAMEBUFFER, texture.framebuffer);
        gl_->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name, 0);
        gl_->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, texture.depthStencil);
        gl_->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, texture.depthStencil);
        // Some GLs cannot draw into some formats. Both names go back to 0, so DropTextures and
        // DeleteTexture do not delete them again and ReadTexture does not take the texture for a
        // target.
        if (gl_->CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            gl_->DeleteFramebuffers(1, &texture.framebuffer);
            gl_->DeleteRenderbuffers(1, &texture.depthStencil);
            texture.framebuffer = texture.depthStencil = 0;
            target_ = 0;
            BindBackBuffer();
            return false;
        }
    }
    gl_->BindFramebuffer(GL_FRAMEBUFFER, texture.framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Set only once the framebuffer is usable, since Draw, Clear and the culling choice derive the
    // orientation from it.
    target_ = textureId;
    return true;
}

bool GlBackend::ReadTexture(uint32_t id, std::vector<uint32_t>& argb) {
    auto it = textures_.find(id);
    // Only a render target holds pixels the device's copy lacks.
    if (!context_ || it == textures_.end() || !it->second.framebuffer) return false;
    const TextureObject& texture = it->second;
    // Sized for level 0 only, the level the framebuffer draws into; rows need no reversal here.
    argb.assign(static_cast<size_t>(texture.width) * texture.height, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    // Drawing into a target runs upside down, so the texture's first row is the picture's top.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
    return glGetError() == GL_NO_ERROR;
}

// ramp holds 768 values: 256 for red, then green from 256 and blue from 512. Null is ignored.
void GlBackend::SetGammaRamp(const uint16_t* ramp) {
    // Not every display lets a window set its ramp (none does without a screen); that is no error.
    if (window_ && ramp) SDL_SetWindowGammaRamp(window_, ramp, ramp + 256, ramp + 512);
}

void GlBackend::DrawText(int x, int y, uint32_t argb, const std::string& text, int scale) {
    if (!context_ || text.empty()) return;
    // Bounds the bitmap's size and keeps the divisions by scale below away from zero.
    scale = std::clamp(scale, 1, 16);
    // Over the back buffer, whatever target draws are going to.
    if (target_ && gl_->HasFramebuffers()) gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    PlainPixelState();
    glDisable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (int unit = textureUnits_ - 1; unit >= 0; --unit) {
        gl_->ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glDisable(GL_TEXTURE_2D);
    }
    float colour[4];
    ArgbToFloats(argb, colour);
    // The alpha of argb is not used: the text is drawn opaque, with blending switched off above.
    // The colour has to be set before the raster position, which takes a copy of it.
    glColor4f(colour[0], colour[1], colour[2], 1.0f);
    GLint unpackAlignment = 4;
    // The alignment is read and restored, so the text leaves the setting that texture uploads rely
    // on as it found it.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // (x, y) is the top-left corner of the first cell, y counted downwards; a glyph's bitmap goes
    // to GL bottom row first, its leftmost pixel in the top bit of each byte, every font pixel
    // scale x scale bitmap pixels.
    const int glyphWidth = kOverlayGlyphWidth * scale, glyphHeight = kOverlayGlyphHeight * scale;
    // Rows are padded to whole bytes: a glyph 10 pixels wide takes 2 bytes a row.
    const int rowBytes = (glyphWidth + 7) / 8;
    std::vector<GLubyte> bitmap(static_cast<size_t>(rowBytes * glyphHeight));
    int penX = x;
    for (const char16_t character : OverlayCharacters(text)) {
        const uint8_t* rows = OverlayGlyph(character);
        // A character the font lacks is shown as a question mark, so the text keeps its length.
        if (!rows) rows = OverlayGlyph(u'?');
        // The buffer is shared by the glyphs and pixels are only ever added with OR, so the last
        // glyph has to be wiped first.
        std::fill(bitmap.begin(), bitmap.end(), GLubyte{0});
        for (int r = 0; r < glyphHeight; ++r) {
            // Bitmap row 0 is the bottom of the glyph, so it reads the font's last row; at scale
            // 2, bitmap rows 0 and 1 both use it.
            const uint8_t fontRow = rows[kOverlayGlyphHeight - 1 - r / scale];
            GLubyte* out = bitmap.data() + r * rowBytes;
            // The font keeps its leftmost pixel in bit 4. At scale 2, columns 0 and 1 both test
            // 0x10 and columns 2 and 3 test 0x08.
            for (int column = 0; column < glyphWidth; ++column)
                if (fontRow & (0x10 >> (column / scale))) out[column / 8] |= static_cast<GLubyte>(0x80 >> (column % 8));
        }
        // The raster position is the glyph's bottom-left corner counted from the bottom: in a
        // window 600 high, y = 10 with a glyph 14 high gives 576.
        gl_->WindowPos2i(penX, height_ - y - glyphHeight);  // sets the raster colour too
        glBitmap(glyphWidth, glyphHeight, 0.0f, 0.0f, 0.0f, 0.0f, bitmap.data());
        // Advances by the cell, not by the glyph's own width; the bitmap itself is told not to
        // move the position.
        penX += kOverlayCellWidth * scale;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    // Goes back to the texture target that draws were using.
    if (target_) SetRenderTarget(target_);
}
