// Every word a data reader accepts (a definition's keys, a widget's kind, a binding word, a table's
// column) appears in the demo's data, or docs/unused_words.md says why no demo scene needs it. The
// words come from the readers' own tables, so a key added to a reader is checked at once: a feature
// whose data the demo lacks would otherwise never be met by a player or a designer.

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/formats/key_table.h"
#include "game/demo_run.h"

namespace {

namespace fs = std::filesystem;
using demo_run::DemoContentMade;
using demo_run::Repository;

// A word of a file: what lies between blanks, brackets, quotes and the separators a Parcon or GUI file
// uses, so "(shadow 1)" gives "shadow" and "1", and "LIST_GAME,BOOK" gives both words.
std::set<std::string> WordsOf(const std::string& text) {
    std::set<std::string> words;
    std::string word;
    for (char c : text) {
        const bool apart = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' || c == '"' ||
                           c == '\'' || c == ',' || c == ';' || c == '=' || c == '{' || c == '}' || c == '[' || c == ']';
        if (!apart) {
            word += c;
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    if (!word.empty()) words.insert(word);
    return words;
}

// The demo's text files under data/, by their path below it (generated ones included: the build
// writes them beside the others).
std::map<std::string, std::string> DemoTextFiles(const fs::path& data) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string content = text.str();
        if (content.find('\0') != std::string::npos) continue;  // a picture, a sound, a binary model
        files[fs::relative(entry.path(), data).generic_string()] = std::move(content);
    }
    return files;
}

bool MatchesAny(const std::string& path, const char* globs) {
    std::istringstream list(globs ? globs : "");
    for (std::string glob; list >> glob;)
        if (fnmatch(glob.c_str(), path.c_str(), 0) == 0) return true;
    return false;
}

// The docs list's lines "- `<reader>` `<word>`: <reason>", under "## Not needed by the demo" or
// "## Still open"; `*` stands for every word of a reader.
struct ListedWord {
    std::string reader, word, section;
    int line = 0;
};

std::vector<ListedWord> ListedWords(const fs::path& doc) {
    std::vector<ListedWord> listed;
    std::ifstream in(doc);
    EXPECT_TRUE(in.good()) << doc << " cannot be read";
    std::string section;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("## ", 0) == 0) section = line.substr(3);
        if (line.rfind("- `", 0) != 0 || section.empty()) continue;
        const size_t readerEnd = line.find('`', 3);
        const size_t wordStart = readerEnd == std::string::npos ? readerEnd : line.find('`', readerEnd + 1);
        const size_t wordEnd = wordStart == std::string::npos ? wordStart : line.find('`', wordStart + 1);
        if (wordEnd == std::string::npos) {
            ADD_FAILURE() << doc << ", line " << number << ": not \"- `reader` `word`: reason\"";
            continue;
        }
        listed.push_back({line.substr(3, readerEnd - 3), line.substr(wordStart + 1, wordEnd - wordStart - 1), section, number});
    }
    return listed;
}

TEST(DemoWordsTest, EveryWordAReaderAcceptsIsUsedByTheDemoOrListedWithItsReason) {
    if (!DemoContentMade()) GTEST_SKIP() << "the build has not made the demo's content";
    const fs::path data = Repository() / "data";
    const fs::path doc = Repository() / "docs" / "unused_words.md";
    const std::map<std::string, std::string> files = DemoTextFiles(data);
    const std::vector<ListedWord> listed = ListedWords(doc);

    std::set<std::string> readers;
    std::set<std::pair<std::string, std::string>> known;  // every reader's words, for the list's lines
    std::string unused, nowUsed;
    ASSERT_FALSE(RegisteredKeyTables().empty());
    for (const KeyTableEntry& table : RegisteredKeyTables()) {
        EXPECT_TRUE(readers.insert(table.reader).second) << "two tables are named \"" << table.reader << "\"";
        std::set<std::string> used;
        int matched = 0;
        for (const auto& [path, text] : files) {
            if (!MatchesAny(path, table.files)) continue;
            ++matched;
            for (const std::string& word : WordsOf(text)) used.insert(word);
            // A file's extension is a word of its own: a window definition's class is its extension.
            const size_t dot = path.rfind('.');
            if (dot != std::string::npos && path.find('/', dot) == std::string::npos) used.insert(path.substr(dot + 1));
        }
        auto listedFor = [&](const std::string& word) -> const ListedWord* {
            for (const ListedWord& entry : listed)
                if (entry.reader == table.reader && (entry.word == word || entry.word == "*")) return &entry;
            return nullptr;
        };
        known.insert({table.reader, "*"});
        for (std::string_view w : table.words) {
            const std::string word(w);
            known.insert({table.reader, word});
            const bool isUsed = used.count(word) > 0;
            const ListedWord* entry = listedFor(word);
            if (!isUsed && !entry)
                unused += "\n  " + std::string(table.reader) + " \"" + word + "\" (files " + table.files + ", " +
                          std::to_string(matched) + " in the demo)";
            if (isUsed && entry && entry->word != "*")
                nowUsed += "\n  line " + std::to_string(entry->line) + ": " + table.reader + " \"" + word + "\"";
        }
    }
    std::string unknown;
    for (const ListedWord& entry : listed)
        if (!known.count({entry.reader, entry.word}))
            unknown += "\n  line " + std::to_string(entry.line) + ": " + entry.reader + " \"" + entry.word + "\"";
    EXPECT_EQ(unused, "") << "words a reader accepts that the demo never uses and docs/unused_words.md does not list";
    EXPECT_EQ(nowUsed, "") << "docs/unused_words.md lists words the demo now uses: take their lines out";
    EXPECT_EQ(unknown, "") << "docs/unused_words.md lists words no reader's table holds";
}

}  // namespace
