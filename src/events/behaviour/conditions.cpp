// The condition group: the tests that start a location's events. A fulfilled test names the object
// that triggered it as the event object, which the event's actions reach with the id -1.

#include <cstdint>
#include <string_view>
#include <vector>

#include "characters/actor/actor.h"
#include "events/behaviour/action_declarations.h"
#include "events/behaviour/behaviour_element.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/key_table.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace {

constexpr const char* kCylinderHeightLabel = "Cylinder height (0 = default <50>)";
// Objects whose state has none of these bits (dead, dying, carried and the like) are never near.
constexpr uint32_t kNearStateMask = 0xFEECFF3Fu;

// Half the height of the test cylinder; a height of 0 stands for the default 50.
float HalfCylinder(int32_t height) { return (height == 0 ? 50.0f : static_cast<float>(height)) * 0.5f; }

// The object stands in the vertical cylinder around the point; its own radius counts.
bool InCylinder(DynamicObject* object, const Vec3& point, int32_t radius, int32_t height) {
    return DynamicObjectManager::IsWithinRadius(object, point, static_cast<float>(radius), HalfCylinder(height), true);
}

int ActorNearPoint(ActionParamList* in, ActionParamList*, Location* location, EventPointList* points,
                   EventPointList* parentPoints, FlagSet*, BehaviourElement* element, int*) {
    Vec3 point;
    if (!location || !location->dynamicObjects) return 0;
    if (!ResolvePoint(point, GetParamPoint(in, 1), points, parentPoints, location)) return 0;
    // The raw id: -1 and -2 name no object here.
    DynamicObject* actor = location->dynamicObjects->FindById(GetParamObject(in, 0));
    if (!actor || actor->IsDead() || !InCylinder(actor, point, GetParamInt(in, 2), GetParamInt(in, 3))) return 0;
    element->eventObject = actor;
    return 1;
}

// Whether the hero carries an item of that name where the flags say to look.
bool HeroHasItem(Actor* hero, const char* item, bool inInventory, bool onActor) {
    if (!hero) return false;
    return (inInventory && hero->FindCarriedItemByName(item)) || (onActor && hero->FindEquippedItemByName(item));
}

int HeroNearPoint(ActionParamList* in, ActionParamList*, Location* location, EventPointList* points,
                  EventPointList* parentPoints, FlagSet*, BehaviourElement* element, int*) {
    Vec3 point;
    if (!location || !ResolvePoint(point, GetParamPoint(in, 0), points, parentPoints, location)) return 0;
    auto* hero = dynamic_cast<DynamicObject*>(location->hero);
    if (!hero || !InCylinder(hero, point, GetParamInt(in, 1), GetParamInt(in, 6))) return 0;
    const char* item = GetParamString(in, 2);
    if (item && *item) {
        const bool inInventory = GetParamInt(in, 3) != 0, onActor = GetParamInt(in, 4) != 0;
        const bool has = HeroHasItem(AsActor(hero), item, inInventory, onActor);
        const bool without = GetParamInt(in, 5) != 0;
        if (has == without) return 0;
    }
    element->eventObject = hero;
    return 1;
}

int ActorTypeNearPoint(ActionParamList* in, ActionParamList*, Location* location, EventPointList* points,
                       EventPointList* parentPoints, FlagSet*, BehaviourElement* element, int*) {
    Vec3 point;
    if (!location || !location->dynamicObjects) return 0;
    if (!ResolvePoint(point, GetParamPoint(in, 0), points, parentPoints, location)) return 0;
    DynamicObject* nearest = nullptr;
    location->dynamicObjects->FindInRadius(point, static_cast<float>(GetParamInt(in, 1)), HalfCylinder(GetParamInt(in, 3)),
                                           GetParamCharacter(in, 2), kNearStateMask, nullptr, nullptr, &nearest, true);
    if (!nearest) return 0;
    element->eventObject = nearest;
    return 1;
}

// Declared for the editor; nothing reports attacks to it, so its event never fires by itself.
int NeverHolds(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
               BehaviourElement*, int*) {
    return 0;
}

// Holds while the parent event's own condition does not; with "Loop" the runner checks the parent
// again, so the parent can fire once its condition turns.
int OnFalse(ActionParamList* in, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
            BehaviourElement* element, int* state) {
    BehaviourEvent* parent = element->parent;
    if (!parent || ActionRegistry::Invoke(parent, state) != 0) return 0;
    element->eventObject = parent->eventObject;
    if (GetParamInt(in, 0) != 0 && state) *state |= 1;
    return 1;
}

int OnLoad(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
           BehaviourElement*, int*) {
    return 1;
}

int WaitForGlobalFlag(ActionParamList* in, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
                      BehaviourElement*, int*) {
    const char* name = GetParamString(in, 0);
    return !name || globalFlags.Lookup(name, nullptr) != 0 ? 1 : 0;
}

int WaitForParentFlag(ActionParamList* in, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
                      BehaviourElement* element, int*) {
    const BehaviourEvent* parent = element->parent;
    if (!parent) return 0;
    const char* name = GetParamString(in, 0);
    if (!name) return 1;
    return parent->HasFlag(name) ? 1 : 0;
}

// "OnCall" has no callback: its event runs only when called.
const std::vector<ActionDeclaration>& ConditionDeclarations() {
    static const std::vector<ActionDeclaration> table = {
        {"ActorNearPoint",
         ActorNearPoint,
         {{kParamObject, "Actor Id"}, {kParamPoint, "Point Id"}, {kParamInt, "Radius"}, {kParamInt, kCylinderHeightLabel}}},
        {"HeroNearPoint",
         HeroNearPoint,
         {{kParamPoint, "Point Id"},
          {kParamInt, "Radius"},
          {kParamString, "...with item (name)"},
          {kParamBool, "Find item in Inventory"},
          {kParamBool, "Find item on Actor"},
          {kParamBool, "...without item"},
          {kParamInt, kCylinderHeightLabel}}},
        {"ActorTypeNearPoint",
         ActorTypeNearPoint,
         {{kParamPoint, "Point Id"},
          {kParamInt, "Radius"},
          {kParamCharacter, "Character of actor"},
          {kParamInt, kCylinderHeightLabel}}},
        {"OnAttackOnActor", NeverHolds, {{kParamObject, "Target Id"}, {kParamObject, "Aggressor Id (0=ANY, -1=HERO)"}}},
        {"_OnFalse", OnFalse, {{kParamBool, "Loop"}}},
        {"OnLoad", OnLoad, {}},
        {"WaitForGlobalFlag", WaitForGlobalFlag, {{kParamString, "Flag name"}}},
        {"WaitForParentFlag", WaitForParentFlag, {{kParamString, "Flag name"}}},
        {"OnCall", nullptr, {}},
    };
    return table;
}

}  // namespace

namespace {

// The conditions an event's "func" names.
const KeyTableRegistration kConditionsRegistered("event condition", "*.events", [] {
    std::vector<std::string_view> words;
    for (const ActionDeclaration& declaration : ConditionDeclarations()) words.push_back(declaration.name);
    return words;
}());

}  // namespace

void ActionRegistry::RegisterConditions() {
    actionRegistry.conditions = actionRegistry.BeginGroup();
    for (const ActionDeclaration& declaration : ConditionDeclarations()) RegisterDeclaration(actionRegistry, declaration);
}
