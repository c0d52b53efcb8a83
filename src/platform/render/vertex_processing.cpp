/*
 * Transforms, lights, fogs and clips a draw on the CPU and hands back a plain list of screen-space
 * vertices. Process first turns the input vertices into records of floats in processed_, then
 * walks the primitives, copies their corners and gives them to EmitClipped, which cuts them at the
 * view volume and the enabled clip planes. Emit divides the survivors by w, maps them to the
 * viewport and appends them to output_ as packed bytes. EmitClipped and Emit read texSets_,
 * stride_, planeMask_ and viewport_, so Process must set these before it visits the first
 * primitive.
 */
#include "platform/render/vertex_processing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

using Vertex = VertexProcessor::Vertex;

// Channels as floats, where 1 stands for a full byte of 255. Sums of lights may go above 1; the
// clamp waits until ToArgb.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

Colour FromArgb(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

Colour FromValue(const ColorValue& c) { return {c.r, c.g, c.b, c.a}; }

// Clamps and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5, so 128. The range tests come
// first because converting a NaN or an out-of-range float to an integer is undefined.
uint32_t Channel(float v) {
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v >= 1.0f) return 255;
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
}

// Takes the floats in the order Store writes them (r, g, b, a) and puts alpha in the top byte, the
// reverse of FromArgb.
uint32_t ToArgb(const float* rgba) {
    return Channel(rgba[3]) << 24 | Channel(rgba[0]) << 16 | Channel(rgba[1]) << 8 | Channel(rgba[2]);
}

