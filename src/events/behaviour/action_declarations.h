#pragma once
// The declarations of the registered conditions and actions: name, callback and typed parameters
// with the labels the behaviour editor shows. Each group's file holds its own table; the action
// group is registered in the editor's list order, which mixes the tables.

#include <cstdint>
#include <vector>

#include "events/behaviour/action_registry.h"

struct ParamDeclaration {
    int type;
    const char* label;
    const char* filter = nullptr;  // FILENAME parameters: the file dialog's filter
};

struct ActionDeclaration {
    const char* name;
    ActionCallback callback;
    std::vector<ParamDeclaration> params;
};

// Behaviours, flags, events, sound and music, day time, texts, camera, game flow, slide shows.
const std::vector<ActionDeclaration>& FlowActionDeclarations();
// Effects at points, sound objects, path control, moving models, active boxes, actors and items.
const std::vector<ActionDeclaration>& ObjectActionDeclarations();
// Damage and healing fields, explosions, thunder and missile generators.
const std::vector<ActionDeclaration>& FieldActionDeclarations();

// "SetDayTime": the fade time truncated to whole seconds and wrapped to a signed byte (300 gives
// 44); values beyond a 32-bit integer, and non-finite ones, give 0.
int8_t DayTimeFadeSeconds(float fadeTime);

// Registers one declaration into the registry's current group.
void RegisterDeclaration(ActionRegistry& registry, const ActionDeclaration& declaration);
