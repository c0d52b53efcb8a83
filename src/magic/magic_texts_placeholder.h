#pragma once
// Stand-in until the magic subsystem lands: caching the localised texts of magic.

inline void LoadMagicTexts() {}
