/*
 * Parses the level range and turns a memo's kept lines into JSON.
 */
#include "magic_levels.h"

#include <cstdio>
#include <exception>

#include "datatool.h"
#include "gui/widgets/gui_memo.h"

// The dash search starts at index 1 so that a leading minus stays a sign: "-5-3" splits at index 2
// into -5 and 3. "5-" fails because stoi throws on the empty rest. first and last may be changed
// even when the result is false.
bool ParseLevelRange(const std::string& text, int& first, int& last) {
    const size_t dash = text.find('-', 1);
    try {
        size_t used = 0;
        first = std::stoi(text.substr(0, dash), &used);
        if (used != (dash == std::string::npos ? text.size() : dash)) return false;
        last = first;
        if (dash != std::string::npos) {
            const std::string rest = text.substr(dash + 1);
            last = std::stoi(rest, &used);
            if (used != rest.size()) return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    return first <= last && first >= kLowestMagicLevel && last <= kHighestMagicLevel;
}

std::string MemoLinesJson(const GUIMemo& memo) {
    std::string json = "[";
    char colour[16];
    for (size_t i = 0; i < memo.keptTexts.size(); ++i) {
        std::snprintf(colour, sizeof colour, "%08X", memo.keptTexts[i].colour);
        json += (i ? ",[\"" : "[\"") + std::string(colour) + "\"," + JsonQuoted(memo.keptTexts[i].text) + "]";
    }
    return json + "]";
}
