// The demo location's events: on the lake shore, a short scene that greets the hero, flies the
// camera round the shore, sets its own flag and waits for it, has a global behaviour speak the gate
// guard's two lines in the cut-scene dialogue window and waits for
// the last and for the flight, marks the shore as seen for the whole game, and changes the valley's
// music to the shore's slow air. The lever's event closes
// the road, burns and blasts, and turns the portal into a gateway. The smith mends a sword the hero
// brings him after their talk, which finishes his quest. The ridge saves the game by itself when the
// hero first arrives there, and back from it the valley has a word for him.
// Nothing happens without a hero there, so the location's other users see no difference.

#include <cstring>
#include <initializer_list>
#include <string>

#include "app/camera/camera.h"
#include "characters/ai/behaviour_command.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/object_side.h"
#include "demo_location.h"
#include "ridge_location.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/camera/camera_path.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace {

constexpr int kDemoGuardBehaviour = -3;  // below -2: a global behaviour of the location
constexpr const char* kShoreFlight = "shore";
// The scene starts on the beach down the shore, this far south-west of the flight's point, within this
// reach: well short of the hero's starting point (some 230 away) and of the road to the south gateway,
// so the scene starts only when he walks down to the water.
constexpr float kShoreWalkX = -32.0f, kShoreWalkZ = -120.0f;
constexpr int kShoreReach = 70;
constexpr const char* kShoreMusic = "data\\music\\demo_shore.ogg";
// The point at the smith, and how near to it the hero must come with the sword.
constexpr int kSmithPoint = 8, kSmithReach = 120;
constexpr const char* kBackFromTheRidge = "The wind from the ridge follows you down into the valley.";

// A number for the numeric types, a text for STRING, FLAG and FILENAME.
struct DemoValue {
    DemoValue(int v) : number(v) {}
    DemoValue(const char* t) : text(t) {}
    DemoValue(BehaviourCommandList* b) : behaviour(b) {}
    int number = 0;
    const char* text = nullptr;
    BehaviourCommandList* behaviour = nullptr;  // handed to the parameter
};

// A behaviour that shows each dialogue line and waits until it has ended.
BehaviourCommandList* SpeakLines(std::initializer_list<const char*> lines) {
    auto* list = new BehaviourCommandList;
    for (const char* line : lines)
        for (const char* command : {"SHOW_DIALOG", "WAIT_FOR_DIALOG"}) {
            BehaviourCommand& step = list->commands.emplace_back();
            step.name = command;
            step.flags = static_cast<uint32_t>(BehaviourCommandCode(command));
            step.SetStringArg(0, line);
        }
    return list;
}

// The element takes the function and its values in declaration order; false for an unknown name.
bool Declare(BehaviourElement& element, const ActionGroup* group, const char* function,
             std::initializer_list<DemoValue> values) {
    element.descriptor = ActionRegistry::FindDescriptor(group, function);
    if (!element.descriptor) return false;
    element.in = element.descriptor->in;
    size_t index = 0;
    for (const DemoValue& value : values) {
        ActionParam& param = element.in.at(index++);
        const int type = param.DeclaredType();
        if (type == kParamFileName) param.SetFileName(value.text);
        else if (type == kParamString || type == kParamFlag) param.SetString(value.text, type);
        else if (type == kParamPoint) param.SetPoint(value.number, type);
        else if (type == kParamBehaviour) param.SetBehaviour(value.behaviour, false);
        else if (type == kParamObject) param.SetObject(value.number);
        else if (type == kParamFloat) param.SetFloat(static_cast<float>(value.number));
        else param.SetInt(value.number, type);
    }
    return true;
}

// One step of an event: its action's name, function and values.
struct DemoStep {
    const char* name;
    const char* function;
    std::initializer_list<DemoValue> values;
};

// Appends the steps to the event as its actions, in order; false when a function is unknown.
bool AddActions(BehaviourEvent& event, BehaviourManager& manager, std::initializer_list<DemoStep> steps) {
    bool declared = true;
    for (const DemoStep& step : steps) {
        auto* action = new BehaviourAction;
        event.actions.push_back(action);
        action->parent = &event;
        action->name = step.name;
        action->identifiers = &manager.identifiers;
        declared = Declare(*action, actionRegistry.actions, step.function, step.values) && declared;
    }
    return declared;
}

