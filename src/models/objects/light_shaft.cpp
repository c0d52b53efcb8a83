/*
 * Builds, animates, draws, picks and saves a beam made of two triangles that share an apex. The
 * corners are kept in world space, so position, height, radius and sun direction take effect only
 * through BuildGeometry, which EndRead calls once the keys have filled the fields. While the shaft
 * is visible, Update passes to Animate, which rebuilds corners or colour when the location's sun
 * angle or light stamp has changed, then sets the alpha and scroll that Render uses. CheckVisible
 * records its answer per render pass, and RayPick can consult that record.
 */
#include "models/objects/light_shaft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/shell/frame_loop.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "level/intersect_segment_triangle.h"
#include "models/definitions/editor_text_keys.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a light shaft.
constexpr auto kLightShaftKeys = MakeKeyTable("location light shaft", "levels/*",
    "tex",
    "height",
    "rad",
    "color",
    "bcolor",
    "minalpha",
    "maxalpha",
    "speed",
    "alphasp");
const KeyTableRegistration kLightShaftKeysRegistered(kLightShaftKeys);

}  // namespace

namespace {
// Texture coordinates of each triangle's corners before the scroll.
constexpr float kU[3] = {0.0f, 0.5f, 1.0f};
constexpr float kV[3] = {1.0f, 0.0f, 1.0f};

// Scales one 8-bit channel and puts it back in its own place with the other bits 0, so the results
// can be ORed together. For 0xC86432 with shift 16 and factor 0.5, the channel is 200 and 100 goes
// to FloatToByte.
uint32_t Channel(uint32_t colour, int shift, float factor) {
    const float value = static_cast<float>((colour >> shift) & 0xFF) * factor;
    return uint32_t{FloatToByte(value)} << shift;
}
}  // namespace

LightShaft::LightShaft() {
    contentFlags = 8;
    kindMask |= kKindShaft;
    // A whole number of hundredths: the random source gives whole numbers, and 0.01 .. 0.1 drawn as
    // such would always be 0 and stop every shaft.
    rate = RandomWhole(1.0f, 10.0f) / 100.0f;
}

LightShaft::~LightShaft() { SetTexture(nullptr); }

// Sets fields only; the corners follow at the next BuildGeometry, for example through SetPosition.
// The top byte of both colours is 0, which does not hide the shaft because Render takes its alpha
// from elsewhere.
void LightShaft::SetDefaults() {
    height = 800.0f;
    radius = 60.0f;
    colour = 0xffffff;
    bcolor = 0xffffff;
    minAlpha = 20;
    maxAlpha = 40;
    alphaSpeed = 3.0f;
    scrollSpeed = 0.3f;
    SetTexture("data\\fx\\dynamic\\smuga1");
}

// The old use is given back and the pointer cleared before a new one is taken, so a null name
// leaves the shaft without a texture and Render binds handle 0.
void LightShaft::SetTexture(const char* name) {
    if (texture) textureManager.ReleaseTexture(texture);
    texture = nullptr;
    if (!name) return;
    texture = textureManager.GetTexture(0, name);
    LoadPendingTextures();
}

void LightShaft::BuildGeometry() {
    const Vec3 p = position;
    const float r = radius;
    Vec3 up = {0.0f, 1.0f, 0.0f};
    // The direction is negated so that the shaft leans back toward the light: sunDirection (0.6,
    // -0.8, 0) gives up (-0.6, 0.8, 0), and a height of 800 moves the apex by (-480, 640, 0).
    if (location) up = {-location->sunDirection.x, -location->sunDirection.y, -location->sunDirection.z};
    const Vec3 apex = {p.x + height * up.x, p.y + height * up.y, p.z + height * up.z};
    vertices[0] = {p.x - r, p.y, p.z};
    vertices[1] = apex;
    vertices[2] = {p.x + r, p.y, p.z};
    vertices[3] = {p.x, p.y, p.z + r};
    vertices[4] = apex;
    vertices[5] = {p.x, p.y, p.z - r};
    boxPointA = {p.x + r, p.y, p.z + r};
    boxPointB = location ? apex : p;
}

uint32_t LightShaft::ComputeColour() const {
    float r = 1.0f, g = 1.0f, b = 1.0f;
    if (location) {
        r = location->lightColour.r;
        g = location->lightColour.g;
        b = location->lightColour.b;
    }
    // Alpha 40 with a bcolor top byte of 128 gives 40 / 255 * 128 = 20.07, cut to 20.
    const auto a = static_cast<uint32_t>(static_cast<float>(alpha) / 255.0f * static_cast<float>(bcolor >> 24));
    return (std::min(a, 255u) << 24) | Channel(bcolor, 16, r) | Channel(bcolor, 8, g) | Channel(bcolor, 0, b);
}

