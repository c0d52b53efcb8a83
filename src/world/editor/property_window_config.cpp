/*
 * Turns the lists of a config file into the bit mask propertyWindowSections. One keyword table
 * serves both the reader and the word list registered at start-up, so a new row reaches both.
 */
#include "world/editor/property_window_config.h"

#include <cstring>

#include "foundation/formats/parcon.h"
#include "foundation/formats/key_table.h"

// These sections stay on unless a file switches them off.
uint32_t propertyWindowSections = kSectionFlags | kSectionLights | kSectionBkg;

namespace {

struct Keyword {
    const char* name;
    uint32_t bit;
};

constexpr Keyword kKeywords[] = {
    {"FLAGS", kSectionFlags}, {"LIGHTS", kSectionLights}, {"BKG", kSectionBkg},     {"RAIN", kSectionRain},
    {"WATER", kSectionWater}, {"SKY", kSectionSky},       {"MUSIC", kSectionMusic}, {"GRID", kSectionGrid},
    {"DEFORM", kSectionDeform}, {"MAP", kSectionMap},     {"BALANCE", kSectionBalance},
};

// The section words, as the demo's word check reads them: from the rows the reader tries.
const KeyTableRegistration kPropertySectionWordsRegistered("editor property window", "trnPropWnd.cfg", [] {
    std::vector<std::string_view> words;
    // The views point at string literals, so they outlive this vector.
    for (const Keyword& row : kKeywords) words.push_back(row.name);
    return words;
}());

}  // namespace

// Lists adjust the existing mask: a section the file does not mention keeps its bit, and a failed
// load changes nothing. When a word is repeated, the last list wins.
void ReadPropertyWindowConfig(const char* fileName) {
    Parcon parcon;
    if (!parcon.Load(fileName, false)) return;
    ParconCursor top(parcon.root);
    while (SkipToNextList(top)) {
        ParconCursor item(top.CurrentList());
        const char* head = item.CurrentText();
        if (!head) continue;
        for (const Keyword& keyword : kKeywords) {
            // The match is exact, including case; unknown words are passed over.
            if (std::strcmp(head, keyword.name) != 0) continue;
            if (item.NextInt(true, 0) != 0) propertyWindowSections |= keyword.bit;
            else propertyWindowSections &= ~keyword.bit;
            break;
        }
    }
}
