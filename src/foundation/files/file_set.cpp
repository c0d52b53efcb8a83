#include "foundation/files/file_set.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <system_error>

#include "foundation/files/file_stream.h"
#include "foundation/logging/debug_log.h"

namespace {

namespace fs = std::filesystem;

// A temporary file is its target's name, the program's mark and six letters or digits (mkstemp's).
// The mark holds '|', which people do not put in a file's name (Windows refuses it there), so a start
// tells the program's temporary files from a person's "castle.trn.veltor-backup".
constexpr std::string_view kTemporaryMark = ".veltor|";
constexpr size_t kTemporaryRandom = 6;
// The note of a set being committed: its main file's name and this ending.
constexpr std::string_view kNoteEnding = ".veltor-set";
constexpr std::string_view kNoteHeader = "veltor file set";
// What a note that cannot be read is renamed to, so that it is told once and kept with its files;
// ".bad.1", ".bad.2", ... when that name is taken, so that no note a person has not looked at is lost.
constexpr std::string_view kSetAsideEnding = ".bad";
constexpr int kMaxSetAsideNotes = 1000;
// The files of each kind of set, as the program's writers make and remove them, after the name the
// set's files share; '#' stands for one or more digits. The first is the main file's, which tells the
// kind, and which a set never removes. A location (Location::Write): its text, colours, the colours of
// each time of day, paths, list of objects, events and picture. A saved game (GameSession::WriteSave):
// the save, its record and its picture. A note naming any other file is none of the program's, and a
// commit with another file is refused, so a writer that adds a file to its set adds it here.
constexpr std::string_view kLocationFiles[] = {".trn", ".col", "_time#.col", ".area", ".dyn", ".events", "_image.tga"};
constexpr std::string_view kSaveFiles[] = {".sav", ".inf", ".tga"};
struct SetKind {
    unsigned bit;  // kLocationFileSets, kSaveFileSets
    std::span<const std::string_view> files;
    // How the program's writer begins the main file: a location's text with its size line, a save
    // with the binary chunk file's mark.
    std::string_view begins;
};
constexpr SetKind kSetKinds[] = {{kLocationFileSets, kLocationFiles, "(size "},
                                 {kSaveFileSets, kSaveFiles, std::string_view("BIN\0", 4)}};
// A note is a line a file; a larger one is no note of ours.
constexpr std::uintmax_t kMaxNoteBytes = 1 << 20;

thread_local FileSet* openSet = nullptr;
// The InterruptedWritesLeft alive.
std::atomic<int> leavingInterruptedWrites{0};

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string SetFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string SetLeafOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsPlainFile(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the plain file begins with these bytes.
bool BeginsWith(const std::string& path, std::string_view begins) {
    if (!IsPlainFile(path)) return false;
    std::ifstream in(path, std::ios::binary);
    std::string first(begins.size(), '\0');
    return in.read(first.data(), static_cast<std::streamsize>(first.size())) && first == begins;
}

bool HasEnding(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool IsNoteName(std::string_view name) { return name.size() > kNoteEnding.size() && HasEnding(name, kNoteEnding); }

// The name of the note that a note set aside had ("a.trn.veltor-set" of "a.trn.veltor-set.bad" or
// "a.trn.veltor-set.bad.2"); empty for any other name.
std::string_view NoteOfSetAside(std::string_view name) {
    std::string_view head = name;
    const size_t digits = name.find_last_not_of("0123456789");
    if (digits != std::string_view::npos && digits + 1 < name.size() && name[digits] == '.') head = name.substr(0, digits);
    if (!HasEnding(head, kSetAsideEnding)) return {};
    const std::string_view note = head.substr(0, head.size() - kSetAsideEnding.size());
    return IsNoteName(note) ? note : std::string_view();
}

// The target a temporary file of ours replaces: its name without the mark and the random part.
std::string TargetOfTemporary(const std::string& temporary) {
    return temporary.substr(0, temporary.size() - kTemporaryMark.size() - kTemporaryRandom);
}

// Whether text is the ending of the kinds' table, byte for byte: the program writes a set's files with
// these endings after the main file's own name, and this file system keeps "demo.col" and "Demo.col"
// apart, so a name that differs only in case is another set's file (or a person's); '#' is one or
// more digits.
bool IsEnding(std::string_view text, std::string_view ending) {
    size_t at = 0;
    for (const char c : ending) {
        if (c == '#') {
            const size_t first = at;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
            if (at == first) return false;
        } else if (at >= text.size() || text[at++] != c) {
            return false;
        }
    }
    return at == text.size();
}

// The place of the main file's extension in its name: the name the set's files share is before it. A
// location's files are "ridge.trn", "ridge.col", "ridge_time0.col"; a save's "keep.sav", "keep.inf",
// "keep.tga".
size_t StemLengthOf(std::string_view mainLeaf) {
    const size_t dot = mainLeaf.find_last_of('.');
    return dot == std::string_view::npos ? 0 : dot;
}

// The kind of set whose main file this is; null when no writer of the program makes such a set. The
// main file's ending may have any letter case, as a designer names a location ("Castle.TRN"): the
// writers spell its companions after its own name with the table's endings.
const SetKind* SetKindOf(std::string_view mainLeaf) {
    const size_t stem = StemLengthOf(mainLeaf);
    if (stem == 0) return nullptr;
    std::string ending(mainLeaf.substr(stem));
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const SetKind& kind : kSetKinds)
        if (IsEnding(ending, kind.files.front())) return &kind;
    return nullptr;
}

// Whether a file name (without its folder) is one that the writers of the set with this main file make
// (or, with removed, remove: never the main file): the name the set's files share, then one of the
// kind's endings. "ridge.trn.veltor-backup" and "ridge_notes.txt" are none: they are a person's.
bool IsFileOfSet(std::string_view leaf, std::string_view mainLeaf, bool removed) {
    const SetKind* const kind = SetKindOf(mainLeaf);
    const size_t stem = StemLengthOf(mainLeaf);
    if (!kind || leaf.size() <= stem || leaf.substr(0, stem) != mainLeaf.substr(0, stem)) return false;
    if (!removed && leaf == mainLeaf) return true;
    for (size_t i = 1; i < kind->files.size(); ++i)
        if (IsEnding(leaf.substr(stem), kind->files[i])) return true;
    return false;
}

// Whether a note of the set with this main file may list the line: a removal of one of the set's
// files, or a rename of a temporary file of the program's onto one of them; by name alone, in the
// note's folder.
bool IsNotable(bool remove, const std::string& name, std::string_view mainLeaf) {
    if (name.empty() || name.find_first_of(std::string_view("/\n\0", 3)) != std::string::npos) return false;
    if (remove) return !IsTemporaryFileName(name) && IsFileOfSet(name, mainLeaf, true);
    return IsTemporaryFileName(name) && IsFileOfSet(TargetOfTemporary(name), mainLeaf, false);
}

// Writes the note through a temporary file of its own, renamed at once even while sets are open.
bool WriteNote(const std::string& note, const std::string& text) {
    FileSet* const open = openSet;
    openSet = nullptr;
    const bool written = ReplaceFile(note, [&](Stream& out) {
        out.Write(text.data(), static_cast<int32_t>(text.size()));
        return out.status == Stream::kUsable;
    });
    openSet = open;
    return written;
}

// The note of a set is read whole before anything is moved. Empty when it is none the program can
// have written where it lies: then nothing it says is done. kinds: the kinds of set written in the
// note's folder (a bit of FileSetKinds each).
struct NoteLine {
    bool remove;
    std::string path;
};
std::optional<std::vector<NoteLine>> ReadNote(const std::string& note, unsigned kinds) {
    struct stat info;
    if (::lstat(note.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxNoteBytes)
        return std::nullopt;
    const std::string folder = SetFolderOf(note);
    const std::string leaf = SetLeafOf(note);
    const std::string mainLeaf = leaf.substr(0, leaf.size() - kNoteEnding.size());
    // A save's note lies where saves are written, a location's where locations are: one brought into
    // another folder (a save's note among a pack's textures) would remove files of the same name there.
    const SetKind* const kind = SetKindOf(mainLeaf);
    if (!kind || !(kinds & kind->bit)) return std::nullopt;
    std::ifstream in(note, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kNoteHeader) return std::nullopt;
    std::vector<NoteLine> lines;
    bool movesATemporary = false;  // a temporary file of the program's that it names is there
    bool removesAFile = false;     // a file that it removes is there
    std::string mainTemporary;     // the temporary file that replaces the main file, when it is there
    bool replacesTheMainFile = false;
    while (std::getline(in, line)) {
        if (line.size() < 3 || (line[0] != 'r' && line[0] != 'd') || line[1] != ' ') return std::nullopt;
        const bool remove = line[0] == 'd';
        const std::string name = line.substr(2);
        if (!IsNotable(remove, name, mainLeaf)) return std::nullopt;
        lines.push_back({remove, folder + "/" + name});
        const bool there = IsPlainFile(lines.back().path);
        if (there) (remove ? removesAFile : movesATemporary) = true;
        if (!remove && TargetOfTemporary(name) == mainLeaf) {
            replacesTheMainFile = true;
            if (there) mainTemporary = lines.back().path;
        }
    }
    // A commit removes before it renames, so a kill leaves a temporary file while a removal is to be
    // done: removals with no temporary file left are no interrupted write of the program's.
    if (removesAFile && !movesATemporary) return std::nullopt;
    // Every set the program writes replaces its main file, so a kill leaves that file's new text in its
    // temporary file or, once renamed, in the file itself, begun as the program's writer begins it: a
    // note whose set is not there, or whose main file is a person's file of that name, removes and
    // replaces nothing.
    if (!replacesTheMainFile) return std::nullopt;
    const std::string mainPath = folder + "/" + mainLeaf;
    if (IsPlainFile(mainPath)) {
        // The set is there: the note moves its files beside its main file. That file is an earlier
        // write of the same writer, or the new one already renamed, so it begins as the writer begins
        // its files; a person's file of that name ("holiday.trn" among pictures) is no set of ours,
        // whatever a planted temporary file beside it begins with.
        if (!BeginsWith(mainPath, kind->begins)) return std::nullopt;
        if (!mainTemporary.empty() && !BeginsWith(mainTemporary, kind->begins)) return std::nullopt;
        return lines;
    }
    // No main file: a set written there for the first time, killed before its main file, renamed
    // first, was put in place. Its writer found no file of the set to remove and none of its names
    // taken, so a note that removes a file, or that would rename onto a file that is there, is none of
    // the program's: a planted temporary file that begins as the writer's would otherwise delete or
    // replace a person's "holiday_image.tga" in any folder.
    if (mainTemporary.empty() || !BeginsWith(mainTemporary, kind->begins) || removesAFile) return std::nullopt;
    for (const NoteLine& line : lines) {
        struct stat target;
        if (::lstat(TargetOfTemporary(line.path).c_str(), &target) == 0) return std::nullopt;
    }
    return lines;
}

// A note that cannot be read is told once, on the console and in the log, and renamed aside with the
// temporary files of its set kept beside it: what it would have done is for a person to judge. One set
// aside before, which no person may have looked at yet, keeps its name: this one takes the first free.
void SetNoteAside(const std::string& note, const char* file) {
    std::string aside;
    int failure = EEXIST;
    for (int n = 0; n < kMaxSetAsideNotes && failure == EEXIST; ++n) {
        aside = note + std::string(kSetAsideEnding) + (n > 0 ? "." + std::to_string(n) : std::string());
        failure = RenameWithoutReplacing(note, aside) ? 0 : errno;
    }
    std::string why = "the note of an interrupted write of its file set cannot be read, so it moves nothing and the "
                      "files may be a mix of an older and a newer write; ";
    if (failure == 0) {
        SyncFolderOf(note);
        why += "the note is kept as \"" + aside + "\" with the set's temporary files beside it";
    } else {
        why += std::string("the note cannot be set aside (") + std::strerror(failure) + ")";
    }
    debugLog->Warning(file, 0, "%s", why.c_str());
    if (fileSetReport) fileSetReport(("\"" + std::string(file) + "\": " + why).c_str());
}

// Whether the note (a plain file of a note's size) has the line "r NAME": it would rename that
// temporary file.
bool NoteRenames(const std::string& note, std::string_view name) {
    struct stat info;
    if (::lstat(note.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxNoteBytes)
        return false;
    std::ifstream in(note, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (line.size() == name.size() + 2 && line.compare(0, 2, "r ") == 0 && line.compare(2, name.size(), name) == 0)
            return true;
    return false;
}

// Whether a temporary file belongs to a set whose note is still there or was set aside, or a note set
// aside names it: its files are kept for the set, and for the person who judges the note.
bool HeldByANote(const std::string& temporary) {
    const std::string folder = SetFolderOf(temporary);
    const std::string leaf = SetLeafOf(temporary);
    const std::string target = SetLeafOf(TargetOfTemporary(temporary));
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string noteLeaf = it->path().filename().string();
        std::string_view name = NoteOfSetAside(noteLeaf);
        const bool setAside = !name.empty();
        if (!setAside) name = noteLeaf;
        if (!IsNoteName(name)) continue;
        if (IsFileOfSet(target, name.substr(0, name.size() - kNoteEnding.size()), false)) return true;
        if (setAside && NoteRenames(it->path().string(), leaf)) return true;
    }
    return false;
}

}  // namespace

void (*fileSetReport)(const char* text) = nullptr;

InterruptedWritesLeft::InterruptedWritesLeft() { ++leavingInterruptedWrites; }
InterruptedWritesLeft::~InterruptedWritesLeft() { --leavingInterruptedWrites; }

void (*FileSet::stepHook)(size_t step) = nullptr;

FileSet::FileSet(std::string mainHostPath) : mainPath_(AbsolutePath(mainHostPath)), outer_(openSet) { openSet = this; }

FileSet::~FileSet() { Discard(); }

FileSet* FileSet::Current() { return openSet; }

void FileSet::Close() {
    if (!open_) return;
    open_ = false;
    // Sets close in the order they were opened in reverse; one closed early leaves the chain as is.
    if (openSet == this) openSet = outer_;
}

void FileSet::AddReplacement(const std::string& givenTemporary, const std::string& target) {
    const std::string temporary = AbsolutePath(givenTemporary);
    const std::string absoluteTarget = AbsolutePath(target);
    for (Step& step : steps_) {
        if (step.target != absoluteTarget) continue;
        if (!step.temporary.empty() && step.temporary != temporary) std::remove(step.temporary.c_str());
        step.remove = false;
        step.temporary = temporary;
        return;
    }
    steps_.push_back({false, temporary, absoluteTarget});
}

void FileSet::AddRemoval(const std::string& target) {
    const std::string absoluteTarget = AbsolutePath(target);
    for (Step& step : steps_) {
        if (step.target != absoluteTarget) continue;
        if (!step.temporary.empty()) std::remove(step.temporary.c_str());
        step.temporary.clear();
        step.remove = true;
        return;
    }
    steps_.push_back({true, std::string(), absoluteTarget});
}

void FileSet::Discard() {
    Close();
    for (const Step& step : steps_)
        if (!step.temporary.empty()) std::remove(step.temporary.c_str());
    steps_.clear();
}

bool FileSet::Commit() {
    Close();
    if (steps_.empty()) return true;
    const std::string note = mainPath_ + std::string(kNoteEnding);
    const std::string noteFolder = SetFolderOf(note);
    const std::string mainLeaf = SetLeafOf(mainPath_);

    // The note names each file by its name alone: a set lies in one folder, and a finish moves only the
    // set's own files there. The removals come first, so that a kill before the last rename always
    // leaves a temporary file that ties the note to a write of the program's; then the main file, so
    // that a set's other files are put in place only once its main file is there.
    std::stable_partition(steps_.begin(), steps_.end(), [](const Step& step) { return step.remove; });
    std::stable_partition(steps_.begin(), steps_.end(),
                          [this](const Step& step) { return step.remove || step.target == mainPath_; });
    std::string text = std::string(kNoteHeader) + "\n";
    std::string unnotable;  // a file the note cannot name
    bool replacesTheMainFile = false;
    for (const Step& step : steps_) {
        const std::string& path = step.remove ? step.target : step.temporary;
        if (unnotable.empty() && (SetFolderOf(path) != noteFolder || !IsNotable(step.remove, SetLeafOf(path), mainLeaf)))
            unnotable = step.target;
        if (!step.remove && step.target == mainPath_) replacesTheMainFile = true;
        text += (step.remove ? "d " : "r ") + SetLeafOf(path) + "\n";
    }
    // A finish carries out only a note that replaces its main file (that ties it to a set that is
    // there), so a set without it could not be finished after a kill.
    std::string why;
    if (!unnotable.empty())
        why = " (\"" + unnotable + "\" is no file of its kind of set here)";
    else if (!replacesTheMainFile)
        why = " (the main file is not among them)";
    // The temporary files' names must be on the disk before the note that lists them.
    SyncFolder(noteFolder);
    if (!why.empty() || !WriteNote(note, text)) {
        debugLog->Warning(mainPath_.c_str(), 0, "the files of this set could not be prepared%s; none was replaced",
                          why.c_str());
        Discard();
        return false;
    }

    bool whole = true;
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (stepHook) stepHook(i);
        const Step& step = steps_[i];
        if (step.remove) {
            if (IsPlainFile(step.target) && std::remove(step.target.c_str()) != 0) whole = false;
        } else if (std::rename(step.temporary.c_str(), step.target.c_str()) != 0) {
            whole = false;
        }
    }
    SyncFolder(noteFolder);
    steps_.clear();
    if (!whole) {
        debugLog->Warning(mainPath_.c_str(), 0,
                          "not every file of this set could be put in place; the set is finished at its next load");
        return false;
    }
    std::remove(note.c_str());
    SyncFolder(noteFolder);
    return true;
}

bool RemoveFileOfSet(const std::string& hostPath) {
    if (!IsPlainFile(hostPath)) return true;
    if (FileSet* set = FileSet::Current()) {
        set->AddRemoval(hostPath);
        return true;
    }
    if (std::remove(hostPath.c_str()) != 0) return false;
    SyncFolderOf(hostPath);
    return true;
}

std::string TemporaryFileTemplate(const std::string& target) {
    return target + std::string(kTemporaryMark) + std::string(kTemporaryRandom, 'X');
}

size_t TemporaryNameExtraLength() { return kTemporaryMark.size() + kTemporaryRandom; }

bool IsTemporaryFileName(std::string_view name) {
    if (name.size() <= kTemporaryMark.size() + kTemporaryRandom) return false;
    const std::string_view random = name.substr(name.size() - kTemporaryRandom);
    const std::string_view mark = name.substr(name.size() - kTemporaryRandom - kTemporaryMark.size(), kTemporaryMark.size());
    if (mark != kTemporaryMark) return false;
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

namespace {

bool FinishSet(const std::string& mainHostPath, unsigned kinds) {
    const std::string note = AbsolutePath(mainHostPath) + std::string(kNoteEnding);
    struct stat info;
    if (::lstat(note.c_str(), &info) != 0) return true;
    const char* const file = mainHostPath.c_str();
    if (leavingInterruptedWrites > 0) {
        debugLog->Warning(file, 0,
                          "a write of its file set was interrupted and is not finished here: the files may be a mix "
                          "of an older and a newer write until the program loads them");
        return false;
    }
    const std::optional<std::vector<NoteLine>> lines = ReadNote(note, kinds);
    if (!lines) {
        SetNoteAside(note, file);
        return false;
    }

    // As a commit does them: the removals, then the renames.
    bool whole = true;
    for (const NoteLine& line : *lines)
        if (line.remove && IsPlainFile(line.path) && std::remove(line.path.c_str()) != 0) whole = false;
    for (const NoteLine& line : *lines) {
        // A temporary file that is gone was renamed before the kill.
        if (!line.remove && IsPlainFile(line.path) && std::rename(line.path.c_str(), TargetOfTemporary(line.path).c_str()) != 0)
            whole = false;
    }
    const std::string folder = SetFolderOf(note);
    SyncFolder(folder);
    if (!whole) {
        debugLog->Warning(file, 0,
                          "the files of this set are a mix of an older and a newer write: the interrupted write "
                          "could not be finished");
        return false;
    }
    std::remove(note.c_str());
    SyncFolder(folder);
    debugLog->Printf("\"%s\": an interrupted write of its file set was finished\n", file);
    return true;
}

}  // namespace

bool IsNamedAsFileOfSet(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const SetKind& kind : kSetKinds) {
        for (std::string_view ending : kind.files) {
            // A save's picture is a ".tga" as any picture is.
            if (kind.bit == kSaveFileSets && ending == ".tga") continue;
            // What follows the digits of "_time#.col" ends every such name.
            if (const size_t digits = ending.find_last_of('#'); digits != std::string_view::npos)
                ending = ending.substr(digits + 1);
            if (lower.size() > ending.size() && HasEnding(lower, ending)) return true;
        }
    }
    return false;
}

bool FinishFileSet(const std::string& mainHostPath) {
    // The main file is loaded from where it is: a set of any kind may be finished there.
    return FinishSet(mainHostPath, kLocationFileSets | kSaveFileSets);
}

int FinishInterruptedWrites(const std::string& hostFolder, bool recursive, unsigned kinds,
                            const std::vector<std::string>& apart) {
    std::vector<std::string> notes, temporaries;
    std::error_code error;
    auto visit = [&](const fs::directory_entry& entry) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored)) return;
        const std::string name = entry.path().filename().string();
        if (IsNoteName(name)) notes.push_back(entry.path().string());
        else if (IsTemporaryFileName(name)) temporaries.push_back(entry.path().string());
    };
    // The folders another pass finishes, by their place on the disk (a user's folder inside the data
    // folder, named there by another path).
    std::vector<std::pair<dev_t, ino_t>> apartFolders;
    for (const std::string& folder : apart) {
        struct stat info;
        if (!folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            apartFolders.emplace_back(info.st_dev, info.st_ino);
    }
    // The folder itself is another pass's (the user's folder set to the data folder): that pass
    // finishes it with the kinds written there, saves in the save folder among them.
    if (struct stat self; ::stat(hostFolder.c_str(), &self) == 0 &&
                          std::find(apartFolders.begin(), apartFolders.end(), std::make_pair(self.st_dev, self.st_ino)) !=
                              apartFolders.end())
        return 0;
    auto isApart = [&](const fs::directory_entry& entry) {
        struct stat info;
        std::error_code ignored;
        if (apartFolders.empty() || entry.is_symlink(ignored) || !entry.is_directory(ignored) ||
            ::lstat(entry.path().c_str(), &info) != 0)
            return false;
        return std::find(apartFolders.begin(), apartFolders.end(), std::make_pair(info.st_dev, info.st_ino)) !=
               apartFolders.end();
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(hostFolder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            if (isApart(*it)) {
                it.disable_recursion_pending();
                continue;
            }
            visit(*it);
        }
    } else {
        for (fs::directory_iterator it(hostFolder, error), end; !error && it != end; it.increment(error)) visit(*it);
    }
    for (const std::string& note : notes) FinishSet(note.substr(0, note.size() - kNoteEnding.size()), kinds);
    // What is left of a write the program can tie to no set of its own goes; the files of a set whose
    // note stays (or was set aside) wait for it.
    int deleted = 0;
    for (const std::string& temporary : temporaries) {
        if (!IsPlainFile(temporary) || HeldByANote(temporary) || std::remove(temporary.c_str()) != 0) continue;
        ++deleted;
        SyncFolderOf(temporary);
    }
    if (deleted > 0)
        debugLog->Printf("\"%s\": %d temporary file(s) left by an interrupted write deleted\n", hostFolder.c_str(),
                         deleted);
    return deleted;
}

bool SyncFolder(const std::string& hostFolder) {
    const int descriptor = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

bool SyncFolderOf(const std::string& hostPath) { return SyncFolder(SetFolderOf(AbsolutePath(hostPath))); }

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot rename so: a second name, which link never gives over a file, then the
    // first goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) != 0) {
        const int failure = errno;
        ::unlink(to.c_str());
        errno = failure;
        return false;
    }
    return true;
}
