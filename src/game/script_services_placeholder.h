#pragma once
// Stand-ins for services of game flow and scripting that start-up and the frame step call until
// they land: the game's own script functions, the script task run and the render-state strings.

// Registers the game's script functions as globals.
void RegisterScriptFunctions();
// Resumes every live script task once; non-zero when a task failed with a script error.
int RunScriptTasks();
// Blend states from "source destination" factor names ("1 0" blending off, "sa 1-sa" alpha).
void ApplyBlendString(const char* text);
// Two-letter render-state codes, each followed by 0 or 1 ("zw1 zf1", "tf1").
void ApplyRenderStateString(const char* text);
