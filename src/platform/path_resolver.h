#pragma once
// The one place where the game's Windows-style paths (data\Models\Tree.MDL: "\" or "/" between
// components, any letter case) become host paths. Each component that exists on disk is matched
// without regard to case (an exact match wins); folder listings used for that are cached and
// re-read when the folder changes. Components that do not exist are kept as written, so the result
// also serves for creating files.

#include <string>
#include <string_view>

// The folder that relative game paths are resolved in; empty means the working directory.
void SetDataRoot(std::string_view root);
const std::string& DataRoot();

// A game path as data may name it: relative (no leading "/"), no drive letter ("C:"), and no ".."
// that climbs above its start. Leading and doubled backslashes are harmless and allowed.
bool IsSafeGamePath(std::string_view path);

// An absolute host path ("/...") is returned unchanged. Any other path is a game path resolved
// under the data root: leading and repeated separators are dropped, "." is skipped and ".." removes
// the component before it. False (hostPath untouched) for a path IsSafeGamePath refuses.
bool ResolvePath(std::string_view path, std::string& hostPath);
// The same with a host folder of its own (the second data root) in place of the data root; the
// folder itself is taken as written.
bool ResolvePathIn(std::string_view baseFolder, std::string_view path, std::string& hostPath);
// The host path of a path as spelled, without looking at the disk: what ResolvePath gives whenever
// a file of that exact spelling exists. False for a path IsSafeGamePath refuses.
bool SpelledPath(std::string_view path, std::string& hostPath);

// Forgets every cached folder listing.
void ClearPathCache();

// Case-insensitive comparison of ASCII letters, the way the game compares names.
int CompareNoCase(std::string_view a, std::string_view b);
// The text with its ASCII letters in lower case, as the game's caches key names.
std::string LowerCaseAscii(std::string_view text);
