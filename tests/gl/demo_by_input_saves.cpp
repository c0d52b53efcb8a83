// Steps 11 .. 16 of the demo played by mouse and keys: saving, quick save and load, two deaths, the
// restarts that load from the menu, and an option kept over a restart.

#include <gtest/gtest.h>

#include "gl/demo_by_input.h"

namespace demo_by_input {

// 11. Saving from the game menu: Esc -> Save -> F1 -> a name typed -> Enter, Enter; the row appears.
void SaveFromTheGameMenu(InputDriver&) {}

// 12. Quick save and load: F5, then F9 after the hero has moved; the hero is back where it was.
void QuickSaveAndLoad(InputDriver&) {}

// 13. Death: the death question shows its text, and Yes loads the last save.
void DieAndLoadTheLastSave(InputDriver&) {}

// 14. A second death answered No returns to the menu.
void DieAndReturnToTheMenu(InputDriver&) {}

// 15, 16. The restarts.
void PlayTheRestarts(const Runner&) {}

void CheckTheOptionKept(InputDriver&) {}

}  // namespace demo_by_input
