// The actions on the things placed in a location: effects at points, sound objects, path control,
// animated and moving objects, active boxes, demons and other actors, dialogues, the map, the info
// window and carried items, and the two game-wide switches.

#include <cstring>
#include <memory>
#include <string>

#include "characters/actor/actor.h"
#include "characters/companions/demon.h"
#include "characters/objects/object_side.h"
#include "events/active_box.h"
#include "events/behaviour/action_declarations.h"
#include "events/behaviour/action_param.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/notes_manager.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "models/objects/dev_sound.h"
#include "models/placed/placed_model.h"
#include "world/location/location.h"

// Named, not anonymous: the action files are compiled together.
namespace object_actions {

bool Empty(const char* text) { return !text || !*text; }

// Finds a placed object by name, or gives null when the location, its object list or the name is
// missing. A mask of 0 sets no limit on the kind. Callers can put the result straight into a
// dynamic_cast, because casting null gives null and one test then covers both "not found" and
// "wrong type".
LevelObject* FindNamed(Location* location, const char* name, uint32_t kindMask) {
    if (!location || !location->levelObjects || Empty(name)) return nullptr;
    return location->levelObjects->FindByName(name, kindMask);
}

// Does nothing without a location or a behaviour manager, so the actions below can start an event
// without testing for either.
void RunEvent(Location* location, int32_t id) {
    if (location && location->behaviours) location->behaviours->RunEventById(id);
}

// Creates an effect at a point and starts it. Until the file, the location's effect list and the
// point are all there it returns 0, so it is tried again. Name and scale are set before the effect
// joins the list, position and life before Start, so that it never runs with half of its settings.
int RunFx(ActionParamList* in, ActionParamList*, Location* location, EventPointList* points,
          EventPointList* parentPoints, FlagSet*, BehaviourElement* element, int*) {
    const char* file = GetParamFileName(in, 2);
    Vec3 at;
    // The order matters: the location is tested before ResolvePoint is given it, and the point is
    // resolved only when there is something to place there.
    if (Empty(file) || !location || !location->effects || !ResolvePoint(at, GetParamPoint(in, 0), points, parentPoints, location))
        return 0;
    std::unique_ptr<EffectInstance> instance = effectLibrary.Instantiate(file);
    // An effect that cannot be made finishes the action, since waiting would only repeat the
    // attempt with the same file.
    if (!instance) return 1;
    const char* name = GetParamString(in, 3);
    // Declared outside the block because name points into it until SetName has been called.
    std::string generated;
    if (Empty(name)) {
        // The generated name goes back into the element, so that stopping by name finds the effect.
        generated = "fx_" + std::to_string(element ? element->id : 0);
        // Written only when the list has a fourth parameter. From the next run on the name is no
        // longer empty, so the same one is used again.
        if (in && in->size() > 3) (*in)[3].SetString(generated.c_str());
        name = generated.c_str();
    }
    instance->SetName(name);
    // A scale of 0 means the effect keeps its own size rather than shrinking to nothing.
    if (const float scale = GetParamFloat(in, 4); scale != 0.0f && instance->effect)
        instance->effect->SetModifier(kModifierScale, scale);
    // The list takes over the instance here and the unique_ptr is empty afterwards, so everything
    // below must go through the returned pointer.
    EffectInstance* added = location->effects->Add(std::move(instance));
    added->SetPosition(at);
    const float time = GetParamFloat(in, 1);
    // The sign selects the case: 2.5 sets a life of 2.5, a negative time such as -1 makes the
    // effect immortal with its life at 0, and 0 leaves the life the effect came with.
    if (time > 0.0f) added->life = time;
    else if (time < 0.0f && added->effect) {
        added->effect->immortal = 1;
        added->life = 0.0f;
    }
    added->Start();
    NavQuad* floor = nullptr;
    // The search starts from the height of the point and looks for a floor below it. navFloor is
    // set only when one is found, so an effect with no floor under it keeps the value it had.
    float height = at.y;
    if (location->navigationMap && location->navigationMap->QuadBelowHeight(at.x, height, at.z, floor))
        added->navFloor = floor;
    return 1;
}

// Stops by the name that RunFx gave the effect, whether typed in or generated. An empty name
// finishes without stopping anything; a missing location waits.
int StopFx(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
           BehaviourElement*, int*) {
    if (!location) return 0;
    const char* name = GetParamString(in, 0);
    if (!Empty(name) && location->effects) location->effects->StopByName(name);
    return 1;
}

// "PlayStaticSound" and "StopStaticSound": the named sound object, whatever its kind.
int StaticSound(ActionParamList* in, Location* location, bool play) {
    const char* name = GetParamString(in, 0);
    if (Empty(name)) return 0;
    // A name that finds nothing, or an object that is not a sound, still finishes the action. Only
    // an empty name waits.
    if (auto* sound = dynamic_cast<DevSound*>(FindNamed(location, name, 0))) {
        if (play) sound->Play(true, nullptr);
        else sound->Stop();
        // The enabled mark is kept in step with the playing state, so the object does not count as
        // switched on after it has been stopped, or as off while it plays.
        sound->enabled = play ? 1 : 0;
    }
    return 1;
}

int PlayStaticSound(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                    FlagSet*, BehaviourElement*, int*) {
    return StaticSound(in, location, true);
}

int StopStaticSound(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                    FlagSet*, BehaviourElement*, int*) {
    return StaticSound(in, location, false);
}

int PathControl(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                FlagSet*, BehaviourElement*, int*) {
    if (location) location->SetPathControlLock(GetParamString(in, 0), GetParamInt(in, 1) != 0 ? 1 : 0);
    return 1;
}

int PlayModelAnim(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                  FlagSet*, BehaviourElement*, int*) {
    // Limited to models by the mask and checked again by the cast. While no such model exists the
    // action returns 0 and waits for it.
    auto* model = dynamic_cast<PlacedModel*>(FindNamed(location, GetParamString(in, 0), LevelObject::kKindModel));
    if (!model) return 0;
    const char* animation = GetParamString(in, 1);
    // A missing animation name is passed as an empty string, never as null. If the model does not
    // play the animation, the action finishes and neither of the two events is set off.
    if (!model->PlayAnimation(animation ? animation : "", GetParamFloat(in, 2), GetParamFloat(in, 3), 0, 0.0f, true))
        return 1;
    // The start event runs only once the animation has been accepted, and only for a positive id.
    if (const int32_t start = GetParamInt(in, 4); start > 0) RunEvent(location, start);
    // Set even when the id is 0, so that an end event left by an earlier animation does not stay
    // on the model.
    model->SetAnimationEndEvent(GetParamInt(in, 5));
    return 1;
}

int MoveTrnObject(ActionParamList* in, ActionParamList*, Location* location, EventPointList* points,
                  EventPointList* parentPoints, FlagSet*, BehaviourElement*, int*) {
    LevelObject* object = FindNamed(location, GetParamString(in, 0), 0);
    Vec3 target;
    // Both the object and the target must be known. Until then the start event is not run either,
    // so waiting does not set it off repeatedly.
    if (!object || !ResolvePoint(target, GetParamPoint(in, 1), points, parentPoints, location)) return 0;
    // Runs before the object is given its target. Any id other than 0 counts here, while
    // PlayModelAnim asks for a positive one.
    if (const int32_t start = GetParamInt(in, 3); start != 0) RunEvent(location, start);
    object->SetMoveTarget(target, GetParamFloat(in, 2), GetParamInt(in, 4));
    return 1;
}

// The named active box, switched on; null (the action then finishes) for none. Switching on clears
// the box's off flag; SetOff(false) would instead queue it for removal from the location, after
// which nobody could use it or find it by its name.
ActiveBox* SwitchedOnBox(ActionParamList* in, Location* location) {
    // The cast follows the kind mask, so a name that belongs to some other object gives null as
    // well.
    auto* box = dynamic_cast<ActiveBox*>(FindNamed(location, GetParamString(in, 0), ActiveBox::kKindBit));
    if (box) box->disabled = 0;
    return box;
}

// Turns the named box into an event box: the event id goes into parInt0, and the caption replaces
// the old one only when it is not empty. A box that is not found finishes the action, since
// waiting is kept for a missing location.
int SetEventBox(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                FlagSet*, BehaviourElement*, int*) {
    if (!location) return 0;
    ActiveBox* box = SwitchedOnBox(in, location);
    if (!box) return 1;
    box->parInt0 = GetParamInt(in, 1);
    if (const char* caption = GetParamString(in, 2); !Empty(caption)) box->SetString0(caption);
    box->kind = kBoxEvent;
    return 1;
}

int SetGateway(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
               FlagSet*, BehaviourElement*, int*) {
    if (!location) return 0;
    ActiveBox* box = SwitchedOnBox(in, location);
    const char* trn = GetParamFileName(in, 1);
    // The box has already been switched on at this point. An empty file name therefore leaves it
    // enabled, with its former kind and destination.
    if (!box || Empty(trn)) return 1;
    const char* destination = GetParamString(in, 2);
    box->SetString0(trn);
    // The destination decides the kind: with a point name the box becomes a strict gateway and
    // stores it, without one it becomes a plain gateway.
    if (!Empty(destination)) {
        box->kind = kBoxGatewayStrict;
        box->SetString1(destination);
    } else {
        box->kind = kBoxGateway;  // an older entry name stays
    }
    // Applies to the session's other locations, not to the box, and is reached only after the
    // gateway has been set up completely.
    if (GetParamInt(in, 3) != 0) gameSession.FreeOtherLocations();
    return 1;
}

int SetPortal(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
              FlagSet*, BehaviourElement*, int*) {
    if (!location) return 0;
    ActiveBox* box = SwitchedOnBox(in, location);
    const char* trn = GetParamFileName(in, 1);
    const char* destination = GetParamString(in, 2);
    // Unlike a gateway, a portal cannot do without a destination. If either name is missing, the
    // kind and both strings stay as they were, though the box has been switched on.
    if (!box || Empty(trn) || Empty(destination)) return 1;
    box->kind = kBoxPortal;
    box->SetString0(trn);
    box->SetString1(destination);
    if (GetParamInt(in, 3) != 0) gameSession.FreeOtherLocations();
    return 1;
}

int SetPortalBlock(ActionParamList* in, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
                   BehaviourElement*, int*) {
    // A setting of the whole session, not of one box or location, so it stays in force when the
    // location changes.
    gameSession.portalBlocked = GetParamInt(in, 0) != 0 ? 1 : 0;
    return 1;
}

int GlobalAi(ActionParamList* in, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
             BehaviourElement*, int*) {
    // The parameter says "on" but the field says "off", so the value is turned round: On = 1
    // stores 0, and On = 0 stores 1.
    gameSession.aiOff = GetParamInt(in, 0) == 0 ? 1 : 0;
    return 1;
}

int ShowMap(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
            BehaviourElement*, int*) {
    // Only a missing value waits: an empty name finishes, as a name that finds nothing does.
    const char* name = GetParamString(in, 0);
    if (!location || !name) return 0;
    location->RevealAroundNamed(name, GetParamFloat(in, 1));
    return 1;
}

int ShowInfo(ActionParamList* in, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
             BehaviourElement*, int*) {
    // Only a missing value waits: an empty key finishes, as a key the table lacks does.
    const char* key = GetParamString(in, 0);
    if (!key) return 0;
    guiManager.ShowInfo(key);
    return 1;
}

// Takes a named item away from an actor. While the actor or the item cannot be found it returns 0,
// so the event waits until the actor has the item.
int RemoveItem(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
               FlagSet*, BehaviourElement* element, int*) {
    const int32_t reference = GetParamInt(in, 0);
    if (reference == 0) return 0;
    GameObject* object = nullptr;
    // The same numbering as for behaviour owners, with -1 for the parent event's object and -2 for
    // the hero. Anything else that is not a positive id leaves the object null, and the action
    // waits.
    if (reference == -1) object = element && element->parent ? element->parent->eventObject : nullptr;
    else if (reference == -2 && location) object = location->hero;
    else if (reference >= 1 && location && location->dynamicObjects) object = location->dynamicObjects->FindById(reference);
    Actor* actor = AsActor(object);
    const char* itemName = GetParamString(in, 1);
    if (!actor || Empty(itemName)) return 0;
    Item* item = GetParamInt(in, 2) != 0 ? actor->FindCarriedItemByName(itemName) : nullptr;
    // The carried items are searched first, and the equipped ones only when that gave nothing.
    // With both switches off no search takes place, so the action keeps returning 0.
    if (!item && GetParamInt(in, 3) != 0) item = actor->FindEquippedItemByName(itemName);
    if (!item) return 0;
    // The item is still used below, so it must outlive this call. It leaves the actor first, then
    // gives up its window object, and only then is it switched off or queued for deletion.
    actor->RemoveItem(item, true);
    item->ReleaseGuiObject();
    // An item that belongs to no location is deleted at the next frame step instead.
    if (!item->SetOff(true) && location && location->dynamicObjects) location->dynamicObjects->QueueDelete(item);
    return 1;
}

// The object of a positive id with a kind bit of the mask, or for -1 the parent event's object.
GameObject* IdOrEventObject(int32_t reference, uint32_t kindMask, Location* location, BehaviourElement* element) {
    // The mask applies to positive ids only. The event's object comes back whatever its kind, so
    // each caller must check the type itself. There is no case for -2 here: the hero cannot be
    // named that way.
    if (reference == -1) return element && element->parent ? element->parent->eventObject : nullptr;
    if (reference >= 1 && location && location->dynamicObjects) return location->dynamicObjects->FindById(reference, kindMask);
    return nullptr;
}

int SetDialogToldBy(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                    FlagSet*, BehaviourElement*, int*) {
    if (!location || !location->dynamicObjects) return 0;
    // An actor that does not exist yet keeps a cutscene waiting for it.
    Actor* actor = AsActor(location->dynamicObjects->FindById(GetParamInt(in, 0), kKindActorBit));
    const char* name = GetParamString(in, 1);
    // The note is looked up or created only when the actor exists and a name is given, so waiting
    // for the actor does not add notes.
    Dialogue* dialogue = actor && !Empty(name) ? notesManager.GetOrAddNote(name, false) : nullptr;
    if (!dialogue) return 0;
    const char* teller = actor->RawName();
    // An actor without a name is stored as an empty teller, since a null pointer is not passed on.
    // FinishNote follows, once the teller is in place.
    dialogue->SetToldBy(teller ? teller : "", true);
    location->FinishNote(dialogue);
    return 1;
}

int DemonFree(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
              BehaviourElement* element, int*) {
    if (!location) return 0;
    GameObject* object = IdOrEventObject(GetParamInt(in, 0), kKindDemonBit, location, element);
    auto* demon = dynamic_cast<Demon*>(object);
    // The kind bit is tested again because the object reached through -1 did not pass the mask.
    if (!demon || !(demon->kindMask & kKindDemonBit)) return 0;
    demon->Free();
    return 1;
}

// Stores a life fraction and an event id on the actor, replacing an earlier pair, as an actor has
// room for one limit. While the actor cannot be found the action waits.
int SetHpLimit(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
               FlagSet*, BehaviourElement* element, int*) {
    if (!location) return 0;
    Actor* actor = AsActor(IdOrEventObject(GetParamInt(in, 0), kKindActorBit, location, element));
    if (!actor) return 0;
    actor->lowLifeFraction = GetParamFloat(in, 1);
    actor->lowLifeEvent = GetParamInt(in, 2);
    return 1;
}

// Finds its actor in the same way as SetHpLimit, so the same number undoes the limit. Both fields
// are set to 0, to leave no event id behind without its fraction.
int ClearHpLimit(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*,
                 FlagSet*, BehaviourElement* element, int*) {
    if (!location) return 0;
    Actor* actor = AsActor(IdOrEventObject(GetParamInt(in, 0), kKindActorBit, location, element));
    if (!actor) return 0;
    actor->lowLifeFraction = 0.0f;
    actor->lowLifeEvent = 0;
    return 1;
}

constexpr const char* kRunFxFilter = "Fx files|*.tube;*.rect;*.gen;*.part;*.bunch;*.fx;*.cont;*.light;*.flash;*.rgen;*.cont";
constexpr const char* kTrnFilter = "Trn files|*.trn";

}  // namespace object_actions

