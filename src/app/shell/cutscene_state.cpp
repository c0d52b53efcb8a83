/*
 * Storage for the two flag bytes, both clear at start.
 */
#include "app/shell/cutscene_state.h"

uint8_t cutsceneActive = 0;
uint8_t choiceOpen = 0;
