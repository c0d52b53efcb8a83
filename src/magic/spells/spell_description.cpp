// The coloured lines that describe a spell: its name (as a book or scroll when an item carries it),
// level, school and kind of magic, description, numbers at a level and knowledge requirement. The
// localised texts enter only as arguments, never as formats.

#include "magic/spells/spell_description.h"

#include <algorithm>
#include <string>

#include "characters/actor/actor.h"
#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_memo.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "magic/spells/spell.h"

// All words are null until LoadMagicTexts has run.
MagicTexts magicTexts;

namespace {

constexpr uint32_t kColourName = 0xFFFFDF8Fu, kColourLevel = 0xFFF4F5D4u, kColourSchool = 0xFFB9C9D8u,
                   kColourDescription = 0xFFDDBB88u, kColourParameter = 0xFFFFFFFFu, kColourMet = 0xFFC8E8B9u,
                   kColourNotMet = 0xFFFF4444u;
constexpr uint32_t kBookBit = 0x1, kScrollBit = 0x2, kDemonBit = 0x4;
// A range of 250 units is shown as 10 when no length scale changes it.
constexpr float kRangeUnitsPerMeter = 25.0f;

// The order must match labelKeys in LoadMagicTexts, because these values index magicTexts.labels.
enum ParameterLabel : int { kLabelMana, kLabelDamage, kLabelTime, kLabelSlowTime, kLabelRange };

const char* Text(const char* key) { return localStrings.Get(key); }

void AddLine(GUIMemo* memo, const std::string& text, uint32_t colour) {
    memo->AddText(text.c_str(), colour, true, true, nullptr, 0.0f);
}

// The low bits of the carrying item's type; 0 without one.
uint32_t CarrierKind(const Spell& spell) { return spell.ownerItem ? spell.ownerItem->typeMask & 0xFFFF : 0; }

// "label: value" and the unit, when the label exists and the value is not 0.
void AddParameterLine(GUIMemo* memo, int label, float value, const std::string& unit) {
    const char* text = magicTexts.labels[label];
    if (!text || value == 0.0f) return;
    AddLine(memo, std::string(text) + ": " + FormatFixed(value, 1, true) + unit, kColourParameter);
}

// The separator comes first: " / " with no localised text and the fallback "s" gives " / s".
std::string Unit(const char* separator, const char* text, const char* fallback) {
    return std::string(separator) + (text ? text : fallback);
}

}  // namespace

// The localisation table has to be filled before this runs, since the pointers it returns are
// kept.
void LoadMagicTexts() {
    magicTexts.book = Text("magic.book");
    magicTexts.scroll = Text("magic.scroll");
    // SchoolText relies on this order: fire 0, water 1, ether 2.
    const char* schoolKeys[kMagicSchoolWords] = {"magicFIRE", "magicWATER", "magicETHER"};
    for (int i = 0; i < kMagicSchoolWords; ++i) magicTexts.schools[i] = Text(schoolKeys[i]);
    magicTexts.mind = Text("magicMIND");
    magicTexts.deter = Text("magicDETER");
    const char* labelKeys[kMagicParameterLabels] = {"magicDescr.MANA", "magicDescr.DAMAGE", "magicDescr.TIME",
                                                    "magicDescr.TIME_SLOW", "magicDescr.RANGE"};
    for (int i = 0; i < kMagicParameterLabels; ++i) magicTexts.labels[i] = Text(labelKeys[i]);
}

// The result points either at displayName or into the buffer, so the buffer must live and stay
// unchanged while the text is used. It can be null when displayName is.
const char* Spell::Description(std::string& buffer) const {
    const uint32_t kind = CarrierKind(*this);
    // The book bit wins when an item carries both bits.
    const char* word = (kind & kBookBit) ? magicTexts.book : (kind & kScrollBit) ? magicTexts.scroll : nullptr;
    if (!word || !magicOfText) return displayName;
    buffer = std::string(word) + " " + magicOfText;
    return buffer.c_str();
}

// Gives "school, kind" when both words exist, the one that exists otherwise, and null when there
// is neither. The buffer is used only for the joined form.
const char* Spell::SchoolText(std::string& buffer) const {
    const char* schoolWord = nullptr;
    if (school == kSchoolFire) schoolWord = magicTexts.schools[0];
    else if (school == kSchoolWater) schoolWord = magicTexts.schools[1];
    else if (school == kSchoolEther) schoolWord = magicTexts.schools[2];
    const uint8_t flags = effect ? effect->actionFlags : 0;
    // The mind bits are taken out of the deter mask, so an effect with mind bits alone is not
    // called deter. When deter's own bits are set too, deter wins.
    const char* kindWord = (flags & (kActionDeter & ~kActionMind)) ? magicTexts.deter : (flags & kActionMind) ? magicTexts.mind : nullptr;
    if (!kindWord) return schoolWord;
    if (!schoolWord) return kindWord;
    buffer = std::string(schoolWord) + ", " + kindWord;
    return buffer.c_str();
}