void Store(float* to, const Colour& c) {
    to[0] = c.r;
    to[1] = c.g;
    to[2] = c.b;
    to[3] = c.a;
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A zero vector stays zero instead of turning into NaN. The light loop relies on this for a vertex
// that sits exactly on a light: its zero direction then gives no diffuse light.
void Normalise(float v[3]) {
    const float length = std::sqrt(Dot(v, v));
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

// a o b of two affine transforms (rotation rows, then translation).
void Compose(const float a[12], const float b[12], float out[12]) {
    // The result applies b first and then a, so b's translation is turned by a before a's own is
    // added. The output is written while the inputs are still being read, so it must not be the
    // same array as either of them.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
        out[9 + r] = a[r * 3] * b[9] + a[r * 3 + 1] * b[10] + a[r * 3 + 2] * b[11] + a[9 + r];
    }
}

// As in Compose, out must not be p, since the later rows still read the whole input.
void ApplyPoint(const float m[12], const float p[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r * 3] * p[0] + m[r * 3 + 1] * p[1] + m[r * 3 + 2] * p[2] + m[9 + r];
}

// Leaves the translation out, as directions have no place. A 12-float transform can be passed too,
// because its first nine floats are the rotation rows; ToEye does so with the view.
void ApplyVector(const float m[9], const float v[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[r * 3] * v[0] + m[r * 3 + 1] * v[1] + m[r * 3 + 2] * v[2];
}

// Normals go through the inverse transpose of the rotation part (the cofactors over the
// determinant), so that a scaled model keeps its normals at right angles to its faces.
void NormalMatrix(const float m[12], float out[9]) {
    // A model stretched by 2 along x shows the result: the cofactors on the diagonal are 1, 2, 2
    // and the determinant is 2, so normals are scaled by 0.5, 1, 1.
    const float a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const float cof[9] = {e * i - f * h, f * g - d * i, d * h - e * g, c * h - b * i, a * i - c * g,
                          b * g - a * h, b * f - c * e, c * d - a * f, a * e - b * d};
    const float det = a * cof[0] + b * cof[1] + c * cof[2];
    // A model flattened to a plane has no inverse. Its rotation part is then used as it is, which
    // avoids a division by zero or by something close to it.
    if (!std::isfinite(det) || std::fabs(det) < 1e-20f) {
        std::memcpy(out, m, 9 * sizeof(float));
        return;
    }
    for (int k = 0; k < 9; ++k) out[k] = cof[k] / det;
}

// A light in eye space, ready for the vertices.
struct EyeLight {
    int type = D3DLIGHT_DIRECTIONAL;
    Colour diffuse, specular, ambient;
    float position[3] = {};
    float toward[3] = {};     // directional: the unit vector toward the light
    float direction[3] = {};  // spot: the unit direction the light shines along
    float range = 0, falloff = 0, a0 = 0, a1 = 0, a2 = 0;
    // Cosines of half the cone angles. A cosine grows toward the axis, so the inner cone has the
    // larger value when it is the narrower one.
    float cosInner = 1, cosOuter = 1;
};

// Done once for each light and draw, so that the vertex loop needs no further transforms of
// lights. The direction is normalised after the view is applied, which removes a scale in the
// view; toward is its opposite, because the lighting sums want the vector from the surface to the
// light.
EyeLight ToEye(const Light& light, const float view[12]) {
    EyeLight e;
    e.type = light.type;
    e.diffuse = FromValue(light.diffuse);
    e.specular = FromValue(light.specular);
    e.ambient = FromValue(light.ambient);
    const float position[3] = {light.position.x, light.position.y, light.position.z};
    const float direction[3] = {light.direction.x, light.direction.y, light.direction.z};
    ApplyPoint(view, position, e.position);
    ApplyVector(view, direction, e.direction);
    Normalise(e.direction);
    for (int k = 0; k < 3; ++k) e.toward[k] = -e.direction[k];
    e.range = light.range;
    e.falloff = light.falloff;
    e.a0 = light.attenuation0;
    e.a1 = light.attenuation1;
    e.a2 = light.attenuation2;
    e.cosInner = std::cos(light.theta * 0.5f);
    e.cosOuter = std::cos(light.phi * 0.5f);
    return e;
}

// Where a vertex takes a material colour from: the material, or one of its own colours when the
// vertex colours stand for the material and the vertex has that colour.
Colour MaterialColour(uint32_t source, bool colourVertex, const Colour& material, const Colour* diffuse,
                      const Colour* specular) {
    if (colourVertex && source == D3DMCS_COLOR1 && diffuse) return *diffuse;
    if (colourVertex && source == D3DMCS_COLOR2 && specular) return *specular;
    return material;
}

// Gives the share of the vertex's own colour that is left: 1 is no fog, 0 is fog alone. The render
// states hold the bits of floats, hence the bit casts.
float FogFactor(uint32_t mode, float distance, const uint32_t* rs) {
    const float start = std::bit_cast<float>(rs[D3DRENDERSTATE_FOGSTART]);
    const float end = std::bit_cast<float>(rs[D3DRENDERSTATE_FOGEND]);
    const float density = std::bit_cast<float>(rs[D3DRENDERSTATE_FOGDENSITY]);
    float f = 1.0f;
    switch (mode) {
    case D3DFOG_LINEAR:
        // With start 10 and end 50, a distance of 20 gives 30 / 40 = 0.75. Equal start and end
        // would divide by zero, so they make a hard step at that distance.
        f = end != start ? (end - distance) / (end - start) : (distance <= start ? 1.0f : 0.0f);
        break;
    case D3DFOG_EXP: f = std::exp(-density * distance); break;
    case D3DFOG_EXP2: f = std::exp(-(density * distance) * (density * distance)); break;
    default: break;
    }
    // Clamping alone would let a NaN through, so a result that is not finite counts as full fog.
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

// A boundary of the view volume or a user clip plane: the vertex lies inside where it is >= 0.
// The view volume is Direct3D's: -w <= x, y <= w and 0 <= z <= w; w must stay above 0, so that
// even a projection without a near distance divides by no zero.
constexpr int kVolumeBoundaries = 7;
constexpr float kLeastW = 1e-6f;

float Boundary(const Vertex& v, int k) {
    const float* c = v.f + VertexProcessor::kClip;
    switch (k) {
    case 0: return c[3] + c[0];
    case 1: return c[3] - c[0];
    case 2: return c[3] + c[1];
    case 3: return c[3] - c[1];
    case 4: return c[2];
    case 5: return c[3] - c[2];
    case 6: return c[3] - kLeastW;
    // From 7 on, k means user plane k - 7, whose distance Process has stored in the vertex
    // already.
    default: return v.f[VertexProcessor::kPlanes + (k - kVolumeBoundaries)];
    }
}

// Where the edge a b crosses a boundary (da and db its distances, of opposite signs). Always
// measured from the outer end, so that two triangles sharing the edge get the same new vertex and
// leave no crack between them.
Vertex Crossing(const Vertex& a, float da, const Vertex& b, float db) {
    const Vertex& from = da < 0.0f ? a : b;
    const Vertex& to = da < 0.0f ? b : a;
    // With da = -1 and db = 3 the crossing lies at t = -1 / -4 = 0.25, a quarter of the way in
    // from a. Swapping the two ends with their distances picks the same outer end and the same t.
    const float t = da < 0.0f ? da / (da - db) : db / (db - da);
    Vertex v;
    // The stored plane distances are blended along with the colours and coordinates, so Boundary
    // works on the new vertex without its world position. The blend is linear in clip space and
    // must therefore happen before Emit divides by w.
    for (int k = 0; k < VertexProcessor::kFloats; ++k) v.f[k] = from.f[k] + (to.f[k] - from.f[k]) * t;
    return v;
}

// A NaN distance is not below 0, so EmitClipped would take such a vertex for an inside one.
// Checking the four clip coordinates beforehand keeps it out.
bool Finite(const Vertex& v) {
    for (int k = 0; k < 4; ++k)
        if (!std::isfinite(v.f[VertexProcessor::kClip + k])) return false;
    return true;
}

// The vertices of each whole primitive of the draw, in the order Direct3D draws them (a strip's
// odd triangles turned round, so that every triangle keeps the strip's winding), and which of them
// gives a flat-shaded primitive its colours.
template <typename Visit>
void ForEachPrimitive(int type, int count, Visit visit) {
    // The same array is refilled for each visit, so the visitor must use the corners before it
    // returns. Its last argument is a position within corners, not a vertex number.
    int corners[3];
    switch (type) {
    case D3DPT_POINTLIST:
        for (int i = 0; i < count; ++i) {
            corners[0] = i;
            visit(corners, 1, 0);
        }
        break;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: {
        const int step = type == D3DPT_LINELIST ? 2 : 1;
        for (int i = 0; i + 1 < count; i += step) {
            corners[0] = i;
            corners[1] = i + 1;
            visit(corners, 2, 0);
        }
        break;
    }
    case D3DPT_TRIANGLELIST:
        // Vertices left over at the end are dropped: a count of 7 gives two triangles and ignores
        // vertex 6. The strip and fan loops draw nothing for fewer than three vertices.
        for (int i = 0; i + 2 < count; i += 3) {
            corners[0] = i;
            corners[1] = i + 1;
            corners[2] = i + 2;
            visit(corners, 3, 0);
        }
        break;
    case D3DPT_TRIANGLESTRIP:
        for (int i = 0; i + 2 < count; ++i) {
            const bool odd = (i & 1) != 0;
            // A strip of four vertices gives 0, 1, 2 and then 2, 1, 3. Because the swap moves
            // vertex i to the second place, the odd triangle names corner 1 as the one that gives
            // the colours, which is still vertex i.
            corners[0] = odd ? i + 1 : i;
            corners[1] = odd ? i : i + 1;
            corners[2] = i + 2;
            visit(corners, 3, odd ? 1 : 0);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (int i = 1; i + 1 < count; ++i) {
            corners[0] = 0;
            corners[1] = i;
            corners[2] = i + 1;
            visit(corners, 3, 1);
        }
        break;
    default: break;
    }
}

// Strips and fans come out as lists, since clipping may drop a primitive or split it and the
// neighbours could no longer share vertices.
int OutputType(int type) {
    if (type == D3DPT_POINTLIST) return D3DPT_POINTLIST;
    if (type == D3DPT_LINELIST || type == D3DPT_LINESTRIP) return D3DPT_LINELIST;
    return D3DPT_TRIANGLELIST;
}

}  // namespace

bool VertexProcessor::Process(const DrawCall& in, const DrawState& state, DrawCall& out, DrawState& outState) {
    // The previous result goes even when this call fails, so a draw returned earlier must not be
    // used after it. On failure out and outState are left untouched.
    outputCount_ = 0;
    output_.clear();
    if (!in.vertices || in.vertexCount <= 0 || !state.renderStates) return false;
    const uint32_t* rs = state.renderStates;
    const uint32_t fvf = in.fvf;

    // Where the input's parts lie.
    int offset = 12;
    // The offsets follow the fixed order of a flexible vertex: position, normal, diffuse,
    // specular, texture coordinates. A missing part takes no room and is marked with -1. Position
    // and normal plus both colours put the coordinates at byte 32.
    const int normalAt = (fvf & D3DFVF_NORMAL) ? offset : -1;
    if (normalAt >= 0) offset += 12;
    const int diffuseAt = (fvf & D3DFVF_DIFFUSE) ? offset : -1;
    if (diffuseAt >= 0) offset += 4;
    const int specularAt = (fvf & D3DFVF_SPECULAR) ? offset : -1;
    if (specularAt >= 0) offset += 4;
    const int texAt = offset;
    const int inputSets = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    texSets_ = std::min(inputSets, kMaxTexSets);
    // Position with rhw takes 16 bytes, the two colours 4 each and a texture set 8, so two sets
    // make 40 bytes. Emit writes at these same offsets.
    stride_ = 16 + 4 + 4 + 8 * texSets_;

    float modelView[12];
    // World first, then view. Lighting and fog work in this eye space, while the clip position
    // comes from the separate matrix in state.clip.
    Compose(state.view, state.world, modelView);
    float normalMatrix[9];
    NormalMatrix(modelView, normalMatrix);
    const bool lighting = rs[D3DRENDERSTATE_LIGHTING] != 0;
    const bool specularOn = rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
    const bool localViewer = rs[D3DRENDERSTATE_LOCALVIEWER] != 0;
    const bool normalise = rs[D3DRENDERSTATE_NORMALIZENORMALS] != 0;
    const bool colourVertex = rs[D3DRENDERSTATE_COLORVERTEX] != 0;
    std::vector<EyeLight> lights;
    if (lighting)
        for (int i = 0; i < state.lightCount; ++i) lights.push_back(ToEye(state.lights[i].light, state.view));
    const Colour globalAmbient = FromArgb(rs[D3DRENDERSTATE_AMBIENT]);
    const Material& m = state.material;
    // A negative power would make the highlight grow as it leaves the mirror direction.
    const float power = std::max(m.power, 0.0f);

    // The fog factor: the table mode by depth, else the vertex mode by depth or by distance (range
    // fog), else the vertex's own specular alpha.
    const bool fog = rs[D3DRENDERSTATE_FOGENABLE] != 0;
    uint32_t fogMode = rs[D3DRENDERSTATE_FOGTABLEMODE];
    bool rangeFog = false;
    // Range fog belongs to the vertex mode alone; a table mode measures depth even when the range
    // state is set.
    if (fogMode == D3DFOG_NONE) {
        fogMode = rs[D3DRENDERSTATE_FOGVERTEXMODE];
        rangeFog = rs[D3DRENDERSTATE_RANGEFOGENABLE] != 0;
    }

    // Bits beyond the planes a vertex has room for are cut off. Without a plane array the mask is
    // 0, which also keeps the loop below from reading a null pointer.
    planeMask_ = state.clipPlanes ? rs[D3DRENDERSTATE_CLIPPLANEENABLE] & ((1u << kClipPlanes) - 1) : 0;

    processed_.resize(static_cast<size_t>(in.vertexCount));
    for (int i = 0; i < in.vertexCount; ++i) {
        // Parts are copied out with memcpy because the input is a byte stream with its own stride
        // and need not be aligned for floats.
        const uint8_t* source = in.vertices + static_cast<size_t>(i) * in.stride;
        Vertex& v = processed_[static_cast<size_t>(i)];
        std::fill(std::begin(v.f), std::end(v.f), 0.0f);
        float p[3];
        std::memcpy(p, source, sizeof p);
        for (int r = 0; r < 4; ++r)
            v.f[kClip + r] = state.clip[r * 4] * p[0] + state.clip[r * 4 + 1] * p[1] + state.clip[r * 4 + 2] * p[2] +
                             state.clip[r * 4 + 3];
        if (planeMask_) {
            float world[3];
            ApplyPoint(state.world, p, world);
            // The planes are given in world space, so the distance is taken from the world
            // position. It is stored for disabled planes too; EmitClipped skips those by the mask.
            for (int k = 0; k < kClipPlanes; ++k) {
                const Plane& plane = state.clipPlanes[k];
                v.f[kPlanes + k] = plane.a * world[0] + plane.b * world[1] + plane.c * world[2] + plane.d;
            }
        }
        // A draw without vertex colours and without lighting comes out white with no highlight.
        Colour vertexDiffuse{1, 1, 1, 1}, vertexSpecular{0, 0, 0, 0};
        uint32_t packed;
        if (diffuseAt >= 0) {
            std::memcpy(&packed, source + diffuseAt, 4);
            vertexDiffuse = FromArgb(packed);
        }
        if (specularAt >= 0) {
            std::memcpy(&packed, source + specularAt, 4);
            vertexSpecular = FromArgb(packed);
        }
        float eye[3];
        ApplyPoint(modelView, p, eye);
        Colour diffuse = vertexDiffuse, specular = vertexSpecular;
        if (lighting) {
            float normal[3] = {0, 0, 0};
            if (normalAt >= 0) {
                float n[3];
                std::memcpy(n, source + normalAt, sizeof n);
                ApplyVector(normalMatrix, n, normal);
                if (normalise) Normalise(normal);
            }
            // Null tells MaterialColour that the vertex lacks the colour, so that it falls back to
            // the material instead of taking the white or black default.
            const Colour* ownDiffuse = diffuseAt >= 0 ? &vertexDiffuse : nullptr;
            const Colour* ownSpecular = specularAt >= 0 ? &vertexSpecular : nullptr;
            const Colour md = MaterialColour(rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE], colourVertex,
                                             FromValue(m.diffuse), ownDiffuse, ownSpecular);
            const Colour ma = MaterialColour(rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE], colourVertex,
                                             FromValue(m.ambient), ownDiffuse, ownSpecular);
            const Colour ms = MaterialColour(rs[D3DRENDERSTATE_SPECULARMATERIALSOURCE], colourVertex,
                                             FromValue(m.specular), ownDiffuse, ownSpecular);
            const Colour me = MaterialColour(rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE], colourVertex,
                                             FromValue(m.emissive), ownDiffuse, ownSpecular);
            Colour ambientSum = globalAmbient, diffuseSum, specularSum;
            // The viewer sits at the origin of eye space and looks along -z, so a far viewer lies
            // toward +z for all vertices; a local one lies along the negated position.
            float toViewer[3] = {0.0f, 0.0f, 1.0f};
            if (localViewer) {
                toViewer[0] = -eye[0];
                toViewer[1] = -eye[1];
                toViewer[2] = -eye[2];
                Normalise(toViewer);
            }
            for (const EyeLight& light : lights) {
                float toward[3] = {light.toward[0], light.toward[1], light.toward[2]};
                float strength = 1.0f;
                if (light.type != D3DLIGHT_DIRECTIONAL) {
                    for (int k = 0; k < 3; ++k) toward[k] = light.position[k] - eye[k];
                    const float distance = std::sqrt(Dot(toward, toward));
                    // Written as a negated test so that a NaN distance skips the light as well.
                    if (!(distance <= light.range)) continue;
                    Normalise(toward);
                    // With factors 1, 0 and 0.25, a distance of 2 gives 1 + 0 + 1 = 2 and half the
                    // strength. A denominator of 0 or less leaves the light at full strength.
                    const float denominator = light.a0 + light.a1 * distance + light.a2 * distance * distance;
                    strength = denominator > 0.0f ? 1.0f / denominator : 1.0f;
                    if (light.type == D3DLIGHT_SPOT) {
                        // The cosine of the angle between the spot's axis and the ray to the
                        // vertex. Outside the outer cone the light adds nothing, inside the inner
                        // one it keeps its strength, and between them it fades: rho 0.85 between
                        // 0.8 and 0.9 is halfway, so a falloff of 2 leaves 0.25.
                        const float rho = -Dot(toward, light.direction);
                        if (rho <= light.cosOuter) continue;
                        if (rho <= light.cosInner && light.cosInner > light.cosOuter)
                            strength *= std::pow((rho - light.cosOuter) / (light.cosInner - light.cosOuter), light.falloff);
                    }
                }
                // Ambient light is added before the facing test, so that surfaces turned away from
                // the light still receive it. A vertex without a normal has a zero one and gets no
                // more than this.
                ambientSum.r += strength * light.ambient.r;
                ambientSum.g += strength * light.ambient.g;
                ambientSum.b += strength * light.ambient.b;
                const float facing = Dot(normal, toward);
                if (facing <= 0.0f) continue;
                diffuseSum.r += strength * facing * light.diffuse.r;
                diffuseSum.g += strength * facing * light.diffuse.g;
                diffuseSum.b += strength * facing * light.diffuse.b;
                if (!specularOn) continue;
                // The highlight is strongest where the normal points halfway between the light and
                // the viewer; the power narrows it.
                float half[3] = {toward[0] + toViewer[0], toward[1] + toViewer[1], toward[2] + toViewer[2]};
                Normalise(half);
                const float highlight = Dot(normal, half);
                if (highlight <= 0.0f) continue;
                const float shine = strength * std::pow(highlight, power);
                specularSum.r += shine * light.specular.r;
                specularSum.g += shine * light.specular.g;
                specularSum.b += shine * light.specular.b;
            }
            // The light sums are multiplied by the material once, after the loop. Alpha comes from
            // the diffuse source alone, as lights do not change opacity.
            diffuse = {me.r + ma.r * ambientSum.r + md.r * diffuseSum.r, me.g + ma.g * ambientSum.g + md.g * diffuseSum.g,
                       me.b + ma.b * ambientSum.b + md.b * diffuseSum.b, md.a};
            specular = specularOn ? Colour{ms.r * specularSum.r, ms.g * specularSum.g, ms.b * specularSum.b, 0.0f}
                                  : Colour{0, 0, 0, 0};
        }
        // This replaces whatever alpha the lighting gave the specular colour, because the output
        // carries its fog factor there. Without a computed factor and without a specular colour, 1
        // means no fog.
        if (fog && fogMode != D3DFOG_NONE) {
            const float distance = rangeFog ? std::sqrt(Dot(eye, eye)) : -eye[2];
            specular.a = FogFactor(fogMode, distance, rs);
        } else {
            specular.a = specularAt >= 0 ? vertexSpecular.a : 1.0f;
        }
        Store(v.f + kDiffuse, diffuse);
        Store(v.f + kSpecular, specular);
        // Copies two floats a set; sets beyond kMaxTexSets stay behind, and the input stride steps
        // over them.
        if (texSets_ > 0) std::memcpy(v.f + kTex, source + texAt, static_cast<size_t>(texSets_) * 8);
    }

    viewport_ = state.viewport;
    const bool flat = rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
    const int count = in.indices ? in.indexCount : in.vertexCount;
    ForEachPrimitive(in.primitive, count, [&](const int* at, int corners, int provoking) {
        // Corners are copied because flat shading overwrites colours, and neighbouring primitives
        // read the same entries of processed_.
        Vertex copies[3];
        const Vertex* vertices[3];
        for (int k = 0; k < corners; ++k) {
            const int index = in.indices ? in.indices[at[k]] : at[k];
            // Leaving the visitor drops just this primitive; the walk goes on with the next one
            // and the strip keeps its winding.
            if (index < 0 || index >= in.vertexCount) return;
            copies[k] = processed_[static_cast<size_t>(index)];
            if (!Finite(copies[k])) return;
            vertices[k] = &copies[k];
        }
        // Flat shading gives the whole primitive the colours of the vertex that leads it; the fog stays
        // per vertex.
        if (flat)
            for (int k = 0; k < corners; ++k)
                if (k != provoking)
                    std::memcpy(copies[k].f + kDiffuse, copies[provoking].f + kDiffuse, 7 * sizeof(float));
        EmitClipped(vertices, corners);
    });
    if (outputCount_ == 0) return false;

    // Copies the whole table, so renderStates must point to at least kRenderStateCount entries.
    // The states changed below stand for work already done here; left on, they would ask for it a
    // second time.
    std::memcpy(states_, rs, sizeof states_);
    states_[D3DRENDERSTATE_LIGHTING] = 0;
    states_[D3DRENDERSTATE_FOGTABLEMODE] = D3DFOG_NONE;
    states_[D3DRENDERSTATE_FOGVERTEXMODE] = D3DFOG_NONE;
    states_[D3DRENDERSTATE_RANGEFOGENABLE] = 0;
    states_[D3DRENDERSTATE_CLIPPLANEENABLE] = 0;
    outState = state;
    // The state now points into this object, so it must not outlive the processor.
    outState.renderStates = states_;
    outState.lights = nullptr;
    outState.lightCount = 0;

    out = DrawCall{};
    out.primitive = OutputType(in.primitive);
    out.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
              (static_cast<uint32_t>(texSets_) << D3DFVF_TEXCOUNT_SHIFT);
    out.stride = stride_;
    // Taken after the last Emit, because growing output_ may move its storage.
    out.vertices = output_.data();
    out.vertexCount = outputCount_;
    return true;
}

