/*
 * Builds a castable spell from a definition file or from another spell, then answers whether an
 * actor may use and pay for it. LoadFile hands each top-level list to ReadKey, which fills the
 * matching member, and the name and its texts are settled only after the last key. CopyFrom
 * duplicates the definition and ends by applying the linked item magic entry again, so modifiers
 * reach the copy through SetParameter's fields or the effect. The effect is optional and points
 * back at its spell, so both loading and copying must set that pointer. Icons are owned here,
 * while currentIcon merely points at one of them and is chosen by UpdateIcon.
 */
#include "magic/spells/spell.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_image.h"
#include "gui/manager/gui_manager.h"
#include "items/item.h"
#include "items/item_magic_table.h"
#include "magic/spells/item_magic_columns.h"
#include "models/effects/model_effect_library.h"
#include "screens/windows/gui_magic.h"

// One value shared by every spell. CanAfford writes it only when it refuses, so after a success it
// still holds the reason of an earlier refusal; read it straight after a false answer.
uint8_t lastCastFailure = kCastAffordable;

namespace {

constexpr uint32_t kScrollTypeBit = 0x2;

// The tag whose four bytes in memory are the text's characters.
uint32_t TagOf(const char* text) {
    // Up to four letters, the rest zero, as the table's column names are read.
    char letters[4] = {};
    for (int i = 0; i < 4 && text[i]; ++i) letters[i] = text[i];
    // Copying the bytes keeps the letters in memory order on any byte order, so tags compare equal
    // as long as both sides are made this way. A two-letter text such as "AB" gives the bytes A,
    // B, 0, 0.
    uint32_t tag;
    std::memcpy(&tag, letters, sizeof tag);
    return tag;
}

// Ties a key word to its slot in Spell::effectLists and to the flags ReadKey passes on for the
// attachments it parses.
struct EffectListKey {
    const char* key;
    SpellEffectList list;
    uint8_t flags;
};

// Every spell attachment carries 0x04; the owner removes the first group when it dies, and the
// weapon and skill lists are not saved.
constexpr EffectListKey kEffectListKeys[] = {
    {"fxOwner", kFxOwner, 0x05},         {"fxObject", kFxObject, 0x05},         {"fxPos", kFxPos, 0x05},
    {"fxFirePos", kFxFirePos, 0x07},     {"fxSkill", kFxSkill, 0x07},           {"fxBonusFire", kFxBonusFire, 0x01},
    {"fxBonusWater", kFxBonusWater, 0x01}, {"fxBonusEther", kFxBonusEther, 0x01}, {"fxFireTrail", kFxFireTrail, 0x01},
};

// The keys of a spell's file (with the effect lists above) and the words they take.
constexpr auto kSpellKeys = MakeKeyTable("", "", "type", "SPELL", "SCROLL", "DEMON", "img", "imgBase", "name",
    "require", "requireKnow", "requireKnowScroll", "requireMana", "requireBelief", "fxScale", "pathLen", "layerOwner",
    "layerObject", "pathTxr", "indicatorXZTxr", "indicatorYTxr", "magic_energy", "range", "maxLevel", "on", "off",
    "scroll");
// The effect list keys live in their own table, so they are appended here; a row added there is
// registered without a second edit. Both tables are constexpr and therefore ready when this runs
// during static initialisation.
const KeyTableRegistration kSpellKeysRegistered("spell", "*.spell", [] {
    std::vector<std::string_view> words(kSpellKeys.words.begin(), kSpellKeys.words.end());
    for (const EffectListKey& entry : kEffectListKeys) words.push_back(entry.key);
    return words;
}());

// The targets a spell's "require" key names.
constexpr auto kSpellTargets = MakeKeyTable("spell target", "*.spell", "ENEMY", "FRIEND", "ITEM", "PATH_POINT",
    "ENEMY_OR_POINT");
const KeyTableRegistration kSpellTargetsRegistered(kSpellTargets);
const KeyTableRegistration kMagicSchoolsRegistered(kMagicSchools);

// An unknown word returns the current kind, so a misspelt "require" leaves the target kind as it
// was instead of clearing it.
uint8_t TargetKindFromName(const char* word, uint8_t current) {
    if (IsKey(word, kSpellTargets("ENEMY"))) return kTargetEnemy;
    if (IsKey(word, kSpellTargets("FRIEND"))) return kTargetFriend;
    if (IsKey(word, kSpellTargets("ITEM"))) return kTargetItem;
    if (IsKey(word, kSpellTargets("PATH_POINT"))) return kTargetPathPoint;
    if (IsKey(word, kSpellTargets("ENEMY_OR_POINT"))) return kTargetEnemyOrPoint;
    return current;
}

// Joins prefix and name into the lookup key: "magic." and "bolt" ask for "magic.bolt". The caller
// does not own the returned text.
const char* LocalText(const char* prefix, const std::string& name) {
    return localStrings.Get((std::string(prefix) + name).c_str(), true);
}

// A missing icon stays missing in the copy, which keeps UpdateIcon's fallback from the "off" to
// the "on" icon working there too.
std::unique_ptr<GUIImage> CloneIcon(const std::unique_ptr<GUIImage>& icon) {
    return icon ? icon->Clone() : nullptr;
}

}  // namespace

