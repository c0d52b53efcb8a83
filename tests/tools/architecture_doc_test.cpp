// docs/architecture.md tells a newcomer where each job lives by naming files; a file renamed or
// removed must not leave the map pointing nowhere. Every backticked token that reads as a repository
// path has to name at least one file or folder that is there; every stand-in the map lists has to be
// still in the sources; and no line may grow into a wall of text.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {
// Named apart: the folder's test files share one translation unit in the unity build.
namespace doc_paths {

const fs::path repositoryRoot = fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();

// The folders at the top of the repository a path may start with.
const std::set<std::string> topFolders = {"src", "tests", "tools", "apps", "bench", "fuzz", "data", "cmake", "docs"};
// Bare file names (no folder) are checked only for source files, the names that go stale when code moves;
// data and run-time names ("config.txt", "script_error.log") are the game's own, not repository files.
const std::set<std::string> sourceExtensions = {"cpp", "h", "cmake"};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0, end;
    while ((end = text.find(separator, start)) != std::string::npos) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string Extension(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot + 1);
}

bool IsWildcard(const std::string& part) { return part.find_first_of("*?[") != std::string::npos; }

// `a.{h,cpp}` names `a.h` and `a.cpp`; each must be there.
std::vector<std::string> ExpandBraces(const std::string& token) {
    const auto open = token.find('{'), close = token.find('}', open);
    if (open == std::string::npos || close == std::string::npos) return {token};
    std::vector<std::string> expanded;
    for (const std::string& choice : Split(token.substr(open + 1, close - open - 1), ','))
        for (const std::string& rest : ExpandBraces(token.substr(close + 1)))
            expanded.push_back(token.substr(0, open) + choice + rest);
    return expanded;
}

// Whether a folder or file matches the path's parts below base; wildcards match any entry.
bool Matches(const fs::path& base, const std::vector<std::string>& parts, std::size_t index, bool wantFolder) {
    std::error_code error;
    if (index == parts.size()) return wantFolder ? fs::is_directory(base, error) : fs::exists(base, error);
    const std::string& part = parts[index];
    if (part.empty() || part == ".") return Matches(base, parts, index + 1, wantFolder);
    if (!IsWildcard(part)) return Matches(base / part, parts, index + 1, wantFolder);
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error))
        if (fnmatch(part.c_str(), it->path().filename().c_str(), FNM_PERIOD) == 0 &&
            Matches(it->path(), parts, index + 1, wantFolder))
            return true;
    return false;
}

// Files the build writes into the source tree (the demo data) are listed in a .gitignore beside them,
// so a tree not yet built still passes.
bool ListedAsBuildOutput(const fs::path& root, const std::string& relative) {
    std::vector<std::string> parts = Split(relative, '/');
    while (!parts.empty() && parts.back().empty()) parts.pop_back();
    for (std::size_t depth = parts.size(); depth-- > 0;) {
        fs::path folder = root;
        for (std::size_t i = 0; i < depth; ++i) folder /= parts[i];
        std::ifstream ignore(folder / ".gitignore");
        std::string below;
        for (std::size_t i = depth; i < parts.size(); ++i) below += (below.empty() ? "" : "/") + parts[i];
        for (std::string line; std::getline(ignore, line);) {
            if (line.empty() || line[0] == '#' || line[0] == '!') continue;
            if (line[0] == '/') line.erase(0, 1);
            if (!line.empty() && line.back() == '/') line.pop_back();
            // Either side may be a glob: `demo*.tga` is made when the build makes `demo0.tga`.
            if (fnmatch(line.c_str(), below.c_str(), 0) == 0 || fnmatch(line.c_str(), parts[depth].c_str(), 0) == 0 ||
                fnmatch(below.c_str(), line.c_str(), 0) == 0)
                return true;
        }
    }
    return false;
}

// Names of every file below the root, for bare file names; the build folder is not the repository.
std::set<std::string> FileNamesBelow(const fs::path& root) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it.depth() == 0 && (name == "build" || name[0] == '.') && it->is_directory()) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(error)) names.insert(name);
    }
    return names;
}

