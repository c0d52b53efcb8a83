#include "fx_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/shell/frame_loop.h"
#include "app/draw/light_manager.h"
#include "app/draw/render_state_string.h"
#include "app/textures/texture_manager.h"
#include "app/textures/tga_file_writer.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/images/image_desc.h"
#include "foundation/draw/texture_ref.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/render/gl/hidden_gl_window.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"

namespace {

constexpr int kPictureSize = 256;
constexpr double kFrameTime = 1.0 / 30.0;
constexpr int kDefaultFrames = 30;
const Vec3 kEye = {0.0f, 0.0f, 100.0f};  // looking at the effect at the origin along -z
// --path circle: round the origin, a turn every two seconds, in a plane tilted 30 degrees toward the
// viewer from the picture's (a path in a plane of constant z would give a trail's every segment a
// z of exactly 0, for which trails build flat rings).
constexpr float kCircleRadius = 40.0f;
constexpr double kCircleTurn = 2.0;
constexpr double kCircleTilt = 0.5235987755982988;

// The eye of the viewer's camera, for the drawing that turns toward it.
Vec3 viewerEye = kEye;

// The location's draw passes after the opaque world, in their order, with what each sets.
struct DrawPass {
    int group;
    const char* states;  // render-state string
    const char* blend;   // blend string
    bool alphaTest;      // keep only alpha above 127
};
constexpr DrawPass kPasses[] = {
    {4, "zw1 zf1 cm1", "1 0", true},
    {2, "zw0 zf1 cm1", "sa 1-sa", false},
    {8, "zw0 zf1 cm0", "sa 1-sa", false},
    {32, "zw0 zf1 cm0", "sa 1-sa", false},
    {16, "zw0 zf0 cm0", "sa 1-sa", false},
};

struct Options {
    std::string path;
    int frames = kDefaultFrames;
    std::string out;
    bool circle = false;
    Vec3 eye = kEye;
};

// "X,Y,Z" as three numbers.
bool ParseEye(const std::string& text, Vec3& eye) {
    float values[3];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, error] = std::from_chars(p, end, values[i]);
        if (error != std::errc() || !std::isfinite(values[i])) return false;
        p = next;
        if (i < 2 && (p == end || *p++ != ',')) return false;
    }
    if (p != end || (values[0] == 0.0f && values[1] == 0.0f && values[2] == 0.0f)) return false;
    eye = {values[0], values[1], values[2]};
    return true;
}

Vec3 CirclePoint(double seconds) {
    const double angle = 6.283185307179586 * seconds / kCircleTurn;
    const double up = kCircleRadius * std::sin(angle);
    return Vec3{kCircleRadius * static_cast<float>(std::cos(angle)), static_cast<float>(up * std::cos(kCircleTilt)),
                static_cast<float>(up * std::sin(kCircleTilt))};
}

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::ostream& errors) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--frames" && i + 1 < args.size()) {
            const std::string& value = args[++i];
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.frames);
            if (error != std::errc() || end != value.data() + value.size() || options.frames < 1) {
                errors << "fxview: --frames needs a whole number of at least 1, not \"" << value << "\"\n";
                return false;
            }
        } else if (arg == "--out" && i + 1 < args.size()) {
            options.out = args[++i];
        } else if (arg == "--path" && i + 1 < args.size()) {
            if (args[++i] != "circle") {
                errors << "fxview: --path knows only \"circle\", not \"" << args[i] << "\"\n";
                return false;
            }
            options.circle = true;
        } else if (arg == "--eye" && i + 1 < args.size()) {
            if (!ParseEye(args[++i], options.eye)) {
                errors << "fxview: --eye needs three numbers X,Y,Z away from the origin, not \"" << args[i] << "\"\n";
                return false;
            }
        } else if (arg.rfind("--", 0) != 0 && options.path.empty()) {
            options.path = arg;
        } else {
            errors << "fxview: unexpected argument \"" << arg << "\"\n";
            return false;
        }
    }
    if (options.path.empty() || options.out.empty()) {
        errors << "usage: fxview PATH [--frames N] [--path circle] [--eye X,Y,Z] --out FILE.tga\n";
        return false;
    }
    return true;
}

