/*
 * Gives the path rebuild and control calls empty bodies.
 */
#include "world/location.h"

void Location::RebuildPaths() {}

void Location::RefreshPathControls(bool /*rebuild*/) {}

void Location::UnlockPathControls(bool /*reset*/) {}
