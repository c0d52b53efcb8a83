// The actions that make a location dangerous or healing: damage and healing fields, explosions,
// thunder and missile generators, and the actions that stop them by name.

#include "events/behaviour/action_declarations.h"

namespace {

constexpr const char* kFieldFxFilter = "Fx files|*.tube;*.rect;*.gen;*.part;*.bunch;*.fx;*.cont";
constexpr const char* kTargetIdLabel = "target Id (-1=from Event,-2=HERO,-3=by Type)";

// The sixteen parameters of a damage field; a healing field names its strength "hp(%)", takes no
// ".rgen" effect and adds a seventeenth, "belief(%)".
std::vector<ParamDeclaration> FieldParams(bool healing) {
    std::vector<ParamDeclaration> params = {
        {kParamPoint, "Point1 Id"},
        {kParamPoint, "Point2 Id"},
        {kParamFloat, "radius"},
        {kParamFloat, "life (-1 = immortal)"},
        {kParamFloat, healing ? "hp(%)" : "damage(%)"},
        {kParamFileName, "File name",
         healing ? kFieldFxFilter : "Fx files|*.tube;*.rect;*.gen;*.part;*.bunch;*.fx;*.cont;*.rgen"},
        {kParamFloat, "Fx Dist"},
        {kParamString, "Object name"},
        {kParamInt, "Type (0=ALL, 1=ENEMY,2=GOOD)"},
        {kParamFloat, "Noise"},
        {kParamFloat, "Fx scale"},
        {kParamBool, "Streight"},
        {kParamFileName, "Sound file name", "Wave files (*.wav)|*.wav"},
        {kParamFloat, "volume"},
        {kParamFloat, "reach"},
        {kParamInt, "priority"},
    };
    if (healing) params.push_back({kParamFloat, "belief(%)"});
    return params;
}

}  // namespace

// Every action answers through the stand-in (finished at once) until Events 7 builds these.
const std::vector<ActionDeclaration>& FieldActionDeclarations() {
    static const std::vector<ActionDeclaration> table = {
        {"SetDamageField", ActionStandIn, FieldParams(false)},
        {"StopDamageField", ActionStandIn, {{kParamString, "Object name"}}},
        {"SetHealingField", ActionStandIn, FieldParams(true)},
        {"StopHealingField", ActionStandIn, {{kParamString, "Object name"}}},
        {"Explode",
         ActionStandIn,
         {{kParamPoint, "Point Id"},
          {kParamFloat, "Radius"},
          {kParamFloat, "damage(%)"},
          {kParamFloat, "Recoil"},
          {kParamFileName, "File name", kFieldFxFilter},
          {kParamInt, "Type (0=ALL,1=ENEMY,2=GOOD)"},
          {kParamFloat, "Effect time (0 = czas domy\xC5\x9Blny efektu)"}}},
        {"SetThunderGenerator",
         ActionStandIn,
         {{kParamPoint, "Point1 Id"},
          {kParamPoint, "Point2 Id"},
          {kParamFloat, "thick"},
          {kParamInt, "quantity"},
          {kParamFloat, "life (-1 = immortal)"},
          {kParamFloat, "damage(%)"},
          {kParamFileName, "File name", "Fx thunder files|*shot2"},
          {kParamString, "Object name"},
          {kParamInt, "Type (0=ALL, 1=ENEMY ,2=GOOD)"},
          {kParamInt, kTargetIdLabel},
          {kParamFloat, "updateTime"},
          {kParamFloat, "cylinder height"}}},
        {"StopThunderGenerator", ActionStandIn, {{kParamString, "Object name"}}},
        {"SetMissileGenerator",
         ActionStandIn,
         {{kParamPoint, "Point1 Id"},
          {kParamPoint, "Point2 Id"},
          {kParamFloat, "life (-1 = immortal)"},
          {kParamFloat, "damage(%)"},
          {kParamFloat, "updateTime"},
          {kParamFloat, "speed"},
          {kParamFloat, "missile Life"},
          {kParamFileName, "File name", "Missile files|*missile"},
          {kParamString, "Object name"},
          {kParamInt, "Type (0 = ALL, 1,ENEMY ,2 = GOOD)"},
          {kParamFloat, "missile Scale"},
          {kParamFloat, "angle"},
          {kParamFloat, "random Target"},
          {kParamInt, kTargetIdLabel},
          {kParamFloat, "cylinder height"}}},
        {"StopMissileGenerator", ActionStandIn, {{kParamString, "Object name"}}},
    };
    return table;
}
