/*
 * Loads, saves, copies and searches the tree of events and actions that makes up a location's
 * behaviours. ReadBlock takes the name and identifier and hands each key to ReadKey; the key
 * "func" leads through ReadFunction, which finds the descriptor, to Read, which needs it to
 * prepare the parameters. An event builds its child events and actions in the same way, owns them,
 * and ends with AfterLoad, which collects the flags they name. Write and WriteKeys produce the
 * same layout again. Children must have their parent and identifier table before they are read.
 */
#include "events/behaviour/behaviour_element.h"

#include <cstring>

#include "app/camera/camera_paths.h"
#include "characters/ai/behaviour_command.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_identifier_table.h"
#include "events/dialogue/dialogue_flag.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_manager.h"

namespace {

// A negative depth is taken as 0, because converted to size_t it would ask for an enormous string.
std::string Tabs(int depth) { return std::string(static_cast<size_t>(depth > 0 ? depth : 0), '\t'); }

// Argument kinds of behaviour commands that name flags, dialogues and camera paths.
constexpr int kCommandFlag = 7;
constexpr int kCommandWaitFlag = 8;
constexpr int kCommandDialogue = 13;
constexpr int kCommandCamera = 14;

// Fills the list by position. Read has already put in one slot per declared parameter: with three
// declared and two in the file, the third keeps its empty slot, and with four in the file one more
// is appended.
void ReadParams(ParconCursor& block, ActionParamList& list) {
    size_t index = 0;
    while (SkipToNextList(block)) {
        if (index >= list.size()) list.emplace_back();
        ParconCursor line(block.CurrentList());
        list[index++].Read(line);
    }
}

// An empty list writes nothing at all, not even its key. Reading treats a missing key in the same
// way, as no values.
void WriteParams(FILE* file, int depth, const char* key, const ActionParamList& list) {
    if (list.empty()) return;
    std::fprintf(file, "%s(%s\n", Tabs(depth).c_str(), key);
    for (const ActionParam& param : list) param.Write(file, depth + 1);
    std::fprintf(file, "%s)\n", Tabs(depth).c_str());
}

// The keys of an event or an action of a location's behaviours.
constexpr auto kElementKeys = MakeKeyTable("behaviour element", "*.events", "id", "in", "out", "points", "func",
    "doOnce", "cutScene", "breakEvent", "elseEvent", "events", "actions", "onInit");
const KeyTableRegistration kElementKeysRegistered(kElementKeys);

}  // namespace

// ---- BehaviourElement ----

void BehaviourElement::SetName(const char* text) {
    // A null text removes the name, while an empty string is kept as a name. Both are written to
    // the file as "".
    if (text) name = text;
    else name.reset();
}

// Builds the text for lists, for example "Door <SetFlag> {d1}" from the name, the function and the
// identifier. A function with the same text as the name is not repeated. The result lies in the
// element's own buffer, cut to its size, and is overwritten by the next call.
const char* BehaviourElement::DisplayText() {
    std::string text = name ? *name : "";
    if (descriptor && descriptor->name != text) text += " <" + descriptor->name + ">";
    if (identifier) text += " {" + identifier->text + "}";
    std::snprintf(displayText, sizeof displayText, "%s", text.c_str());
    return displayText;
}

// The caller owns the new element. Events and actions have their own versions, so that a copy gets
// the type of its source.
BehaviourElement* BehaviourElement::Clone() const {
    auto* copy = new BehaviourElement;
    copy->CopyFrom(*this);
    return copy;
}

void BehaviourElement::CopyFrom(const BehaviourElement& source) {
    id = source.id;
    name = source.name;
    // A source without a descriptor leaves the target's own in place instead of clearing it. The
    // parent is not touched here; an event sets it on the children it copies.
    if (source.descriptor) descriptor = source.descriptor;
    in = source.in;
    out = source.out;
    points = source.points;
    identifiers = source.identifiers;
}

