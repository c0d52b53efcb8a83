#pragma once
// The game's widget, window and screen classes join the GUI's factories here, before any window
// definition is read: the game's start-up and the tools that load windows call this once.

// Fills the factory rows of the classes built so far; calling it again changes nothing.
void RegisterGameScreenClasses();
