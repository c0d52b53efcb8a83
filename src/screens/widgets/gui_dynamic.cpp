// The item cell: its keys, copies, drawing, hit test and the colours that show the item's state.
#include "screens/widgets/gui_dynamic.h"

#include <strings.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_image.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "items/item.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a dynamic place and the words of its placing.
constexpr auto kDynamicKeys = MakeKeyTable("GUI DYNAMIC", "gui/*",
    "mirror",
    "autoPlace",
    "place",
    "LEFT_TOP",
    "RIGHT_TOP",
    "LEFT_BOTTOM",
    "RIGHT_BOTTOM",
    "COLUMN",
    "ROW");
const KeyTableRegistration kDynamicKeysRegistered(kDynamicKeys);

}  // namespace

// Item and place both hold plain pointers back to the cell. Each is told to drop its pointer here,
// or it would be left pointing at a deleted widget.
GUIDynamic::~GUIDynamic() {
    if (item) item->DetachGuiObject(this);
    if (place) place->ForgetWidget(this);
}

// --- Keys and copies ---

bool GUIDynamic::LoadKeyword(ParconCursor& cursor) {
    const char* key = cursor.CurrentText();
    if (!key) return GUIObject::LoadKeyword(cursor);
    const std::string_view name(key);
    if (name == kDynamicKeys("mirror")) {
        mirror = cursor.NextInt(true, 0) != 0 ? 1 : 0;
    } else if (name == kDynamicKeys("autoPlace")) {
        // The words replace the default 17 as a whole rather than adding to it: "RIGHT_TOP ROW"
        // gives 2 | 32 = 34, and "RIGHT_TOP" alone gives 2 with neither COLUMN nor ROW set.
        autoPlace = ParsePlaceFlags(cursor.NextString(true, nullptr));
        if (cursor.IsNextString()) autoPlace |= ParsePlaceFlags(cursor.NextString(true, nullptr));
    } else if (name == kDynamicKeys("place")) {
        LoadPlace(cursor);
    } else {
        // The button's and label's keys are not read by item cells.
        return GUIObject::LoadKeyword(cursor);
    }
    return true;
}

// Acts as soon as the key is read, so the copies get the settings the cell has at that moment;
// "mirror" and "autoPlace" reach them only when they stand before "place" in the definition.
void GUIDynamic::LoadPlace(ParconCursor& cursor) {
    const std::string placeName = cursor.NextString(true, "");
    const int32_t count = cursor.IsNextString() ? cursor.NextInt(true, 1) : 1;
    GUIWindow* window = ownerWindow;
    if (!window) return;
    if (renderDevice) {
        // Window, cell and target place are all brought to the current screen size before the cell
        // is placed, so that their pixel rectangles agree.
        const int32_t w = renderDevice->width, h = renderDevice->height;
        window->SetScreenSize(w, h, false);
        SetScreenSize(w, h, window->referenceWidth, window->referenceHeight);
    }
    auto* target = dynamic_cast<GUIPlace*>(window->FindWidget(placeName.c_str(), kGuiPlaceKind));
    if (!target) return;
    if (renderDevice && target->ownerWindow) {
        const int32_t w = renderDevice->width, h = renderDevice->height;
        target->ownerWindow->SetScreenSize(w, h, false);
        target->SetScreenSize(w, h, target->ownerWindow->referenceWidth, target->ownerWindow->referenceHeight);
    }
    target->PlaceItem(this, nullptr, true);
    // The cell itself is the first of count, so a count of 3 makes two copies and a count of 1 or
    // less makes none. CopyFrom puts each copy into the place this cell has joined.
    for (int32_t i = 1; i < count; ++i) {
        auto copy = std::make_unique<GUIDynamic>();
        copy->CopyFrom(*this);
        // The place's window owns a copy it took; one that found no room goes.
        if (!copy->ownerWindow) break;
        copy.release();
    }
}

std::unique_ptr<GUIObject> GUIDynamic::Clone() const {
    // A plain button carrying the cell's kind bit would be taken for a cell; the clone stays out of
    // any place, as the window that clones it owns it.
    auto copy = std::make_unique<GUIDynamic>();
    // The button's CopyFrom is named outright because the cell's own would also join the source's
    // place. The item pointer is not copied, so the clone is a cell without an item.
    copy->GUIButton::CopyFrom(*this);
    copy->CopySettings(*this);
    return copy;
}

void GUIDynamic::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUIButton::CopyFrom(source);
    if (!(source.kindBits & kGuiDynamicKind)) return;
    const auto* other = dynamic_cast<const GUIDynamic*>(&source);
    if (!other) return;
    CopySettings(*other);
    // A cell that already lies in a place stays there; only a free one joins the source's place,
    // where PlaceItem looks for room.
    if (!place && other->place) other->place->PlaceItem(this, nullptr, true);
}

void GUIDynamic::CopySettings(const GUIDynamic& other) {
    itemClass = other.itemClass;
    mirror = other.mirror;
    autoPlace = other.autoPlace;
}

