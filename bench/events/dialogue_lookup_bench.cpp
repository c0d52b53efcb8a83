// Finding a dialogue line by its reference over 5,000 dialogues: the notes manager's split of the
// reference and binary search of the sorted list (ours) against a hash map of the same names (ref).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "events/dialogue/notes_manager.h"

namespace {

constexpr int kDialogues = 5000;

std::vector<std::string> MakeNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kDialogues; ++i) names.push_back((i % 3 ? "village_talk_" : "q") + std::to_string(i * 7919 % 10007));
    return names;
}

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = MakeNames();
    return names;
}

void FindDialogueOurs(benchmark::State& state) {
    NotesManager notes;
    std::vector<std::string> references;
    for (const std::string& name : Names()) {
        notes.GetOrAddNote(name.c_str(), true)->FindEntry(3, true);
        references.push_back(name + "_@03");
    }
    notes.BuildIndexes();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(notes.FindDialogue(references[i].c_str()));
        if (++i == references.size()) i = 0;
    }
}

void FindDialogueRef(benchmark::State& state) {
    std::vector<std::unique_ptr<Dialogue>> owned;
    std::unordered_map<std::string, Dialogue*> dialogues;
    for (const std::string& name : Names()) {
        owned.push_back(std::make_unique<Dialogue>());
        dialogues[name] = owned.back().get();
    }
    size_t i = 0;
    for (auto _ : state) {
        auto found = dialogues.find(Names()[i]);
        benchmark::DoNotOptimize(found);
        if (++i == Names().size()) i = 0;
    }
}

}  // namespace

BENCHMARK(FindDialogueOurs)->Name("FindDialogue/ours");
BENCHMARK(FindDialogueRef)->Name("FindDialogue/ref");