void BehaviourElement::SetIdentifier(const char* text) {
    // The old text must be released to the table that interned it before the pointer is dropped.
    // An empty text only clears. Without a table no identifier can be set, which is why children
    // get theirs before ReadBlock.
    if (identifier && identifiers) identifiers->Release(identifier);
    identifier = nullptr;
    if (text && *text && identifiers) identifier = identifiers->Intern(text);
}

void BehaviourElement::WriteKeys(FILE* file, int depth) const {
    const std::string tabs = Tabs(depth);
    if (id != 0) std::fprintf(file, "%s(id %d)\n", tabs.c_str(), id);
    // The parameters and points are written inside the function's block, so without a descriptor
    // the id is all that is written.
    if (!descriptor) return;
    std::fprintf(file, "%s(func %s\n", tabs.c_str(), descriptor->name.c_str());
    WriteParams(file, depth + 1, "in", in);
    WriteParams(file, depth + 1, "out", out);
    if (!points.points.empty()) {
        const std::string inner = Tabs(depth + 1);
        std::fprintf(file, "%s(points %d %d\n", inner.c_str(), points.previousCopyCounter, points.copyCounter);
        // Coordinates and height are rounded to one decimal: 12.34 is saved as 12.3, so a point
        // may shift slightly the first time it is saved and loaded.
        for (const EventPoint& point : points.points)
            std::fprintf(file, "%s\t[%d %.1f %.1f %.1f %.1f]\n", inner.c_str(), point.id, static_cast<double>(point.base.x),
                         static_cast<double>(point.base.y), static_cast<double>(point.base.z),
                         static_cast<double>(point.height));
        std::fprintf(file, "%s)\n", inner.c_str());
    }
    std::fprintf(file, "%s)\n", tabs.c_str());
}

// Knows only the id. Events and actions try their own keys first and pass the rest on to this
// method; a key unknown here as well is ignored.
void BehaviourElement::ReadKey(ParconCursor& cursor, Location* /*location*/) {
    if (IsKey(cursor.list->Name(), kElementKeys("id"))) id = cursor.NextInt(true, 0);
}

void BehaviourElement::ReadFunction(ParconCursor& cursor, Location* location, bool condition) {
    const char* function = cursor.NextString(false, "");
    // Conditions and actions are separate groups, so the same name can mean something different in
    // each. The descriptor has to be set before Read, which takes the declared types from it.
    descriptor = ActionRegistry::FindDescriptor(condition ? actionRegistry.conditions : actionRegistry.actions, function);
    // Keeps the name when no function was found, so that it can still be told which one the
    // element asked for.
    unknownFunction = descriptor ? "" : function;
    Read(cursor, location);
}

void BehaviourElement::Read(ParconCursor& cursor, Location* /*location*/) {
    in.clear();
    out.clear();
    // The slots are made from the declarations before the file is read, so each value lands in a
    // slot of the declared type. AfterLoad relies on that type to recognise flags. Without a
    // descriptor the list starts empty and grows with the entries found.
    if (descriptor)
        for (const ActionParam& declaration : descriptor->in) in.emplace_back(declaration.DeclaredType(), nullptr, nullptr);
    points.Clear();
    while (SkipToNextList(cursor)) {
        ParconCursor block(cursor.CurrentList());
        const char* key = block.list->Name();
        if (IsKey(key, kElementKeys("in"))) {
            ReadParams(block, in);
        } else if (IsKey(key, kElementKeys("out"))) {
            ReadParams(block, out);
        } else if (IsKey(key, kElementKeys("points"))) {
            // The two counters come before the list of points, in the order in which WriteKeys
            // prints them.
            points.previousCopyCounter = block.NextInt(true, 0);
            points.copyCounter = block.NextInt(true, 1);
            while (SkipToNextList(block)) {
                ParconCursor line(block.CurrentList());
                EventPoint point;
                point.id = line.NextInt(true, 0);
                point.base.x = line.NextFloat(true, 0.0f);
                point.base.y = line.NextFloat(true, 0.0f);
                point.base.z = line.NextFloat(true, 0.0f);
                point.height = line.NextFloat(false, 0.0f);
                // Must follow the reading of the position and the height, as the point's derived
                // values are worked out from them.
                point.Recompute();
                points.points.push_back(point);
            }
        }
    }
}

