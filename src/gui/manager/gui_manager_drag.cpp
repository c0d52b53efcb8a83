// The drag and cursor-mode step of the input pass: after the windows had their input, a cursor mode
// acts on the hovered items; otherwise held widgets follow the pointer and are put down on a place
// or dropped into the world, a click picks an item up, and a right click that nothing took casts the
// hero's spell. A held item goes down only on a click: letting go of a press puts nothing down.
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "gui/places/gui_place.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "magic/spells/spell.h"
#include "screens/widgets/gui_dynamic.h"
#include "world/location/location.h"

namespace {

bool LeftClick() { return mouse.WasPressed(MouseLeft) || mouse.WasDoubleClicked(MouseLeft); }
bool RightClick() { return mouse.WasPressed(MouseRight) || mouse.WasDoubleClicked(MouseRight); }

}  // namespace

void GUIManager::HandleDrag() {
    GUIWidgetList& held = dragWindow.dynamicWidgets;
    bool acted = false;

    if (cursorMode != 0) {
        acted = true;
        const char* picture = nullptr;
        if (cursorMode & kCursorRepair) {
            picture = "repair";
        } else if (cursorMode & kCursorIdentify) {
            picture = "identify";
        } else if (cursorMode & kCursorReserve) {
            picture = "reserve";
        } else if (cursorMode & kCursorDrag) {
            picture = "drag";
        }
        if (picture) SetCursor(picture, 255);
        if ((cursorMode & kCursorItemModes) && held.widgets.count == 0) {
            if (hoveredWidgets.count > 0) {
                OfferItemAction();
                if (LeftClick() || RightClick()) ApplyCursorMode(RightClick());
            } else if (LeftClick() || RightClick()) {
                SetCursorMode(kCursorAllModes, false, true);
            }
        }
    } else {
        dragWindow.HandleInput(false, false);
        acted = held.widgets.count > 0;
        if (!DropIntoWorld()) {
            for (GUIObject* widget : std::vector<WeakRef<GUIObject>>(held.widgets.begin(), held.widgets.end())) {
                if (!widget) continue;
                mouseFree = false;
                widget->MoveTo(static_cast<float>(mouseX) - widget->screenWidth / 2,
                               static_cast<float>(mouseY) + widget->screenHeight / 2);
            }
        }
        DropOnTargets();
        if (held.widgets.count == 0 && hoveredWidgets.count > 0) {
            OfferItemAction();
            if (LeftClick() || RightClick()) {
                const bool right = RightClick();
                const std::vector<WeakRef<GUIObject>> hovered(hoveredWidgets.begin(), hoveredWidgets.end());
                for (GUIObject* widget : hovered) {
                    if (!widget || !hoveredWidgets.Contains(widget) || !widget->ownerWindow) continue;
                    if (widget->ownerWindow->PickUp(widget, right)) {
                        acted = true;
                        break;
                    }
                }
                mouse.Reset();
            }
        }
        if (!mouseFree && !acted && RightClick()) CastHeroSpell();
    }
    cursorMode &= ~kCursorDrag;
}

void GUIManager::OfferItemAction() {
    const bool alt = keyboard.IsDown(KeyAlt);
    const std::vector<WeakRef<GUIObject>> hovered(hoveredWidgets.begin(), hoveredWidgets.end());
    for (auto it = hovered.rbegin(); it != hovered.rend(); ++it) {
        GUIObject* widget = *it;
        // A handler may have taken a widget away, or deleted it.
        if (!widget || !hoveredWidgets.Contains(widget) || !widget->ownerWindow) continue;
        if (widget->ownerWindow->OnItemAction(widget, alt)) break;
    }
}

