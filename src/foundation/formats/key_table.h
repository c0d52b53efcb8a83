#pragma once
// The words a data reader accepts (its keys, kinds, binding words, columns), kept in one table that
// the reader compares against and that the demo's word check reads. A reader compares through the
// table, `name == kKeys("hp")`: a word missing from the table does not compile, so the table is
// never short of what the reader knows, and a key added to a reader is checked at once.

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

template <std::size_t N>
struct KeyTable {
    const char* reader;  // what reads the words, as the check and its docs list name it
    const char* files;   // the data files it reads: globs under the data root, space-separated
    std::array<const char*, N> words;

    // The table's own word; not a constant expression (so no build) for a word the table lacks.
    consteval const char* operator()(std::string_view word) const {
        for (const char* w : words)
            if (std::string_view(w) == word) return w;
        throw "the word is not in the reader's table";
    }
    bool Has(std::string_view word) const {
        for (const char* w : words)
            if (word == w) return true;
        return false;
    }
};

template <typename... Words>
consteval auto MakeKeyTable(const char* reader, const char* files, Words... words) {
    return KeyTable<sizeof...(Words)>{reader, files, {words...}};
}

// The readers' tables, as the check reads them.
struct KeyTableEntry {
    const char* reader;
    const char* files;
    std::vector<std::string_view> words;
};
// Built on first use: registrations run during static start-up, in any order of files.
inline std::vector<KeyTableEntry>& RegisteredKeyTables() {
    static std::vector<KeyTableEntry> tables;
    return tables;
}

// Registers a table at start-up: one static object beside the reader that owns the table. A reader
// whose words live in a table of its own shape registers them from that table.
struct KeyTableRegistration {
    KeyTableRegistration(const char* reader, const char* files, std::vector<std::string_view> words) {
        RegisteredKeyTables().push_back({reader, files, std::move(words)});
    }
    template <std::size_t N>
    explicit KeyTableRegistration(const KeyTable<N>& table)
        : KeyTableRegistration(table.reader, table.files, std::vector<std::string_view>(table.words.begin(), table.words.end())) {}
};