void VertexProcessor::EmitClipped(const Vertex* const* corners, int count) {
    const int boundaries = kVolumeBoundaries + kClipPlanes;
    // Wholly inside: as it is. Wholly outside one boundary: nothing.
    bool inside = true;
    for (int k = 0; k < boundaries; ++k) {
        if (k >= kVolumeBoundaries && !(planeMask_ & (1u << (k - kVolumeBoundaries)))) continue;
        int out = 0;
        for (int c = 0; c < count; ++c) out += Boundary(*corners[c], k) < 0.0f;
        // Corners outside different boundaries do not end here: the primitive may still cross the
        // volume, so it goes on to be cut.
        if (out == count) return;
        inside = inside && out == 0;
    }
    if (inside) {
        for (int c = 0; c < count; ++c) Emit(*corners[c]);
        return;
    }
    if (count == 1) return;
    // Cut the line or the triangle at each boundary it crosses (a triangle becomes a polygon of at
    // most 3 + boundaries corners), then draw the polygon as a fan, which keeps its winding.
    Vertex buffers[2][3 + kVolumeBoundaries + kClipPlanes];
    int size = count;
    for (int c = 0; c < count; ++c) buffers[0][c] = *corners[c];
    int from = 0;
    // Boundaries are applied one after another, reading one buffer and writing the other. A new
    // corner from one cut is tested against the later boundaries like an original one.
    for (int k = 0; k < boundaries && size > 0; ++k) {
        if (k >= kVolumeBoundaries && !(planeMask_ & (1u << (k - kVolumeBoundaries)))) continue;
        const Vertex* polygon = buffers[from];
        Vertex* next = buffers[1 - from];
        int kept = 0;
        if (count == 2) {
            const float da = Boundary(polygon[0], k), db = Boundary(polygon[1], k);
            if (da < 0.0f && db < 0.0f) return;
            // A line keeps exactly two ends: an outer end moves to the crossing and an inner one
            // stays. Earlier cuts can leave both ends outside a later boundary, which ends the
            // line.
            next[0] = da < 0.0f ? Crossing(polygon[0], da, polygon[1], db) : polygon[0];
            next[1] = db < 0.0f ? Crossing(polygon[0], da, polygon[1], db) : polygon[1];
            kept = 2;
        } else {
            for (int e = 0; e < size; ++e) {
                const Vertex& a = polygon[e];
                const Vertex& b = polygon[(e + 1) % size];
                const float da = Boundary(a, k), db = Boundary(b, k);
                // An inner corner is kept, and an edge that changes sides adds its crossing. A
                // triangle with one corner outside thus becomes four corners, which the fan below
                // draws as two triangles.
                if (da >= 0.0f) next[kept++] = a;
                if ((da >= 0.0f) != (db >= 0.0f)) next[kept++] = Crossing(a, da, b, db);
            }
        }
        size = kept;
        from = 1 - from;
    }
    if (count == 2) {
        if (size == 2) {
            Emit(buffers[from][0]);
            Emit(buffers[from][1]);
        }
        return;
    }
    // Fewer than three corners left over draw nothing.
    for (int c = 1; c + 1 < size; ++c) {
        Emit(buffers[from][0]);
        Emit(buffers[from][c]);
        Emit(buffers[from][c + 1]);
    }
}

