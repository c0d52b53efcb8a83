// The action group in the editor's list order, and the actions on behaviours, flags, events,
// sound and music, day time, texts, the camera, the course of the game and slide shows.

#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "characters/actor/actor.h"
#include "events/behaviour/action_declarations.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "events/slide_show.h"
#include "foundation/formats/key_table.h"
#include "foundation/logging/debug_log.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"
#include "sound/sound_interface.h"
#include "sound/sound_manager.h"
#include "world/location/location.h"
#include "world/sky/time_environment_table.h"

namespace {

// Shared by SetBehaviour and ClearBehaviour. Both read the number in the same way: 0 makes the
// action wait, ResolveObject answers for -2 and above, and an id below -2 is a key in the
// manager's globalBehaviours.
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
const KeyTableRegistration kActionOrderRegistered("event action", "*.events",
    std::vector<std::string_view>(std::begin(kActionOrder), std::end(kActionOrder)));

// Looks through the three tables in turn and returns the first entry whose name matches exactly,
// upper and lower case included, so a name repeated in a later table is never reached. The result
// points into the table itself. It is null for an unknown name, which RegisterActions then skips.
const ActionDeclaration* FindActionDeclaration(const char* name) {
    for (const auto* table : {&FlowActionDeclarations(), &ObjectActionDeclarations(), &FieldActionDeclarations()})
        for (const ActionDeclaration& declaration : *table)
            if (std::strcmp(declaration.name, name) == 0) return &declaration;
    return nullptr;
}

bool Empty(const char* text) { return !text || !*text; }

// File names come from the events file: one that would leave the data folders is refused.
bool RefusedPath(const char* action, const char* path) {
    // Returns true for a path that must not be used, after logging it with the action's name.
    // PlaySound, PlayMusic and SetTrn then finish with 1 rather than wait with 0, because the same
    // path would be refused again at the next try.
    if (IsSafeGamePath(path)) return false;
    debugLog->Printf("%s: file refused: the path leaves the data folders: %s\n", action, path);
    return true;
}

// 1 and above a dynamic object's id, -1 the parent event's object, -2 the hero; null otherwise.
GameObject* ResolveObject(int32_t reference, Location* location, BehaviourElement* element) {
    // The parent event's object does not depend on the location, so -1 is answered before the
    // location is tested. References of 0 and below -2 match no case and give null; SetBehaviour
    // and ClearBehaviour treat the latter as global keys.
    if (reference == -1) return element->parent ? element->parent->eventObject : nullptr;
    if (!location) return nullptr;
    if (reference == -2) return location->hero;
    if (reference >= 1 && location->dynamicObjects) return location->dynamicObjects->FindById(reference);
    return nullptr;
}

// Passes a missing location on as a missing manager, so that callers need to test one pointer
// instead of two.
BehaviourManager* Manager(Location* location) { return location ? location->behaviours : nullptr; }

// In developer mode the game-flow actions act only while a game runs, not in a designer's location.
bool GameFlowAllowed() { return gameSession.GameFlowActs(); }

// Gives an owner its own copy of the behaviour list in the second parameter. The result follows
// the rule of the other actions here: 1 means finished and 0 means not done yet. The copy goes to
// the actor or to the manager's global table, and is deleted here when neither can take it.
int SetBehaviour(ActionParamList* in, ActionParamList*, Location* location, EventPointList* own,
                 EventPointList* parent, FlagSet*, BehaviourElement* element, int*) {
    const int32_t ownerId = GetParamObject(in, 0);
    if (ownerId == 0) return 0;
    GameObject* owner = ResolveObject(ownerId, location, element);
    const BehaviourCommandList* list = GetParamBehaviour(in, 1);
    // A null owner is an error only for ids of -2 and above. If 12 names no object the action
    // finishes with nothing done, while -7 also resolves to null but goes on and is stored under
    // the key -7.
    if (!list || (!owner && ownerId >= -2)) return 1;
    // The list in the parameter must keep its point ids, since a later run may resolve them to
    // other positions. The changes below are therefore made to a clone.
    BehaviourCommandList* copy = list->Clone();
    // Points given by id become positions; one that cannot be resolved stays an id.
    for (BehaviourCommand& command : copy->commands)
        for (int i = 0; i < 3; ++i) {
            Vec3 point;
            // An id of 0 means that this argument has no point to resolve. The test comes first,
            // so ResolvePoint is not called for it.
            if (const int32_t id = command.PointId(i); id != 0 && ResolvePoint(point, id, own, parent, location))
                command.SetPointVector(i, point);
        }
    // The copy waits on and sets the flags of the event that gave it.
    copy->ownerEvent = element ? element->OwningEvent() : nullptr;
    if (owner) {
        // Despite its name, this call is how an actor receives the new list, and the copy is not
        // touched here afterwards. An object that is not an actor cannot take one, so the copy is
        // deleted.
        if (Actor* actor = AsActor(owner)) actor->DeleteBehaviourCommand(copy);
        else delete copy;
    } else if (BehaviourManager* manager = Manager(location)) {
        // Reached only with an ownerId below -2, because the check above has already returned for
        // every other id without an object.
        manager->globalBehaviours.Set(ownerId, copy);
    } else {
        delete copy;
    }
    return 1;
}

int ClearBehaviour(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                   FlagSet*, BehaviourElement* element, int*) {
    const int32_t ownerId = GetParamObject(in, 0);
    if (ownerId == 0) return 0;
    // An actor is not stripped of its list but handed a new empty one, through the same call that
    // SetBehaviour uses. A global entry is removed by its key instead: -7 undoes what SetBehaviour
    // stored under -7.
    if (Actor* actor = AsActor(ResolveObject(ownerId, location, element))) actor->DeleteBehaviourCommand(new BehaviourCommandList);
    else if (ownerId < -2 && Manager(location)) Manager(location)->globalBehaviours.Remove(ownerId);
    return 1;
}

// The manager has one slot, eventSound, for the sound started by events, with a negative id for
// none. A new sound stops the one in the slot before taking its place. An empty file name waits
// with 0, while a refused one finishes and leaves the old sound playing.
int PlaySound(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
              BehaviourElement*, int*) {
    const char* file = GetParamFileName(in, 0);
    if (Empty(file)) return 0;
    if (RefusedPath("PlaySound", file)) return 1;
    BehaviourManager* manager = Manager(location);
    if (manager && manager->eventSound >= 0) SoundStop(manager->eventSound);
    // Without a sound manager the id is -1, so the slot reads as empty and neither a later
    // PlaySound nor StopSound tries to stop anything.
    const int32_t id = soundManager ? soundManager->PlaySample(file, false, 0, 0) : -1;
    if (manager) manager->eventSound = id;
    return 1;
}

int StopSound(ActionParamList*, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
              BehaviourElement*, int*) {
    BehaviourManager* manager = Manager(location);
    if (manager && manager->eventSound >= 0) {
        SoundStop(manager->eventSound);
        // Clearing the slot keeps a second StopSound from stopping the same id again.
        manager->eventSound = -1;
    }
    return 1;
}

int PlayMusic(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
              BehaviourElement*, int*) {
    const char* file = GetParamFileName(in, 0);
    if (Empty(file)) return 0;
    // The location's own music, looped, not the override played once: the event's music stays.
    if (!RefusedPath("PlayMusic", file) && location) location->SetMusic(file);
    return 1;
}

int StopMusic(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
              BehaviourElement*, int*) {
    SoundStopMusic();
    return 1;
}

// The fade time goes through DayTimeFadeSeconds, which drops the fraction: 2.7 fades as 2. A
// missing location, environment table or name finishes the action without any change.
int SetDayTime(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
               BehaviourElement*, int*) {
    const char* name = GetParamString(in, 0);
    if (location && location->timeEnvironments && name)
        location->timeEnvironments->GoToName(name, static_cast<float>(DayTimeFadeSeconds(GetParamFloat(in, 1))));
    return 1;
}

int ShowText(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
             BehaviourElement*, int*) {
    if (location) location->ShowTimedText(GetParamString(in, 0), GetParamInt(in, 1) != 0, false, 0.0f);
    return 1;
}

// Gives 0 while the text with this key is showing and 1 once it is gone. Without a location or a
// key there is nothing to wait for, so it finishes at once and cannot hold the event up.
int WaitForText(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
                BehaviourElement*, int*) {
    const char* key = GetParamString(in, 0);
    if (!location || Empty(key)) return 1;
    return location->IsTextShowing(key) ? 0 : 1;
}

int PlayCamAnim(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
                BehaviourElement*, int*) {
    if (!location) return 1;
    // The camera plays a count that is not positive as endless (1,000,000 passes); 0 means once.
    const int32_t passes = GetParamInt(in, 1);
    location->camera.StartPathByName(GetParamString(in, 0), nullptr, passes == 0 ? 1 : passes);
    return 1;
}

int WaitForCamAnim(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                   FlagSet*, BehaviourElement*, int*) {
    // The && binds before the ?:, so a missing location counts as no path playing and ends the
    // wait.
    return location && location->camera.IsPathPlaying(GetParamString(in, 0)) ? 0 : 1;
}

// Writes to the flag set passed in with the call, not to globalFlags. Any value other than 0 is
// stored as 1, which is the form WaitForFlag compares with.
int SetFlag(ActionParamList* in, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet* flags,
            BehaviourElement*, int*) {
    const char* name = GetParamString(in, 0);
    if (flags && name) flags->GetOrAdd(name, GetParamInt(in, 1) != 0 ? 1 : 0, nullptr);
    return 1;
}

int SetGlobalFlag(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                  FlagSet*, BehaviourElement*, int*) {
    const char* name = GetParamString(in, 0);
    if (!name) return 1;
    globalFlags.GetOrAdd(name, GetParamInt(in, 1) != 0 ? 1 : 0, nullptr);
    // The flag is written even without a location; with one, a refresh is requested after the
    // write, so that it comes when the new value is already in place.
    if (location) location->RequestRefresh();
    return 1;
}

// Compares the stored value with exactly 0 or 1. A missing name counts as the value 0, so waiting
// for false finishes at once and waiting for true keeps giving 0. Without a flag set the action
// finishes.
int WaitForFlag(ActionParamList* in, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet* flags,
                BehaviourElement*, int*) {
    if (!flags) return 1;
    const char* name = GetParamString(in, 0);
    const int value = name ? flags->Lookup(name, nullptr) : 0;
    return value == (GetParamInt(in, 1) != 0 ? 1 : 0) ? 1 : 0;
}

int SetTrn(ActionParamList* in, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
           BehaviourElement*, int*) {
    const char* file = GetParamFileName(in, 0);
    // The game-flow test stands first, so in a designer's location the path is not even checked or
    // logged.
    if (!GameFlowAllowed() || Empty(file) || RefusedPath("SetTrn", file)) return 1;
    gameSession.pendingLocation = file;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can have for letters outside ASCII.
    for (char& c : gameSession.pendingLocation) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Nothing is loaded here. The action leaves the lower-case file name and this mark in the
    // session and finishes, so the current event is not cut off in the middle of its step.
    gameSession.locationLink.unloadOld = 1;
    return 1;
}

int AutoSave(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
             BehaviourElement*, int*) {
    if (GameFlowAllowed()) gameSession.SetAutosaveCountdown(0);  // saved at the next frame step
    return 1;
}

int EndGame(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
            BehaviourElement*, int*) {
    // Raises a request in the session and returns; the game is not ended inside the action.
    if (GameFlowAllowed()) gameSession.endGameRequest = 1;
    return 1;
}

int CallEvent(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
              BehaviourElement*, int*) {
    if (BehaviourManager* manager = Manager(location)) manager->RunEventById(GetParamInt(in, 0));
    return 1;
}

int StopEventCall(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                  FlagSet*, BehaviourElement*, int*) {
    // Without a location this waits with 0, where CallEvent finishes with 1. An id of 0 stops
    // nothing and finishes.
    if (!location) return 0;
    const int32_t id = GetParamInt(in, 0);
    if (id != 0 && location->behaviours) location->behaviours->StopEventById(id);
    return 1;
}

int SlideShow(ActionParamList* in, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
              BehaviourElement*, int*) {
    const char* file = GetParamFileName(in, 0);
    if (!Empty(file)) StartSlideShow(file, nullptr);
    return 1;
}

}  // namespace

