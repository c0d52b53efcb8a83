#pragma once
// Files that belong together (a location's .trn with its companions, a saved game with its record
// and picture) replaced as one. While a FileSet is open on a thread, ReplaceFile writes each file to
// its temporary file as always but leaves the rename to the set, and RemoveFileOfSet only notes the
// removal. Commit then syncs the temporary files' folders, puts down a note beside the set's main
// file that lists them, renames them over their targets, carries out the removals, syncs the
// folders and deletes the note:
//   - a kill before the note leaves the old files whole, beside stale temporary files;
//   - a kill after it leaves the note, and FinishFileSet (run when the main file is loaded, and for
//     every note FinishInterruptedWrites finds at start) carries the set through.
// A set that is closed without Commit (a member failed) discards its temporary files: nothing of it
// reaches the targets.
//
//   FileSet set(hostTrnPath);
//   bool written = WriteTrn(...) && WriteCol(...);   // each through ReplaceFile
//   written = written ? set.Commit() : (set.Discard(), false);

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class FileSet {
public:
    // mainHostPath: the host path of the set's main file; the note is put beside it.
    explicit FileSet(std::string mainHostPath);
    // Discards what was not committed.
    ~FileSet();
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    // The set open on this thread (the one opened last), or null.
    static FileSet* Current();

    // A temporary file that was written whole and waits to be renamed over target. A second
    // temporary for the same target replaces the first, which is deleted.
    void AddReplacement(const std::string& temporary, const std::string& target);
    // target is removed when the set is committed.
    void AddRemoval(const std::string& target);

    // Closes the set and puts its files in place. False when the note could not be written (then
    // nothing was replaced and the temporary files are gone) or when a rename or removal failed
    // (then the note stays, and the next load or start finishes the set).
    bool Commit();
    // Closes the set and deletes its temporary files; the targets stay as they were.
    void Discard();

    // Test seam: called before each rename or removal of a commit with its number (from 0), so that
    // a test can end the process between two of them as a kill would.
    static void (*stepHook)(size_t step);

private:
    struct Step {
        bool remove = false;
        std::string temporary;  // empty for a removal
        std::string target;
    };

    void Close();

    std::string mainPath_;
    std::vector<Step> steps_;
    FileSet* outer_ = nullptr;
    bool open_ = true;
};

// Removes the file now, or, while a FileSet is open on this thread, when that set is committed. Only
// a regular file is removed, never through a symbolic link. False when there was a file and it could
// not be removed (or noted).
bool RemoveFileOfSet(const std::string& hostPath);

// The mkstemp template of the temporary file that replaces target: target + ".veltor-XXXXXX".
std::string TemporaryFileTemplate(const std::string& target);
// How many bytes a temporary file's name adds to its target's name: a file written through one
// may have a name this much shorter than the longest a folder holds.
size_t TemporaryNameExtraLength();
// Whether a file name (without its folder) is one of the program's temporary files.
bool IsTemporaryFileName(std::string_view name);

// Finishes the set whose main file is mainHostPath when a kill interrupted its commit (its note is
// there). True when the set is whole: there was no note, or the set was carried through. False,
// with a warning naming the file, when the files stay a mix of the old and the new set.
bool FinishFileSet(const std::string& mainHostPath);

// What a start does in one of the program's folders (and, with recursive, the folders below it,
// never through a link): every interrupted set is finished, then every temporary file of the
// program left by a kill is deleted. The number of temporary files deleted.
int FinishInterruptedWrites(const std::string& hostFolder, bool recursive);

// Makes the folder's entries (files created, renamed, removed) reach the disk. False when the
// folder cannot be opened or synced.
bool SyncFolder(const std::string& hostFolder);
// SyncFolder of the folder that holds hostPath.
bool SyncFolderOf(const std::string& hostPath);