float Spell::ParameterAt(int kind, int atLevel) const {
    // Kind 1 is the mana cost, which the spell answers itself; a scroll gives 0, so its mana line
    // is left out. The other kinds come from the effect.
    if (kind == 1) return form == kScrollForm ? 0.0f : requireMana.ValueAt(atLevel);
    return effect ? effect->GetParameter(kind, atLevel) : 0.0f;
}

void Spell::DescribeParameters(GUIMemo* memo, int atLevel) const {
    const ItemGenerator& generator = ItemGenerator::Instance();
    AddParameterLine(memo, kLabelMana, ParameterAt(1, atLevel), "");
    const float damage = ParameterAt(kParamDamage, atLevel);
    // At most one damage line appears: damage per second is asked for only when plain damage is 0.
    if (damage != 0.0f)
        AddParameterLine(memo, kLabelDamage, damage, "");
    else
        AddParameterLine(memo, kLabelDamage, ParameterAt(kParamDamagePerSecond, atLevel),
                         Unit(" / ", generator.unitSeconds, "s"));
    const std::string seconds = Unit(" ", generator.unitSeconds, "s");
    AddParameterLine(memo, kLabelTime, ParameterAt(kParamTime, atLevel), seconds);
    AddParameterLine(memo, kLabelSlowTime, ParameterAt(kParamSlowTime, atLevel), seconds);
    float range = ParameterAt(kParamRange, atLevel);
    // A scale of 0 or less means no scaling. With a scale of 2, a range of 250 becomes 500 and is
    // shown as 20.
    if (generator.lengthScale > 0.0f) range *= generator.lengthScale;
    AddParameterLine(memo, kLabelRange, range / kRangeUnitsPerMeter, Unit(" ", generator.unitMeters, "m"));
}

// The two levels serve different lines: shownAt gives the level line and the numbers, atLevel the
// requirement. False means an unknown bit; a known bit returns true even when no line was added.
bool Spell::DescribeProperty(GUIMemo* memo, uint32_t bit, int atLevel, int shownAt) const {
    std::string buffer;
    switch (bit) {
        case 0x01:
            if (const char* name = Description(buffer)) AddLine(memo, name, kColourName);
            return true;
        case 0x04: {
            const uint32_t kind = CarrierKind(*this);
            // The level is shown for a spell without an item and for a book, not for other
            // carriers.
            if (!ownerItem || (kind & kBookBit)) {
                if (const char* label = Text("itemProp.spellLevel"))
                    AddLine(memo, std::string(label) + ": " + std::to_string(shownAt), kColourLevel);
            }
            if (const char* schoolLine = SchoolText(buffer)) AddLine(memo, schoolLine, kColourSchool);
            if (descriptionText) AddLine(memo, descriptionText, kColourDescription);
            DescribeParameters(memo, shownAt);
            return true;
        }
        case 0x10: {
            // Above the highest level this message takes the place of the requirement.
            if (maxLevel < atLevel) {
                if (const char* text = Text("itemProp.spellLevelMax")) AddLine(memo, text, kColourNotMet);
                return true;
            }
            const uint32_t kind = CarrierKind(*this);
            // A spell without an item has kind 0, so it shows no requirement.
            if (!(kind & (kBookBit | kScrollBit | kDemonBit))) return true;
            // A scroll has one fixed requirement; for the others it depends on the level.
            const int required = (kind & kScrollBit) ? scrollKnowledge : requireKnow.FloorAt(atLevel);
            if (required == 0) return true;
            const char* heading = Text("itemProp.requirements");
            const char* attribute = Text("actorAttrib.KNOWLEDGE");
            if (!heading || !attribute) return true;
            std::string line = std::string(heading) + ": " + attribute + " " + std::to_string(required);
            // No hero: shown as met. A hero's knowledge reduction adds what it still has to meet.
            Actor* hero = AsActor(gameSession.GetHero());
            const int16_t* reductions = hero ? hero->RequirementBonuses() : nullptr;
            if (reductions && reductions[kKnowledge] != 0) {
                // With 50 required, a reduction of 20 and a minimum of 10, the line ends in "50
                // (30)"; a reduction of 45 would give 5, so the minimum makes it "50 (10)".
                const int needed = std::max<int>(required - reductions[kKnowledge], itemRequirementMinimum[kKnowledge]);
                line += " (" + std::to_string(needed) + ")";
            }
            const bool met = !hero || hero->AttributeAtLeast(kKnowledge, required);
            AddLine(memo, line, met ? kColourMet : kColourNotMet);
            return true;
        }
        default: return false;
    }
}

// Bits are taken from low to high, so the name comes before the numbers and the requirement last,
// whatever the mask. At level 2 with a difference of 1, the numbers are those of level 3 and the
// requirement that of level 2.
void Spell::DescribeProperties(GUIMemo* memo, uint32_t mask, int levelDifference) const {
    for (uint32_t bit = 0x0001; bit <= 0x1000; bit <<= 1)
        if (mask & bit) DescribeProperty(memo, bit, level, level + levelDifference);
}
