#pragma once
// Stand-in for the dialogues until they land: an entry knows the dialogue it belongs to.

class Dialogue;

class DialogueEntry {
public:
    Dialogue* dialogue = nullptr;  // not owned: the dialogue that holds the entry
};
