#pragma once
// Files that belong together (a location's .trn with its companions, a saved game with its record
// and picture) replaced as one. While a FileSet is open on a thread, ReplaceFile writes each file to
// its temporary file as always but leaves the rename to the set, and RemoveFileOfSet only notes the
// removal. Commit then syncs the set's folder, puts down a note beside the set's main file that lists
// them, carries out the removals, renames the temporary files over their targets, syncs the folder and
// deletes the note:
//   - a kill before the note leaves the old files whole, beside stale temporary files;
//   - a kill after it leaves the note, and FinishFileSet (run when the main file is loaded, and for
//     every note FinishInterruptedWrites finds at start) carries the set through.
// A set that is closed without Commit (a member failed) discards its temporary files: nothing of it
// reaches the targets.
//
// A set's files lie in the main file's folder and share its name without the extension ("ridge.trn",
// "ridge.col", "ridge_time0.col"), each with an ending that the program's writers of that kind of set
// give their files (a location's ".trn" with its companions, a save's ".sav" with ".inf" and ".tga";
// the main file's extension tells the kind, and a set of any other kind is refused, as is one that
// does not replace its main file). Names are compared byte for byte: "Ridge.col" is no file of
// "ridge.trn". A note is read only as a write of the program's can have put it: it lies in a folder
// where its kind of set is written, names files of its own folder by name alone, replaces the set's
// main file (the main file, when there, and its temporary file, when there, each begin as the
// program's writer of the kind begins it: a person's "holiday.trn" is no set of ours), removes only
// companion files of its set, and renames only temporary files of the program's onto files of its
// set; while a file it removes is there, a temporary file it renames must be there too. Without the
// main file the set is written there for the first time (a commit renames its main file first): such
// a note removes nothing and renames onto no file that is there. Any other note moves nothing: it is
// told once and set aside as NOTE.bad (NOTE.bad.1, NOTE.bad.2, ... when that is taken; never over a note set
// aside before), with the set's temporary files, and those it names, kept beside it.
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

    // Closes the set and puts its files in place. False when the note could not be written, or could
    // not name a file of the set (one in another folder, or of a name its kind of set has not): then
    // nothing was replaced and the temporary files are gone; or when a rename or removal failed (then
    // the note stays, and the next load or start finishes the set).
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

// The mkstemp template of the temporary file that replaces target, which every writer of the program
// makes its temporary files by: target + ".veltor|XXXXXX". The '|' is in no name a person gives.
std::string TemporaryFileTemplate(const std::string& target);
// How many bytes a temporary file's name adds to its target's name: a file written through one
// may have a name this much shorter than the longest a folder holds.
size_t TemporaryNameExtraLength();
// Whether a file name (without its folder) is one of the program's temporary files.
bool IsTemporaryFileName(std::string_view name);

// The kinds of set the program writes, as bits: where a folder holds neither, its notes are no
// notes of the program's.
enum FileSetKinds : unsigned { kLocationFileSets = 1, kSaveFileSets = 2 };

// Finishes the set whose main file is mainHostPath when a kill interrupted its commit (its note is
// there). True when the set is whole: there was no note, or the set was carried through. False,
// with a warning naming the file, when the files stay a mix of the old and the new set: a rename or a
// removal failed (the note stays for the next try), or the note cannot be read (it is set aside).
bool FinishFileSet(const std::string& mainHostPath);

// What a start does in one of the program's folders (and, with recursive, the folders below it,
// never through a link, nor into a folder of apart, which a pass of its own finishes with the kinds
// written there; a folder that is itself one of apart is left whole to that pass): every interrupted set of the kinds written there (FileSetKinds bits; a note of
// another kind is set aside) is finished, then every temporary file of the program's that belongs to
// no set whose note is there or was set aside, and that no note set aside names, is deleted. The
// number of temporary files deleted.
int FinishInterruptedWrites(const std::string& hostFolder, bool recursive, unsigned kinds,
                            const std::vector<std::string>& apart = {});

// Whether a file name (without its folder) is named as the program's writers name a file of one of
// its sets: a location's text or a companion (".trn", ".col", ".area", ".dyn", ".events",
// "_image.tga"), a save or its record (".sav", ".inf"), in any letter case, since game paths find a
// file in any case. A save's picture is a plain ".tga" and is told by the save beside it.
bool IsNamedAsFileOfSet(std::string_view name);

// Where a note that cannot be read is told besides the log (the program points it at its console).
extern void (*fileSetReport)(const char* text);

// While one lives, FinishFileSet finishes nothing: it warns of an interrupted set and leaves every
// file as it is, for a tool that is asked only to read.
class InterruptedWritesLeft {
public:
    InterruptedWritesLeft();
    ~InterruptedWritesLeft();
    InterruptedWritesLeft(const InterruptedWritesLeft&) = delete;
    InterruptedWritesLeft& operator=(const InterruptedWritesLeft&) = delete;
};

// Gives the file the name to, unless something of that name is there: never over it, even one made
// meanwhile. False with errno set (EEXIST when to is there).
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

// Makes the folder's entries (files created, renamed, removed) reach the disk. False when the
// folder cannot be opened or synced.
bool SyncFolder(const std::string& hostFolder);
// SyncFolder of the folder that holds hostPath.
bool SyncFolderOf(const std::string& hostPath);