// The first string is the name and the second the identifier, both optional; after them come the
// keys in any order. AfterLoad has to wait until the last key, because the flags can come from any
// parameter of the event or its actions.
void BehaviourElement::ReadBlock(ParconCursor& cursor, Location* location) {
    if (cursor.IsNextString()) SetName(cursor.NextString(false, ""));
    else SetName(nullptr);
    if (cursor.IsNextString()) SetIdentifier(cursor.NextString(false, ""));
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        // Plain values between the keys are skipped, as only lists carry a key.
        if (!list) continue;
        ParconCursor key(list);
        ReadKey(key, location);
    }
    AfterLoad();
}

void BehaviourElement::Write(FILE* file, int depth) const {
    const std::string tabs = Tabs(depth);
    // The name is written even when there is none. Otherwise the identifier would become the first
    // string, and ReadBlock would take it for the name.
    std::fprintf(file, "%s[\"%s\"", tabs.c_str(), name ? ParconEscapeQuoted(*name).c_str() : "");
    if (identifier) std::fprintf(file, " \"%s\"", ParconEscapeQuoted(identifier->text).c_str());
    std::fputs("\n", file);
    WriteKeys(file, depth + 1);
    std::fprintf(file, "%s]\n", tabs.c_str());
}

// Compares input parameters whose value is of the object type. The same number held in a parameter
// of another type is not a match.
BehaviourElement* BehaviourElement::FindUsingObject(int32_t objectId) {
    for (const ActionParam& param : in)
        if (param.ValueType() == kParamObject && param.ObjectValue() == objectId) return this;
    return nullptr;
}

// ---- BehaviourEvent ----

BehaviourEvent::~BehaviourEvent() {
    // An event owns its child events, its actions and its flag set. Deleting a child event runs
    // this destructor again, so the whole branch goes.
    for (BehaviourEvent* event : events) delete event;
    for (BehaviourAction* action : actions) delete action;
    // The GUI has to drop its reference before the set is deleted, or it would be left with a
    // dangling pointer. CopyFrom keeps the same order.
    guiManager.ForgetDialogFlags(flags);
    delete flags;
}

const char* BehaviourEvent::DisplayText() {
    BehaviourElement::DisplayText();
    if (descriptor && !descriptor->callback) {
        // The base text is copied into a string first, because snprintf must not read from the
        // buffer it writes to. The id is added only for a descriptor without a callback, as in
        // "Group  [12]".
        const std::string text = std::string(displayText) + "  [" + std::to_string(id) + "]";
        std::snprintf(displayText, sizeof displayText, "%s", text.c_str());
    }
    return displayText;
}

BehaviourElement* BehaviourEvent::Clone() const {
    auto* copy = new BehaviourEvent;
    copy->CopyFrom(*this);
    return copy;
}

void BehaviourEvent::CopyFrom(const BehaviourElement& source) {
    BehaviourElement::CopyFrom(source);
    // The kind check is what makes the cast below valid. From an element of another kind only the
    // common part is copied.
    if (source.kind != kEvent) return;
    const auto& event = static_cast<const BehaviourEvent&>(source);
    doOnce = event.doOnce;
    cutScene = event.cutScene;
    breakEvent = event.breakEvent;
    elseEvent = event.elseEvent;
    // Copies are added to the children already there, so the target is expected to be new, as it
    // is in Clone. Each child is cloned with its whole branch and then tied to this event, not to
    // the source.
    for (const BehaviourEvent* child : event.events) {
        auto* copy = static_cast<BehaviourEvent*>(child->Clone());
        copy->parent = this;
        events.push_back(copy);
    }
    for (const BehaviourAction* action : event.actions) {
        auto* copy = static_cast<BehaviourAction*>(action->Clone());
        copy->parent = this;
        actions.push_back(copy);
    }
    // An empty or missing set in the source leaves the target's own set alone. Otherwise the old
    // set is replaced, and the clone must be given this event as its owner.
    if (event.flags && event.flags->Count() > 0) {
        guiManager.ForgetDialogFlags(flags);
        delete flags;
        flags = event.flags->Clone(true);
        flags->owner = this;
    }
}

