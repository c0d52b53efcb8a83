// Talking and trading: the approach to a partner, the talk window the spoken-to actor opens (its
// first talk dialogue, else its topic list) and the trade window.

#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "items/gui_shop.h"
#include "items/hero_equipment.h"
#include "level/dynamic_object_manager.h"
#include "screens/windows/views.h"
#include "world/location/location.h"

namespace {

constexpr float kTalkReach = 25.0f;
constexpr uint32_t kStateTalking = 0x800000u;
constexpr float kMoodBlend = 0.1f;

// The pair whose talk opens again when the text view closes. Kept by id: the game may end, or an
// event remove either actor, before the window closes.
struct TalkReopen {
    int32_t actorId = 0;
    int32_t partnerId = 0;
};

void ReopenTalk(void* object) {
    const auto* pair = static_cast<const TalkReopen*>(object);
    Location* location = gameSession.currentLocation;
    if (!pair || !location || !location->dynamicObjects) return;
    Actor* actor = AsActor(location->dynamicObjects->FindById(pair->actorId, 0));
    Actor* partner = AsActor(location->dynamicObjects->FindById(pair->partnerId, 0));
    if (actor && partner) actor->OpenTalk(partner);
}

}  // namespace

bool Actor::CanTalk(bool ignoreKind2) {
    return shop || !talkDialogues.empty() || (!ignoreKind2 && !availableDialogues.empty());
}

bool Actor::Accost(DynamicObject* object) {
    Actor* partner = AsActor(object);
    if (IsDead() || !partner || !partner->CanTalk(false)) return false;
    TurnToward(partner->position, 1.0f);
    if (DistanceTo(partner) <= kTalkReach) {
        TalkNow(partner);
        return true;
    }
    order = Order{};
    order.kind = kOrderTalk;
    order.targetId = partner->id;
    order.point = partner->position;
    if (partner->walker && partner->walker->triangle && WalkToObject(partner, 60)) {
        SetActionState(actionState | kActionApproaching);
        return true;
    }
    PlayIdle(0.2f, true);
    return false;
}

void Actor::TalkNow(DynamicObject* object) {
    PlayIdle(0.2f, true);
    if (Actor* partner = AsActor(object)) partner->OpenTalk(this);
}

bool Actor::OpenTalk(Actor* partner) {
    PlayIdle(0.2f, true);
    SplitDialogues();
    if (partner && (accostFlags & kAccostHealing)) partner->SetHitPoints(partner->maxHitPoints);
    if (!talkDialogues.empty()) {
        Dialogue* first = talkDialogues.front();
        first->SetToldBy(CopyRawName().c_str(), false);
        GUIWindow* view = guiManager.ShowTextView("dialog_view", first, false, true);
        if (!view) return true;
        if (partner) TurnToward(partner->position, 1.0f);
        SetActionState(kStateTalking);
        SetMoodFirst(true, kMoodBlend);
        if (partner) {
            partner->SetMoodFirst(true, kMoodBlend);
            // The one who spoke gets what the dialogue gives when the view closes.
            if (auto* dialView = dynamic_cast<GUIDialView*>(view)) dialView->giftReceiver = partner;
            view->SetOnClose(ReopenTalk, OwnedCloseObject(new TalkReopen{id, partner->id}));
        }
        return true;
    }
    const bool shown = guiManager.ShowDialogView("actor_list", this, partner, true) != nullptr;
    if (shown) {
        if (partner) TurnToward(partner->position, 1.0f);
        SetActionState(kStateTalking);
    }
    SetMoodFirst(shown, kMoodBlend);
    if (partner) partner->SetMoodFirst(shown, kMoodBlend);
    return shown;
}

void Actor::RestockShop() {
    if (shop) shop->Restock();
}

bool Actor::OpenTrade(Actor* partner) {
    if (!equipment || !partner || !partner->shop) return false;
    GUIShop* partnerShop = partner->shop;
    // The trade takes the middle of the screen: the free-standing windows give way.
    guiManager.HideWindowsAtEdge(0, true);
    partnerShop->ownerKeeps = true;
    guiManager.AddWindow(partnerShop, false);
    if (!partnerShop->visible && !guiManager.ShowWindow(partnerShop, true, 0, true)) return false;
    partnerShop->customer = this;
    equipment->ownerKeeps = true;
    guiManager.AddWindow(equipment, false);
    if (!equipment->visible) guiManager.ShowWindow(equipment, true, 0, true);
    equipment->tradeShop = partnerShop;
    equipment->AddNeighbour(partnerShop, true);
    return true;
}