// The shore scene's camera flight: a slow arc from the north-east of the shore point round to its
// south-east, always looking past it across the lake (which lies to the west), resting at the end.
void AddShoreFlight(Location& location, const Vec3& shore) {
    auto* path = new CameraPath;
    path->SetName(kShoreFlight);
    path->speed = 70.0f;
    const Vec3 lake{shore.x - 200.0f, shore.y, shore.z};
    const float offsets[][3] = {{110.0f, 90.0f, -130.0f}, {140.0f, 70.0f, 0.0f}, {110.0f, 90.0f, 130.0f}};
    for (const auto& offset : offsets) {
        const Vec3 eye{shore.x + offset[0], shore.y + offset[1], shore.z + offset[2]};
        float pitch = 0.0f, yaw = 0.0f;
        Camera::AnglesFromDirection({lake.x - eye.x, lake.y - eye.y, lake.z - eye.z}, &pitch, &yaw);
        path->AddKey(eye, pitch, yaw, false);
    }
    path->keys[path->KeyCount() - 1]->wait = 1.0f;
    path->Compile();
    location.camera.paths.Append(path);
}

// The smith's errand: once the hero has met him (the dialogue sets the global "smith_met"), coming
// back to him with a sword in the pack or in hand mends it: a line says so and the global
// "blade_mended" completes the quest "mend_blade". A location without the smith has no errand.
bool AddSmithEvent(Location& location, BehaviourManager& manager) {
    const DynamicObject* smith = nullptr;
    for (const DynamicObject* object : location.dynamicObjects->objects)
        if (object->ownName == "smith") smith = object;
    if (!smith) return true;
    auto* met = new BehaviourEvent;
    manager.events.push_back(met);
    met->name = "Smith met";
    met->identifiers = &manager.identifiers;
    bool declared = Declare(*met, actionRegistry.conditions, "WaitForGlobalFlag", {"smith_met"});
    auto* mended = new BehaviourEvent;
    met->events.push_back(mended);
    mended->parent = met;
    mended->name = "Blade mended";
    mended->identifiers = &manager.identifiers;
    EventPoint at;
    at.id = kSmithPoint;
    at.SetBase(smith->position);
    mended->points.points.push_back(at);
    declared = Declare(*mended, actionRegistry.conditions, "HeroNearPoint",
                       {kSmithPoint, kSmithReach, "sword", 1, 1, 0, 0}) &&
               declared;
    declared = AddActions(*mended, manager, {
        {"Mend", "ShowText", {"smith.bladeMended", 1}},
        {"Mended", "SetGlobalFlag", {"blade_mended", 1}},
    }) && declared;
    mended->AfterLoad();
    met->AfterLoad();
    return declared;
}

}  // namespace

