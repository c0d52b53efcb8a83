/*
 * Holds the playing side of dialogues: finding entries and hero variants, choosing speakers,
 * testing flags, handing out gifts and splitting the references that name an entry. Loading picks
 * an entry with FindEntry, picks a line list with SelectVariant, then appends to it and trims it.
 * While playing, the global activeHeroTag decides which lines, text key and gifts apply. Entries
 * and variants are kept sorted because they are looked up by binary search.
 */
#include "events/dialogue/dialogue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "characters/actor/actor.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/chunk.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"

namespace {

// PickSpeaker returns a reference, so the "nobody" answer needs a string that outlives the call.
const std::string kNoName;

// The value of up to eight decimal digits at text; 0 when there are none.
int32_t LeadingNumber(const char* text) {
    // Eight digits give at most 99999999, so the sum cannot overflow an int32_t.
    int32_t value = 0;
    for (int i = 0; i < 8 && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// An empty line counts as blank. The cast to unsigned keeps bytes above 127, such as accented
// letters, from looking like negative control characters.
bool IsBlank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 1 && byte <= 32;
    });
}

}  // namespace

// --- entries ---

DialogueVariant* DialogueEntry::FindVariant(uint32_t tag) const {
    // lower_bound gives the first variant whose tag is not below the one sought, so equality must
    // still be checked. It relies on the ascending order that SelectVariant keeps.
    auto it = std::lower_bound(variants.begin(), variants.end(), tag,
                               [](const std::unique_ptr<DialogueVariant>& v, uint32_t t) { return v->tag < t; });
    return it != variants.end() && (*it)->tag == tag ? it->get() : nullptr;
}

// A hero without a variant of their own falls back to the default lines.
const DialogueLines& DialogueEntry::TextForHero() const {
    if (activeHeroTag != 0)
        if (const DialogueVariant* variant = FindVariant(activeHeroTag)) return variant->lines;
    return lines;
}

std::string DialogueEntry::BuildTextKey() const {
    std::string key = dialogue ? dialogue->name : std::string();
    if (number != 0) {
        char digits[16];
        // At least two digits: entry 5 of "inn" gives "inn_@05", entry 123 gives "inn_@123". Entry
        // 0 has no suffix.
        std::snprintf(digits, sizeof digits, "_@%02d", number);
        key += digits;
    }
    if (activeHeroTag != 0 && FindVariant(activeHeroTag)) {
        key += '.';
        for (int i = 0; i < 4; ++i) {
            // The tag's characters are unpacked from the lowest byte up; a zero byte ends a tag
            // shorter than four.
            const char c = static_cast<char>((activeHeroTag >> (8 * i)) & 0xFF);
            if (c == '\0') break;
            key += c;
        }
    }
    return key;
}

const std::string& DialogueEntry::PickSpeaker() const {
    if (!speaker.empty()) return speaker;
    if (!actor.empty()) return actor;
    return dialogue ? dialogue->PickSpeaker() : kNoName;
}

void DialogueEntry::SetSpeaker(const char* name) {
    speaker = name ? name : "";
    // Only the first speaker of a note entry becomes the teller; a teller already set stays.
    if (!speaker.empty() && note && dialogue && dialogue->toldBy.empty()) dialogue->SetToldBy(name, false);
}

bool DialogueEntry::IsLastShown() const {
    // Entries ascend by number, so the last one has the highest number.
    return dialogue && !dialogue->entries.empty() && dialogue->entries.back().get() == this;
}

void DialogueEntry::SelectVariant(uint32_t tag) {
    if (tag == 0) {
        current = &lines;
        return;
    }
    auto it = std::lower_bound(variants.begin(), variants.end(), tag,
                               [](const std::unique_ptr<DialogueVariant>& v, uint32_t t) { return v->tag < t; });
    if (it == variants.end() || (*it)->tag != tag) {
        auto variant = std::make_unique<DialogueVariant>();
        variant->tag = tag;
        // Inserting at the search position keeps the order. The vector moves only pointers, so a
        // current that points into another variant stays valid.
        it = variants.insert(it, std::move(variant));
    }
    current = &(*it)->lines;
}

void DialogueEntry::AppendLine(std::string line) { (current ? *current : lines).push_back(std::move(line)); }

void DialogueEntry::TrimCurrent() {
    // Trailing blanks go first, so a list of nothing but blanks is already empty when the leading
    // ones are sought. Blank lines between texts stay.
    DialogueLines& list = current ? *current : lines;
    while (!list.empty() && IsBlank(list.back())) list.pop_back();
    auto firstText = std::find_if(list.begin(), list.end(), [](const std::string& line) { return !IsBlank(line); });
    list.erase(list.begin(), firstText);
}

// --- dialogues ---

void Dialogue::LookupTitle() { title = localStrings.Get(("dialog." + name).c_str(), true); }

