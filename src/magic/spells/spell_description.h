#pragma once
// The localised words of spell descriptions (the magic book, the HUD's magic button and the tooltips
// of magic items), looked up once at start-up. Each is null when its key is missing; the lines of
// Spell::DescribeProperty that need a missing word are left out.

enum : int { kMagicSchoolWords = 3, kMagicParameterLabels = 5 };

struct MagicTexts {
    const char* book = nullptr;    // "magic.book"
    const char* scroll = nullptr;  // "magic.scroll"
    const char* schools[kMagicSchoolWords] = {};  // "magicFIRE", "magicWATER", "magicETHER"
    const char* mind = nullptr;    // "magicMIND"
    const char* deter = nullptr;   // "magicDETER"
    // "magicDescr." MANA, DAMAGE, TIME, TIME_SLOW, RANGE.
    const char* labels[kMagicParameterLabels] = {};
};

extern MagicTexts magicTexts;

// Looks the words up in the localisation table; call again after the table changes.
void LoadMagicTexts();