uint8_t MagicSchoolFromName(const char* word) {
    if (IsKey(word, kMagicSchools("FIRE"))) return kSchoolFire;
    if (IsKey(word, kMagicSchools("WATER"))) return kSchoolWater;
    if (IsKey(word, kMagicSchools("ETHER"))) return kSchoolEther;
    return 0;
}

Spell::Spell() = default;

// The body runs while the effect, icons and lists still exist; they are destroyed after it, once
// the references and the window have let go.
Spell::~Spell() {
    // The effect going with the spell may call out (a summoning deletes its creature): nothing reads
    // the spell meanwhile.
    DropReferences();
    // Hiding the open book here would run its scripts inside the owner's destructor or loop, over
    // an actor or item half freed. The book only lets the spell go, and closes at its next pass.
    if (window) window->ForgetSpell(this);
}

// The caller owns the result. Until the load succeeds the unique_ptr holds the spell, so a failed
// load frees it.
Spell* Spell::CreateFromFile(const char* path) {
    auto spell = std::make_unique<Spell>();
    if (!spell->LoadFile(path)) return nullptr;
    return spell.release();
}

// A null path or an unreadable file returns before any member changes. After that the load
// succeeds whatever the keys hold, and members without a key keep their defaults, such as a range
// of 250.
bool Spell::LoadFile(const char* path) {
    if (!path) return false;
    Parcon parcon;
    if (!parcon.Load(path, false) || !parcon.root) return false;
    fileName = path;
    ParconCursor top(parcon.root);
    ReadKeys(top);
    // Without a "name" key the name comes from the file: directories go, then the last dot and
    // what follows, then everything up to the first underscore. "data/m_ice_bolt.spell" becomes
    // "m_ice_bolt" and then "ice_bolt".
    if (name.empty()) {
        const char* base = fileName.c_str();
        for (const char* p = base; *p; ++p)
            if (*p == '\\' || *p == '/') base = p + 1;
        std::string derived(base);
        if (const size_t dot = derived.rfind('.'); dot != std::string::npos) derived.resize(dot);
        if (const size_t underscore = derived.find('_'); underscore != std::string::npos)
            derived.erase(0, underscore + 1);
        SetName(derived.c_str());
    }
    // The derived name can still be empty, as for "x_.spell"; the three texts then stay null.
    if (!name.empty()) {
        displayName = LocalText("magic.", name);
        magicOfText = LocalText("magicof.", name);
        descriptionText = LocalText("magicDescr.", name);
    }
    return true;
}

// Each list gets its own cursor, so however far ReadKey reads, the outer walk moves on by one
// entry. Its answer is ignored, which lets unknown keys pass without failing the load.
void Spell::ReadKeys(ParconCursor& cursor) {
    while (cursor.Next()) {
        ParconList* key = cursor.CurrentList();
        if (!key || key->Count() == 0) continue;
        ParconCursor keyList(key);
        ReadKey(keyList);
    }
}

