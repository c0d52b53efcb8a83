#pragma once
// Stand-in for the render-state grammar until the script drawing functions land: applies the depth
// codes "zw" (depth write) and "zf" (depth test), each followed by 0 or 1, and ignores the rest.
// Gives 1.

int ApplyRenderStateString(const char* text);
