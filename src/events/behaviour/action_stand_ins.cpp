/*
 * Callbacks that take the place of functions not yet built: the condition never holds, the action
 * counts as finished at once, and both log the function's name.
 */
#include <set>
#include <string>

#include "app/shell/console.h"
#include "events/behaviour/action_declarations.h"
#include "events/behaviour/behaviour_element.h"

namespace {

// Conditions are asked every frame: one line per function is enough.
void LogStandInOnce(const BehaviourElement* element, const char* kind) {
    static std::set<std::string> logged;
    const std::string name = element && element->descriptor ? element->descriptor->name : "";
    // The insert comes before the console test, so a name first met without a console is not
    // reported later either.
    if (!logged.insert(name).second || !console) return;
    console->Printf("Event %s \"%s\" is not built yet", kind, name.c_str());
}

}  // namespace

int ConditionStandIn(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
                     BehaviourElement* element, int*) {
    LogStandInOnce(element, "condition");
    return 0;
}

int ActionStandIn(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
                  BehaviourElement* element, int*) {
    LogStandInOnce(element, "action");
    return 1;
}