void LightShaft::SetPosition(const Vec3& newPosition) {
    position = newPosition;
    BuildGeometry();
    OnPositionChanged(0);
}

// A shaft has no scale: SetScale ignores its argument, and the size lives in height and radius.
Vec3& LightShaft::GetScale(Vec3& out) {
    out = {0.0f, 0.0f, 0.0f};
    return out;
}

void LightShaft::Render(int, int colourOverride, int, int) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    device->SetWorldMatrix(&identityMatrix);
    device->SetTexture(0, texture ? texture->handle : 0);
    // An override of 0 selects the shaft's own colour. The top byte is cleared either way so that
    // each corner's alpha can be ORed in below.
    const uint32_t rgb = (colourOverride != 0 ? static_cast<uint32_t>(colourOverride) : colour) & 0x00FFFFFFu;
    int start = 0;
    SharedVertex* v = LockSharedVertices(6, &start);
    if (!v) return;
    for (int i = 0; i < 6; ++i) {
        // Corners 1 and 4 are the apexes; the pulse reaches them alone, and the ground corners
        // stay constant.
        const bool apex = i % 3 == 1;
        const uint32_t a = apex ? alpha : kGroundAlpha;
        SetVertex(v[i], vertices[i], rgb | (a << 24), kU[i % 3], kV[i % 3] - scroll);
    }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, 6);
}

// A shaft skipped for a while needs no catching up, because Animate works from the absolute game
// time and not from a step.
void LightShaft::Update() {
    if (IsVisibleInPass()) Animate();
}

void LightShaft::Animate() {
    if (location) {
        if (location->sunAngle != lastShadowAngle) {
            BuildGeometry();
            lastShadowAngle = location->sunAngle;
        }
        if (location->lightColourStamp != lastLightStamp) {
            // This runs before alpha is updated, so the top byte reflects the previous alpha;
            // Render masks that byte off.
            colour = ComputeColour();
            lastLightStamp = location->lightColourStamp;
        }
    }
    const float t = rate * static_cast<float>(gameTime);
    // The absolute value gives two pulses per sine period, and the clamp below flattens the low
    // part: with limits 20 and 40, a sine of 0.25 gives 10 and is raised to 20, while -0.75 gives
    // 30 and stays. If minAlpha exceeds maxAlpha, minAlpha wins.
    const float pulse = std::fabs(static_cast<float>(maxAlpha) * FastSin(t * alphaSpeed));
    alpha = static_cast<uint8_t>(std::max(static_cast<float>(minAlpha), std::min(static_cast<float>(maxAlpha), pulse)));
    scroll = t * scrollSpeed;
}

// The caller owns the result. CopyFrom overwrites the random rate drawn by the constructor, so a
// clone pulses in step with its source.
GameObject* LightShaft::Clone() {
    auto copy = std::make_unique<LightShaft>();
    copy->CopyFrom(*this);
    return copy.release();
}

bool LightShaft::CheckVisible() {
    RenderDevice* device = renderDevice;
    bool visible = false;
    if (device) {
        // The box corners are world coordinates already, so they must be tested under the identity
        // matrix.
        device->SetWorldMatrix(&identityMatrix);
        visible = device->IsBoxVisible(boxPointA, boxPointB, 0) != 0;
    }
    visibleInPass[CurrentRenderPass()] = visible ? 1 : 0;
    return visible;
}

bool LightShaft::GetBoundingBox(Vec3& min, Vec3& max, Mat34& matrix) {
    min = boxPointA;
    max = boxPointB;
    matrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    return true;
}

// squaredDistance holds the nearest hit so far: with 100 passed in, a hit at 144 is ignored and
// one at 64 is stored. When 0 is returned, hit is left alone. With a null distance the first
// triangle struck ends the search, even if the second is nearer.
int LightShaft::RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool visibleOnly, int) {
    if (visibleOnly && !visibleInPass[CurrentRenderPass()]) return 0;
    bool found = false;
    for (int t = 0; t < 6; t += 3) {
        Vec3 point;
        if (!IntersectSegmentTriangle(&point, vertices[t], vertices[t + 1], vertices[t + 2], from, to, 0.0f))
            continue;
        if (!squaredDistance) {
            hit = point;
            return 1;
        }
        const float dx = point.x - from.x, dy = point.y - from.y, dz = point.z - from.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < *squaredDistance) {
            *squaredDistance = d2;
            hit = point;
            found = true;
        }
    }
    return found ? 1 : 0;
}