bool AddDemoEvents(Location& location, float shoreX, float shoreY, float shoreZ, std::string& error) {
    if (!actionRegistry.conditions) ActionRegistry::Build();
    AddShoreFlight(location, {shoreX, shoreY, shoreZ});
    BehaviourManager& manager = *location.behaviours;
    auto* shore = new BehaviourEvent;
    manager.events.push_back(shore);
    shore->name = "Lake shore";
    shore->identifiers = &manager.identifiers;
    shore->cutScene = 1;
    EventPoint point;
    point.id = 1;
    point.SetBase({shoreX + kShoreWalkX, shoreY, shoreZ + kShoreWalkZ});
    shore->points.points.push_back(point);
    bool declared = Declare(*shore, actionRegistry.conditions, "HeroNearPoint", {1, kShoreReach, "", 0, 0, 0, 400});
    declared = AddActions(*shore, manager, {
        {"Greeting", "ShowText", {"The lake lies still under the mist.", 0}},
        {"Fly", "PlayCamAnim", {kShoreFlight, 1}},
        {"Greeted", "SetFlag", {"greeted", 1}},
        {"Wait", "WaitForFlag", {"greeted", 1}},
        {"Guard", "SetBehaviour", {kDemoGuardBehaviour, SpeakLines({"welcome_@01", "welcome_@02"})}},
        {"Heard", "WaitForFlag", {"__DIAL_WELCOME_@02", 1}},
        {"Landed", "WaitForCamAnim", {kShoreFlight}},
        {"Seen", "SetGlobalFlag", {"demo.lakeSeen", 1}},
        {"Air", "PlayMusic", {kShoreMusic}},
    }) && declared;
    // Back from the ridge (its visit sets the flag), the valley has a word for the hero, once.
    auto* back = new BehaviourEvent;
    manager.events.push_back(back);
    back->name = "Back from the ridge";
    back->identifiers = &manager.identifiers;
    declared = Declare(*back, actionRegistry.conditions, "WaitForGlobalFlag", {kRidgeVisitedFlag}) && declared;
    declared = AddActions(*back, manager, {{"Word", "ShowText", {kBackFromTheRidge, 0}}}) && declared;
    back->AfterLoad();
    // The lever's event, called when the hero uses the EVENT box "lever": the path-control box
    // closes the road, sparks burn on the road before the block for half a minute, long enough for
    // the hero to walk up and see them (a spark every 20 units across the field's disc, each alight
    // until the field ends), a blast west of the road shakes the camera (harming only enemies), and
    // the portal becomes a gateway that asks before it leads to the ridge, and the bar across the goat
    // path at the escarpment's foot opens (demo_goat_path.cpp).
    auto* lever = new BehaviourEvent;
    manager.events.push_back(lever);
    lever->name = "Lever";
    lever->id = 1;  // the box's parInt0
    lever->identifiers = &manager.identifiers;
    constexpr int kParentPoint = 100000;  // an action names its event's point by id + 100000
    for (int id : {2, 3}) {
        // The sparks lie on the road just short of the block's box, which would hide those inside it.
        const float z = id == 2 ? 220.0f : -240.0f;
        const float x = id == 2 ? DemoRoadX(z) : DemoRoadX(z) - 140.0f;
        EventPoint at;
        at.id = id;
        at.SetBase({x, location.TerrainHeightAt(x, z), z});
        lever->points.points.push_back(at);
    }
    declared = Declare(*lever, actionRegistry.conditions, "OnCall", {}) && declared;
    declared = AddActions(*lever, manager, {
        {"Close the road", "PathControl", {"road_block", 1}},
        {"Sparks", "SetDamageField",
         {kParentPoint + 2, 0, 40, 30, 5, "data\\fx\\demo\\road_spark.glow", 20, "lever_sparks", 0}},
        {"Blast", "Explode", {kParentPoint + 3, 60, 10, 0, "data\\fx\\demo\\boom.fx", 1}},
        {"Gateway", "SetGateway", {"portal", "data\\levels\\demo\\ridge.trn", "ridge_entry", 0}},
        {"Open the goat path", "PathControl", {"goat_bar", 0}},
    }) && declared;
    lever->AfterLoad();
    // The goblin's round: on loading, a looping walk over three points near where it stands and
    // back, with a short rest at each.
    DynamicObject* goblin = nullptr;
    for (DynamicObject* object : location.dynamicObjects->objects)
        if (object->fileName == "goblin.actor") goblin = object;
    if (goblin) {
        auto* round = new BehaviourEvent;
        manager.events.push_back(round);
        round->name = "Goblin round";
        round->identifiers = &manager.identifiers;
        auto* walks = new BehaviourCommandList;
        walks->loopCount = 0;  // endless
        // A player who points at the goblin reads its name over its head, in the fight too.
        BehaviourCommand& named = walks->commands.emplace_back(kCmdShowName);
        named.name = BehaviourCommandName(kCmdShowName);
        named.SetArg(0, 1);
        const float offsets[][2] = {{70.0f, 0.0f}, {70.0f, 70.0f}, {0.0f, 70.0f}, {0.0f, 0.0f}};
        int id = 4;
        for (const auto& offset : offsets) {
            const float x = goblin->position.x + offset[0], z = goblin->position.z + offset[1];
            EventPoint at;
            at.id = id;
            at.SetBase({x, location.TerrainHeightAt(x, z), z});
            round->points.points.push_back(at);
            BehaviourCommand& walk = walks->commands.emplace_back(kCmdWalkToPoint);
            walk.name = BehaviourCommandName(kCmdWalkToPoint);
            walk.flags |= 1u << 16;  // argument 1 is a point id
            walk.SetArg(0, kParentPoint + id++);
            BehaviourCommand& rest = walks->commands.emplace_back(kCmdWait);
            rest.name = BehaviourCommandName(kCmdWait);
            const float seconds[2] = {0.5f, 1.5f};
            for (int i = 0; i < 2; ++i) {
                int32_t word;
                std::memcpy(&word, &seconds[i], sizeof word);
                rest.SetArg(i + 1, word);
            }
        }
        declared = Declare(*round, actionRegistry.conditions, "OnLoad", {}) && declared;
        declared = AddActions(*round, manager, {{"Walk the round", "SetBehaviour", {goblin->id, walks}}}) && declared;
        round->AfterLoad();
    }
    // The guardian serves the hero it finds: the hero takes it into its first helper place, where it
    // leaves until the HUD's helper button calls it; called, it follows the hero.
    const DynamicObject* guardian = nullptr;
    for (DynamicObject* object : location.dynamicObjects->objects)
        if (object->fileName == "guardian.helper") guardian = object;
    if (guardian) {
        auto* serve = new BehaviourEvent;
        manager.events.push_back(serve);
        serve->name = "Guardian serves";
        serve->identifiers = &manager.identifiers;
        auto* orders = new BehaviourCommandList;
        // Pointed at, the helper shows its name over its head, as the enemies do.
        BehaviourCommand& named = orders->commands.emplace_back(kCmdShowName);
        named.name = BehaviourCommandName(kCmdShowName);
        named.SetArg(0, 1);
        BehaviourCommand& commander = orders->commands.emplace_back(kCmdSetCommander);
        commander.name = BehaviourCommandName(kCmdSetCommander);
        const float distance = 150.0f;
        int32_t distanceWord;
        std::memcpy(&distanceWord, &distance, sizeof distanceWord);
        commander.SetArg(0, static_cast<int32_t>(kSideHero));
        commander.SetArg(1, distanceWord);
        commander.SetArg(2, 1);  // a constant helper: the commander it finds adopts it
        declared = Declare(*serve, actionRegistry.conditions, "OnLoad", {}) && declared;
        declared = AddActions(*serve, manager, {{"Serve the hero", "SetBehaviour", {guardian->id, orders}}}) && declared;
        serve->AfterLoad();
    }
    declared = AddSmithEvent(location, manager) && declared;
    if (!declared) {
        error = "an event function of the demo is not registered";
        return false;
    }
    shore->AfterLoad();
    manager.AssignIds();
    return true;
}

bool AddRidgeEvents(Location& location, float standX, float standY, float standZ, std::string& error) {
    if (!actionRegistry.conditions) ActionRegistry::Build();
    BehaviourManager& manager = *location.behaviours;
    // The first arrival through the portal, where the hero stands at the track's end, is the new
    // place a player expects the game to keep: an autosave, once (a done event is saved done).
    auto* arrival = new BehaviourEvent;
    manager.events.push_back(arrival);
    arrival->name = "Arrival";
    arrival->identifiers = &manager.identifiers;
    EventPoint point;
    point.id = 1;
    point.SetBase({standX, standY, standZ});
    arrival->points.points.push_back(point);
    bool declared = Declare(*arrival, actionRegistry.conditions, "HeroNearPoint", {1, 120, "", 0, 0, 0, 400});
    declared = AddActions(*arrival, manager, {{"Keep the game", "AutoSave", {}}}) && declared;
    if (!declared) {
        error = "an event function of the ridge is not registered";
        return false;
    }
    arrival->AfterLoad();
    if (!AddRidgeShowcase(location, manager, error)) return false;
    manager.AssignIds();
    return true;
}
