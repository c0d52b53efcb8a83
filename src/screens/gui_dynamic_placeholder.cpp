/*
 * Reads the item widget's keys, copies its settings and picks the colour drawn under its item. A
 * clone takes only settings, so it begins with no item and no place. On destruction the widget
 * takes its leave of both, through whichever of the two pointers is set.
 */
#include "screens/gui_dynamic_placeholder.h"

#include <strings.h>

#include <cmath>
#include <string_view>

#include "foundation/parcon.h"
#include "gui/gui_manager.h"
#include "gui/gui_place.h"
#include "items/item_placeholder.h"

GUIDynamic::~GUIDynamic() {
    if (item) item->DetachGuiObject(this);
    if (place) place->ForgetWidget(this);
}

bool GUIDynamic::LoadKeyword(ParconCursor& cursor) {
    const char* key = cursor.CurrentText();
    if (!key) return GUIObject::LoadKeyword(cursor);
    const std::string_view name(key);
    if (name == "mirror") {
        mirror = cursor.NextInt(true, 0) != 0 ? 1 : 0;
    } else if (name == "autoPlace") {
        autoPlace = ParsePlaceFlags(cursor.NextString(true, nullptr));
        // The first word has replaced the default 17; a second one is OR-ed in, so LEFT_TOP with
        // ROW gives 1 | 32 = 33.
        if (cursor.list->count > 2) autoPlace |= ParsePlaceFlags(cursor.NextString(false, nullptr));
    } else {
        // The button's and label's keys are not read by item widgets.
        return GUIObject::LoadKeyword(cursor);
    }
    return true;
}

std::unique_ptr<GUIObject> GUIDynamic::Clone() const {
    auto copy = std::make_unique<GUIDynamic>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIDynamic::CopyFrom(const GUIObject& source) {
    GUIButton::CopyFrom(source);
    // The bit guards the static_cast below: a source of another kind gives only its button part.
    if (!(source.kindBits & kGuiDynamicKind)) return;
    const auto& other = static_cast<const GUIDynamic&>(source);
    itemClass = other.itemClass;
    mirror = other.mirror;
    autoPlace = other.autoPlace;
}

uint32_t GUIDynamic::GetUnderColour() const {
    const uint32_t* colours = guiManager.colorsUnderDyn;
    const int32_t mode = guiManager.cursorMode;
    if (mode == 0 || !item) return colours[0];
    const FloatRange& wear = item->durability;
    // Wear of 50 out of 100 gives f = 0.425, so a channel of 200 in colours[3] and 0 in colours[0]
    // becomes about 115. As low is below high here, f does not pass 0.85 and some of colours[3]
    // remains. The top byte comes from colours[3] unblended.
    if ((mode & GUIManager::kCursorRepair) && wear.high != 0.0f && wear.low < wear.high) {
        const float f = std::fmin(std::fmax(wear.low / wear.high * 0.85f, 0.0f), 1.0f);
        uint32_t colour = colours[3] & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const float from = static_cast<float>((colours[3] >> shift) & 0xFF);
            const float to = static_cast<float>((colours[0] >> shift) & 0xFF);
            colour |= static_cast<uint32_t>(from + (to - from) * f) << shift;
        }
        return colour;
    }
    // Repair wins when both bits are set, so an unworn unidentified item then gets colours[0].
    if ((mode & GUIManager::kCursorIdentify) && !(mode & GUIManager::kCursorRepair) && item->unidentified)
        return colours[4];
    return colours[0];
}

uint32_t ParsePlaceFlags(const char* word) {
    if (!word) return 0;
    static const struct {
        const char* word;
        uint32_t bit;
    } kWords[] = {{"LEFT_TOP", 1}, {"RIGHT_TOP", 2}, {"LEFT_BOTTOM", 4}, {"RIGHT_BOTTOM", 8}, {"COLUMN", 16}, {"ROW", 32}};
    for (const auto& entry : kWords)
        if (strcasecmp(entry.word, word) == 0) return entry.bit;
    return 0;
}
