// The text form of behaviour commands and lists, as event files hold them.

#include <cstdio>
#include <string>

#include "characters/ai/behaviour_command.h"
#include "characters/objects/object_side.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"

namespace {

// The text between the double quotes of a literal ("'" already written): only quotes need escaping,
// since the leading apostrophe keeps the parser from reading anything else into it.
std::string LiteralBody(const std::string& text) {
    std::string out;
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '\\') --end;  // would escape the closing quote
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '"') out += '\\';
        out += text[i] == '\n' ? ' ' : text[i];
    }
    return out;
}

}  // namespace

void BehaviourCommand::WriteText(FILE* file, int indent) const {
    // A name the game does not know is written quoted, so that whatever it holds reads back as one
    // name.
    const char* known = BehaviourCommandName(Code());
    // A backslash cannot stand before the closing quote, and dropping it could turn the name into a
    // known one ("ANIM\\"): a '/' in its place keeps the name unknown.
    std::string kept = name;
    for (size_t i = kept.size(); i > 0 && kept[i - 1] == '\\'; --i) kept[i - 1] = '/';
    const std::string written = known ? known : "\"" + ParconEscapeQuoted(kept) + "\"";
    std::fprintf(file, "%s[%s %d", std::string(static_cast<size_t>(indent > 0 ? indent : 0), '\t').c_str(),
                 written.c_str(), 0);
    BehaviourParamDecl declared[3];
    DeclareBehaviourCommandParams(Code(), declared, false);
    for (int i = 0; i < 3; ++i) {
        const char* text = StringArg(i);
        switch (declared[i].type) {
            case kBehaviourParamAnim:
            case kBehaviourParamMoveAnim:
                std::fprintf(file, " [\"'%s\"]", LiteralBody(text ? text : "").c_str());
                break;
            case kBehaviourParamCharacter:
                std::fprintf(file, " [%s]", ObjectSideParameterText(static_cast<uint32_t>(args[i])).c_str());
                break;
            case kBehaviourParamNone:
                // A command whose name is unknown keeps its values as the text they were read as.
                if (Code() == 0) {
                    const std::string word = text ? text : FormatIntPadded(args[i], 16, 1);
                    std::fprintf(file, " [\"%s\"]", ParconEscapeQuoted(word).c_str());
                    break;
                }
                [[fallthrough]];
            case kBehaviourParamPoint:
            case kBehaviourParamInt:
            case kBehaviourParamFloat:
            case kBehaviourParamBool: std::fprintf(file, " [%x]", static_cast<unsigned>(args[i])); break;
            default: std::fprintf(file, " [\"%s\"]", ParconEscapeQuoted(text ? text : "").c_str()); break;
        }
    }
    std::fputs("]\n", file);
}

void BehaviourCommand::ReadText(ParconCursor& cursor) {
    *this = BehaviourCommand{};
    name = cursor.NextString(false, "");
    flags = static_cast<uint32_t>(BehaviourCommandCode(name.c_str()));
    // The number after the name is not used.
    if (cursor.IsNextString()) cursor.Next();
    BehaviourParamDecl declared[3];
    DeclareBehaviourCommandParams(Code(), declared, false);
    int index = 0;
    while (index < 3 && cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        ParconCursor value(list);
        const int i = index++;
        switch (declared[i].type) {
            case kBehaviourParamAnim:
            case kBehaviourParamMoveAnim:
            case kBehaviourParamWeaponCode:
            case kBehaviourParamFile:
            case kBehaviourParamSetFlag:
            case kBehaviourParamWaitFlag:
            case kBehaviourParamDialog:
            case kBehaviourParamCamera: SetStringArg(i, value.NextString(false, "")); break;
            case kBehaviourParamCharacter: {
                // A list of side names gives all their sides.
                uint32_t mask = 0;
                while (value.Next())
                    if (const char* side = value.CurrentText()) mask |= ObjectSideFromName(side);
                SetArg(i, static_cast<int32_t>(mask));
                break;
            }
            case kBehaviourParamPoint:
                SetArg(i, value.NextIntBase(16, false, 0));
                flags |= kPointIdBit << i;
                break;
            default:
                // An unknown command keeps its values as text, so that writing the file again loses
                // nothing.
                if (Code() == 0) SetStringArg(i, value.NextString(false, ""));
                else SetArg(i, value.NextIntBase(16, false, 0));
                break;
        }
    }
}

void BehaviourCommandList::WriteText(FILE* file, int indent) const {
    std::fprintf(file, "%d %d %d %d\n", listId, loopCount, step, flags);
    for (const BehaviourCommand& command : commands) command.WriteText(file, indent);
}

void BehaviourCommandList::ReadText(ParconCursor& cursor) {
    // The header's numbers are read only while plain values follow, so that no command is taken
    // for one.
    if (cursor.IsNextString()) listId = cursor.NextInt(false, 0);
    if (cursor.IsNextString()) loopCount = static_cast<int16_t>(cursor.NextInt(false, 1));
    if (cursor.IsNextString()) step = static_cast<int16_t>(cursor.NextInt(false, 0));
    if (cursor.IsNextString()) flags = static_cast<uint8_t>(cursor.NextInt(false, 0));
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        ParconCursor inner(list);
        commands.emplace_back().ReadText(inner);
    }
}
