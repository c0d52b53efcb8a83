#pragma once
// Device lighting through the current location's cached switch, for drawing code outside the
// location (model layers that must be drawn unlit).

// Sets the lighting state; answers the state before. Without a current location the device state is
// set directly.
bool SetLightingCached(bool on);
