/*
 * Keeps one counted record per identifier text in a sorted vector, so that elements sharing a text
 * share one done mark until the last use is released or the table is destroyed.
 */
#include "events/behaviour/behaviour_identifier_table.h"

#include <algorithm>
#include <cstring>

namespace {

bool Before(const BehaviourIdentifier* record, const char* text) { return std::strcmp(record->text.c_str(), text) < 0; }

}  // namespace

BehaviourIdentifier* BehaviourIdentifierTable::Intern(const char* text) {
    auto at = std::lower_bound(records.begin(), records.end(), text, Before);
    // Inserting at the lower bound keeps the order the binary search needs.
    if (at == records.end() || (*at)->text != text) at = records.insert(at, new BehaviourIdentifier{text, 0, 0});
    ++(*at)->uses;
    return *at;
}

void BehaviourIdentifierTable::Release(BehaviourIdentifier* record) {
    // Null is ignored, so an element without an identifier needs no check.
    if (!record || --record->uses >= 1) return;
    records.erase(std::remove(records.begin(), records.end(), record), records.end());
    delete record;
}

void BehaviourIdentifierTable::ClearDone() {
    for (BehaviourIdentifier* record : records) record->done = 0;
}

void BehaviourIdentifierTable::Destroy() {
    for (BehaviourIdentifier* record : records) delete record;
    records.clear();
}
