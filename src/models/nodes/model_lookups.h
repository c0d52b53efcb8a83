#pragma once
// Lookups by name that a feature of the game makes of a model: an animation it plays, an event the
// playing animation should carry, a bone something hangs or starts at. When the model lacks what is
// named, the miss is reported once a run (missing_lookup.h), asked by the model's file, so a motion
// or an attachment the data lacks does not hide as a feature that silently does nothing. A node
// without a skeletal model asks nothing and reports nothing.

#include <cstdint>

class CalBone;
class ModelNode;

// Reports the animation when the model has none of that name (under any tag); true when it has one.
bool ReportMissingAnimation(const ModelNode* model, const char* name);
// Reports the event when the animation playing on the model carries none of that type.
bool ReportMissingAnimationEvent(const ModelNode* model, int32_t type, const char* eventName);
// SkeletalModelInstance::FindBone, with a miss reported: the bone itself, or with next and n > 0
// the bone n places after it ("the bone after <name>").
CalBone* FindBoneOrReport(const ModelNode* model, const char* name, CalBone** next = nullptr, int n = 0);
// The model's file as its lookups name it; "?" for a node without a skeletal model.
const char* ModelFileOf(const ModelNode* model);
