// Becoming the current location and leaving it.

#include "world/location.h"

void Location::Enter() {}

void Location::Activate() {}

void Location::Leave() {}
