#pragma once
// Stand-in for the script host's texture loading service until the background and bitmap functions
// are built: loads what the texture manager has queued.

// Loads every texture on the texture manager's pending list through the file system, the queued
// names used unchanged.
void LoadPendingTextures();
