// datatool events check PATH: reads an events file as a location does (the registry built, no
// location, camera paths kept by a camera of their own) and writes back exactly the text the
// behaviour manager writes. Each element whose function the registry does not know is reported
// on standard error; exit 1 then, 2 when the file is missing or does not parse.

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "app/camera/camera.h"
#include "data_roots.h"
#include "datatool.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"

namespace {

int ReportUnknown(const BehaviourElement& element, const std::string& path, std::ostream& err) {
    int unknown = 0;
    if (!element.unknownFunction.empty()) {
        err << path << ": unknown " << (element.kind == BehaviourElement::kEvent ? "condition" : "action") << " \""
            << element.unknownFunction << "\" in \"" << (element.name ? *element.name : "") << "\"\n";
        unknown = 1;
    }
    if (element.kind != BehaviourElement::kEvent) return unknown;
    const auto& event = static_cast<const BehaviourEvent&>(element);
    for (const BehaviourAction* action : event.actions) unknown |= ReportUnknown(*action, path, err);
    for (const BehaviourEvent* child : event.events) unknown |= ReportUnknown(*child, path, err);
    return unknown;
}

int EventsCommand(DatatoolContext& context) {
    if (context.args.size() != 2 || context.args[0] != "check") {
        context.err << "usage: datatool [--root DIR] [--cd DIR] events check PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[1];
    if (actionRegistry.groups.empty()) ActionRegistry::Build();
    Camera camera;
    BehaviourManager manager;
    manager.pathCamera = &camera;
    try {
        Parcon parcon;
        if (!parcon.Load(path.c_str(), false) || !parcon.root) {
            context.err << path << ": cannot be read\n";
            return kDatatoolUnreadable;
        }
        ParconCursor root(parcon.root);
        manager.Load(root);
    } catch (const Exception& e) {
        context.err << e.text << "\n";
        return kDatatoolUnreadable;
    }
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    if (!file) return kDatatoolUnreadable;
    manager.Write(file);
    std::fclose(file);
    context.out.write(data, static_cast<std::streamsize>(size));
    std::free(data);
    int unknown = 0;
    for (const BehaviourEvent* event : manager.events) unknown |= ReportUnknown(*event, path, context.err);
    return unknown;
}

}  // namespace

DATATOOL_COMMAND("events", "check PATH", EventsCommand);
