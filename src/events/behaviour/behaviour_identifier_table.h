#pragma once
// Identifier texts that behaviour elements share: when one element with an identifier finishes, all
// elements with that text count as done.

#include <cstdint>
#include <string>
#include <vector>

struct BehaviourIdentifier {
    std::string text;
    int32_t uses = 0;
    uint8_t done = 0;
};

class BehaviourIdentifierTable {
public:
    BehaviourIdentifierTable() = default;
    BehaviourIdentifierTable(const BehaviourIdentifierTable&) = delete;
    BehaviourIdentifierTable& operator=(const BehaviourIdentifierTable&) = delete;
    ~BehaviourIdentifierTable() { Destroy(); }

    // The record of that text (made when missing), with one more use.
    BehaviourIdentifier* Intern(const char* text);
    // One use less; the record goes with its last use.
    void Release(BehaviourIdentifier* record);
    void ClearDone();
    void Destroy();

    // Sorted by text in byte order.
    std::vector<BehaviourIdentifier*> records;
};