void VertexProcessor::Emit(const Vertex& v) {
    const size_t at = output_.size();
    output_.resize(at + static_cast<size_t>(stride_));
    uint8_t* to = output_.data() + at;
    const float* c = v.f + kClip;
    // EmitClipped has tested w against kLeastW by now, so this division comes after the cut, not
    // before it.
    const float rhw = 1.0f / c[3];
    const Viewport& vp = viewport_;
    const float width = static_cast<float>(vp.width), height = static_cast<float>(vp.height);
    // Clip space runs from -w to w with y up, the screen from the top left with y down, hence the
    // minus for y. In a viewport 640 wide at x = 0, a clip x of 0 lands on 320.
    const float position[4] = {static_cast<float>(vp.x) + (1.0f + c[0] * rhw) * width * 0.5f,
                               static_cast<float>(vp.y) + (1.0f - c[1] * rhw) * height * 0.5f,
                               vp.minZ + c[2] * rhw * (vp.maxZ - vp.minZ), rhw};
    std::memcpy(to, position, sizeof position);
    const uint32_t diffuse = ToArgb(v.f + kDiffuse), specular = ToArgb(v.f + kSpecular);
    std::memcpy(to + 16, &diffuse, 4);
    std::memcpy(to + 20, &specular, 4);
    if (texSets_ > 0) std::memcpy(to + 24, v.f + kTex, static_cast<size_t>(texSets_) * 8);
    ++outputCount_;
}
