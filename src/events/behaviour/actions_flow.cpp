// The action group in the editor's list order, and the actions on behaviours, flags, events,
// sound and music, day time, texts, the camera, the course of the game and slide shows.

#include <cstring>

#include "events/behaviour/action_declarations.h"

namespace {

constexpr const char* kOwnerLabel = "Owner Id  (or -1=from_event; -2=hero; <-2 = GLOBAL)";

// The order of the group, which is the editor's list.
constexpr const char* kActionOrder[] = {
    "SetBehaviour",       "ClearBehaviour",   "PlaySound",         "StopSound",        "PlayMusic",
    "StopMusic",          "RunFx",            "StopFx",            "SetDayTime",       "ShowText",
    "WaitForText",        "PlayCamAnim",      "WaitForCamAnim",    "SetFlag",          "SetGlobalFlag",
    "WaitForFlag",        "SetTrn",           "AutoSave",          "EndGame",          "CallEvent",
    "PathControl",        "PlayModelAnim",    "MoveTrnObject",     "SetDamageField",   "StopDamageField",
    "SetHealingField",    "StopHealingField", "Explode",           "SetThunderGenerator",
    "StopThunderGenerator", "SetMissileGenerator", "StopMissileGenerator", "PlayStaticSound",
    "StopStaticSound",    "StopEventCall",    "SetEventBox",       "SetGateway",       "SetPortal",
    "SetPortalBlock",     "GlobalAi",         "SetDialogToldBy",   "DemonFree",        "SetHpLimit",
    "ClearHpLimit",       "ShowMap",          "ShowInfo",          "RemoveItem",       "SlideShow",
};

const ActionDeclaration* FindActionDeclaration(const char* name) {
    for (const auto* table : {&FlowActionDeclarations(), &ObjectActionDeclarations(), &FieldActionDeclarations()})
        for (const ActionDeclaration& declaration : *table)
            if (std::strcmp(declaration.name, name) == 0) return &declaration;
    return nullptr;
}

}  // namespace

// Every action answers through the stand-in (finished at once) until Events 3 builds these.
const std::vector<ActionDeclaration>& FlowActionDeclarations() {
    static const std::vector<ActionDeclaration> table = {
        {"SetBehaviour", ActionStandIn, {{kParamObject, kOwnerLabel}, {kParamBehaviour, "Behaviour"}}},
        {"ClearBehaviour", ActionStandIn, {{kParamObject, kOwnerLabel}}},
        {"PlaySound", ActionStandIn, {{kParamFileName, "Sound file name", "Wave files (*.wav)|*.wav"}}},
        {"StopSound", ActionStandIn, {}},
        {"PlayMusic", ActionStandIn, {{kParamFileName, "Music file name", "Ogg files (*.ogg)|*.ogg"}}},
        {"StopMusic", ActionStandIn, {}},
        {"SetDayTime", ActionStandIn, {{kParamString, "Day-time name"}, {kParamFloat, "Fade time"}}},
        {"ShowText", ActionStandIn, {{kParamString, "Text"}, {kParamInt, "Is local (from strings)"}}},
        {"WaitForText", ActionStandIn, {{kParamString, "Key text"}}},
        {"PlayCamAnim", ActionStandIn, {{kParamString, "Anim name"}, {kParamInt, "Loop (infinite = -1)"}}},
        {"WaitForCamAnim", ActionStandIn, {{kParamString, "Anim name"}}},
        {"SetFlag", ActionStandIn, {{kParamFlag, "Flag"}, {kParamBool, "Value"}}},
        {"SetGlobalFlag", ActionStandIn, {{kParamString, "Flag"}, {kParamBool, "Value"}}},
        {"WaitForFlag", ActionStandIn, {{kParamFlag, "Flag"}, {kParamBool, "Value"}}},
        {"SetTrn", ActionStandIn, {{kParamFileName, "Choose Terrain", "Trn files (*.trn)|*.trn"}}},
        {"AutoSave", ActionStandIn, {}},
        {"EndGame", ActionStandIn, {}},
        {"CallEvent", ActionStandIn, {{kParamInt, "Event ID"}}},
        {"StopEventCall", ActionStandIn, {{kParamInt, "Event id"}}},
        {"SlideShow", ActionStandIn, {{kParamFileName, "SlideShow file", "Text files|*.txt"}}},
    };
    return table;
}

void ActionRegistry::RegisterActions() {
    actionRegistry.actions = actionRegistry.BeginGroup();
    for (const char* name : kActionOrder)
        if (const ActionDeclaration* declaration = FindActionDeclaration(name))
            RegisterDeclaration(actionRegistry, *declaration);
}
