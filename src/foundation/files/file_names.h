#pragma once
// Path texts: file names, extensions, folders and components of the game's Windows-style paths.
// The folder separator is "\"; the routines that look for an extension also accept "/". Results come
// back as strings, never in a caller's buffer.

#include <cstddef>
#include <string>
#include <string_view>

// The text after the last "\" (the whole path without one); without keepExtension cut at the last
// dot of that text.
std::string FileNameOfPath(std::string_view path, bool keepExtension);
// Just after the last "\", or the path itself.
const char* SkipFolder(const char* path);

// For these three an extension's dot counts only after the last "\" or "/".
// The path without its extension's dot and extension.
std::string StripExtension(std::string_view path);
// Replaces the extension (text after the dot), or appends "." and extension when there is none.
std::string& SetExtension(std::string& path, std::string_view extension);
// The first character after the extension's dot, or null when the path has no extension.
const char* FindExtension(const char* path);

// These two take the last dot anywhere in the path.
// The text after the last dot, empty when there is none.
std::string GetExtension(std::string_view path);
// The path up to its last dot (all of it without one), then "." and extension when one is given.
std::string ReplaceExtension(std::string_view path, const char* extension);

// output = text without the first occurrence of part; false (output untouched) when part does not
// occur.
bool RemoveSubstring(std::string& output, std::string_view text, std::string_view part);

// The text before the last "\" ("/" is not looked at), with that "\" when withSeparator; empty when
// the path has none.
std::string GetFolder(std::string_view path, bool withSeparator);
// The last of the first n bytes of text that equals c (NUL bytes are scanned too), or null.
const char* FindLastChar(const char* text, char c, std::size_t n);
// The n-th component from the end ("\" and "/" separate; 0 is the file name, empty when the path
// ends in a separator); false when the path has fewer components.
bool GetPathComponent(std::string_view path, std::string& out, int n);