// Worked values: 2.7 gives 2, -1.5 gives -1, 127 stays 127, 200 wraps to -56, 256 gives 0 and 300
// gives 44.
int8_t DayTimeFadeSeconds(float fadeTime) {
    // Truncated to a whole number and kept in a signed byte, as the environments take it; values
    // no 32-bit integer holds give 0 rather than undefined behaviour.
    if (!std::isfinite(fadeTime) || std::fabs(fadeTime) >= 2147483648.0f) return 0;
    // Going through unsigned types makes the cut to the low eight bits well defined for negative
    // numbers too: -1 becomes 0xFFFFFFFF, then 0xFF, then -1 again.
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(fadeTime)) & 0xFFu));
}

// Ties each action name to its function and its parameters. The functions read parameters by
// position, so the order in a row must match the indexes used above: SetDayTime takes its name
// from 0 and its fade time from 1. The table is built at the first call and stays in place, so
// pointers to its entries remain valid.
const std::vector<ActionDeclaration>& FlowActionDeclarations() {
    static const std::vector<ActionDeclaration> table = {
        {"SetBehaviour", SetBehaviour, {{kParamObject, kOwnerLabel}, {kParamBehaviour, "Behaviour"}}},
        {"ClearBehaviour", ClearBehaviour, {{kParamObject, kOwnerLabel}}},
        {"PlaySound", PlaySound, {{kParamFileName, "Sound file name", "Wave files (*.wav)|*.wav"}}},
        {"StopSound", StopSound, {}},
        {"PlayMusic", PlayMusic, {{kParamFileName, "Music file name", "Ogg files (*.ogg)|*.ogg"}}},
        {"StopMusic", StopMusic, {}},
        {"SetDayTime", SetDayTime, {{kParamString, "Day-time name"}, {kParamFloat, "Fade time"}}},
        {"ShowText", ShowText, {{kParamString, "Text"}, {kParamInt, "Is local (from strings)"}}},
        {"WaitForText", WaitForText, {{kParamString, "Key text"}}},
        {"PlayCamAnim", PlayCamAnim, {{kParamString, "Anim name"}, {kParamInt, "Loop (infinite = -1)"}}},
        {"WaitForCamAnim", WaitForCamAnim, {{kParamString, "Anim name"}}},
        {"SetFlag", SetFlag, {{kParamFlag, "Flag"}, {kParamBool, "Value"}}},
        {"SetGlobalFlag", SetGlobalFlag, {{kParamString, "Flag"}, {kParamBool, "Value"}}},
        {"WaitForFlag", WaitForFlag, {{kParamFlag, "Flag"}, {kParamBool, "Value"}}},
        {"SetTrn", SetTrn, {{kParamFileName, "Choose Terrain", "Trn files (*.trn)|*.trn"}}},
        {"AutoSave", AutoSave, {}},
        {"EndGame", EndGame, {}},
        {"CallEvent", CallEvent, {{kParamInt, "Event ID"}}},
        {"StopEventCall", StopEventCall, {{kParamInt, "Event id"}}},
        {"SlideShow", SlideShow, {{kParamFileName, "SlideShow file", "Text files|*.txt"}}},
    };
    return table;
}

// Fills the action group that BehaviourElement::ReadFunction later searches by name. kActionOrder
// decides both the order and the membership: a table entry whose name is absent from it is not
// registered, and a listed name without a declaration is passed over silently.
void ActionRegistry::RegisterActions() {
    actionRegistry.actions = actionRegistry.BeginGroup();
    for (const char* name : kActionOrder)
        if (const ActionDeclaration* declaration = FindActionDeclaration(name))
            RegisterDeclaration(actionRegistry, *declaration);
}
