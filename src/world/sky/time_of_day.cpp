#include "world/sky/time_of_day.h"

#include <cstring>
#include "foundation/formats/key_table.h"

namespace {

// The word for every time of day, beside the rows' words.
constexpr auto kTimeOfDayAny = MakeKeyTable(
    "time of day",
    "*.actor *.hero *.helper *.demon *.item *.weapon *.magicitem *.missile *.groundmissile *.dynamic "
    "*.todestroy *.model *.trn *.col *.dyn config/config.txt *.glow *.part *.light *.trail *.cross *.tube "
    "*.bunch *.swave *.rect *.gen *.fx *.shot *.shot2 *.rgen *.flash *.cont",
    "ANY");

struct TimeWord {
    const char* word;
    uint8_t bits;
};
constexpr TimeWord kWords[] = {{"SUNRISE", kSunrise}, {"DAY", kDay}, {"SUNSET", kSunset}, {"NIGHT", kNight}};

// The time words, as the demo's word check reads them: from the rows the reader tries, then ANY.
const KeyTableRegistration kTimeOfDayWordsRegistered(kTimeOfDayAny.reader, kTimeOfDayAny.files, [] {
    std::vector<std::string_view> words;
    for (const TimeWord& row : kWords) words.push_back(row.word);
    words.insert(words.end(), kTimeOfDayAny.words.begin(), kTimeOfDayAny.words.end());
    return words;
}());

}  // namespace

int TimeOfDayFromName(const char* word) {
    if (!word) return 0;
    for (const TimeWord& w : kWords)
        if (std::strcmp(word, w.word) == 0) return w.bits;
    return std::strcmp(word, kTimeOfDayAny("ANY")) == 0 ? kAnyTimeOfDay : 0;
}

std::string TimeOfDayToName(uint32_t mask) {
    std::string text;
    for (const TimeWord& w : kWords) {
        if (!(mask & w.bits)) continue;
        if (!text.empty()) text += ' ';
        text += w.word;
    }
    return text.empty() ? "UNKNOWN" : text;
}
