// The compass: its needle and the map window it opens and closes.
#include "screens/widgets/gui_compas.h"

#include <cstring>

#include "app/camera/camera.h"
#include "foundation/formats/parcon.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the compass.
constexpr auto kCompasKeys = MakeKeyTable("GUI COMPAS", "gui/*",
    "imgOn",
    "imgOff");
const KeyTableRegistration kCompasKeysRegistered(kCompasKeys);

}  // namespace

namespace {
constexpr float kCompasDegreesPerRadian = 57.29578f;
}  // namespace

bool GUICompas::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kCompasKeys("imgOn")) == 0) {
        imgOn = images.AddImage(c, ownerWindow);
    } else if (std::strcmp(key, kCompasKeys("imgOff")) == 0) {
        imgOff = images.AddImage(c, ownerWindow);
    } else {
        return GUIButton::LoadKeyword(c);
    }
    return true;
}

std::unique_ptr<GUIObject> GUICompas::Clone() const {
    auto copy = std::make_unique<GUICompas>();
    copy->CopyFrom(*this);
    return copy;
}

void GUICompas::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUIButton::CopyFrom(source);
    // Both pointers aim into the source's own picture list, so a copy starts without them. Render
    // draws nothing for it until a definition read into the copy fills them.
    imgOn = imgOff = nullptr;
}

void GUICompas::Render() {
    Location* location = gameSession.currentLocation;
    if (!location) return;
    GUIWindow* map = guiManager.FindWindow(kMapWindow, false);
    // A map window that is not found counts as hidden and gives imgOff.
    GUIImage* needle = map && map->visible ? imgOn : imgOff;
    if (!needle) return;
    // northAngle is in degrees and yaw in radians, so yaw is converted first: northAngle 90 and
    // yaw 1.5708 give 90 - 90 = 0. The angle is set anew on each draw, as the camera may have
    // turned since.
    needle->angle = location->northAngle - location->camera.yaw * kCompasDegreesPerRadian;
    needle->Draw(0, 0, 1.0f);
}

void GUICompas::OnDown() {
    ToggleMap();
    GUIButton::OnDown();
}

void GUICompas::OnShortcutKey() {
    ToggleMap();
    GUIButton::OnShortcutKey();
}

void GUICompas::ToggleMap() {
    GUIWindow* map = guiManager.FindWindow(kMapWindow, false);
    if (!map) return;
    const Location* location = gameSession.currentLocation;
    // Only opening has a condition. A map that shows can be closed even without a location or a
    // map picture, so it cannot get stuck open.
    if (!map->visible && (!location || !location->fogMapTexture)) return;
    guiManager.ShowWindow(map, !map->visible, 0, true);
}