class PathCheck {
public:
    explicit PathCheck(fs::path root) : root_(std::move(root)) {
        std::error_code error;
        for (const char* top : {"src", "tests"})
            for (fs::directory_iterator it(root_ / top, error), end; !error && it != end; it.increment(error))
                if (it->is_directory()) nestedFolders_.insert(it->path().filename().string());
    }

    // The tokens of the text that read as paths and name nothing, as "N: `token`" (N the line).
    std::vector<std::string> Missing(const std::string& text) {
        std::vector<std::string> missing;
        const std::vector<std::string> lines = Split(text, '\n');
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::vector<std::string> pieces = Split(lines[n], '`');
            for (std::size_t i = 1; i + 1 < pieces.size(); i += 2)
                if (!Exists(pieces[i])) missing.push_back(std::to_string(n + 1) + ": `" + pieces[i] + "`");
        }
        return missing;
    }

    // True for a token that is no path, or a path that names something.
    bool Exists(std::string token) {
        if (token.empty() || token.find_first_of(" \t<>\\$\"'()=:") != std::string::npos) return true;
        if (token.rfind("./", 0) == 0) token.erase(0, 2);
        const std::vector<std::string> parts = Split(token, '/');
        const bool hasExtension = !Extension(parts.back()).empty();
        if (parts.size() == 1) {
            for (const std::string& name : ExpandBraces(token))
                if (sourceExtensions.count(Extension(name)) && !BareNameExists(name)) return false;
            return true;
        }
        if (!topFolders.count(parts[0]) && !nestedFolders_.count(parts[0]) && !hasExtension) return true;
        for (const std::string& path : ExpandBraces(token))
            if (!PathExists(path)) return false;
        return true;
    }

private:
    // A path is written from the repository's top, or from src/ or tests/ as the map writes them.
    bool PathExists(const std::string& path) {
        const bool wantFolder = path.back() == '/';
        const std::vector<std::string> parts = Split(path, '/');
        for (const char* base : {"", "src", "tests"})
            if (Matches(root_ / base, parts, 0, wantFolder) ||
                ListedAsBuildOutput(root_, (*base ? std::string(base) + "/" : std::string()) + path))
                return true;
        return false;
    }

    bool BareNameExists(const std::string& name) {
        if (!fileNames_) fileNames_ = FileNamesBelow(root_);
        for (const std::string& file : *fileNames_)
            if (fnmatch(name.c_str(), file.c_str(), FNM_PERIOD) == 0) return true;
        return false;
    }

    fs::path root_;
    std::set<std::string> nestedFolders_;
    std::optional<std::set<std::string>> fileNames_;
};

// Lines longer than limit characters (UTF-8 code points), as "N: length".
std::vector<std::string> LongLines(const std::string& text, std::size_t limit) {
    std::vector<std::string> long_;
    const std::vector<std::string> lines = Split(text, '\n');
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::size_t length = 0;
        for (const char c : lines[n])
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
        if (length > limit) long_.push_back(std::to_string(n + 1) + ": " + std::to_string(length));
    }
    return long_;
}

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The stand-ins section lists calls that still go to a temporary stand-in, one table row each with the
// stand-in's name backticked in the first cell. A stand-in replaced by the real thing leaves a row that
// misleads; so each name must still be found, as a whole word, in a source file below src/. An empty
// table must say so ("None ...") rather than be a table someone forgot to fill.
class StandInCheck {
public:
    explicit StandInCheck(fs::path root) : root_(std::move(root)) {}

