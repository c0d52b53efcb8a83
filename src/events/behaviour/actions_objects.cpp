// The actions on the things placed in a location: effects at points, sound objects, path control,
// animated and moving objects, active boxes, demons and other actors, dialogues, the map, the info
// window and carried items, and the two game-wide switches.

#include "events/behaviour/action_declarations.h"

namespace {

constexpr const char* kRunFxFilter = "Fx files|*.tube;*.rect;*.gen;*.part;*.bunch;*.fx;*.cont;*.light;*.flash;*.rgen;*.cont";
constexpr const char* kTrnFilter = "Trn files|*.trn";

}  // namespace

// Every action answers through the stand-in (finished at once) until Events 7 builds these.
const std::vector<ActionDeclaration>& ObjectActionDeclarations() {
    static const std::vector<ActionDeclaration> table = {
        {"RunFx",
         ActionStandIn,
         {{kParamPoint, "Point Id"},
          {kParamFloat, "time (0 = czas domy\xC5\x9Blny efektu)"},
          {kParamFileName, "File name", kRunFxFilter},
          {kParamString, "Object name"},
          {kParamFloat, "scale"}}},
        {"StopFx", ActionStandIn, {{kParamString, "Object name"}}},
        {"PlayStaticSound", ActionStandIn, {{kParamString, "Object name"}}},
        {"StopStaticSound", ActionStandIn, {{kParamString, "Object name"}}},
        {"PathControl", ActionStandIn, {{kParamString, "Control name"}, {kParamBool, "Lock"}}},
        {"PlayModelAnim",
         ActionStandIn,
         {{kParamString, "Object name"},
          {kParamString, "Anim name"},
          {kParamFloat, "Loop"},
          {kParamFloat, "Speed"},
          {kParamInt, "Event on START anim"},
          {kParamInt, "Event on END anim"}}},
        {"MoveTrnObject",
         ActionStandIn,
         {{kParamString, "Object name"},
          {kParamPoint, "Point Id"},
          {kParamFloat, "Speed"},
          {kParamInt, "Event on START move"},
          {kParamInt, "Event on STOP move"}}},
        {"SetEventBox",
         ActionStandIn,
         {{kParamString, "Box name"}, {kParamInt, "Event ID"}, {kParamString, "Destination (string)"}}},
        {"SetGateway",
         ActionStandIn,
         {{kParamString, "Gateway name"},
          {kParamFileName, "Trn name", kTrnFilter},
          {kParamString, "Destination point name"},
          {kParamBool, "Clear old game data"}}},
        {"SetPortal",
         ActionStandIn,
         {{kParamString, "Portal name"},
          {kParamFileName, "Trn name", kTrnFilter},
          {kParamString, "Destination point name"},
          {kParamBool, "Clear old game data"}}},
        {"SetPortalBlock", ActionStandIn, {{kParamBool, "Block"}}},
        {"GlobalAi", ActionStandIn, {{kParamBool, "On"}}},
        {"SetDialogToldBy", ActionStandIn, {{kParamInt, "Actor Id"}, {kParamString, "Dialog name"}}},
        {"DemonFree", ActionStandIn, {{kParamInt, "Demon Id (-1=from Event)"}}},
        {"SetHpLimit",
         ActionStandIn,
         {{kParamInt, "Actor Id (-1=from Event)"}, {kParamFloat, "Limit [0-1]"}, {kParamInt, "Event Id"}}},
        {"ClearHpLimit", ActionStandIn, {{kParamInt, "Actor Id (-1=from Event)"}}},
        {"ShowMap", ActionStandIn, {{kParamString, "Object name"}, {kParamFloat, "Radius"}}},
        {"ShowInfo", ActionStandIn, {{kParamString, "String name"}}},
        {"RemoveItem",
         ActionStandIn,
         {{kParamInt, "Object Id (-1=from Event, -2=HERO)"},
          {kParamString, "Item name"},
          {kParamBool, "From Inventory"},
          {kParamBool, "From Actor"}}},
    };
    return table;
}
