#pragma once
// Loading of the textures the texture manager has queued. Loaders that ask for textures (locations,
// terrain, models, effects, the GUI, items, the scripts' ReloadAllTextures) call it once they have
// asked for all of theirs, so the files are read in one batch.

// Loads every texture on the texture manager's pending list through the file system, the queued
// names used unchanged (no folder in front).
void LoadPendingTextures();
