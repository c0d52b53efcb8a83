// The ridge's showcase: a designer's working example of events and behaviour lists that a player
// also meets. On the pass north of the arrival point stand a sentry, a goblin runner, an archer, a
// barrel, a small tree, a crate, a wind sound and a shrine. When the hero walks up to the pass a
// cutscene plays: the music stops, a chime and a line of text, the wind, embers and a snow flurry
// start, a storm's grey light falls (by day; the clock keeps another hour's light), the map of the
// pass is revealed, the tree sways in a gust after which rain falls on the track, the crate slides, a
// healing spring, a field of sparks, a thunder storm and a volley of arrows at the hero start (his life
// held at half, where the volley ends), the portal home is barred, the camera flies
// over the pass while the sentry walks to a stone, calls to the hero above its head (two voiced
// lines), fights the air and the barrel, shows off and reports; the goblin runs to the shrine and is
// gone, and the archer on the slope falls. When the sentry is done the storm ends, the day's clear
// light returns, an info line tells of the shrine, and the shrine becomes an event box whose use
// turns it into a portal home, taking his med kit and lifting the bar. Nothing stirs before the hero
// walks up the pass: the creatures stand with their minds off. The first arrival shows the ridge's
// own slide show. An imp a hero calls to the shrine goes free there: it stays, and its call leaves
// his book.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/camera/camera.h"
#include "characters/ai/behaviour_command.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/object_side.h"
#include "events/behaviour/action_param.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/camera/camera_path.h"
#include "foundation/formats/parcon.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "ridge_location.h"
#include "world/location/location.h"

namespace {

constexpr int kParentPoint = 100000;  // a command or action names its event's point by id + 100000
constexpr int kGlobalBehaviour = -3;  // below -2: a global behaviour of the location
constexpr const char* kPassFlight = "pass";
// The callable events (ids of OnCall events).
constexpr int kShowcaseBroken = 2, kRunnerYields = 3, kShrineUsed = 4, kShrineGlow = 5, kSentryLeft = 6,
              kGustOver = 7, kHeroSpared = 8;

// The pass's points (x, z), by event point id.
struct PassPoint {
    int id;
    float x, z;
    float lift = 0.0f;  // above the ground
};
constexpr PassPoint kPoints[] = {
    {1, 0.0f, -110.0f},   // the trigger on the track, above the arrival point
    {2, 60.0f, -60.0f},   // the sentry's stone
    {3, -50.0f, -70.0f},  // the embers
    {4, 40.0f, 20.0f},    // where the crate slides to
    {5, -90.0f, -120.0f}, // the healing spring
    {6, -120.0f, 40.0f},  // the storm's western end
    {7, 120.0f, 40.0f},   // the storm's eastern end
    {8, -60.0f, 60.0f},   // the shrine
    {9, 0.0f, 230.0f},    // the track's northern end, down to the valley
    {10, -120.0f, 40.0f, 80.0f},  // where the volley leaves, above the storm's western end, clear of the crest
};

Vec3 Ground(const Location& location, float x, float z) { return {x, location.TerrainHeightAt(x, z), z}; }

Vec3 PointAt(const Location& location, int id) {
    for (const PassPoint& point : kPoints)
        if (point.id == id) {
            Vec3 at = Ground(location, point.x, point.z);
            at.y += point.lift;
            return at;
        }
    return {};
}

// An argument of a behaviour command: none, a number, a float, a text or an event point.
struct Arg {
    enum Kind { kNone, kInt, kFloat, kText, kPoint };
    Arg() = default;
    Arg(int v) : kind(kInt), number(v) {}
    Arg(double v) : kind(kFloat), real(static_cast<float>(v)) {}
    Arg(const char* t) : kind(kText), text(t) {}
    static Arg Point(int id) {
        Arg arg(kParentPoint + id);
        arg.kind = kPoint;
        return arg;
    }
    Kind kind = kNone;
    int32_t number = 0;
    float real = 0.0f;
    const char* text = nullptr;
};

struct Command {
    const char* name;
    std::initializer_list<Arg> args;
};

// A behaviour that runs the commands once, in order.
BehaviourCommandList* Behaviour(std::initializer_list<Command> commands) {
    auto* list = new BehaviourCommandList;
    list->loopCount = 1;
    for (const Command& command : commands) {
        const int code = BehaviourCommandCode(command.name);
        BehaviourCommand& step = list->commands.emplace_back(code);
        step.name = BehaviourCommandName(code);
        int index = 0;
        for (const Arg& arg : command.args) {
            switch (arg.kind) {
                case Arg::kNone: break;
                case Arg::kInt: step.SetArg(index, arg.number); break;
                case Arg::kFloat: step.SetArg(index, std::bit_cast<int32_t>(arg.real)); break;
                case Arg::kText: step.SetStringArg(index, arg.text); break;
                case Arg::kPoint:
                    step.flags |= BehaviourCommand::kPointIdBit << index;
                    step.SetArg(index, arg.number);
                    break;
            }
            ++index;
        }
    }
    return list;
}

// A value of an event's or action's parameter, in declaration order.
struct Value {
    Value(int v) : number(v) {}
    Value(double v) : real(static_cast<float>(v)), isReal(true) {}
    Value(const char* t) : text(t) {}
    Value(BehaviourCommandList* b) : behaviour(b) {}
    int number = 0;
    float real = 0.0f;
    bool isReal = false;
    const char* text = nullptr;
    BehaviourCommandList* behaviour = nullptr;
};

bool Declare(BehaviourElement& element, const ActionGroup* group, const char* function,
             std::initializer_list<Value> values) {
    element.descriptor = ActionRegistry::FindDescriptor(group, function);
    if (!element.descriptor) return false;
    element.in = element.descriptor->in;
    size_t index = 0;
    for (const Value& value : values) {
        ActionParam& param = element.in.at(index++);
        const int type = param.DeclaredType();
        if (type == kParamFileName) param.SetFileName(value.text);
        else if (type == kParamString || type == kParamFlag) param.SetString(value.text, type);
        else if (type == kParamPoint) param.SetPoint(value.number, type);
        else if (type == kParamBehaviour) param.SetBehaviour(value.behaviour, false);
        else if (type == kParamObject) param.SetObject(value.number);
        else if (type == kParamFloat) param.SetFloat(value.isReal ? value.real : static_cast<float>(value.number));
        else param.SetInt(value.number, type);
    }
    return true;
}

struct Step {
    const char* name;
    const char* function;
    std::initializer_list<Value> values;
    bool onInit = false;
};

class Builder {
public:
    Builder(Location& location, BehaviourManager& manager) : location_(location), manager_(manager) {}

