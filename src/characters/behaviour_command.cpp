#include "characters/behaviour_command.h"

#include "foundation/parcon.h"

const char* BehaviourCommand::StringArg(int index) const {
    return index >= 0 && index < static_cast<int>(args.size()) ? args[static_cast<size_t>(index)].c_str() : nullptr;
}

void BehaviourCommand::WriteText(FILE* file, int indent) const {
    std::fprintf(file, "%s[%s %d", std::string(static_cast<size_t>(indent), '\t').c_str(), name.c_str(), 0);
    for (const std::string& arg : args) std::fprintf(file, " [\"%s\"]", ParconEscapeQuoted(arg).c_str());
    std::fputs("]\n", file);
}

void BehaviourCommand::ReadText(ParconCursor& cursor) {
    name = cursor.NextString(false, "");
    cursor.NextInt(false, 0);
    while (cursor.Next() && args.size() < 3) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        ParconCursor inner(list);
        args.emplace_back(inner.NextString(false, ""));
    }
}

void BehaviourCommandList::WriteText(FILE* file, int indent) const {
    std::fprintf(file, "%d %d %d %d\n", listId, loopCount, step, flags);
    for (const BehaviourCommand& command : commands) command.WriteText(file, indent);
}

void BehaviourCommandList::ReadText(ParconCursor& cursor) {
    listId = cursor.NextInt(false, 0);
    loopCount = cursor.NextInt(false, 1);
    step = cursor.NextInt(false, 0);
    if (cursor.IsNextString()) flags = cursor.NextInt(false, 0);
    while (cursor.NextList()) {
        ParconCursor inner(cursor.CurrentList());
        commands.emplace_back().ReadText(inner);
    }
}

bool DeclareBehaviourCommandParams(int, ActionParam*, bool) { return false; }