// The rows follow the rule of the flow table: a parameter's place in the row is the index its
// function reads. Inserting one in the middle of RunFx, for example, would shift the name from 3
// and the scale from 4, and would also break files already written, because values are stored by
// position without their names.
const std::vector<ActionDeclaration>& ObjectActionDeclarations() {
    using namespace object_actions;
    static const std::vector<ActionDeclaration> table = {
        {"RunFx",
         RunFx,
         {{kParamPoint, "Point Id"},
          {kParamFloat, "time (0 = czas domy\xC5\x9Blny efektu)"},
          {kParamFileName, "File name", kRunFxFilter},
          {kParamString, "Object name"},
          {kParamFloat, "scale"}}},
        {"StopFx", StopFx, {{kParamString, "Object name"}}},
        {"PlayStaticSound", PlayStaticSound, {{kParamString, "Object name"}}},
        {"StopStaticSound", StopStaticSound, {{kParamString, "Object name"}}},
        {"PathControl", PathControl, {{kParamString, "Control name"}, {kParamBool, "Lock"}}},
        {"PlayModelAnim",
         PlayModelAnim,
         {{kParamString, "Object name"},
          {kParamString, "Anim name"},
          {kParamFloat, "Loop"},
          {kParamFloat, "Speed"},
          {kParamInt, "Event on START anim"},
          {kParamInt, "Event on END anim"}}},
        {"MoveTrnObject",
         MoveTrnObject,
         {{kParamString, "Object name"},
          {kParamPoint, "Point Id"},
          {kParamFloat, "Speed"},
          {kParamInt, "Event on START move"},
          {kParamInt, "Event on STOP move"}}},
        {"SetEventBox",
         SetEventBox,
         {{kParamString, "Box name"}, {kParamInt, "Event ID"}, {kParamString, "Destination (string)"}}},
        {"SetGateway",
         SetGateway,
         {{kParamString, "Gateway name"},
          {kParamFileName, "Trn name", kTrnFilter},
          {kParamString, "Destination point name"},
          {kParamBool, "Clear old game data"}}},
        {"SetPortal",
         SetPortal,
         {{kParamString, "Portal name"},
          {kParamFileName, "Trn name", kTrnFilter},
          {kParamString, "Destination point name"},
          {kParamBool, "Clear old game data"}}},
        {"SetPortalBlock", SetPortalBlock, {{kParamBool, "Block"}}},
        {"GlobalAi", GlobalAi, {{kParamBool, "On"}}},
        {"SetDialogToldBy", SetDialogToldBy, {{kParamInt, "Actor Id"}, {kParamString, "Dialog name"}}},
        {"DemonFree", DemonFree, {{kParamInt, "Demon Id (-1=from Event)"}}},
        {"SetHpLimit",
         SetHpLimit,
         {{kParamInt, "Actor Id (-1=from Event)"}, {kParamFloat, "Limit [0-1]"}, {kParamInt, "Event Id"}}},
        {"ClearHpLimit", ClearHpLimit, {{kParamInt, "Actor Id (-1=from Event)"}}},
        {"ShowMap", ShowMap, {{kParamString, "Object name"}, {kParamFloat, "Radius"}}},
        {"ShowInfo", ShowInfo, {{kParamString, "String name"}}},
        {"RemoveItem",
         RemoveItem,
         {{kParamInt, "Object Id (-1=from Event, -2=HERO)"},
          {kParamString, "Item name"},
          {kParamBool, "From Inventory"},
          {kParamBool, "From Actor"}}},
    };
    return table;
}
