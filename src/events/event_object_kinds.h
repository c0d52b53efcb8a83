#pragma once
// Fills the level object factory's rows of this subsystem's placed kinds: DEV_LIGHT, DEV_ACTIVE_BOX
// and DEV_PATH_CONTROL. The game's start-up and every tool that reads locations call it once.

void RegisterEventObjectKinds();
