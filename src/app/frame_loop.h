#pragma once
// One pass of the main loop: the frame tick and the frame render. For now a frame takes the input,
// checks for a quit, clears and presents.

void FrameTick();
// Draws and presents one frame; nothing while a quit is pending.
void FrameRender(bool present);