DialogueEntry* Dialogue::FindEntry(int32_t entryNumber, bool create) {
    auto it = std::lower_bound(entries.begin(), entries.end(), entryNumber,
                               [](const std::unique_ptr<DialogueEntry>& e, int32_t n) { return e->number < n; });
    if (it != entries.end() && (*it)->number == entryNumber) return it->get();
    if (!create) return nullptr;
    auto entry = std::make_unique<DialogueEntry>();
    entry->number = entryNumber;
    entry->dialogue = this;
    // A new entry goes in at its sorted place. Pointers to other entries stay good, because the
    // vector holds them through unique_ptr.
    return entries.insert(it, std::move(entry))->get();
}

bool Dialogue::TestFlags(int kind, int value) const {
    if (kind < 0 || kind >= kFlagKinds) return false;
    const DynArray<Flag*>& list = flagLists[kind];
    // The walk stops at the first flag that differs from value: for 1 that fails the test, for 0
    // that is the flag that is set.
    for (int32_t i = list.count; i-- > 0;)
        if (list[i]->value != value) return value == 0;
    return value == 1;
}

bool Dialogue::HasNoteEntry() const {
    return std::any_of(entries.begin(), entries.end(), [](const std::unique_ptr<DialogueEntry>& e) { return e->note; });
}

void Dialogue::SetToldBy(const char* teller, bool toEntries) {
    toldBy = teller ? teller : "";
    if (!toEntries) return;
    // toldBy is already set here, so SetSpeaker does not call back with a new teller. A null or
    // empty teller clears the speaker of every entry.
    for (size_t i = entries.size(); i-- > 0;) entries[i]->SetSpeaker(teller);
}

const std::string& Dialogue::PickSpeaker() const {
    if (!toldBy.empty()) return toldBy;
    if (!actor.empty()) return actor;
    return owner;
}

void Dialogue::AddGift(uint32_t tag, const char* item) { gifts.push_back({tag, item ? item : ""}); }

// Goes through the gifts from last to first and skips those for other heroes. The list itself is
// not changed, so a second call gives the same gifts again.
int32_t Dialogue::GiveItems(Actor* hero) {
    if (!hero) return 0;
    int32_t given = 0;
    for (size_t i = gifts.size(); i-- > 0;) {
        const DialogueGift& gift = gifts[i];
        if (gift.tag != 0 && gift.tag != activeHeroTag) continue;
        DynamicObject* made = DynamicObjectManager::CreateByName(gift.item.c_str(), 0, nullptr, ("dialogue " + name).c_str());
        Item* item = dynamic_cast<Item*>(made);
        if (!item) {
            // The cast also fails for an object that is no Item, which must be freed here;
            // deleting null does nothing.
            delete made;
            continue;
        }
        item->ResolveBaseRecord();
        item->GenerateProperties(3, -1, 0, 0, 0.0f, 100.0f);
        if (hero->TakeItem(item)) {
            ++given;
            continue;
        }
        // An item the hero did not take gets the hero's location before it is dropped near the
        // hero's position.
        item->location = hero->location;
        if (item->DropToGround(hero->position, 50.0f, nullptr, 110.0f)) {
            ++given;
            continue;
        }
        // Neither taken nor dropped: nobody else holds the item, so it is destroyed and not
        // counted.
        delete item;
    }
    return given;
}

// Returns the dialogue to the untouched state that WriteSave leaves out. Lines, flag lists and
// gifts are kept.
void Dialogue::ResetState() {
    state = kNotAvailable;
    toldBy.clear();
    for (auto& entry : entries) entry->ClearSpeaker();
}

// --- references and headers ---

void ParseDialogueRef(const char* reference, std::string& nameOut, int32_t& numberOut) {
    nameOut.clear();
    numberOut = 0;
    if (!reference) return;
    const char* at = std::strrchr(reference, '@');
    if (!at) {
        nameOut = reference;
        return;
    }
    const size_t position = static_cast<size_t>(at - reference);
    // Drops the character before the '@' too: in "inn_@12" the '@' is at 4, so the name is the
    // first 3 characters. With nothing in front of that character the name stays empty.
    if (position > 1) nameOut.assign(reference, position - 1);
    numberOut = LeadingNumber(at + 1);
}

void ParseDialogueHeader(const char* text, std::string& nameOut, int32_t& numberOut, uint32_t& tagOut) {
    nameOut.clear();
    numberOut = 0;
    tagOut = 0;
    if (!text) return;
    size_t length = 0;
    while (text[length] != '\0') {
        const auto byte = static_cast<unsigned char>(text[length]);
        // The word ends at the first space, control character or byte above 127, so a remark may
        // follow it in the header.
        if (byte < '!' || byte > 127) break;
        ++length;
    }
    const std::string word(text, length);
    const size_t dot = word.find('.');
    // The '@' is sought only before the first '.', so one inside the tag is not taken for an entry
    // number.
    const size_t at = word.substr(0, dot).find('@');
    if (dot != std::string::npos) {
        char tag[5] = {};
        word.copy(tag, 4, dot + 1);
        tagOut = MakeTag(tag);
    }
    if (at != std::string::npos) {
        numberOut = LeadingNumber(word.c_str() + at + 1);
        if (at > 1) nameOut = word.substr(0, at - 1);
    } else if (dot != std::string::npos) {
        nameOut = word.substr(0, dot);
    } else {
        nameOut = word;
    }
}
