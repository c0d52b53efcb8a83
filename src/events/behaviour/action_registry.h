#pragma once
// The named conditions and actions of behaviour elements with their typed parameter declarations,
// and the one way their callbacks are called.

#include <cstdint>
#include <string>
#include <vector>

#include "events/behaviour/action_param.h"

class BehaviourElement;
class EventPointList;
class FlagSet;
class Location;

// Conditions answer non-zero when they hold; actions answer non-zero when they have finished. Bit 0
// of the state word asks the runner to re-check the parent event.
using ActionCallback = int (*)(ActionParamList* in, ActionParamList* out, Location* location,
                               EventPointList* points, EventPointList* parentPoints, FlagSet* flags,
                               BehaviourElement* element, int* state);

struct ActionDescriptor {
    std::string name;
    ActionCallback callback = nullptr;  // none for callable-only conditions
    ActionParamList in;
    ActionParamList out;
};

using ActionGroup = std::vector<ActionDescriptor*>;

class ActionRegistry {
public:
    ActionRegistry() = default;
    ActionRegistry(const ActionRegistry&) = delete;
    ActionRegistry& operator=(const ActionRegistry&) = delete;
    ~ActionRegistry() { Destroy(); }

    // The conditions group, then the actions group; once at start-up.
    static void Build();
    static void RegisterConditions();
    static void RegisterActions();

    ActionGroup* BeginGroup();
    void Register(const char* name, ActionCallback callback);
    void AddParam(int type, const char* label, const char* filter);
    // Without regard to case; null when none.
    static ActionDescriptor* FindDescriptor(const ActionGroup* group, const char* name);
    static int Invoke(BehaviourElement* element, int* state);
    // The editor's shape of what the function covers (point_editor.cpp): cylinders, lines and
    // markers in colour, depth writes off while drawing; nothing for other functions.
    static void DrawGizmo(const char* function, const ActionParamList* in, const EventPointList* own,
                          const EventPointList* parent, uint32_t colour, Location* location);
    // Frees every group (the conditions and actions groups go with them).
    void Destroy();

    std::vector<ActionGroup*> groups;
    ActionGroup* currentGroup = nullptr;
    ActionDescriptor* currentDescriptor = nullptr;
    ActionParam* currentParam = nullptr;
    ActionGroup* conditions = nullptr;
    ActionGroup* actions = nullptr;
};

extern ActionRegistry actionRegistry;

// Values by index into a parameter list; 0, 0.0 or null for a bad index or another type.
int32_t GetParamInt(const ActionParamList* list, int index);
int32_t GetParamPoint(const ActionParamList* list, int index);
float GetParamFloat(const ActionParamList* list, int index);
const char* GetParamString(const ActionParamList* list, int index);
const char* GetParamFileName(const ActionParamList* list, int index);
int32_t GetParamObject(const ActionParamList* list, int index);
BehaviourCommandList* GetParamBehaviour(const ActionParamList* list, int index);
uint32_t GetParamCharacter(const ActionParamList* list, int index);