    // What is wrong with the text's stand-ins section, one entry per fault, as "N: ..." (N the line).
    std::vector<std::string> Problems(const std::string& text) {
        std::vector<std::string> problems;
        const std::vector<std::string> lines = Split(text, '\n');
        std::size_t start = 0;
        while (start < lines.size() && lines[start] != "## Stand-ins") ++start;
        if (start == lines.size()) return {"no \"## Stand-ins\" section"};
        bool headerSeen = false, saysNone = false;
        std::size_t rows = 0;
        for (std::size_t n = start + 1; n < lines.size() && lines[n].rfind("## ", 0) != 0; ++n) {
            const std::string& line = lines[n];
            if (line.rfind("None", 0) == 0) saysNone = true;
            if (line.empty() || line[0] != '|') continue;
            if (!headerSeen) {  // the table's header row
                headerSeen = true;
                continue;
            }
            if (line.find("---") != std::string::npos && line.find('`') == std::string::npos) continue;
            ++rows;
            const std::string firstCell = Split(line, '|')[1];
            const std::vector<std::string> pieces = Split(firstCell, '`');
            if (pieces.size() < 3) {
                problems.push_back(std::to_string(n + 1) + ": a stand-in row without a `name` in its first cell");
                continue;
            }
            for (std::size_t i = 1; i + 1 < pieces.size(); i += 2)
                if (!NameInSources(pieces[i]))
                    problems.push_back(std::to_string(n + 1) + ": stand-in `" + pieces[i] + "` is not in src/");
        }
        if (!headerSeen) problems.push_back("the stand-ins section has no table");
        if (rows == 0 && !saysNone) problems.push_back("the stand-ins table is empty but does not say \"None\"");
        return problems;
    }

    // Every identifier of the name (`Class::Member`, `object.member`) is a whole word of some source.
    bool NameInSources(const std::string& name) {
        if (!sources_) LoadSources();
        std::string word;
        bool any = false;
        for (std::size_t i = 0; i <= name.size(); ++i) {
            if (i < name.size() && IsIdentifierChar(name[i])) {
                word += name[i];
                continue;
            }
            if (word.empty()) continue;
            any = true;
            if (!WordInSources(word)) return false;
            word.clear();
        }
        return any;
    }

private:
    bool WordInSources(const std::string& word) {
        for (const std::string& text : *sources_)
            for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
                const bool startsWord = at == 0 || !IsIdentifierChar(text[at - 1]);
                const auto end = at + word.size();
                if (startsWord && (end == text.size() || !IsIdentifierChar(text[end]))) return true;
            }
        return false;
    }

    void LoadSources() {
        sources_.emplace();
        std::error_code error;
        for (fs::recursive_directory_iterator it(root_ / "src", error), end; !error && it != end; it.increment(error)) {
            const std::string extension = Extension(it->path().filename().string());
            if (!it->is_regular_file(error) || (extension != "h" && extension != "cpp")) continue;
            std::ifstream in(it->path(), std::ios::binary);
            sources_->emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }

    fs::path root_;
    std::optional<std::vector<std::string>> sources_;
};

std::string ReadArchitectureDoc() {
    const fs::path doc = repositoryRoot / "docs" / "architecture.md";
    std::ifstream in(doc, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << doc;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace doc_paths

using doc_paths::PathCheck;
using doc_paths::StandInCheck;

TEST(ArchitectureDoc, EveryNamedPathExists) {
    const std::string text = doc_paths::ReadArchitectureDoc();
    for (const std::string& missing : PathCheck(doc_paths::repositoryRoot).Missing(text))
        ADD_FAILURE() << "docs/architecture.md:" << missing << " names no file or folder";
}

// A row over 800 characters is a wall nobody reads; link to the file instead.
TEST(ArchitectureDoc, NoLineIsLongerThan800Characters) {
    for (const std::string& line : doc_paths::LongLines(doc_paths::ReadArchitectureDoc(), 800))
        ADD_FAILURE() << "docs/architecture.md:" << line << " characters";
}

TEST(ArchitectureDoc, EveryListedStandInIsStillInTheSources) {
    for (const std::string& problem : StandInCheck(doc_paths::repositoryRoot).Problems(doc_paths::ReadArchitectureDoc()))
        ADD_FAILURE() << "docs/architecture.md: " << problem;
}

// docs/unreached.md keeps the functions no program reaches, one line each: "- `name(args)` (file): reason".
// A kept function that was deleted or renamed leaves a line that misleads, and a line without its
// reason explains nothing.
static std::vector<std::string> UnreachedDocProblems(const std::string& text, StandInCheck& sources) {
    std::vector<std::string> problems;
    const std::vector<std::string> lines = doc_paths::Split(text, '\n');
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.rfind("- `", 0) != 0) continue;
        const auto close = line.find("` (", 3);
        const auto colon = close == std::string::npos ? close : line.find("): ", close);
        if (colon == std::string::npos || colon + 3 >= line.size()) {
            problems.push_back(std::to_string(n + 1) + ": not \"- `name` (file): reason\"");
            continue;
        }
        std::string name = line.substr(3, close - 3);
        for (const std::string prefix : {"(anonymous namespace)::"})
            if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
        name = name.substr(0, name.find('('));
        // The tool prints a function that returns a std::string with the library's ABI tag.
        for (auto tag = name.find("[abi:"); tag != std::string::npos; tag = name.find("[abi:")) {
            const auto close = name.find(']', tag);
            name.erase(tag, close == std::string::npos ? close : close + 1 - tag);
        }
        if (!sources.NameInSources(name))
            problems.push_back(std::to_string(n + 1) + ": `" + name + "` is not in src/");
    }
    return problems;
}