bool Spell::ReadKey(ParconCursor& keyList) {
    const char* key = keyList.list ? keyList.list->Name() : nullptr;
    if (!key) return false;
    if (IsKey(key, kSpellKeys("type"))) {
        if (!keyList.Next()) return true;
        const char* formWord = keyList.CurrentText();
        if (IsKey(formWord, kSpellKeys("SPELL"))) form = kSpellForm;
        else if (IsKey(formWord, kSpellKeys("SCROLL"))) form = kScrollForm;
        else if (IsKey(formWord, kSpellKeys("DEMON"))) form = kDemonForm;
        // With nothing after the form word, the form is set but no effect is created.
        if (keyList.list->Count() <= keyList.index + 1) return true;
        const char* kindWord = formWord;
        // A string after the form word names the kind: (type SPELL flash ...) tries "flash". If a
        // list follows instead, as in (type DEMON (key 1)), the form word itself is tried and the
        // cursor stays put for the kind's own keys.
        if (keyList.IsNextString()) {
            keyList.Next();
            kindWord = keyList.CurrentText();
        }
        effect = CreateMagicEffect(kindWord);
        if (effect) {
            // The back pointer is set before the kind reads its keys, so the spell is reachable by
            // then. Only keys earlier in the file have been applied at that point.
            effect->spell = this;
            effect->ReadKeys(keyList);
        }
        return true;
    }
    if (IsKey(key, kSpellKeys("img")) || IsKey(key, kSpellKeys("imgBase"))) {
        auto image = std::make_unique<GUIImage>();
        const bool base = IsKey(key, kSpellKeys("imgBase"));
        if (base) image->LoadBase(keyList, nullptr);
        else image->Load(keyList, nullptr);
        image->SetScreenSize(guiManager.screenWidth, guiManager.screenHeight, nullptr);
        KeepIcon(std::move(image), base);
        return true;
    }
    if (IsKey(key, kSpellKeys("name"))) {
        SetName(keyList.NextString(true, nullptr));
        return true;
    }
    if (IsKey(key, kSpellKeys("require"))) {
        targetKind = TargetKindFromName(keyList.NextString(false, nullptr), targetKind);
        return true;
    }
    if (IsKey(key, kSpellKeys("requireKnow"))) {
        requireKnow.Load(keyList);
        // The scroll requirement defaults to the book requirement at level 1. A nonzero
        // "requireKnowScroll" wins in either order: read earlier it is kept here, read later it
        // overwrites this default.
        if (scrollKnowledge == 0) scrollKnowledge = static_cast<int16_t>(requireKnow.RoundedAt(1));
        return true;
    }
    if (IsKey(key, kSpellKeys("requireKnowScroll"))) {
        scrollKnowledge = static_cast<int16_t>(keyList.NextInt(true, 0));
        return true;
    }
    if (IsKey(key, kSpellKeys("requireMana"))) {
        requireMana.Load(keyList);
        return true;
    }
    if (IsKey(key, kSpellKeys("requireBelief"))) {
        requireBelief.Load(keyList);
        return true;
    }
    if (IsKey(key, kSpellKeys("fxScale"))) {
        fxScale.Load(keyList);
        return true;
    }
    if (IsKey(key, kSpellKeys("pathLen"))) {
        pathLen.Load(keyList);
        return true;
    }
    for (const EffectListKey& entry : kEffectListKeys) {
        if (IsKey(key, entry.key)) {
            FxAttachment::ParseList(keyList, effectLists[entry.list], nullptr, entry.flags);
            return true;
        }
    }
    if (IsKey(key, kSpellKeys("layerOwner")) || IsKey(key, kSpellKeys("layerObject"))) {
        // One lookup serves both keys, because the conditional below selects the member to assign.
        // The definition is not owned, and copies of the spell share the pointer.
        ModelEffectDefinition* found = modelEffectLibrary.Find(keyList.NextString(true, ""));
        (IsKey(key, kSpellKeys("layerOwner")) ? layerOwner : layerObject) = found;
        return true;
    }
    if (IsKey(key, kSpellKeys("pathTxr"))) {
        pathTextures.Load(keyList);
        return true;
    }
    if (IsKey(key, kSpellKeys("indicatorXZTxr"))) {
        indicatorXZTextures.Load(keyList);
        return true;
    }
    if (IsKey(key, kSpellKeys("indicatorYTxr"))) {
        indicatorYTextures.Load(keyList);
        return true;
    }
    if (IsKey(key, kSpellKeys("magic_energy"))) {
        // Unlike "require", an unknown word here resets the value, leaving the spell without a
        // school.
        school = MagicSchoolFromName(keyList.NextString(true, ""));
        return true;
    }
    if (IsKey(key, kSpellKeys("range"))) {
        range = keyList.NextFloat(true, 0.0f);
        return true;
    }
    if (IsKey(key, kSpellKeys("maxLevel"))) {
        maxLevel = static_cast<int8_t>(keyList.NextInt(true, 0));
        return true;
    }
    return false;
}

