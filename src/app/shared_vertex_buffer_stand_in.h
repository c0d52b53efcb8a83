#pragma once
// Stand-in for the device bring-up's shared vertex buffer until that code exists: the handle keeps
// the name bring-up will own, and bring-up replaces this file. The buffer holds 65535 vertices of
// format 0x152 (position, normal, ARGB colour, u, v; 36 bytes); 0 means it does not exist.

extern int sharedVertexBuffer;