// A hidden window with the GL device as the program's render device, and the shared vertex buffer
// the effects draw through; everything is put back when it goes.
class GlScope {
public:
    bool Open(std::ostream& errors) {
        if (!gl.Open("fxview", kPictureSize, kPictureSize, errors)) return false;
        RenderDevice& device = *gl.device;
        renderDevice = &device;
        textureManager.device = &device;
        sharedVertexBuffer = device.CreateVertexBuffer(kSharedVertexFormat, kSharedVertexCapacity, 36);
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
        cachedStateKey = 0;
        device.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
        return sharedVertexBuffer != 0;
    }

    ~GlScope() {
        effectLibrary.Clear();
        textureManager.Clear();
        textureManager.device = nullptr;
        if (sharedVertexBuffer && gl.device) gl.device->ReleaseVertexBuffer(sharedVertexBuffer);
        sharedVertexBuffer = 0;
        renderDevice = nullptr;
        gl.Close();
    }

    RenderDevice& Device() { return *gl.device; }

private:
    HiddenGlWindow gl;
};

// The skeletal models bunches pose their parts on, while the viewer runs. It outlives the GL scope,
// whose clearing of the effect library gives the models back.
class SkeletalModels {
public:
    SkeletalModels() : previous(skeletalModelManager) { skeletalModelManager = &manager; }
    ~SkeletalModels() { skeletalModelManager = previous; }
    SkeletalModels(const SkeletalModels&) = delete;
    SkeletalModels& operator=(const SkeletalModels&) = delete;

private:
    SkeletalModelManager* previous;
    SkeletalModelManager manager;
};

// A 60 degree view from the eye toward the origin over the whole picture.
void ApplyView(RenderDevice& device, const Vec3& eye) {
    const float nearClip = 1.0f, farClip = 1000.0f;
    const float k = std::tan(60.0f * 3.14159265f / 360.0f) * nearClip * -2.0f;
    device.SetProjection(0, 0.5f * k, 0.5f * k, -0.5f * k, -0.5f * k, 0, nearClip - farClip, Vec3{0, 0, nearClip});
    Vec3 back = eye;
    Vec3Normalize(&back);
    device.SetLookAt(Vec3{eye.x - back.x * nearClip, eye.y - back.y * nearClip, eye.z - back.z * nearClip}, back,
                     Vec3{0, 1, 0});
}

bool Holds(const EffectList& list, const EffectInstance* instance) {
    return std::any_of(list.instances.begin(), list.instances.end(),
                       [instance](const auto& held) { return held.get() == instance; });
}

// The viewer's eye as the eye of the current location's camera, while the viewer runs.
class EyeScope {
public:
    explicit EyeScope(const Vec3& eye) : previous(cameraEyeSource) {
        viewerEye = eye;
        cameraEyeSource = [](Vec3* out) {
            *out = viewerEye;
            return true;
        };
    }
    ~EyeScope() { cameraEyeSource = previous; }
    EyeScope(const EyeScope&) = delete;
    EyeScope& operator=(const EyeScope&) = delete;

private:
    CameraEyeSource previous;
};

void DrawPasses(RenderDevice& device, EffectList& list) {
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    for (const DrawPass& pass : kPasses) {
        ApplyRenderStateString(pass.states);
        ApplyBlendString(pass.blend);
        device.SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, pass.alphaTest ? 1 : 0);
        device.SetRenderState(D3DRENDERSTATE_ALPHAREF, 127);
        device.SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
        list.RenderByMask(pass.group, 0);
    }
    device.SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
}