    // A new event under parent (or at the top), its condition declared and its own points added.
    BehaviourEvent* Event(BehaviourEvent* parent, const char* name, int id, const char* condition,
                          std::initializer_list<Value> values, std::initializer_list<int> points = {}) {
        auto* event = new BehaviourEvent;
        if (parent) {
            parent->events.push_back(event);
            event->parent = parent;
        } else {
            manager_.events.push_back(event);
        }
        event->name = name;
        event->id = id;
        event->identifiers = &manager_.identifiers;
        for (int point : points) {
            EventPoint at;
            at.id = point;
            at.SetBase(PointAt(location_, point));
            event->points.points.push_back(at);
        }
        ok_ = Declare(*event, actionRegistry.conditions, condition, values) && ok_;
        made_.push_back(event);
        return event;
    }

    void Actions(BehaviourEvent* event, std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            auto* action = new BehaviourAction;
            event->actions.push_back(action);
            action->parent = event;
            action->name = step.name;
            action->identifiers = &manager_.identifiers;
            action->onInit = step.onInit ? 1 : 0;
            ok_ = Declare(*action, actionRegistry.actions, step.function, step.values) && ok_;
        }
    }

    // Each event after its children: in the reverse order of making.
    bool Finish() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) (*it)->AfterLoad();
        return ok_;
    }

private:
    Location& location_;
    BehaviourManager& manager_;
    std::vector<BehaviourEvent*> made_;
    bool ok_ = true;
};

DynamicObject* Place(Location& location, const char* path, float x, float z, std::string& error) {
    DynamicObject* object = DynamicObjectManager::CreateByName(path, 0, nullptr);
    if (!object) {
        error = std::string(path) + " cannot be read";
        return nullptr;
    }
    object->SetPosition(Ground(location, x, z));
    location.dynamicObjects->Add(object, true);
    return object;
}

