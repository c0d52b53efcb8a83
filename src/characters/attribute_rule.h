#pragma once
// Attribute rules and drop classes. Stand-in until the attribute rules land: the drop class words only.

// The drop class of a word: CHEST 1, VERY_LIGHT 2, LIGHT 3, NORMAL 4, STRONG 5, HARD 6, BOSS 7,
// SUPER_BOSS 8 (matched exactly); 0 for any other word and for null.
int DropClassFromName(const char* word);
