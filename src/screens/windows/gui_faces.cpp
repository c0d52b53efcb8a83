// The faces window: face buttons with talk markers and a hover highlight.
#include "screens/windows/gui_faces.h"

#include <limits>

#include "app/textures/texture_library.h"
#include "characters/actor/actor.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_button.h"
#include "gui/manager/gui_filter_state.h"
#include "level/dynamic_object_manager.h"
#include "platform/render/render_device.h"
#include "screens/windows/views.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the faces window.
constexpr auto kFacesKeys = MakeKeyTable("GUI GUIFaces", "gui/*",
    "trn",
    "face");
const KeyTableRegistration kFacesKeysRegistered(kFacesKeys);

}  // namespace

namespace {

// The kind bit of actors among the dynamic objects.
constexpr uint32_t kActorObjectKind = 16;

void SetBlend(uint32_t source, uint32_t destination) {
    if (!renderDevice) return;
    renderDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, source);
    renderDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, destination);
}

}  // namespace

bool GUIFaces::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (IsKey(key, kFacesKeys("trn"))) {
        const char* value = c.NextString(true, "");
        locationName = value ? value : "";
        return true;
    }
    if (IsKey(key, kFacesKeys("face"))) {
        faceButtons.push_back(LoadViewWidget<GUIButton>(*this, c));
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}

// The name is compared exactly, letter case included, and a current location without a name key
// counts as a mismatch. HandleInput and Render ask anew on each call.
bool GUIFaces::IsHidden() const {
    if (locationName.empty()) return false;
    const Location* location = gameSession.currentLocation;
    if (!location) return true;
    const char* current = location->GetNameKey();
    return !current || locationName != current;
}

// Reading stops at the first character that is no digit: "12b" gives 12, while "b12" and "-5" give
// 0. The sum is kept in 64 bits and checked after each digit, so it cannot overflow: "2147483648"
// returns 2147483647.
int32_t GUIFaces::FaceId(const std::string& name) {
    int64_t id = 0;
    for (const char ch : name) {
        if (ch < '0' || ch > '9') break;
        id = id * 10 + (ch - '0');
        if (id > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(id);
}

// The character is looked up anew on each call, so the window keeps no pointer to one that may go
// or stay behind in another location. A name without digits searches for id 0.
Actor* GUIFaces::FaceCharacter(const GUIObject* button) {
    const Location* location = gameSession.currentLocation;
    if (!button || button->name.empty() || !location || !location->dynamicObjects) return nullptr;
    return AsActor(location->dynamicObjects->FindById(FaceId(button->name), kActorObjectKind));
}

bool GUIFaces::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    if (IsHidden()) return false;
    return GUIWindow::HandleInput(mouseAllowed, keyboardAllowed);
}

void GUIFaces::Render() {
    if (IsHidden()) return;
    GUIWindow::Render();
    bool filterSet = false;
    // The window has already drawn its contents; this pass lays highlights and markers over them,
    // from the last loaded face to the first, so where they overlap the first loaded ends
    // uppermost.
    for (auto it = faceButtons.rbegin(); it != faceButtons.rend(); ++it) {
        GUIButton* button = *it;
        if (button->over) {
            // The destination factor of one adds the picture to what is already drawn, which
            // brightens the hovered face. Ordinary alpha blending is set again right after, or the
            // markers would be added in the same way.
            SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
            button->DrawImages(0.0f, 0.0f, 0.5f);
            SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        }
        Actor* character = FaceCharacter(button);
        GUIImage* mark = button->images.Find("!");
        const char* icon = character ? character->TalkMarker() : nullptr;
        const Texture* texture = icon ? textureLibrary2.Find(icon) : nullptr;
        if (!mark || !texture) continue;
        if (!filterSet) {
            ApplyGuiFilter(true);
            filterSet = true;
        }
        // The "!" picture only gives the marker's place; it stays invisible itself.
        mark->alpha = 255;
        mark->DrawWithTexture(texture, 0xFFFFFFFFu, nullptr);
        mark->alpha = 0;
    }
}

// When the face's character is gone, or the location has no hero, the click does nothing.
void GUIFaces::OnButtonClick(GUIButton* button) {
    const Location* location = gameSession.currentLocation;
    if (!location) return;
    Actor* hero = AsActor(location->hero);
    Actor* character = FaceCharacter(button);
    if (hero && character) hero->Accost(character);
}
