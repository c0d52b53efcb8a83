#include "gui/windows/gui_window_factory.h"
#include "items/gui_shop.h"
#include "items/item.h"
#include "items/magic_item.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"

// One explicit call at start-up: registrations made by static initialisers could be dropped by the
// linker from the static library.
void RegisterItemKinds() {
    DynamicObjectManager::RegisterKind("ITEM", []() -> DynamicObject* { return new Item; });
    DynamicObjectManager::RegisterKind("WEAPON", []() -> DynamicObject* { return new Weapon; });
    DynamicObjectManager::RegisterKind("MAGICITEM", []() -> DynamicObject* { return new MagicItem; });
    SetGuiWindowMaker("GUIShop", []() -> std::unique_ptr<GUIWindow> { return std::make_unique<GUIShop>(); });
}
