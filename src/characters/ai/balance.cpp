/*
 * Defines the one gameBalance record, starting from its declared default values.
 */
#include "characters/ai/balance.h"

Balance gameBalance;
