// datatool dynobj PATH: a dynamic object's definition file as the game reads it (on the Null render
// device, in no location), as one line of JSON:
//   {"class":S,"name":S|null,"display":S|null,"radius":[F,F,F],"shadow":N,"noShadowStates":N,
//    "mirror":N,"model":B,"fx":N,"fxCall":[S...],"layerCall":[S...]}
// and for a destructible object ,"hp":[F,F],"character":N,"removeTime":[F,F]|null,"drops":[S...]
// before the closing brace; an actor adds ,"speed":[F,F,F],"points":[N,N,N,N],"resist":[N,N,N],"tag":S
// (walk, run and back speeds; base attributes; fire, water and ether resistances; the type tag); a
// hero then adds ,"hpPlus":[F,F,F],"manaPlus":[F,F,F],"staminaPlus":[F,F,F],"skills":[[N,N]...] (the
// growth per level, per attribute point and constant; each owned skill's id and level); a helper
// adds ,"helper":{"helperId":N,"fight":F,"hp":F,"damage":F,"fightPowFactor":F,"fightEnFactor":F,
// "damPowFactor":F,"hpEnFactor":F,"hpLevFactor":F}; a demon ,"demon":{"flySpeed":F,"demonLifeTime":F,
// "demonHideTime":F,"beliefReq":F,"fxFly":N,"fxStop":N} (the effect counts of both lists).
// "class" is the kind word the file's extension names; "name" the definition's base name, "display"
// the localised name; "fx" counts the permanent effects; "fxCall" and "layerCall" list the names in
// the order the object searches them. Classes with keys of their own append them after these. Exit 2
// when the file cannot be read or its extension names no class.

#include <cctype>
#include <memory>
#include <string>
#include <utility>

#include "characters/actor/actor.h"
#include "characters/companions/demon.h"
#include "characters/companions/helper.h"
#include "characters/companions/hero.h"
#include "characters/objects/destructible_object.h"
#include "characters/companions/hero_tag.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/layer_call_table.h"
#include "datatool.h"
#include "destructible_json.h"
#include "file_json_command.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "magic/skills/skill.h"
#include "models/effects/model_effect_definition.h"
#include "model_scope.h"
#include "null_render_scope.h"