// --- Item state ---

bool GUIDynamic::IsUsable() const {
    if (!item) return true;
    return item->CanBeUsedBy(gameSession.GetHero());
}

uint32_t GUIDynamic::GetUnderColour() const {
    const uint32_t* colours = guiManager.colorsUnderDyn;
    const int32_t mode = guiManager.cursorMode;
    if (mode == 0 || !item) return colours[0];
    const FloatRange& wear = item->durability;
    // An item at full durability skips the blend and gets colours[0] below. The test on high also
    // keeps the division from dividing by zero.
    if ((mode & GUIManager::kCursorRepair) && wear.high != 0.0f && wear.low < wear.high) {
        // From the broken colour c3 towards c0 as the item nears its full durability.
        const float f = std::fmin(std::fmax(wear.low / wear.high * 0.85f, 0.0f), 1.0f);
        // Alpha is taken from colours[3]; only the three lower bytes are blended. At durability 50
        // of 100, f is 0.425, so a byte going from 200 to 0 becomes 200 - 85 = 115. The factor
        // 0.85 keeps a worn item visibly apart from a whole one, even at 99 of 100.
        uint32_t colour = colours[3] & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const float from = static_cast<float>((colours[3] >> shift) & 0xFF);
            const float to = static_cast<float>((colours[0] >> shift) & 0xFF);
            colour |= static_cast<uint32_t>(from + (to - from) * f) << shift;
        }
        return colour;
    }
    // Repair wins when both mode bits are set, so an unidentified item is marked only in identify
    // mode alone.
    if ((mode & GUIManager::kCursorIdentify) && !(mode & GUIManager::kCursorRepair) && item->unidentified)
        return colours[4];
    return colours[0];
}

// --- Drawing and the mouse ---

bool GUIDynamic::MirrorOffset(float& dx, float& dy) const {
    if (!mirror || !place || !place->mirrorPartner) return false;
    dx = place->mirrorPartner->screenX - place->screenX;
    dy = place->mirrorPartner->screenY - place->screenY;
    return true;
}

void GUIDynamic::Render() {
    const bool usable = IsUsable();
    // The pictures are tinted only when the answer changes. usableShown starts as true, so a
    // usable cell keeps the colours of its pictures until its item first becomes unusable.
    if (usable != usableShown) {
        usableShown = usable;
        SetImageColour(usable ? kUsableColour : kUnusableColour);
    }
    DrawImages(0.0f, 0.0f, 1.0f);
    float dx = 0.0f, dy = 0.0f;
    if (MirrorOffset(dx, dy)) DrawImages(dx, dy, kMirrorAlpha);
    if (!item || !item->reserved || !ownerWindow) return;
    GUIImage* reserve = ownerWindow->images.FindOrReport("reserve", ownerWindow->name);
    if (!reserve) return;
    // The "reserve" picture belongs to the window and is shared by its cells. It is made opaque
    // for this one draw and left at alpha 0 afterwards, so it does not stay visible elsewhere.
    reserve->alpha = 255;
    // Centred across the cell and aligned with its top: a cell at x 100, 60 wide, puts a picture
    // 20 wide at 100 + 40 / 2 = 120.
    reserve->DrawAt(screenX + (screenWidth - reserve->screenWidth) / 2.0f, screenY,
                    static_cast<int32_t>(reserve->screenWidth), static_cast<int32_t>(reserve->screenHeight), 1.0f,
                    false, 0);
    reserve->alpha = 0;
}

bool GUIDynamic::HitTest() {
    if (GUIObject::HitTest()) return true;
    float dx = 0.0f, dy = 0.0f;
    if (!MirrorOffset(dx, dy)) return false;
    // The mouse is moved back by the offset instead of moving the rectangle: with a mirror place
    // 300 pixels to the right, a mouse at x 450 is tested as 150. All four edges count as inside.
    const int32_t mx = guiManager.mouseX - static_cast<int32_t>(dx);
    const int32_t my = guiManager.mouseY - static_cast<int32_t>(dy);
    return mx >= left && mx <= right && my >= top && my <= bottom;
}

void GUIDynamic::OnOver() {
    guiManager.hoveredWidgets.Append(this);
    GUIObject::OnOver();
}

uint32_t ParsePlaceFlags(const char* word) {
    if (!word) return 0;
    static const struct {
        const char* word;
        uint32_t bit;
    } kWords[] = {{kDynamicKeys("LEFT_TOP"), kPlaceLeftTop},       {kDynamicKeys("RIGHT_TOP"), kPlaceRightTop},
                  {kDynamicKeys("LEFT_BOTTOM"), kPlaceLeftBottom}, {kDynamicKeys("RIGHT_BOTTOM"), kPlaceRightBottom},
                  {kDynamicKeys("COLUMN"), kPlaceColumn},          {kDynamicKeys("ROW"), kPlaceRow}};
    for (const auto& entry : kWords)
        if (strcasecmp(entry.word, word) == 0) return entry.bit;
    return 0;
}
