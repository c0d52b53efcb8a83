// The information lines of the object the editor points out with Ctrl: what the object tells of
// itself, drawn beside the pointer in the GUI font at its own size.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/draw/render_state_string.h"
#include "app/draw/text_draw.h"
#include "foundation/system/mouse.h"
#include "models/mesh/sub_mesh.h"
#include "models/placed/animated_model.h"
#include "models/placed/placed_model.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

constexpr int kMaxLines = 32;  // an effect emitter has a line per effect: a screenful at most
// The cursor's picture hangs 32 pixels right of and below the pointer on the 1024 x 768 screen the
// GUI and its font are designed for (the font scales it to this screen): the lines start right of it.
constexpr float kCursorWidth = 32.0f;
constexpr float kLineGap = 2.0f;
constexpr uint32_t kLineColour = 0xFFFFFFFFu;

// The object's resource name, then its lines up to the first it does not have, empty ones left out.
// A placed model describes the piece the pointer picked (hoveredPart is its place in the drawn chain
// plus one).
std::vector<std::string> InformationLines(GameObject& object, int32_t hoveredPart) {
    std::vector<std::string> lines;
    if (const char* resource = object.GetResourceName()) lines.emplace_back(resource);
    auto* model = dynamic_cast<PlacedModel*>(&object);
    const SubMesh* picked = nullptr;
    if (model && hoveredPart > 0 && model->instance && model->instance->First())
        picked = model->instance->First()->GetAt(hoveredPart - 1);
    char buffer[GameObject::kDebugTextSize];
    for (int line = 0; line < kMaxLines; ++line) {
        const char* text = model ? model->DebugText(line, buffer, picked) : object.DebugText(line, buffer, nullptr);
        if (!text) break;
        if (*text) lines.emplace_back(text);
    }
    return lines;
}

}  // namespace

void Location::DrawHoveredObjectLines(Font* font) {
    GameObject* object = EditorHovered();
    if (!object || !font || !renderDevice) return;
    const std::vector<std::string> lines = InformationLines(*object, hoveredPart);
    if (lines.empty()) return;
    const float screenWidth = static_cast<float>(renderDevice->width);
    const float screenHeight = static_cast<float>(renderDevice->height);
    const float height = font->GetHeight(), pitch = height + kLineGap;
    float width = 0.0f;
    for (const std::string& line : lines) width = std::max(width, font->GetTextWidth(0.0f, "%s", line.c_str()));
    // Beside the pointer, moved back onto the screen near its right and bottom edges.
    float left = static_cast<float>(mouse.x) + font->ScaleX(kCursorWidth);
    float top = static_cast<float>(mouse.y);
    left = std::floor(std::max(0.0f, std::min(left, screenWidth - width)));
    top = std::floor(std::max(0.0f, std::min(top, screenHeight - pitch * static_cast<float>(lines.size()))));
    // Texel for pixel, as the GUI draws its texts: unfiltered. The 2D pass counts y upwards from the
    // bottom row.
    ApplyRenderStateString("tf0");
    for (const std::string& line : lines) {
        DrawTextLine(font, left, screenHeight - top - height, 0.0f, 1.0f, 1.0f, 0.0f, kLineColour, line.c_str());
        top += pitch;
    }
    ApplyRenderStateString("tf1");
}
