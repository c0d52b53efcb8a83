#pragma once
// The loader every script text passes through: drops a UTF-8 mark and expands the designers' macros
// from the macro file (data\lua_scripts\def.lua). A macro call fills one line of a script and
// becomes one line of code, so line numbers in error messages stay those of the file.

#include <string>
#include <vector>

class Stream;

struct ScriptMacroParam {
    std::string name;
    std::string argument;  // scratch, rewritten by each expansion
};

struct ScriptMacro {
    ScriptMacro* next = nullptr;
    std::string name;  // compared case-sensitively
    std::vector<ScriptMacroParam> params;  // in the order of the definition
    std::string body;  // "do " + body lines joined by spaces + " end"
};

// Reads the macro file through the file system; null when it cannot be opened (or defines nothing).
// A later definition of a name hides an earlier one.
ScriptMacro* BuildScriptMacros(const char* path);
// The same over the text of a macro file; path names it in messages.
ScriptMacro* BuildScriptMacrosFromText(const std::string& text, const char* path);
void FreeScriptMacros(ScriptMacro* list);

// The token after the blanks (codes 1..32, and "//" comments) at text: a quoted string (kept with
// its quotes, "" standing for "), one of ( ) , . { }, or a word. Returns the position after it, or
// null (token empty) when no token is left.
const char* NextMacroToken(std::string& token, const char* text);
// A macro argument: ")" or "," alone, else the text up to the first ")" or "," outside parentheses,
// inner and trailing blanks included. Null (token empty) at the end of the text.
const char* NextMacroArgument(std::string& token, const char* text);
// Appends the macro's body with its parameters replaced by their arguments.
void ExpandScriptMacros(const ScriptMacro& macro, std::string& out);

// Reads the rest of stream and expands macro calls (macros may be null). path names the text in
// messages (null: a string of code). Line ends "\r\n" become "\n".
std::string LoadLuaFile(Stream& stream, ScriptMacro* macros, const char* path);
// The same over a text in memory.
std::string LoadLuaText(const std::string& source, ScriptMacro* macros, const char* path);
// Opens path through the file system; false when it cannot be opened.
bool LoadScriptFile(const char* path, ScriptMacro* macros, std::string& text);
