#pragma once
// The scripts' system, input and profiling functions: the message box, the quit request, the frame
// timer, keyboard and mouse by key and button name, and sections timed in the script table _profile.

struct lua_State;

// Registers MsgBox .. ProfLeave on the state.
void RegisterSystemScriptFunctions(lua_State* L);

// The key code of a script key name: a keyboard key name, or one of the punctuation characters
// space ' , - . / ; = [ \ ] ` as its own code. 255 for any other name.
int ScriptKeyCode(const char* name);
// The button mask of a script button name (exact and case-sensitive): "anybutton" 0, "lbutton" 1,
// "rbutton" 2, "mbutton" 4, "wheelup" 8, "wheeldown" 16; -1 for any other name.
int MouseButtonMask(const char* name);
