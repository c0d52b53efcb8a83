#pragma once
// Bytes the script functions Cutscene and Choice set and the frame tick reads (cut-scene
// fast-forward).

#include <cstdint>

extern uint8_t cutsceneActive;
extern uint8_t choiceOpen;