TEST(UnreachedDoc, EveryKeptFunctionIsStillInTheSourcesWithItsReason) {
    std::ifstream in(doc_paths::repositoryRoot / "docs" / "unreached.md", std::ios::binary);
    ASSERT_TRUE(in) << "cannot read docs/unreached.md";
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    StandInCheck sources(doc_paths::repositoryRoot);
    for (const std::string& problem : UnreachedDocProblems(text, sources))
        ADD_FAILURE() << "docs/unreached.md:" << problem;
}

TEST(UnreachedDoc, TheCheckFindsGoneNamesAndMissingReasons) {
    TempFolder repo("veltor_unreached_doc");
    repo.Write("src/a/kept.cpp",
               "void Kept::Routine(int) {}\nnamespace { void Helper() {} }\nstd::string Named(const char*) {}\n");
    StandInCheck sources(repo.path);
    const std::vector<std::string> problems = UnreachedDocProblems(
        "# Kept\n"
        "- `Kept::Routine(int)` (kept.cpp): the platform has no caller for it\n"
        "- `(anonymous namespace)::Helper()` (kept.cpp): used by the routine above\n"
        "- `Named[abi:cxx11](char const*)` (kept.cpp): the name without the library's tag is in src/\n"
        "- `Gone::Routine()` (gone.cpp): a reason\n"
        "- `Kept::Routine(int)` (kept.cpp)\n",
        sources);
    EXPECT_EQ(problems, (std::vector<std::string>{"5: `Gone::Routine` is not in src/",
                                                  "6: not \"- `name` (file): reason\""}));
}

// The check itself: which tokens count as paths, how folders, globs, braces and paths below src/ and
// tests/ resolve, and which misses it reports.
TEST(ArchitectureDoc, PathCheckReportsOnlyPathsThatNameNothing) {
    TempFolder repo("veltor_doc_paths");
    for (const char* file : {"src/world/location/location.cpp", "src/world/location/location.h",
                             "src/world/sky/weather.cpp", "tests/support/temp_folder.h", "tools/modelgen/CMakeLists.txt",
                             "apps/veltor/main.cpp", "cmake/Subsystems.cmake", "build/asan/built_only.cpp"})
        repo.Write(file, "");
    repo.Write("data/fx/.gitignore", "# made as the build runs\nhalo.tga\nring?.tga\n!keep.txt\n");
    repo.Write("data/models/demo/.gitignore", "*\n!.gitignore\n");
    PathCheck check(repo.path);

    const struct {
        const char* token;
        bool exists;
    } cases[] = {
        {"src/world/location/location.cpp", true},
        {"world/location/location.cpp", true},  // below src/
        {"support/temp_folder.h", true},        // below tests/
        {"./apps/veltor/main.cpp", true},
        {"src/world/", true},
        {"world/location/location.*", true},
        {"world/*/weather.cpp", true},
        {"world/location/location.{h,cpp}", true},
        {"location.cpp", true},  // a bare source name anywhere in the tree
        {"data/fx/halo.tga", true},  // made by the build
        {"data/fx/ring3.tga", true},
        {"data/models/demo/worm/worm.mdl", true},
        {"data/fx/ring*.tga", true},
        {"world/location/gone.cpp", false},
        {"src/world/location/location.cpp/", false},  // a file named as a folder
        {"src/nothing/", false},
        {"world/location/gone*.cpp", false},
        {"world/location/location.{h,inl}", false},
        {"gone.h", false},
        {"built_only.cpp", false},  // the build folder is not the repository
        {"data/fx/keep.txt", false},
        {"door/door.anim", false},  // a file name after a folder that is not there
        {"tools/odrcheck", false},
        // Tokens that are no repository paths.
        {"Get/SetTransform", true},
        {"gameSession.currentLocation", true},
        {"<Name>/ours", true},
        {"tests/<subsystem>/<topic>_test.cpp", true},
        {"data\\config\\random.bin", true},
        {"$XDG_CONFIG_HOME/veltor", true},
        {"config.txt", true},
        {"datatool trn shot", true},
    };
    for (const auto& c : cases) EXPECT_EQ(check.Exists(c.token), c.exists) << c.token;

    EXPECT_EQ(check.Missing("| a | `world/location/location.h` and `gone.cpp` |\n\nnone `here`\n`src/x/` or `src/world/`"),
              (std::vector<std::string>{"1: `gone.cpp`", "4: `src/x/`"}));
}

