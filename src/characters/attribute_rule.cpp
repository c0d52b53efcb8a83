/*
 * Finds a drop class number from a word's place in a fixed table, so reordering the table
 * renumbers the classes.
 */
#include "characters/attribute_rule.h"

#include <cstring>

int DropClassFromName(const char* word) {
    static const char* const kWords[] = {"CHEST", "VERY_LIGHT", "LIGHT", "NORMAL", "STRONG", "HARD", "BOSS", "SUPER_BOSS"};
    if (!word) return 0;
    for (int i = 0; i < 8; ++i)
        if (std::strcmp(word, kWords[i]) == 0) return i + 1;
    return 0;
}