// The level objects the scene moves and sounds: the wind (silent until the scene), the far thunder,
// the tree and the crate, and the shrine, an active box switched off (the pointer passes over it)
// until the scene wakes it.
bool PlaceLevelObjects(Location& location, std::string& error) {
    auto at = [&](float x, float z, float lift = 0.0f) {
        char text[96];
        std::snprintf(text, sizeof text, "(pos %.1f %.1f %.1f 0)", static_cast<double>(x),
                      static_cast<double>(location.TerrainHeightAt(x, z) + lift), static_cast<double>(z));
        return std::string(text);
    };
    const Vec3 shrine = PointAt(location, 8);
    std::string list = "objects";
    list += " (obj DEV_SOUND " + at(0.0f, -40.0f, 30.0f) +
            " (name \"ridge_wind\") (sndFile \"data\\sounds\\hum_loop.wav\") (vol 0.8) (reach 600) (enabled 0))";
    // Distant thunder over the pass now and then, whatever the scene does: one or two claps at a time,
    // 4 to 9 seconds apart, ahead of other sounds when the channels run short.
    list += " (obj DEV_SOUND " + at(0.0f, 120.0f, 80.0f) +
            " (name \"ridge_far_thunder\") (sndFile \"data\\sounds\\enviro\\piorun_2.wav\") (vol 0.6) (reach 900)"
            " (priority 1) (rand 1 2 4.0 9.0))";
    list += " (obj MODEL " + at(90.0f, -90.0f) + " (name \"ridge_tree\") (file \"data\\models\\demo\\tree.model\" 1))";
    list += " (obj MODEL " + at(-20.0f, 20.0f) + " (name \"ridge_crate\") (file \"data\\models\\demo\\crate.mdl\"))";
    list += " (obj DEV_POINT " + at(shrine.x + 40.0f, shrine.z) + " (name \"ridge_shrine_stand\"))";
    list += " (obj DEV_ACTIVE_BOX " + at(shrine.x, shrine.z) +
            " (name \"ridge_shrine\") (abType EVENT) (parInt0 0) (startObj \"ridge_shrine_stand\") (scale 40 60 40) (off 1))";
    size_t position = 0;
    std::string buffer;
    ParconList* parsed = ParconParseString(true, list.c_str(), &position, buffer);
    if (!parsed) {
        error = "the showcase's object list does not parse";
        return false;
    }
    ParconCursor cursor(parsed);
    location.levelObjects->ReadObjects(cursor, nullptr, nullptr, 0.0f);
    ParconFreeNodeList(parsed);
    return true;
}

// The camera's flight over the pass: from above the arrival point north over the stone and the
// shrine, looking down at the track's saddle, resting at the end.
void AddPassFlight(Location& location) {
    auto* path = new CameraPath;
    path->SetName(kPassFlight);
    path->speed = 90.0f;
    const Vec3 saddle = Ground(location, 0.0f, 0.0f);
    const float eyes[][3] = {{-160.0f, 140.0f, -220.0f}, {-200.0f, 160.0f, 0.0f}, {-120.0f, 150.0f, 160.0f}};
    for (const auto& eye : eyes) {
        const Vec3 from{eye[0], saddle.y + eye[1], eye[2]};
        float pitch = 0.0f, yaw = 0.0f;
        Camera::AnglesFromDirection({saddle.x - from.x, saddle.y - from.y, saddle.z - from.z}, &pitch, &yaw);
        path->AddKey(from, pitch, yaw, false);
    }
    path->keys[path->KeyCount() - 1]->wait = 0.5f;
    path->Compile();
    location.camera.paths.Append(path);
}

}  // namespace