void BehaviourEvent::WriteKeys(FILE* file, int depth) const {
    BehaviourElement::WriteKeys(file, depth);
    const std::string tabs = Tabs(depth);
    // The other keys are left out at 0, but doOnce is left out when set, as ReadKey stores it as 0
    // or 1 and only the 0 is worth writing.
    if (doOnce == 0) std::fprintf(file, "%s(doOnce %d)\n", tabs.c_str(), doOnce);
    if (cutScene != 0) std::fprintf(file, "%s(cutScene %d)\n", tabs.c_str(), cutScene);
    if (breakEvent != 0) std::fprintf(file, "%s(breakEvent %d)\n", tabs.c_str(), breakEvent);
    if (elseEvent != 0) std::fprintf(file, "%s(elseEvent %d)\n", tabs.c_str(), elseEvent);
    if (!events.empty()) {
        std::fprintf(file, "%s(events\n", tabs.c_str());
        for (const BehaviourEvent* event : events) event->Write(file, depth + 1);
        std::fprintf(file, "%s)\n", tabs.c_str());
    }
    if (!actions.empty()) {
        std::fprintf(file, "%s(actions\n", tabs.c_str());
        for (const BehaviourAction* action : actions) action->Write(file, depth + 1);
        std::fprintf(file, "%s)\n", tabs.c_str());
    }
}

void BehaviourEvent::ReadKey(ParconCursor& cursor, Location* location) {
    const char* key = cursor.list->Name();
    if (IsKey(key, kElementKeys("func"))) {
        ReadFunction(cursor, location, true);
    } else if (IsKey(key, kElementKeys("doOnce"))) {
        doOnce = cursor.NextInt(true, 1) != 0 ? 1 : 0;
    } else if (IsKey(key, kElementKeys("cutScene"))) {
        // Keeps its number in a byte, while doOnce is reduced to 0 or 1.
        cutScene = static_cast<uint8_t>(cursor.NextInt(true, 0));
    } else if (IsKey(key, kElementKeys("breakEvent"))) {
        breakEvent = cursor.NextInt(true, 0);
    } else if (IsKey(key, kElementKeys("elseEvent"))) {
        elseEvent = cursor.NextInt(true, 0);
    } else if (IsKey(key, kElementKeys("events"))) {
        while (SkipToNextList(cursor)) {
            auto* event = new BehaviourEvent;
            // The links are set before ReadBlock, because SetIdentifier needs the table as soon as
            // the header is read. The child is in the list by then, so the event already owns it
            // while it is being filled.
            event->parent = this;
            event->identifiers = identifiers;
            events.push_back(event);
            ParconCursor block(cursor.CurrentList());
            event->ReadBlock(block, location);
        }
    } else if (IsKey(key, kElementKeys("actions"))) {
        while (SkipToNextList(cursor)) {
            auto* action = new BehaviourAction;
            action->parent = this;
            action->identifiers = identifiers;
            actions.push_back(action);
            ParconCursor block(cursor.CurrentList());
            action->ReadBlock(block, location);
        }
    } else {
        BehaviourElement::ReadKey(cursor, location);
    }
}

// The set is created with the first flag, so an event that names none keeps a null pointer, which
// HasFlag and the copying allow for. An empty name adds nothing.
void BehaviourEvent::AddFlag(const char* flagName) {
    if (!flagName || !*flagName) return;
    if (!flags) {
        flags = new FlagSet;
        flags->owner = this;
    }
    flags->Find(flagName, true);
}

