#include "foundation/files/file_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "foundation/files/file_stream.h"
#include "foundation/logging/debug_log.h"

namespace {

namespace fs = std::filesystem;

// A temporary file is its target's name, this infix and six letters or digits (mkstemp's).
constexpr std::string_view kTemporaryInfix = ".veltor-";
constexpr size_t kTemporaryRandom = 6;
// The note of a set being committed: its main file's name and this ending.
constexpr std::string_view kNoteEnding = ".veltor-set";
constexpr std::string_view kNoteHeader = "veltor file set";
// A note is a line a file; a larger one is no note of ours.
constexpr std::uintmax_t kMaxNoteBytes = 1 << 20;

thread_local FileSet* openSet = nullptr;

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

bool HasEnding(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool IsNoteName(std::string_view name) { return name.size() > kNoteEnding.size() && HasEnding(name, kNoteEnding); }

// The target a temporary file of ours replaces: its path without the infix and the random part.
std::string TargetOfTemporary(const std::string& temporary) {
    return temporary.substr(0, temporary.size() - kTemporaryInfix.size() - kTemporaryRandom);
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

}  // namespace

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

void FileSet::AddReplacement(const std::string& temporary, const std::string& target) {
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

    // The note names each file by its name alone when it lies beside the note. A removal elsewhere
    // is not noted: a finish removes only in the note's own folder.
    std::string text = std::string(kNoteHeader) + "\n";
    std::set<std::string> folders{noteFolder};
    bool notable = true;
    for (const Step& step : steps_) {
        const std::string& path = step.remove ? step.target : step.temporary;
        notable = notable && path.find('\n') == std::string::npos;
        folders.insert(SetFolderOf(path));
        if (SetFolderOf(path) == noteFolder) text += (step.remove ? "d " : "r ") + SetLeafOf(path) + "\n";
        else if (!step.remove) text += "r " + path + "\n";
    }
    // The temporary files' names must be on the disk before the note that lists them.
    for (const std::string& folder : folders) SyncFolder(folder);
    if (!notable || !WriteNote(note, text)) {
        debugLog->Warning(mainPath_.c_str(), 0, "the files of this set could not be prepared; none was replaced");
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
    for (const std::string& folder : folders) SyncFolder(folder);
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
    return target + std::string(kTemporaryInfix) + std::string(kTemporaryRandom, 'X');
}

size_t TemporaryNameExtraLength() { return kTemporaryInfix.size() + kTemporaryRandom; }

bool IsTemporaryFileName(std::string_view name) {
    if (name.size() <= kTemporaryInfix.size() + kTemporaryRandom) return false;
    const std::string_view random = name.substr(name.size() - kTemporaryRandom);
    const std::string_view infix = name.substr(name.size() - kTemporaryRandom - kTemporaryInfix.size(), kTemporaryInfix.size());
    if (infix != kTemporaryInfix) return false;
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

bool FinishFileSet(const std::string& mainHostPath) {
    const std::string note = AbsolutePath(mainHostPath) + std::string(kNoteEnding);
    struct stat info;
    if (::lstat(note.c_str(), &info) != 0) return true;
    const std::string folder = SetFolderOf(note);
    const char* const file = mainHostPath.c_str();
    auto mixed = [&](const char* why) {
        debugLog->Warning(file, 0, "the files of this set are a mix of an older and a newer write: %s", why);
        return false;
    };
    if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > kMaxNoteBytes)
        return mixed("the note of the interrupted write is not readable");
    std::ifstream in(note, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kNoteHeader) return mixed("the note of the interrupted write is not readable");

    // Every line is checked before anything is moved: a note of someone else's making moves nothing.
    struct Move {
        bool remove;
        std::string path;
    };
    std::vector<Move> moves;
    while (std::getline(in, line)) {
        if (line.size() < 3 || (line[0] != 'r' && line[0] != 'd') || line[1] != ' ')
            return mixed("the note of the interrupted write is not readable");
        const std::string name = line.substr(2);
        const bool remove = line[0] == 'd';
        const bool beside = name.find('/') == std::string::npos;
        const std::string path = beside ? folder + "/" + name : name;
        // A removal only beside the note; a rename only of a temporary file of ours onto its target.
        const bool valid = remove ? beside && name != "." && name != ".." && !IsNoteName(name)
                                  : (beside || name[0] == '/') && IsTemporaryFileName(SetLeafOf(path));
        if (!valid) return mixed("the note of the interrupted write is not readable");
        moves.push_back({remove, path});
    }

    bool whole = true;
    std::set<std::string> folders{folder};
    for (const Move& move : moves) {
        folders.insert(SetFolderOf(move.path));
        if (move.remove) {
            if (IsPlainFile(move.path) && std::remove(move.path.c_str()) != 0) whole = false;
        } else if (IsPlainFile(move.path)) {
            // A temporary file that is gone was renamed before the kill.
            if (std::rename(move.path.c_str(), TargetOfTemporary(move.path).c_str()) != 0) whole = false;
        }
    }
    for (const std::string& each : folders) SyncFolder(each);
    if (!whole) return mixed("the interrupted write could not be finished");
    std::remove(note.c_str());
    SyncFolder(folder);
    debugLog->Printf("\"%s\": an interrupted write of its file set was finished\n", file);
    return true;
}

int FinishInterruptedWrites(const std::string& hostFolder, bool recursive) {
    std::vector<std::string> notes, temporaries;
    std::error_code error;
    auto visit = [&](const fs::directory_entry& entry) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored)) return;
        const std::string name = entry.path().filename().string();
        if (IsNoteName(name)) notes.push_back(entry.path().string());
        else if (IsTemporaryFileName(name)) temporaries.push_back(entry.path().string());
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(hostFolder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error))
            visit(*it);
    } else {
        for (fs::directory_iterator it(hostFolder, error), end; !error && it != end; it.increment(error)) visit(*it);
    }
    for (const std::string& note : notes) FinishFileSet(note.substr(0, note.size() - kNoteEnding.size()));
    int deleted = 0;
    for (const std::string& temporary : temporaries) {
        if (!IsPlainFile(temporary) || std::remove(temporary.c_str()) != 0) continue;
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
