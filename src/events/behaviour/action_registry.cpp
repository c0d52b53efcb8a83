/*
 * Fills and owns the groups of condition and action descriptors, finds a descriptor by name and
 * runs an element's callback. Registration depends on call order: BeginGroup opens a group,
 * Register adds a descriptor to it and AddParam appends to that descriptor. The order of the
 * AddParam calls fixes the indexes that callbacks later hand to the GetParam functions. Those
 * functions turn a bad index into 0 or null, so callbacks need no range checks.
 */
#include "events/behaviour/action_registry.h"

#include <strings.h>

#include "characters/ai/behaviour_command.h"
#include "events/behaviour/action_declarations.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_identifier_table.h"
#include "game/session/game_session.h"

ActionRegistry actionRegistry;

void ActionRegistry::Build() {
    RegisterConditions();
    RegisterActions();
}

// RegisterConditions is in conditions.cpp, RegisterActions in actions_flow.cpp.

void RegisterDeclaration(ActionRegistry& registry, const ActionDeclaration& declaration) {
    // Register comes first because AddParam appends to the descriptor it has just made current.
    registry.Register(declaration.name, declaration.callback);
    for (const ParamDeclaration& param : declaration.params) registry.AddParam(param.type, param.label, param.filter);
}

ActionGroup* ActionRegistry::BeginGroup() {
    currentGroup = new ActionGroup;
    groups.push_back(currentGroup);
    // Until the new group's first Register, AddParam is ignored instead of adding to the last
    // descriptor of the previous group.
    currentDescriptor = nullptr;
    currentParam = nullptr;
    return currentGroup;
}

void ActionRegistry::Register(const char* name, ActionCallback callback) {
    if (!currentGroup) return;
    currentDescriptor = new ActionDescriptor{name ? name : "", callback, {}, {}};
    currentGroup->push_back(currentDescriptor);
    currentParam = nullptr;
}

void ActionRegistry::AddParam(int type, const char* label, const char* filter) {
    if (!currentDescriptor) return;
    currentDescriptor->in.emplace_back(type, label, filter);
    // Taken afresh after each append, since emplace_back may move the vector's storage and end the
    // life of earlier pointers.
    currentParam = &currentDescriptor->in.back();
}

ActionDescriptor* ActionRegistry::FindDescriptor(const ActionGroup* group, const char* name) {
    if (!group || !name) return nullptr;
    // The first match wins, so of two names differing only in case the one registered earlier is
    // found.
    for (ActionDescriptor* descriptor : *group)
        if (strcasecmp(descriptor->name.c_str(), name) == 0) return descriptor;
    return nullptr;
}

int ActionRegistry::Invoke(BehaviourElement* element, int* state) {
    if (!element || !element->descriptor || !element->descriptor->callback) return 0;
    FlagSet* flags = nullptr;
    EventPointList* parentPoints = nullptr;
    // An event uses its own flags and has no parent points; a child element borrows both from its
    // parent event.
    if (element->kind == BehaviourElement::kEvent) {
        flags = static_cast<BehaviourEvent*>(element)->flags;
    } else if (element->parent) {
        flags = element->parent->flags;
        parentPoints = &element->parent->points;
    }
    int localState = 0;
    if (!state) state = &localState;
    // Cleared before the call so that a pointer from an earlier run is not taken for this one's.
    // GeneratorTarget reads the field on the parent.
    element->eventObject = nullptr;
    const int result = element->descriptor->callback(&element->in, &element->out, gameSession.GetLocation(),
                                                     &element->points, parentPoints, flags, element, state);
    if (result != 0 && element->identifier) element->identifier->done = 1;
    return result;
}

void ActionRegistry::Destroy() {
    for (ActionGroup* group : groups) {
        for (ActionDescriptor* descriptor : *group) delete descriptor;
        delete group;
    }
    groups.clear();
    // These pointers refer to groups just deleted. With them null and the vector empty, the
    // destructor can call Destroy again harmlessly.
    currentGroup = conditions = actions = nullptr;
    currentDescriptor = nullptr;
    currentParam = nullptr;
}

namespace {

const ActionParam* At(const ActionParamList* list, int index) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return list && index >= 0 && index < static_cast<int>(list->size()) ? &(*list)[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

int32_t GetParamInt(const ActionParamList* list, int index) {
    const ActionParam* p = At(list, index);
    return p ? p->IntValue() : 0;
}
int32_t GetParamPoint(const ActionParamList* list, int index) {
    const ActionParam* p = At(list, index);
    return p ? p->PointValue() : 0;
}
float GetParamFloat(const ActionParamList* list, int index) {
    const ActionParam* p = At(list, index);
    return p ? p->FloatValue() : 0.0f;
}
const char* GetParamString(const ActionParamList* list, int index) {
    const ActionParam* p = At(list, index);
    return p ? p->StringValue() : nullptr;
}
const char* GetParamFileName(const ActionParamList* list, int index) {
    const ActionParam* p = At(list, index);
    return p ? p->FileNameValue() : nullptr;
}
int32_t GetParamObject(const ActionParamList* list, int index) {
    const ActionParam* p = At(list, index);
    return p ? p->ObjectValue() : 0;
}
BehaviourCommandList* GetParamBehaviour(const ActionParamList* list, int index) {
    const ActionParam* p = At(list, index);
    return p ? p->BehaviourValue() : nullptr;
}
uint32_t GetParamCharacter(const ActionParamList* list, int index) {
    const ActionParam* p = At(list, index);
    return p ? p->CharacterValue() : 0;
}