void GUIManager::ApplyCursorMode(bool rightClick) {
    const int32_t mode = cursorMode;
    const bool option = (mode & kCursorOption) != 0;
    const std::vector<WeakRef<GUIObject>> hovered(hoveredWidgets.begin(), hoveredWidgets.end());
    for (GUIObject* widget : hovered) {
        if (!widget || !hoveredWidgets.Contains(widget) || !widget->ownerWindow || !ItemOfCell(widget)) continue;
        GUIWindow* window = widget->ownerWindow;
        bool done = false;
        if (mode & kCursorRepair) {
            done = window->RepairItem(widget, rightClick, option);
        } else if (mode & kCursorIdentify) {
            done = window->IdentifyItem(widget, rightClick, option);
        } else {
            done = window->ReserveItem(widget, rightClick, option);
        }
        if (done) break;
    }
}

bool GUIManager::DropIntoWorld() {
    Location* location = gameSession.currentLocation;
    if (!location) return false;
    if (!((mouseFree && LeftClick()) || keyboard.WasPressed(KeyEscape))) return false;
    bool dropped = false;
    const std::vector<WeakRef<GUIObject>> carried(dragWindow.dynamicWidgets.widgets.begin(),
                                                  dragWindow.dynamicWidgets.widgets.end());
    for (GUIObject* widget : carried) {
        if (!widget || !dragWindow.dynamicWidgets.widgets.Contains(widget)) continue;
        Item* item = ItemOfCell(widget);
        if (!item) continue;
        // Nowhere to stand: the item stays in the hand.
        const NavigationMap* map = location->navigationMap;
        if (!map || !map->walkablePick.reference) continue;
        widget->MoveToWindow(&holderWindow);
        const Vec3 dropPoint = gameSession.GetNavigationPoint();
        DynamicObject* container =
            location->dynamicObjects ? location->dynamicObjects->FindById(item->containerId, DynamicObject::kKindActor)
                                     : nullptr;
        if (container) {
            // Out of the chest it came from, towards where the player pointed.
            item->DropToGround(container->position, 50.0f, &dropPoint, 110);
        } else {
            item->DropToGround(dropPoint, 50.0f, nullptr, 110);
        }
        dropped = true;
        mouse.Reset();
        // Escape has done its work: no window closes on it later in the frame.
        keyboard.ReleaseKey(KeyEscape);
    }
    return dropped;
}

void GUIManager::DropOnTargets() {
    const std::vector<WeakRef<GUIObject>> targets(dropTargets.begin(), dropTargets.end());
    for (const WeakRef<GUIObject>& place : targets) {
        const std::vector<WeakRef<GUIObject>> carried(dragWindow.dynamicWidgets.widgets.begin(),
                                                      dragWindow.dynamicWidgets.widgets.end());
        for (GUIObject* widget : carried) {
            GUIObject* target = place;
            if (!target || !dropTargets.Contains(target) || !target->ownerWindow) break;
            if (!widget || !dragWindow.dynamicWidgets.widgets.Contains(widget)) continue;
            // A widget picked up in this tick is not put down by the same click.
            if (widget->insertTick == tickCount || !(widget->kindBits & kGuiDynamicKind)) continue;
            auto* heldWidget = static_cast<GUIDynamic*>(widget);
            GUIWindow* window = target->ownerWindow;
            DynArray<GUIPlaceCell*> cells;
            GUIDynamic* under = nullptr;
            GUIPlaceArea area;
            const int32_t verdict = window->TestDrop(target, heldWidget, &cells, &under, &area);
            if (!LeftClick() || (verdict != 0 && verdict != 1)) continue;
            // The item lying there swaps into the hand.
            if (under && (target->kindBits & kGuiPlaceKind))
                static_cast<GUIPlace*>(target)->RemoveItem(under, heldWidget->ownerWindow);
            window->DropItem(target, heldWidget, &area);
            mouse.Reset();
        }
    }
}

void GUIManager::CastHeroSpell() {
    Location* location = gameSession.GetLocation();
    if (!location || !location->entered || !location->viewActive) return;
    Actor* hero = AsActor(location->hero);
    if (!hero || !hero->activeSpell) return;
    hero->activeSpell->Cast(hero, nullptr, nullptr, nullptr, nullptr, 0);
}
