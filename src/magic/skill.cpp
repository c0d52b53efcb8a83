// Stand-in until the skills land.
#include "magic/skill.h"

#include "foundation/stand_in_trace.h"

void Skill::CallDropHook(Skill* skill, Item* /*item*/) {
    if (skill) TraceStandIn("Skill::CallDropHook");
}

bool Skill::CallWearHook(Skill* skill, float* /*wear*/) {
    if (skill) TraceStandIn("Skill::CallWearHook");
    return false;
}
