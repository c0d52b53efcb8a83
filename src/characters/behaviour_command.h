#pragma once
// Stand-in for behaviour-script command lists until the characters subsystem lands: the text form is
// kept as read (each argument as its text), with no command table.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ActionParam;
class ParconCursor;

class BehaviourCommand {
public:
    // The command code; 0 for every command here, as there is no command table yet.
    int Code() const { return 0; }
    // The text of argument index, or null.
    const char* StringArg(int index) const;
    void WriteText(FILE* file, int indent) const;
    void ReadText(ParconCursor& cursor);

    std::string name;
    std::vector<std::string> args;
};

class BehaviourCommandList {
public:
    BehaviourCommandList* Clone() const { return new BehaviourCommandList(*this); }
    void WriteText(FILE* file, int indent) const;
    void ReadText(ParconCursor& cursor);

    int32_t listId = 0;
    int32_t loopCount = 1;
    int32_t step = 0;
    int32_t flags = 0;
    std::vector<BehaviourCommand> commands;
};

// Fills the three argument declarations of a command; false for a code it does not know (every code
// here).
bool DeclareBehaviourCommandParams(int code, ActionParam* declarations, bool withCaptions);
