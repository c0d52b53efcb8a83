#pragma once
// The scanner of the brace-and-keyword text files (background descriptions, materials, particle
// definitions, localisation lines): blanks, "//" line comments, quoted strings and braces; every
// other run of bytes is a word. It neither interprets numbers nor counts lines.

#include <cstddef>
#include <string>

// Puts the next token of text into out and returns where to continue, or null when no token is
// left (out is then empty). A null text returns null. Call again with the returned position
// until it returns null.
const char* TokenizeConfig(std::string& out, const char* text);