// buffer needs room for 6 characters, the terminating zero included.
const char* LightShaft::GetTypeName(char* buffer) { return std::strcpy(buffer, "SHAFT"); }

void LightShaft::CopyFrom(const LevelObject& other) {
    LevelObject::CopyFrom(other);
    const auto* source = dynamic_cast<const LightShaft*>(&other);
    // A source of another type passes on just the common part. Copying from itself stops here,
    // before the texture count is touched.
    if (!source || source == this) return;
    if (source->texture) ++source->texture->refCount;  // the copy holds a use of its own
    // The new use was counted first, so a texture that both objects share cannot run out of uses
    // here.
    if (texture) textureManager.ReleaseTexture(texture);
    texture = source->texture;
    std::copy(std::begin(source->vertices), std::end(source->vertices), std::begin(vertices));
    height = source->height;
    radius = source->radius;
    colour = source->colour;
    bcolor = source->bcolor;
    alpha = source->alpha;
    minAlpha = source->minAlpha;
    maxAlpha = source->maxAlpha;
    boxPointA = source->boxPointA;
    boxPointB = source->boxPointB;
    rate = source->rate;
    alphaSpeed = source->alphaSpeed;
    scrollSpeed = source->scrollSpeed;
    scroll = source->scroll;
    // The remembered angle and stamp travel with the corners and colour they belong to, so the
    // next Animate does not take the copied state for stale.
    lastShadowAngle = source->lastShadowAngle;
    lastLightStamp = source->lastLightStamp;
}

// Colours are written in hexadecimal without a prefix because ReadKey parses them in base 16. rate
// is not written, so a shaft read back keeps the one its constructor drew.
void LightShaft::WriteText(FILE* file, int arg) {
    LevelObject::WriteText(file, arg);
    if (texture) std::fprintf(file, "  (tex \"%s\")\n", ParconEscapeQuoted(texture->name).c_str());
    std::fprintf(file, "  (height %s)\n", FixedText(height, 3).c_str());
    std::fprintf(file, "  (rad %s)\n", FixedText(radius, 3).c_str());
    std::fprintf(file, "  (color %x)\n", colour);
    std::fprintf(file, "  (bcolor %x)\n", bcolor);
    std::fprintf(file, "  (maxalpha %d)\n", maxAlpha);
    std::fprintf(file, "  (minalpha %d)\n", minAlpha);
    std::fprintf(file, "  (speed %s)\n", FixedText(scrollSpeed, 3).c_str());
    std::fprintf(file, "  (alphasp %s)\n", FixedText(alphaSpeed, 3).c_str());
}

// Returns true for a shaft key and leaves the others to LevelObject. Values only fill fields here;
// the corners wait for EndRead, so height and rad may come in either order.
bool LightShaft::ReadKey(ParconCursor& key, Stream* colours) {
    const char* k = key.CurrentText();
    if (!k) return LevelObject::ReadKey(key, colours);
    if (std::strcmp(k, kLightShaftKeys("tex")) == 0) {
        std::string buffer;
        // buffer has to outlive the SetTexture call, as the returned path may lie in it.
        SetTexture(key.NextPath(&buffer, true, nullptr));
    } else if (std::strcmp(k, kLightShaftKeys("height")) == 0) {
        height = key.NextFloat(true, 0.0f);
    } else if (std::strcmp(k, kLightShaftKeys("rad")) == 0) {
        radius = key.NextFloat(true, 0.0f);
    } else if (std::strcmp(k, kLightShaftKeys("color")) == 0) {
        colour = static_cast<uint32_t>(key.NextIntBase(16, true, 0));
    } else if (std::strcmp(k, kLightShaftKeys("bcolor")) == 0) {
        bcolor = static_cast<uint32_t>(key.NextIntBase(16, true, 0));
    } else if (std::strcmp(k, kLightShaftKeys("minalpha")) == 0) {
        // The cast keeps the low 8 bits, so 300 becomes 44; maxalpha is read the same way.
        minAlpha = static_cast<uint8_t>(key.NextInt(true, 0));
    } else if (std::strcmp(k, kLightShaftKeys("maxalpha")) == 0) {
        maxAlpha = static_cast<uint8_t>(key.NextInt(true, 0));
    } else if (std::strcmp(k, kLightShaftKeys("speed")) == 0) {
        scrollSpeed = key.NextFloat(true, 0.0f);
    } else if (std::strcmp(k, kLightShaftKeys("alphasp")) == 0) {
        alphaSpeed = key.NextFloat(true, 0.0f);
    } else {
        return LevelObject::ReadKey(key, colours);
    }
    return true;
}
