// The condition group: the tests that start a location's events.

#include "events/behaviour/action_declarations.h"

namespace {

constexpr const char* kCylinderHeightLabel = "Cylinder height (0 = default <50>)";

// Stand-in until Events 3: every condition but "OnCall" never holds, so no event fires by itself.
// "OnCall" has no callback: its event runs only when called.
const std::vector<ActionDeclaration>& ConditionDeclarations() {
    static const std::vector<ActionDeclaration> table = {
        {"ActorNearPoint",
         ConditionStandIn,
         {{kParamObject, "Actor Id"}, {kParamPoint, "Point Id"}, {kParamInt, "Radius"}, {kParamInt, kCylinderHeightLabel}}},
        {"HeroNearPoint",
         ConditionStandIn,
         {{kParamPoint, "Point Id"},
          {kParamInt, "Radius"},
          {kParamString, "...with item (name)"},
          {kParamBool, "Find item in Inventory"},
          {kParamBool, "Find item on Actor"},
          {kParamBool, "...without item"},
          {kParamInt, kCylinderHeightLabel}}},
        {"ActorTypeNearPoint",
         ConditionStandIn,
         {{kParamPoint, "Point Id"},
          {kParamInt, "Radius"},
          {kParamCharacter, "Character of actor"},
          {kParamInt, kCylinderHeightLabel}}},
        {"OnAttackOnActor",
         ConditionStandIn,
         {{kParamObject, "Target Id"}, {kParamObject, "Aggressor Id (0=ANY, -1=HERO)"}}},
        {"_OnFalse", ConditionStandIn, {{kParamBool, "Loop"}}},
        {"OnLoad", ConditionStandIn, {}},
        {"WaitForGlobalFlag", ConditionStandIn, {{kParamString, "Flag name"}}},
        {"WaitForParentFlag", ConditionStandIn, {{kParamString, "Flag name"}}},
        {"OnCall", nullptr, {}},
    };
    return table;
}

}  // namespace

void ActionRegistry::RegisterConditions() {
    actionRegistry.conditions = actionRegistry.BeginGroup();
    for (const ActionDeclaration& declaration : ConditionDeclarations()) RegisterDeclaration(actionRegistry, declaration);
}