// Takes ownership of the image. An unnamed image counts as the "on" icon, and one that matches no
// slot is destroyed on return.
void Spell::KeepIcon(std::unique_ptr<GUIImage> image, bool asOnIcon) {
    std::unique_ptr<GUIImage>* slot = nullptr;
    if (asOnIcon || image->name.empty() || image->name == kSpellKeys("on")) slot = &iconOn;
    else if (image->name == kSpellKeys("off")) slot = &iconOff;
    else if (image->name == kSpellKeys("scroll")) slot = &iconScroll;
    if (!slot) return;
    // Replacing the slot frees the old image, so a currentIcon pointing at it must be cleared
    // first. Nothing is drawn then until UpdateIcon chooses again.
    if (currentIcon == slot->get()) currentIcon = nullptr;
    *slot = std::move(image);
}

// Changes only the name; the display texts keep pointing at what LoadFile looked up for the former
// one.
void Spell::SetName(const char* text) { name = text ? text : ""; }

Spell* Spell::Clone() const {
    auto copy = std::make_unique<Spell>();
    copy->CopyFrom(*this);
    return copy.release();
}

// Copies the definition and level but not the holder's state: the owner item, window, pending
// cast, castLevel and shownLevel stay as they are in this spell.
void Spell::CopyFrom(const Spell& other) {
    // Copying onto itself would clear each effect list before reading from it.
    if (&other == this) return;
    form = other.form;
    std::memcpy(spellCode, other.spellCode, sizeof spellCode);
    school = other.school;
    // It may point at an icon about to be replaced, and the source's pointer would name an image
    // this spell does not own. UpdateIcon has to run before DrawIcon shows anything.
    currentIcon = nullptr;
    iconOn = CloneIcon(other.iconOn);
    iconOff = CloneIcon(other.iconOff);
    iconScroll = CloneIcon(other.iconScroll);
    fileName = other.fileName;
    name = other.name;
    displayName = other.displayName;
    magicOfText = other.magicOfText;
    descriptionText = other.descriptionText;
    repeatFlag = other.repeatFlag;
    targetKind = other.targetKind;
    range = other.range;
    requireKnow = other.requireKnow;
    requireMana = other.requireMana;
    requireBelief = other.requireBelief;
    fxScale = other.fxScale;
    pathLen = other.pathLen;
    scrollKnowledge = other.scrollKnowledge;
    for (int i = 0; i < kSpellEffectListCount; ++i) {
        effectLists[i].clear();
        FxAttachment::CopyList(effectLists[i], other.effectLists[i], nullptr);
    }
    layerOwner = other.layerOwner;
    layerObject = other.layerObject;
    level = other.level;
    maxLevel = other.maxLevel;
    effect = other.effect ? other.effect->Clone() : nullptr;
    // The cloned effect must work on this spell, not on the one it was cloned from.
    if (effect) effect->spell = this;
    pathTextures.CopyFrom(other.pathTextures);
    indicatorXZTextures.CopyFrom(other.indicatorXZTextures);
    indicatorYTextures.CopyFrom(other.indicatorYTextures);
    // The flag has to be copied first, since LinkItemMagic(false) returns at once on an unlinked
    // spell. The call comes last because it needs the name for the lookup and the new effect for
    // modifiers that are not the spell's own.
    itemMagicLinked = other.itemMagicLinked;
    LinkItemMagic(false);
}

