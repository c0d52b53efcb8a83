#pragma once
// What `datatool skill` and `datatool spell` share: the --levels range and the description lines.

#include <string>

class GUIMemo;

// Spell and skill levels are signed bytes; a wider range asks for nothing the game can hold.
constexpr int kLowestMagicLevel = -128, kHighestMagicLevel = 127;

// "A-B" or "A" with A <= B inside kLowestMagicLevel..kHighestMagicLevel.
bool ParseLevelRange(const std::string& text, int& first, int& last);

// The memo's kept lines as [["AARRGGBB",text]...].
std::string MemoLinesJson(const GUIMemo& memo);
