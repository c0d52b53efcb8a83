// The HUD's attribute, map zoom and default-keys buttons.
#include "screens/hud/gui_hud_buttons.h"

#include <cstring>

#include "app/shell/key_bindings.h"
#include "characters/actor/actor.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "screens/widgets/gui_map.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the points and map zoom buttons, and the zoom's words.
constexpr auto kHudButtonKeys = MakeKeyTable("BUTTON_GAME keys", "gui/*",
    "valType",
    "zoom",
    "IN",
    "OUT");
const KeyTableRegistration kHudButtonKeysRegistered(kHudButtonKeys);

}  // namespace

namespace {

constexpr uint32_t kYesNo = 6;
constexpr const char* kMapName = "map";

int32_t AttributeFromFirstLetter(const char* name) {
    // Only the first letter counts, and its case matters: "Dexterity" gives 1, while "dexterity"
    // falls to the default 0. A null or empty name also gives 0.
    switch (name ? name[0] : 0) {
        case 'D': return 1;
        case 'K': return 2;
        case 'E':
        case 'V': return 3;
        default: return 0;
    }
}

// Has the parameters MessageBox expects of its callback; neither is needed, because the key
// bindings are global.
void LoadDefaultsOnYes(GUIButton* /*button*/, void* /*data*/) { GUIDefaultKeysButton::RestoreDefaults(); }

}  // namespace

// --- Attribute points ---

bool GUIAddPointButton::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kHudButtonKeys("valType")) != 0) return GUIHudButton::LoadKeyword(c);
    attribute = AttributeFromFirstLetter(c.NextString(true, ""));
    // The helper index is optional. Without it helper keeps its initial -1, which HudTarget takes
    // as the hero.
    if (c.IsNextString()) helper = c.NextInt(true, -1);
    return true;
}

void GUIAddPointButton::Render() {
    const Actor* target = HudTarget(helper);
    const bool hasPoints = target && target->freePoints != 0;
    // Compares with the current state first, so SetEnabled runs only in the frame where points
    // appear or run out, not in each frame.
    if (hasPoints != enabled) SetEnabled(hasPoints, true);
    GUILabel::Render();
}

void GUIAddPointButton::Spend() {
    Actor* hero = HudHero();
    Actor* target = HudTarget(helper);
    // The hero must be alive even when the points belong to a helper. The points are tested again
    // here, since this method does not rely on the enabled state that Render set.
    if (hero && !hero->IsDead() && target && target->freePoints != 0) target->SpendAttributePoint(attribute);
}

void GUIAddPointButton::OnDown() {
    Spend();
    GUIHudButton::OnDown();
}

void GUIAddPointButton::OnShortcutKey() {
    Spend();
    GUIHudButton::OnShortcutKey();
}

// --- Map zoom ---

bool GUIZoomMapButton::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kHudButtonKeys("zoom")) != 0) return GUIHudButton::LoadKeyword(c);
    const char* word = c.NextString(true, "");
    // A word other than "IN" or "OUT" leaves direction as it was, initially zooming in, and the
    // keyword still counts as read.
    if (std::strcmp(word, kHudButtonKeys("IN")) == 0) {
        direction = kZoomIn;
    } else if (std::strcmp(word, kHudButtonKeys("OUT")) == 0) {
        direction = kZoomOut;
    }
    return true;
}

GUIMap* GUIZoomMapButton::FindMap() {
    GUIWindow* window = guiManager.FindWindow(kMapName, false);
    // The dynamic_cast turns both a missing widget and one of another class into null, so callers
    // have a single case to test.
    return window ? dynamic_cast<GUIMap*>(window->FindWidget(kMapName, kGuiMapKind)) : nullptr;
}

void GUIZoomMapButton::UpdateBinding() {
    // Visibility is reset first, because the last line can clear it and a button hidden once could
    // otherwise stay hidden. After the bindings have decided, SupportsZoom can only take
    // visibility away, never give it back.
    visible = true;
    GUIHudButton::UpdateBinding();
    if (visible) visible = GUIMap::SupportsZoom();
}

void GUIZoomMapButton::Render() {
    if (const GUIMap* map = FindMap()) {
        // A direction other than the two constants counts as unable to zoom. When no map is found,
        // this block is skipped and the enabled state stays as it was.
        const bool can = direction == kZoomIn ? map->CanZoomIn() : direction == kZoomOut ? map->CanZoomOut() : false;
        if (can != enabled) SetEnabled(can, true);
    }
    GUILabel::Render();
}

void GUIZoomMapButton::Zoom() {
    GUIMap* map = FindMap();
    if (!map) return;
    if (direction == kZoomIn) map->ZoomIn();
    if (direction == kZoomOut) map->ZoomOut();
}

void GUIZoomMapButton::OnDown() {
    Zoom();
    GUIHudButton::OnDown();
}

void GUIZoomMapButton::OnShortcutKey() {
    Zoom();
    GUIHudButton::OnShortcutKey();
}

// --- Default keys ---

void GUIDefaultKeysButton::RestoreDefaults() { keyBindings.LoadDefaults(); }

namespace {
void AskOrRestore() {
    const char* warning = localStrings.Get("msg.defKeysWarning");
    // An empty text is treated like a missing one, so the player never gets a blank question box.
    if (warning && *warning) {
        // Nothing is restored by this call itself; the defaults are loaded only if the box runs
        // the callback.
        guiManager.MessageBox(warning, kYesNo, nullptr, LoadDefaultsOnYes);
    } else {
        GUIDefaultKeysButton::RestoreDefaults();
    }
}
}  // namespace

void GUIDefaultKeysButton::OnClick() {
    AskOrRestore();
    GUIHudButton::OnClick();
}

void GUIDefaultKeysButton::OnShortcutKey() {
    AskOrRestore();
    GUIHudButton::OnShortcutKey();
}