// A spell without an effect counts as castable here, and one without an "off" icon shows the "on"
// icon in both states.
void Spell::UpdateIcon() {
    if (!effect || effect->CanCast()) currentIcon = iconOn.get();
    else currentIcon = iconOff ? iconOff.get() : iconOn.get();
}

void Spell::DrawIcon() {
    if (currentIcon) currentIcon->Draw(0.0f, 0.0f, 1.0f);
}

void Spell::PlaceIcons(float x, float y) {
    for (GUIImage* icon : {iconOn.get(), iconOff.get(), iconScroll.get()})
        if (icon) icon->SetPositionRaw(x, y);
}

void Spell::SetIconsScreenSize(int32_t screenWidth, int32_t screenHeight, GUIWindow* parent) {
    for (GUIImage* icon : {iconOn.get(), iconOff.get(), iconScroll.get()})
        if (icon) icon->SetScreenSize(screenWidth, screenHeight, parent);
}

// The level cap applies first, to scrolls as well. A spell carried by a scroll item then needs the
// one scroll value whatever the level, while others need the level's own requirement.
bool Spell::CheckKnowledge(Actor* actor, int atLevel) {
    if (atLevel > maxLevel) return false;
    if (ownerItem && (ownerItem->typeMask & kScrollTypeBit)) return actor->AttributeAtLeast(kKnowledge, scrollKnowledge);
    return actor->AttributeAtLeast(kKnowledge, requireKnow.FloorAt(atLevel));
}

// Only checks; nothing is deducted. Mana counts for the SPELL form alone, belief for every form.
// Having exactly the cost is enough: a belief cost of 10 with a factor of 0.5 passes at 5. When
// both fall short, mana is the reason reported.
bool Spell::CanAfford(Actor* caster, int atLevel) {
    if (caster->IsWeaponSpell(this)) return true;
    if (form == kSpellForm && requireMana.ValueAt(atLevel) > caster->mana) {
        lastCastFailure = kCastNoMana;
        return false;
    }
    if (requireBelief.ValueAt(atLevel) * caster->DemonCallCostFactor() > caster->belief) {
        lastCastFailure = kCastNoBelief;
        return false;
    }
    return true;
}

// Values replace the spell's own rather than add to them, so applying the same modifier twice
// changes nothing further for these five tags. "SCRO" and "MAX_" keep just the rounded level 1
// value. Other tags are dropped when there is no effect.
void Spell::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (!value) return;
    if (tag == TagOf(kItemMagicColumns("MANA"))) requireMana = *value;
    else if (tag == TagOf(kItemMagicColumns("FXSC"))) fxScale = *value;
    else if (tag == TagOf(kItemMagicColumns("BOOK"))) requireKnow = *value;
    else if (tag == TagOf(kItemMagicColumns("SCRO"))) scrollKnowledge = static_cast<int16_t>(value->RoundedAt(1));
    else if (tag == TagOf(kItemMagicColumns("MAX_"))) maxLevel = static_cast<int8_t>(value->RoundedAt(1));
    else if (effect) effect->SetParameter(tag, value);
}

// With lookUp false this only refreshes a spell already linked. If no entry is found, the flag and
// the values stay as they were; once set, the flag makes later copies apply the entry too.
void Spell::LinkItemMagic(bool lookUp) {
    if (!itemMagicLinked && !lookUp) return;
    const ItemMagicEntry* entry = name.empty() ? nullptr : ItemMagicTable::Find(name.c_str());
    if (!entry) return;
    itemMagicLinked = true;
    entry->ApplyToSpell(this);
}

// The amounts are held by the effect, so without one the call does nothing.
void Spell::SetFixedDamage(float first, float second) {
    if (effect) effect->SetFixedDamage(first, second);
}