// The stand-in check on a small tree: a listed name must be a whole word of a source below src/ (not
// of a test, not part of a longer name), and an empty table must say that none remain.
TEST(ArchitectureDoc, StandInCheckReportsNamesGoneFromTheSources) {
    TempFolder repo("veltor_doc_stand_ins");
    repo.Write("src/items/item_stub.h", "// Until the shops land.\nint ShopPriceStandIn(int item);\n");
    repo.Write("src/world/location/location.cpp", "Location theLocation;\nvoid Location::TravelStandIn() {}\nint oldLightingTable2;\n");
    repo.Write("tests/items/item_test.cpp", "int OnlyInATest;\n");
    StandInCheck check(repo.path);

    const struct {
        const char* name;
        bool found;
    } names[] = {
        {"ShopPriceStandIn", true},
        {"Location::TravelStandIn", true},
        {"theLocation.TravelStandIn", true},
        {"gameSession.TravelStandIn", false},  // every part of the name must be there
        {"ShopPrice", false},          // part of a longer name
        {"oldLightingTable", false},   // likewise
        {"OnlyInATest", false},        // tests are not the sources
        {"Location::GoneStandIn", false},
        {"", false},
    };
    for (const auto& n : names) EXPECT_EQ(check.NameInSources(n.name), n.found) << n.name;

    const std::string header = "# Map\n\n## Stand-ins\n\nRows:\n\n| stand-in | where | for |\n|---|---|---|\n";
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> problems;
    } docs[] = {
        {"rows that all exist",
         header + "| `ShopPriceStandIn` | `items/item_stub.h` | shops |\n| `Location::TravelStandIn` | x | travel |\n"
                  "\n## Next\n\n| `GoneAfterTheSection` | | |\n",
         {}},
        {"a name gone from the sources",
         header + "| `ShopPriceStandIn` | | |\n| `Location::GoneStandIn`, `ShopPriceStandIn` | | |\n",
         {"10: stand-in `Location::GoneStandIn` is not in src/"}},
        {"a row without a name", header + "| shop prices | | |\n",
         {"9: a stand-in row without a `name` in its first cell"}},
        {"an empty table that says so", header + "\nNone remain.\n", {}},
        {"an empty table that says nothing", header + "\n## Next\n\nNone here.\n",
         {"the stand-ins table is empty but does not say \"None\""}},
        {"no table", "## Stand-ins\n\nNone remain.\n", {"the stand-ins section has no table"}},
        {"no section", "# Map\n\n## Standins\n", {"no \"## Stand-ins\" section"}},
    };
    for (const auto& d : docs) EXPECT_EQ(check.Problems(d.text), d.problems) << d.what;
}

TEST(ArchitectureDoc, LongLinesCountsCharactersNotBytes) {
    const std::string polish = "\xC5\x82\xC3\xB3\xC5\xBA";  // three letters, six bytes
    EXPECT_EQ(doc_paths::LongLines("abc\n" + polish + "\nabcd\n\nabc", 3), (std::vector<std::string>{"3: 4"}));
    EXPECT_EQ(doc_paths::LongLines(std::string(801, 'x') + "\n" + std::string(800, 'y'), 800),
              (std::vector<std::string>{"1: 801"}));
}

}  // namespace
