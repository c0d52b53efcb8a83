#pragma once
// Stand-in for the dialogues until they land: an entry knows the dialogue it belongs to.

#include <cstdint>

// A dialogue or text the player can be told; also a quest note.
class Dialogue {
public:
    uint8_t state = 0;  // 2: finished
};

class DialogueEntry {
public:
    Dialogue* dialogue = nullptr;  // not owned: the dialogue that holds the entry
};
