/*
 * Defines gameBalance, a global Balance object that lives for the whole run.
 */
#include "characters/balance.h"

Balance gameBalance;