// Rebuilds the flag set from the parameters, so that every flag a wait may ask for exists from the
// start. Names come from flag parameters and from the commands inside behaviour lists. Child
// events are not visited: each has run its own AfterLoad.
void BehaviourEvent::AfterLoad() {
    if (flags) flags->Destroy();
    std::vector<BehaviourElement*> elements{this};
    // The event itself comes first, then its actions from last to first; parameters and commands
    // are walked backwards too. This fixes the order in which flags enter the set.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) elements.push_back(*it);
    std::string derived;
    for (BehaviourElement* element : elements) {
        if (!element->descriptor) continue;
        for (auto param = element->in.rbegin(); param != element->in.rend(); ++param) {
            if (param->DeclaredType() == kParamFlag) AddFlag(param->StringValue());
            const BehaviourCommandList* list = param->BehaviourValue();
            if (!list) continue;
            for (auto command = list->commands.rbegin(); command != list->commands.rend(); ++command) {
                BehaviourParamDecl declarations[3];
                // A command whose code has no declaration is skipped, since the meaning of its
                // arguments is then unknown.
                if (!DeclareBehaviourCommandParams(command->Code(), declarations, false)) continue;
                for (int arg = 0; arg < 3; ++arg) {
                    const char* text = command->StringArg(arg);
                    if (!text) continue;
                    switch (declarations[arg].type) {
                        case kCommandFlag:
                        case kCommandWaitFlag: AddFlag(text); break;
                        case kCommandDialogue:
                            // A dialogue is followed through a flag derived from its name, not
                            // through the name itself.
                            DialogFlagName(text, derived);
                            AddFlag(derived.c_str());
                            break;
                        case kCommandCamera:
                            // A camera path needs two flags, one for its start and one for its
                            // stop. The string is reused, so the first must be added before the
                            // second is built.
                            CameraStartHookName(text, derived);
                            AddFlag(derived.c_str());
                            CameraStopHookName(text, derived);
                            AddFlag(derived.c_str());
                            break;
                        default: break;
                    }
                }
            }
        }
    }
}

bool BehaviourEvent::HasFlag(const char* flagName) const {
    // The set holds every flag the event's elements name from the start, so a flag merely being
    // there says nothing: its value does.
    return flags && flagName && flags->Lookup(flagName, nullptr) != 0;
}

// Searches the event's own parameters, then its actions, then the child events with their whole
// branches, and returns the first element that matches. For a hit in an action that is the action,
// not the event holding it.
BehaviourElement* BehaviourEvent::FindUsingObject(int32_t objectId) {
    if (BehaviourElement* found = BehaviourElement::FindUsingObject(objectId)) return found;
    for (BehaviourAction* action : actions)
        if (BehaviourElement* found = action->FindUsingObject(objectId)) return found;
    for (BehaviourEvent* event : events)
        if (BehaviourElement* found = event->FindUsingObject(objectId)) return found;
    return nullptr;
}

// ---- BehaviourAction ----

BehaviourElement* BehaviourAction::Clone() const {
    auto* copy = new BehaviourAction;
    copy->CopyFrom(*this);
    return copy;
}

void BehaviourAction::CopyFrom(const BehaviourElement& source) {
    BehaviourElement::CopyFrom(source);
    if (source.kind != kAction) return;
    const auto& action = static_cast<const BehaviourAction&>(source);
    // The copy first points to the source's parent. When a whole event is copied,
    // BehaviourEvent::CopyFrom replaces it with the new event; a single clone keeps the old one
    // until its caller changes it.
    parent = action.parent;
    onInit = action.onInit;
}

void BehaviourAction::WriteKeys(FILE* file, int depth) const {
    BehaviourElement::WriteKeys(file, depth);
    if (onInit) std::fprintf(file, "%s(onInit %d)\n", Tabs(depth).c_str(), onInit);
}

// Passes false for the condition, so the function is looked up among the actions, whereas an event
// looks among the conditions.
void BehaviourAction::ReadKey(ParconCursor& cursor, Location* location) {
    const char* key = cursor.list->Name();
    if (IsKey(key, kElementKeys("func"))) ReadFunction(cursor, location, false);
    else if (IsKey(key, kElementKeys("onInit"))) onInit = cursor.NextInt(true, 0) != 0 ? 1 : 0;
    else BehaviourElement::ReadKey(cursor, location);
}
