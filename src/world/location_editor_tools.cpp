// The editor's tools: brush keys and the strokes of each tool.
#include "world/location.h"

void Location::UpdateEditorTools(const EditorInput&) {}  // stand-in: the tool strokes land with the editor

void Location::SetBrushShape(int32_t bits) { brushShape = (brushShape & ~0xF) | (bits & 0xF); }

void Location::SetBrushSmooth(bool on) { brushShape = on ? (brushShape | 0x10) : (brushShape & ~0x10); }