// A grey floor below the effect that only the lights the effect places light: black without them.
// It writes no depth, so it never hides the part of an effect that swings below it.
void DrawFloor(RenderDevice& device, LightManager& lights) {
    constexpr int kCells = 24;
    constexpr float kHalfWidth = 300.0f, kHeight = -30.0f;
    constexpr int kSide = kCells + 1;
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> out;
        for (int row = 0; row < kCells; ++row) {
            for (int column = 0; column < kCells; ++column) {
                const auto i = static_cast<uint16_t>(row * kSide + column);
                const uint16_t quad[6] = {i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + kSide + 1), i,
                                          static_cast<uint16_t>(i + kSide + 1), static_cast<uint16_t>(i + kSide)};
                out.insert(out.end(), quad, quad + 6);
            }
        }
        return out;
    }();
    int start = 0;
    SharedVertex* v = LockSharedVertices(kSide * kSide, &start);
    if (!v) return;
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const float step = 2.0f * kHalfWidth / kCells;
            const Vec3 at = {column * step - kHalfWidth, kHeight, row * step - kHalfWidth};
            SharedVertex& vertex = v[row * kSide + column];
            SetVertex(vertex, at, 0xFF808080u);
            vertex.ny = 1.0f;
        }
    }
    ApplyRenderStateString("zw0 zf1 cm0");
    ApplyBlendString("1 0");
    device.SetTexture(0, 0);
    device.SetWorldMatrix(identityMatrix);
    device.SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
    lights.EnableLightsNear(Vec3{0.0f, kHeight, 0.0f}, 2.0f * kHalfWidth, 0, LightManager::kMaxEnabled);
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, kSide * kSide, indices.data(),
                  static_cast<int>(indices.size()));
    lights.ClearEnabled();
    device.SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
}

bool WritePicture(RenderDevice& device, const std::string& out) {
    ImageDesc image;
    if (!device.LockBackBuffer(image, 0)) return false;
    // OUT is a host path: made absolute, it is written where the caller means.
    std::error_code error;
    const std::filesystem::path host = std::filesystem::absolute(out, error);
    const bool written = !error && WriteTgaFile(host.c_str(), image);
    device.UnlockBackBuffer();
    return written;
}

}  // namespace

int RunFxView(const std::vector<std::string>& args, std::ostream& errors) {
    Options options;
    if (!ParseOptions(args, options, errors)) return kFxViewUsageError;
    InitMathTables();
    SkeletalModels models;
    GlScope gl;
    if (!gl.Open(errors)) return kFxViewFailed;
    RenderDevice& device = gl.Device();
    try {
        LightManager lights;  // outlives the location: its effects take their lights out as they go
        lights.Reset();
        Location location;
        location.camera.eye = options.eye;
        EyeScope eye(options.eye);
        location.lightManager = &lights;
        // Generators place what they spawn in the current location.
        struct CurrentLocation {
            explicit CurrentLocation(Location* location) { gameSession.currentLocation = location; }
            ~CurrentLocation() { gameSession.currentLocation = nullptr; }
        } current(&location);
        EffectList& list = *location.effects;
        EffectInstance* instance = list.Add(effectLibrary.Instantiate(options.path.c_str()));
        if (!instance) {
            errors << "fxview: " << options.path << ": no effect file that loads\n";
            return kFxViewFailed;
        }
        instance->SetPosition(options.circle ? CirclePoint(0.0) : Vec3{0, 0, 0});
        instance->Start();
        for (int frame = 0; frame < options.frames; ++frame) {
            // Moved before the update, as a carrier moves its effects: a trail gets its points.
            if (options.circle && Holds(list, instance)) instance->SetPosition(CirclePoint((frame + 1) * kFrameTime));
            frameTime = kFrameTime;
            gameTime += kFrameTime;
            ++location.frameNumber;
            list.UpdateAll();
            device.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
            ApplyView(device, options.eye);
            DrawFloor(device, lights);
            DrawPasses(device, list);
        }
        if (!WritePicture(device, options.out)) {
            errors << "fxview: " << options.out << ": the picture could not be written\n";
            return kFxViewFailed;
        }
    } catch (const Exception& e) {
        errors << "fxview: " << e.text << "\n";
        return kFxViewFailed;
    }
    return 0;
}