bool AddRidgeShowcase(Location& location, BehaviourManager& manager, std::string& error) {
    if (!PlaceLevelObjects(location, error)) return false;
    DynamicObject* sentry = Place(location, "data\\actors\\sentry.actor", 100.0f, -20.0f, error);
    DynamicObject* runner = sentry ? Place(location, "data\\actors\\goblin.actor", -100.0f, 0.0f, error) : nullptr;
    DynamicObject* archer = runner ? Place(location, "data\\actors\\archer.actor", 130.0f, 60.0f, error) : nullptr;
    DynamicObject* barrel = archer ? Place(location, "data\\objects\\barrel.todestroy", 70.0f, -20.0f, error) : nullptr;
    if (!barrel) return false;
    AddPassFlight(location);
    const int sentryId = sentry->id, runnerId = runner->id, archerId = archer->id, barrelId = barrel->id;
    const int enemies = static_cast<int>(kSideEnemy0);
    Builder build(location, manager);

    // On loading, the three creatures stand still with their minds off, the sentry beyond harm.
    BehaviourEvent* keepers = build.Event(nullptr, "Pass keepers", 0, "OnLoad", {});
    build.Actions(keepers, {
        {"Sentry waits", "SetBehaviour", {sentryId, Behaviour({{"AI_ON", {0, 0}}, {"IMMORTAL", {1}}, {"IDLE", {}}})}},
        {"Runner waits", "SetBehaviour", {runnerId, Behaviour({{"AI_ON", {0, 0}}, {"IDLE", {}}})}},
        {"Archer waits", "SetBehaviour", {archerId, Behaviour({{"AI_ON", {0, 0}}, {"IDLE", {}}})}},
    });

    // The first arrival shows the ridge's own slide show: its picture, its name and a word about it,
    // and a standing notice that the HUD's portal button leads home (the button's press takes it off).
    // The location's events start on its first visit only, so a later arrival shows nothing.
    BehaviourEvent* welcome = build.Event(nullptr, "Welcome", 0, "OnLoad", {});
    build.Actions(welcome, {{"The ridge's slides", "SlideShow", {"data\\gui\\slides\\ridge.img"}},
                            {"The way home told", "ShowInfo", {"info.base"}}});

    // The scene, when the hero walks up the track to the pass.
    BehaviourEvent* scene = build.Event(nullptr, "Pass showcase", 0, "HeroNearPoint", {1, 60, "", 0, 0, 0, 400}, {1});
    scene->cutScene = 1;
    scene->breakEvent = kShowcaseBroken;
    for (int id : {2, 3, 4, 5, 6, 7, 8, 10}) {
        EventPoint at;
        at.id = id;
        at.SetBase(PointAt(location, id));
        scene->points.points.push_back(at);
    }
    BehaviourCommandList* sentryShow = Behaviour({
        {"UPDATE_ALWAYS", {1}},
        {"SHOW_NAME", {1}},
        {"SHOW_INTERJECTION", {1}},
        {"WALK_ENABLE", {1}},
        {"BACK_ENABLE", {1}},
        {"WALK_MODE", {0}},
        {"WALK_SPEED", {90}},
        {"WALK_ANIM", {"walk", 0}},
        {"WALK_START_ANIM", {"walk", 0}},
        {"WALK_TO_POINT", {Arg::Point(2), 20.0, 0}},
        {"ROT_TO_OBJECT", {-1, 0.0}},
        // At its stone it calls to the hero above its head, each line heard out before it goes on.
        {"SHOW_HEAD_DIALOG", {"sentry_call_@01"}},
        {"WAIT_FOR_HEAD_DIALOG", {"sentry_call_@01"}},
        {"SHOW_HEAD_DIALOG", {"sentry_call_@02"}},
        {"WAIT_FOR_HEAD_DIALOG", {"sentry_call_@02"}},
        {"PLAY_SOUND", {"data\\sounds\\beep8.wav", 0, 500}},
        {"FX", {"data\\fx\\demo\\spark.glow", 1.0, 0}},
        {"SHAKE_CAM", {25.0, 0.4, 30.0}},
        {"ROT_TO_POINT", {Arg::Point(3), 0.0}},
        {"ATTACK_POINT", {Arg::Point(3), 0.0}},
        {"ATTACK_POINT_BLANK", {Arg::Point(3), 0.0}},
        {"ATTACK_OBJECT", {barrelId, 0}},
        {"WEAPON", {"sword"}},
        {"SET_SHIFT_Y", {20.0, 0.5}},
        {"WAIT", {Arg(), 0.6, 0.6}},
        {"SET_SHIFT_Y", {0.0, 0.5}},
        {"SET_SCALE", {1.2}},
        {"MOTION", {100}},
        {"SENSITIVE", {0.8}},
        {"DEFENCE", {120.0}},
        {"SET_HP", {80}},
        {"DAMAGE", {10}},
        {"SET_IDLE_ANIM", {"idle"}},
        {"VILLAGE_ANIMS", {1}},
        {"LABEL", {1}},
        {"RANDOM_BEGIN", {}},
        {"ANIM", {"idle", 1, 1}},
        {"ANIM", {"attack", 1, 1}},
        {"RANDOM_END", {}},
        {"JUMP_TO_LABEL", {1, Arg(), 30}},
        {"BLOCK_BEGIN", {}},
        {"STAY", {100, 150.0}},
        {"CLEAR_STAY", {}},
        {"BLOCK_END", {}},
        {"SET_FLAG", {"sentry_done", 1}},
        {"VISIBLE", {1, "", 0.0}},
        {"CLEAR_COMMANDER", {}},
        {"IDLE", {}},
    });
    BehaviourCommandList* runnerShow = Behaviour({
        {"SET_CHARACTER", {enemies}},
        {"SET_ENEMY", {static_cast<int>(kSideNpc)}},
        {"IMMORTAL", {0}},
        {"ADD_WEAPON", {"data\\items\\weapons\\club.weapon"}},
        {"REMOVE_ACTIVE_WEAPON", {}},
        {"WALK_MODE", {1}},
        {"WALK_TO_POINT", {Arg::Point(8), 30.0, 0}},
        {"EVENT", {kShrineGlow}},
        {"ANIM_FREEZE", {}},
        {"WAIT", {Arg(), 1.0, 1.0}},
        {"WALK_TO_OBJECT", {-1, 120.0, 0}},
        {"WAIT_FOR_FLAG", {"sentry_done", 1, 0}},
        {"SET_POS", {Arg::Point(8), 0.0, 0}},
        {"STOP_EVENT_CALL", {kShrineGlow}},
        {"VISIBLE", {0, "data\\fx\\demo\\pulse.flash", 1.0}},
        {"REMOVE", {}},
    });
    // The archer on the slope falls when the sentry is done.
    BehaviourCommandList* archerFalls = Behaviour({
        {"WAIT_FOR_FLAG", {"sentry_done", 1, 0}},
        {"DAMAGE", {50}},
        {"DIE", {}},
    });
    // The global behaviour flies the camera, then leaves the player's camera where the flight ends.
    BehaviourCommandList* flight = Behaviour({
        {"LOOK_AT_OBJECT", {sentryId, kPassFlight, 50}},
        {"PLAY_CAM_ANIM", {kPassFlight}},
        {"WAIT_FOR_CAM_ANIM", {kPassFlight}},
        {"CLEAR_CAM_ANIM_FLAGS", {kPassFlight}},
        {"SET_USER_CAM", {kPassFlight}},
    });
    build.Actions(scene, {
        {"Wind silent", "StopStaticSound", {"ridge_wind"}, true},  // at loading, until the scene
        {"Hush", "StopMusic", {}},
        // The storm bars the portal home until the shrine is used (or the scene is cut short).
        {"Portal barred", "SetPortalBlock", {1}},
        {"Chime", "PlaySound", {"data\\sounds\\beep8.wav"}},
        {"Words", "ShowText", {"ridge.showcase", 1}},
        {"Read", "WaitForText", {"ridge.showcase"}},
        {"Wind", "PlayStaticSound", {"ridge_wind"}},
        {"Embers", "RunFx", {kParentPoint + 3, -1.0, "data\\fx\\demo\\embers.gen", "ridge_embers", 1.0}},
        {"Flurry", "RunFx", {kParentPoint + 1, 0.0, "data\\fx\\demo\\flurry.rgen", "ridge_flurry", 1.0}},
        {"Storm light", "SetDayTime", {"STORM", 1.0}},
        {"Map", "ShowMap", {"ridge_stand", 500.0}},
        {"Gust", "PlayModelAnim", {"ridge_tree", "idle", 1.0, 3.0, 0, kGustOver}},
        {"Crate", "MoveTrnObject", {"ridge_crate", kParentPoint + 4, 40.0, 0, 0}},
        {"Spring", "SetHealingField",
         {kParentPoint + 5, 0, 40.0, -1.0, 5.0, "data\\fx\\demo\\halo.glow", 0.0, "ridge_spring", 2, 0.0, 1.0, 0, "", 1.0,
          300.0, 0, 0.0}},
        {"Sparks", "SetDamageField",
         {kParentPoint + 8, 0, 40.0, -1.0, 5.0, "data\\fx\\demo\\spark.glow", 0.0, "ridge_sparks", 1, 0.0, 1.0, 0, "", 1.0,
          300.0, 0}},
        {"Storm", "SetThunderGenerator",
         {kParentPoint + 6, kParentPoint + 7, 4.0, 2, -1.0, 0.0, "data\\fx\\demo\\bolt.shot2", "ridge_thunder", 1, 0,
          1.5, 200.0}},
        // Arrows fly at the hero from above the storm's western end; he cannot fall below half his
        // life here (the scene's object is the hero who walked into it), and at half the volley ends.
        // Each arrow strikes once: a streak's fire, burning a little every frame, would pass the limit.
        {"Hero's limit", "SetHpLimit", {-1, 0.5, kHeroSpared}},
        {"Volley", "SetMissileGenerator",
         {kParentPoint + 10, kParentPoint + 7, -1.0, 30.0, 1.0, 0.0, 0.0, "data\\items\\missiles\\arrow.missile",
          "ridge_volley", 2, 1.0, 0.0, 0.0, -2, 300.0}},
        {"Runner's limit", "SetHpLimit", {runnerId, 0.5, kRunnerYields}},
        {"Flight", "SetBehaviour", {kGlobalBehaviour, flight}},
        {"Runner", "SetBehaviour", {runnerId, runnerShow}},
        {"Archer", "SetBehaviour", {archerId, archerFalls}},
        {"Sentry", "SetBehaviour", {sentryId, sentryShow}},
        {"Sentry done", "WaitForFlag", {"sentry_done", 1}},
        {"Shrine wakes", "SetEventBox", {"ridge_shrine", kShrineUsed, "activeBox.shrine"}},
        {"Scene over", "SetFlag", {"scene_over", 1}},
    });
    // After the scene: the storm ends and an info line tells of the shrine.
    BehaviourEvent* calm = build.Event(scene, "Calm", 0, "WaitForParentFlag", {"scene_over"});
    build.Actions(calm, {
        {"Storm ends", "StopThunderGenerator", {"ridge_thunder"}},
        {"Clear light", "SetDayTime", {"DAY", 3.0}},
        {"Volley ends", "StopMissileGenerator", {"ridge_volley"}},
        {"Sparks end", "StopDamageField", {"ridge_sparks"}},
        {"Embers end", "StopFx", {"ridge_embers"}},
        {"Rain ends", "StopFx", {"ridge_rain"}},
        {"Wind ends", "StopStaticSound", {"ridge_wind"}},
        {"Chime ends", "StopSound", {}},
        {"No limit", "ClearHpLimit", {runnerId}},
        {"Sentry rests", "ClearBehaviour", {sentryId}},
        {"Minds on", "GlobalAi", {1}},
        {"Shrine told", "ShowInfo", {"ridge.info"}},
        {"Shrine glows", "CallEvent", {kShrineGlow}},
    });
    // The sentry kept its post at the stone, or else left it.
    BehaviourEvent* stone = build.Event(scene, "Sentry at the stone", 0, "ActorNearPoint", {sentryId, 2, 60, 0}, {2});
    stone->elseEvent = kSentryLeft;
    build.Actions(stone, {{"Stone rings", "PlaySound", {"data\\sounds\\click.wav"}}});
    BehaviourEvent* left = build.Event(nullptr, "Sentry left", kSentryLeft, "OnCall", {});
    build.Actions(left, {{"Post empty", "ShowText", {"ridge.sentryLeft", 1}}});
    // Leaving the spring's reach dries it.
    BehaviourEvent* spring = build.Event(nullptr, "At the spring", 0, "HeroNearPoint", {5, 50, "", 0, 0, 0, 400}, {5});
    spring->doOnce = 0;
    BehaviourEvent* dry = build.Event(spring, "Left the spring", 0, "_OnFalse", {0});
    build.Actions(dry, {{"Spring dries", "StopHealingField", {"ridge_spring"}}});
    // A breach of the scene (Esc) stops what it started and lets the player on.
    BehaviourEvent* broken = build.Event(nullptr, "Showcase cut short", kShowcaseBroken, "OnCall", {});
    build.Actions(broken, {
        {"Storm ends", "StopThunderGenerator", {"ridge_thunder"}},
        {"Volley ends", "StopMissileGenerator", {"ridge_volley"}},
        {"Rain ends", "StopFx", {"ridge_rain"}},
        {"Open the portal", "SetPortalBlock", {0}},
        {"No glow", "StopEventCall", {kShrineGlow}},
    });
    // However the scene ends, the hero's life is his own again: a limit the volley never brought him
    // to would keep him above half his life for the rest of the game. A called event has no object of
    // its own, so the hero is found where he stands.
    for (BehaviourEvent* end : {calm, broken}) {
        BehaviourEvent* lift = build.Event(end, end == calm ? "Hero's own life" : "Hero's own life again", 0,
                                           "HeroNearPoint", {1, 5000, "", 0, 0, 0, 5000}, {1});
        build.Actions(lift, {{"Limit off", "ClearHpLimit", {-1}}});
    }
    // The gust that sways the tree brings the storm's rain over the track when it has passed (the
    // tree's animation, played once, calls this event as it ends).
    BehaviourEvent* rain = build.Event(nullptr, "Rain after the gust", kGustOver, "OnCall", {}, {1});
    build.Actions(rain, {{"Rain", "RunFx", {kParentPoint + 1, 0.0, "data\\fx\\demo\\rain.rgen", "ridge_rain", 1.0}}});
    // The runner at half its life yields (it only runs its errand: nothing hurts it unless the hero does).
    BehaviourEvent* yields = build.Event(nullptr, "Runner yields", kRunnerYields, "OnCall", {});
    build.Actions(yields, {{"Yield", "ShowText", {"ridge.runnerYields", 1}}, {"Runner stands down", "ClearBehaviour", {runnerId}}});
    // The shrine used: it lifts the storm's bar on the portal home, names the sentry as the teller of
    // the ridge's note, takes a med kit the hero carries, and becomes a portal home.
    BehaviourEvent* shrine = build.Event(nullptr, "Shrine used", kShrineUsed, "OnCall", {});
    build.Actions(shrine, {
        {"Portal open", "SetPortalBlock", {0}},
        {"Home", "SetPortal", {"ridge_shrine", "data\\levels\\demo\\demo.trn", "portal_stand", 0}},
        {"Told by the sentry", "SetDialogToldBy", {sentryId, "ridge_warning"}},
        {"Offering", "RemoveItem", {-2, "medkit", 1, 0}},
    });
    // The hero brought to half his life by the volley: it ends.
    BehaviourEvent* spared = build.Event(nullptr, "Hero spared", kHeroSpared, "OnCall", {});
    build.Actions(spared, {{"Volley ends", "StopMissileGenerator", {"ridge_volley"}}, {"Spared", "ShowText", {"ridge.spared", 1}}});
    // The shrine glows while something stands at it.
    BehaviourEvent* glow = build.Event(nullptr, "Shrine glow", kShrineGlow, "OnCall", {}, {8});
    build.Actions(glow, {{"Glow", "RunFx", {kParentPoint + 8, 2.0, "data\\fx\\demo\\halo.glow", "ridge_glow", 1.0}}});
    // Any enemy of the hero at the shrine, and an imp brought to the shrine.
    BehaviourEvent* visitor = build.Event(nullptr, "Enemy at the shrine", 0, "ActorTypeNearPoint", {8, 60, enemies, 0}, {8});
    build.Actions(visitor, {{"Shrine hums", "ShowText", {"ridge.shrineHums", 1}}});
    BehaviourEvent* imp = build.Event(nullptr, "Imp at the shrine", 0, "ActorTypeNearPoint",
                                      {8, 60, static_cast<int>(kSideDemon), 0}, {8});
    // Freed, it stays at the shrine as its own creature and its call leaves the summoner's book: the
    // player is told so.
    build.Actions(imp, {{"Imp freed", "DemonFree", {-1}}, {"Freed told", "ShowText", {"ridge.impFreed", 1}}});
    // The track's northern end leads down to the valley.
    BehaviourEvent* north = build.Event(nullptr, "Down to the valley", 0, "HeroNearPoint", {9, 50, "", 0, 0, 0, 400}, {9});
    // The storm's bar on the portal stays behind on the ridge: the valley's portal leads back here.
    build.Actions(north, {{"Bar lifted", "SetPortalBlock", {0}}, {"Valley", "SetTrn", {"data\\levels\\demo\\demo.trn"}}});
    if (!build.Finish()) {
        error = "an event function of the ridge's showcase is not registered";
        return false;
    }
    return true;
}
