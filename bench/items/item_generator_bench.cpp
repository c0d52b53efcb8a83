// The item generator's two hot readers against their plain library forms:
//  FindBaseRecord: our binary search of the name-sorted records (ours) against a
//    std::unordered_map<std::string, ItemBaseRecord*> (ref), over 2,000 records, every name looked up
//    once per iteration.
//  ItemTableLoad: our TAB table reader reading a 2,000-row table file through the file system and
//    cutting it into cells (ours) against the same file read with std::ifstream and its lines split
//    with std::getline + std::istringstream (ref); both read every cell.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "items/item_generator.h"
#include "items/tab_table.h"
#include "support/data_folder.h"

namespace {

constexpr int kRows = 2000;

// A 2,000-row table: a group row every 50 rows, base records between.
std::string MakeTable() {
    std::string text =
        "type\tfile\tprob\tprop\tspeed\treqStr\treqDex\treqKn\trange\tdur\tprice\tattr\tattrConst\twhen\tfine\t"
        "distFact\tspellBonus\n";
    const char* groups[] = {"WEAPON_HIT_SWORD1", "WEAPON_SHOT_BOW", "ARMOUR_HELMET", "RING"};
    for (int i = 0; i < kRows; ++i) {
        if (i % 50 == 0) {
            text += std::string(groups[(i / 50) % 4]) + "\t\t1\t\t\t\t\t\t1,5 2\t\t\t\t\t\t10 60\t1\t\n";
            continue;
        }
        text += "\titem" + std::to_string(i * 7919 % 100000) + ".item\t1\t" + std::to_string(i % 30) + " " +
                std::to_string(i % 30 + 5) + "\t-5\t" + std::to_string(i % 60) + "\t12\t\t\t40\t" +
                std::to_string(100 + i) + "\t\t\t2 9\t\t\tfir[1-3]-50 ice[2]\n";
    }
    return text;
}

void FindBaseRecordOurs(benchmark::State& state) {
    DataFolder folder;
    folder.Write("data/t.txt", MakeTable());
    ItemGenerator::LoadTable("data\\t.txt");
    std::vector<std::string> names;
    for (const ItemBaseRecord* record : ItemGenerator::Instance().baseRecords) names.push_back(record->name);
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(ItemGenerator::FindBaseRecord(name.c_str()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
    ItemGenerator::Clear();
}
BENCHMARK(FindBaseRecordOurs)->Name("FindBaseRecord/ours");

void FindBaseRecordRef(benchmark::State& state) {
    DataFolder folder;
    folder.Write("data/t.txt", MakeTable());
    ItemGenerator::LoadTable("data\\t.txt");
    std::unordered_map<std::string, ItemBaseRecord*> map;
    std::vector<std::string> names;
    for (ItemBaseRecord* record : ItemGenerator::Instance().baseRecords) {
        map.emplace(record->name, record);
        names.push_back(record->name);
    }
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(map.find(name));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
    ItemGenerator::Clear();
}
BENCHMARK(FindBaseRecordRef)->Name("FindBaseRecord/ref");

void ItemTableLoadOurs(benchmark::State& state) {
    DataFolder folder;
    folder.Write("data/t.txt", MakeTable());
    for (auto _ : state) {
        TabTable table;
        table.Open("data\\t.txt");
        size_t bytes = 0;
        while (table.NextRow())
            for (int i = 0; i < table.CellCount(); ++i) bytes += table.Cell(i)[0] != 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(ItemTableLoadOurs)->Name("ItemTableLoad/ours");

void ItemTableLoadRef(benchmark::State& state) {
    DataFolder folder;
    folder.Write("data/t.txt", MakeTable());
    for (auto _ : state) {
        std::ifstream lines(folder.dir / "data" / "t.txt", std::ios::binary);
        std::string line, cell;
        size_t bytes = 0;
        while (std::getline(lines, line)) {
            std::istringstream cells(line);
            while (std::getline(cells, cell, '\t')) bytes += !cell.empty();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(ItemTableLoadRef)->Name("ItemTableLoad/ref");

}  // namespace