namespace {

std::string NullOr(const char* text) { return text ? JsonQuoted(text) : "null"; }

// The keys every dynamic object has, each with its leading comma.
void AppendDynamicObjectKeys(std::string& json, DynamicObject& object) {
    json += ",\"name\":" + JsonNameOrNull(object.baseName);
    json += ",\"display\":" + NullOr(object.displayName);
    json += ",\"radius\":";
    AppendJsonFloats(json, {object.radius, object.radius2, object.radius3});
    json += ",\"shadow\":" + std::to_string(object.castsShadow);
    json += ",\"noShadowStates\":" + std::to_string(object.noShadowStates);
    json += ",\"mirror\":" + std::to_string(object.mirror);
    json += std::string(",\"model\":") + (object.model ? "true" : "false");
    json += ",\"fx\":" + std::to_string(object.permanentFx ? object.permanentFx->size() : 0);
    json += ",\"fxCall\":[";
    for (size_t i = 0; i < object.calledFx.size(); ++i) json += (i ? "," : "") + JsonQuoted(object.calledFx[i]->name);
    json += "],\"layerCall\":[";
    if (object.layerCalls) {
        const auto& named = object.layerCalls->byName;
        for (int32_t i = 0; i < named.count; ++i) json += (i ? "," : "") + JsonQuoted(named[i]->name);
    }
    json += "]";
}

void AppendActorKeys(std::string& json, Actor& actor) {
    json += ",\"speed\":";
    AppendJsonFloats(json, {actor.moveSpeeds[0], actor.moveSpeeds[1], actor.moveSpeeds[2]});
    json += ",\"points\":[";
    for (int i = 0; i < 4; ++i) json += (i ? "," : "") + std::to_string(actor.baseAttributes[i]);
    json += "],\"resist\":[";
    for (int i = 0; i < 3; ++i) json += (i ? "," : "") + std::to_string(actor.resistances[i]);
    char tag[5];
    json += "],\"tag\":" + JsonQuoted(TagToString(tag, actor.actorType));
}

void AppendHeroKeys(std::string& json, const Hero& hero) {
    for (const auto& [key, growth] : {std::pair{"hpPlus", hero.hpPlus}, std::pair{"manaPlus", hero.manaPlus},
                                      std::pair{"staminaPlus", hero.staminaPlus}}) {
        json += ",\"" + std::string(key) + "\":";
        AppendJsonFloats(json, {growth.perLevel, growth.perAttribute, growth.base});
    }
    json += ",\"skills\":[";
    for (int32_t i = 0; i < hero.skills.count; ++i)
        json += (i ? ",[" : "[") + std::to_string(hero.skills[i]->id) + "," + std::to_string(hero.skills[i]->level) + "]";
    json += "]";
}

void AppendHelperKeys(std::string& json, const Helper& helper) {
    json += ",\"helper\":{\"helperId\":" + std::to_string(helper.helperId);
    for (const auto& [key, value] :
         {std::pair{"fight", helper.fight}, std::pair{"hp", helper.hp}, std::pair{"damage", helper.damage},
          std::pair{"fightPowFactor", helper.fightPowFactor}, std::pair{"fightEnFactor", helper.fightEnFactor},
          std::pair{"damPowFactor", helper.damPowFactor}, std::pair{"hpEnFactor", helper.hpEnFactor},
          std::pair{"hpLevFactor", helper.hpLevFactor}}) {
        json += ",\"" + std::string(key) + "\":";
        AppendJsonFloat(json, value);
    }
    json += "}";
}

void AppendDemonKeys(std::string& json, const Demon& demon) {
    json += ",\"demon\":{";
    for (const auto& [key, value] :
         {std::pair{"flySpeed", demon.flySpeed}, std::pair{"demonLifeTime", demon.demonLifeTime},
          std::pair{"demonHideTime", demon.demonHideTime}, std::pair{"beliefReq", demon.beliefReq}}) {
        json += (json.back() == '{' ? "\"" : ",\"") + std::string(key) + "\":";
        AppendJsonFloat(json, value);
    }
    json += ",\"fxFly\":" + std::to_string(demon.fxFly.size()) + ",\"fxStop\":" + std::to_string(demon.fxStop.size()) + "}";
}

// The object's keys: the dynamic object's, then those of its class.
std::string ObjectJson(const std::string& kindWord, DynamicObject& object) {
    std::string json = "{\"class\":" + JsonQuoted(kindWord);
    AppendDynamicObjectKeys(json, object);
    if (auto* destructible = dynamic_cast<DestructibleObject*>(&object)) DescribeDestructibleJson(*destructible, json);
    if (Actor* actor = AsActor(&object)) AppendActorKeys(json, *actor);
    if (Hero* hero = AsHeroClass(&object)) AppendHeroKeys(json, *hero);
    if (Helper* helper = AsHelper(&object)) AppendHelperKeys(json, *helper);
    if (Demon* demon = AsDemon(&object)) AppendDemonKeys(json, *demon);
    return json + "}";
}

std::string ReadDefinition(const std::string& path) {
    const size_t dot = path.rfind('.');
    std::string kindWord = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char& c : kindWord) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    InitMathTables();
    RegisterCharacterKinds();
    RegisterItemKinds();
    NullRenderScope render;
    ModelScope models;
    std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByKind(kindWord.c_str()));
    if (!object) FatalError("\"%s\": the extension names no dynamic-object class", path.c_str());
    if (!object->LoadDefinitionFile(path.c_str())) FatalError("\"%s\": cannot be read", path.c_str());
    return ObjectJson(kindWord, *object);
}

int DynObjCommand(DatatoolContext& context) { return PrintFileJson(context, "dynobj", ReadDefinition); }

}  // namespace

DATATOOL_COMMAND("dynobj", "PATH", DynObjCommand);
