/*
 * Builds a weapon from its definition, its base record and its saved state, and answers for its
 * bonuses and firing point. Definition keys are read first, then OnDefinitionLoaded derives the
 * attack flags from what they set up. GenerateProperties afterwards replaces the ranges and
 * factors with those of the base record, if there is one, and passes the weapon's damage on to its
 * spell. The weapon owns its missile, spell and shots, while fireBone points into its own model.
 */
#include "items/weapon.h"

#include <climits>
#include <string>
#include <string_view>

#include "characters/actor/actor.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "foundation/text/utf8_text.h"
#include "gui/widgets/gui_memo.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"

namespace {

CalBone* FindOwnBone(ModelNode* model, const char* name) {
    return model && model->instance && name ? model->instance->FindBone(name) : nullptr;
}

// Names the file for a log message. The fallback's text is returned as a pointer, so it is valid
// no longer than the string passed in.
const char* SourceOf(const ParconCursor& cursor, const std::string& fallback) {
    return cursor.list && cursor.list->sourceFile ? cursor.list->sourceFile : fallback.c_str();
}

// The keys of a weapon's definition, below those of an item (an actor's own weapons are defined inline).
constexpr auto kWeaponKeys = MakeKeyTable("weapon", "*.weapon *.actor *.hero *.helper *.demon", "animCode", "missile",
    "magic", "magic_energy", "fireBone", "bullets", "shots", "range", "rangeMin", "multiDamage", "dispersion",
    "changeProb", "keepProb", "distFactor", "far");
const KeyTableRegistration kWeaponKeysRegistered(kWeaponKeys);
// The keys of a weapon's shots.
constexpr auto kShotKeys = MakeKeyTable("weapon shots", "*.weapon *.actor *.hero *.helper *.demon", "fxs", "fxsHit",
    "count");
const KeyTableRegistration kShotKeysRegistered(kShotKeys);

}  // namespace

uint32_t TargetKindBit(int32_t kind) {
    switch (kind) {
    case 1: return 128;
    case 2: return 256;
    case 4: return 512;
    // Adding 0 to the flags changes nothing, so callers can combine the result without checking
    // the kind.
    default: return 0;
    }
}

Weapon::Weapon() {
    kindMask |= kKindWeaponBit;
    typeMask = kTypeWeapon;
}

Weapon::~Weapon() { DestroyMissile(); }

// Shared by the destructor, CopyFrom and the "missile" key, so a missile is taken off the weapon's
// model before it is destroyed in each case.
void Weapon::DestroyMissile() {
    // A missile may show its model on the weapon's.
    if (missile && model && missile->model) model->DetachChild(missile->model);
    missile.reset();
}

GameObject* Weapon::Clone() {
    auto* copy = new Weapon;
    copy->CopyFrom(*this);
    return copy;
}

void Weapon::CopyFrom(const DynamicObject& other) {
    Item::CopyFrom(other);
    const auto* source = dynamic_cast<const Weapon*>(&other);
    if (!source) return;
    animCode = source->animCode;
    // A bone belongs to one model instance, so it is looked up by name in this weapon's model
    // instead of copying the pointer. That model comes from Item::CopyFrom, which therefore runs
    // first.
    fireBone = source->fireBone ? FindOwnBone(model, BoneName(source->fireBone).c_str()) : nullptr;
    rangeMin = source->rangeMin;
    reach = source->reach;
    secondRange = source->secondRange;
    hitRange = source->hitRange;
    attackDistance = source->attackDistance;
    attackFlags = source->attackFlags;
    multiDamage = source->multiDamage;
    dispersion = source->dispersion;
    // The copy starts with the full number of bullets, not with what the source has left.
    bullets = bulletsLeft = source->bullets;
    // Dropped first, so a source without shots leaves none here.
    shots.reset();
    if (source->shots) {
        shots = std::make_unique<WeaponShots>();
        shots->count = source->shots->count;
        FxAttachment::CopyList(shots->fxs, source->shots->fxs, nullptr);
        FxAttachment::CopyList(shots->fxsHit, source->shots->fxsHit, nullptr);
    }
    DestroyMissile();
    if (source->missile) {
        GameObject* clone = source->missile->Clone();
        missile.reset(AsMissile(clone));
        // An object that is no Missile is not taken over by the pointer and has to be deleted
        // here.
        if (!missile) delete clone;
    }
    magic.reset(source->magic ? source->magic->Clone() : nullptr);
    spellLevel = source->spellLevel;
    changeProb = source->changeProb;
    keepProb = source->keepProb;
    distFactor = source->distFactor;
    attackSpeedFactor = source->attackSpeedFactor;
    for (int i = 0; i < 3; ++i) bonuses[i] = source->bonuses[i];
}

bool Weapon::ReadDefinition(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    // A list without a name belongs to none of the keys below and goes to the base class.
    if (!key) return Item::ReadDefinition(cursor);
    const std::string_view name(key);
    if (name == kWeaponKeys("animCode")) {
        animCode = MakeTag4(cursor.NextString(true, ""));
    } else if (name == kWeaponKeys("missile")) {
        DestroyMissile();
        // The value is either the path of a missile definition or the missile's own nodes written
        // in place.
        if (cursor.IsNextString()) {
            std::string buffer;
            const char* path = cursor.NextPath(&buffer, true, nullptr);
            DynamicObject* made = path ? DynamicObjectManager::CreateByName(path, 0, "MISSILE") : nullptr;
            missile.reset(AsMissile(made));
            // missile stays empty when the created object is of another class, so nothing else
            // would free it.
            if (!missile) delete made;
        } else {
            missile = std::make_unique<Missile>();
            missile->ReadDefinitionNodes(cursor);
        }
    } else if (name == kWeaponKeys("magic")) {
        std::string buffer;
        const char* path = cursor.NextPath(&buffer, true, nullptr);
        magic.reset(path ? Spell::CreateFromFile(path) : nullptr);
        // The level is optional; without it spellLevel keeps its value.
        if (cursor.IsNextString()) {
            const int32_t level = cursor.NextInt(true, 1);
            // The cast level is a signed byte: a larger level would turn negative there. A spell has
            // no level below 1, the field's default.
            if (level > 127) {
                debugLog->Printf("%s, line %d: magic level %d lowered to 127\n", SourceOf(cursor, definitionPath),
                                 cursor.list->line, level);
                spellLevel = 127;
            } else if (level < 1) {
                debugLog->Printf("%s, line %d: magic level %d raised to 1\n", SourceOf(cursor, definitionPath),
                                 cursor.list->line, level);
                spellLevel = 1;
            } else {
                spellLevel = static_cast<uint8_t>(level);
            }
        }
    } else if (name == kWeaponKeys("magic_energy")) {
        // Several schools may be named, and their bits add up. A word without a target bit adds
        // nothing.
        while (cursor.Next()) {
            if (const char* word = cursor.CurrentText()) attackFlags |= TargetKindBit(MagicSchoolFromName(word));
        }
    } else if (name == kWeaponKeys("fireBone")) {
        // The model must be there already. If it is not, or has no such bone, fireBone is null and
        // OnDefinitionLoaded tries "fire_0".
        fireBone = FindOwnBone(model, cursor.NextString(true, ""));
    } else if (name == kWeaponKeys("bullets")) {
        // The limit and the remaining count start equal. A limit of 0 means that shots are not
        // counted, see UseShot and SaveState.
        bullets = bulletsLeft = static_cast<int8_t>(cursor.NextInt(true, 0));
    } else if (name == kWeaponKeys("shots")) {
        // A repeated "shots" key starts from an empty set instead of adding to the earlier one.
        shots = std::make_unique<WeaponShots>();
        while (cursor.Next()) {
            ParconList* inner = cursor.CurrentList();
            const char* part = inner ? inner->Name() : nullptr;
            if (!part) continue;
            ParconCursor items(inner, 0);
            const std::string_view partName(part);
            if (partName == kShotKeys("fxs")) FxAttachment::ParseList(items, shots->fxs, nullptr, 0);
            else if (partName == kShotKeys("fxsHit")) FxAttachment::ParseList(items, shots->fxsHit, nullptr, 0);
            else if (partName == kShotKeys("count")) shots->count = items.NextInt(true, 1);
        }
    } else if (name == kWeaponKeys("range")) {
        // Takes three or four numbers. 1 2 3 sets attackDistance 1, reach and secondRange 2,
        // hitRange 3. With 1 2 3 4 the third number moves to reach: attackDistance 1, secondRange
        // 2, reach 3, hitRange 4.
        attackDistance = cursor.NextFloat(true, 0.0f);
        secondRange = reach = cursor.NextFloat(true, 0.0f);
        hitRange = cursor.NextFloat(true, 0.0f);
        if (cursor.IsNextString()) {
            reach = hitRange;
            hitRange = cursor.NextFloat(true, 0.0f);
        }
    } else if (name == kWeaponKeys("rangeMin")) {
        rangeMin = cursor.NextFloat(true, 0.0f);
    } else if (name == kWeaponKeys("multiDamage")) {
        const float value = cursor.NextFloat(true, 0.0f);
        multiDamage = value >= 0.0f ? value : 0.0f;
    } else if (name == kWeaponKeys("dispersion")) {
        // Degrees in the definition, radians in the field: 10 becomes about 0.1745.
        dispersion = cursor.NextFloat(true, 0.0f) * 0.017453292f;
    } else if (name == kWeaponKeys("changeProb")) {
        changeProb = static_cast<uint8_t>(cursor.NextInt(true, 50));
    } else if (name == kWeaponKeys("keepProb")) {
        keepProb = static_cast<uint8_t>(cursor.NextInt(true, 80));
    } else if (name == kWeaponKeys("distFactor")) {
        distFactor = cursor.NextFloat(true, 0.0f);
    } else if (name == kWeaponKeys("far")) {
        attackFlags |= kFar;
    } else {
        return Item::ReadDefinition(cursor);
    }
    return true;
}

// Runs once the keys are read, because the flags depend on the magic, missile, shots and type
// together, whatever order they came in.
void Weapon::OnDefinitionLoaded() {
    Item::OnDefinitionLoaded();
    if (!fireBone) fireBone = FindOwnBone(model, "fire_0");
    if (magic) attackFlags |= kMagic | TargetKindBit(magic->school);
    if ((typeMask & kTypeShooting) || missile || shots) attackFlags |= kRanged;
    // Assigns instead of adding, so a melee weapon drops the magic, ranged and far flags gathered
    // so far. It has to follow the lines that set them.
    if (typeMask & kTypeMelee) attackFlags = kMelee;
    // A ranged weapon needs a factor above 0. Written as a negation, the test also replaces a
    // value that is not a number.
    if ((attackFlags & kRanged) && !(distFactor > 0.0f)) distFactor = 1.0f;
}

// Without a base record nothing is changed, and the Item step is skipped too. Otherwise the result
// is true whatever the Item step returns.
bool Weapon::GenerateProperties(int32_t flags, int32_t magicChance, int32_t minimum, int32_t maximum, float fineLow,
                                float fineHigh) {
    const ItemBaseRecord* record = baseRecord;
    if (!record) return false;
    attackDistance = record->range[0];
    reach = record->range[1];
    // The record has three ranges, so secondRange and hitRange share the third, in place of what
    // the "range" key set.
    secondRange = hitRange = record->range[2];
    attackSpeedFactor = record->speedFactor > 0.0f ? record->speedFactor : 1.0f;
    distFactor = record->distanceFactor;
    // Bit 2 asks for new bonuses; without it the present ones stay. The flags 3 and 7 used for
    // random drops both contain it.
    if (flags & 2) {
        int32_t rolled[3] = {0, 0, 0};
        record->RollSpellBonuses(rolled);
        for (int i = 0; i < 3; ++i) bonuses[i] = static_cast<uint32_t>(rolled[i]);
    }
    Item::GenerateProperties(flags, magicChance, minimum, maximum, fineLow, fineHigh);
    // Has to follow Item::GenerateProperties, so that the spell gets valueRange as it stands after
    // that step.
    ApplyDamageToSpell();
    return true;
}

const int32_t* Weapon::Bonuses() const {
    // The bonuses fill the array from the front, so an empty first entry means there are none.
    return bonuses[0] != 0 ? reinterpret_cast<const int32_t*>(bonuses) : nullptr;
}

void Weapon::DescribeBonuses(GUIMemo* memo, uint32_t colour) {
    for (uint32_t bonus : bonuses) {
        if (bonus == 0) break;
        // A bonus packs its code into the low 24 bits and its percentage into the top byte:
        // 0x19000005 is code 5 at 25 percent.
        const ItemMagicEntry* entry = ItemMagicTable::FindByCode(bonus & 0xFFFFFFu);
        if (!entry || !entry->magicBonusText || !memo) continue;
        const std::string percent = std::to_string(bonus >> 24) + (utf8Text == 1 ? "%" : "%%");
        // The '*' in the entry's text marks the place of the percentage, so "* more" becomes "25%
        // more" when utf8Text is 1.
        const std::string line =
            ExpandChar(entry->magicBonusText->c_str(), '*', [&](std::string& out) { out += percent; });
        memo->AddText(line.c_str(), colour, true, true, nullptr, 0.0f);
    }
    Item::DescribeBonuses(memo, colour);
}

void Weapon::UseShot() {
    // The count may fall below 0, but it stops at -128, where one more step would wrap round to
    // 127 in the signed byte.
    if (bullets != 0 && bulletsLeft > INT8_MIN) --bulletsLeft;
}

// Both sides are cut to the low 24 bits, so a complete packed bonus can be passed as the code.
// With the bonus 0x19000005, code 5 gives 25.
int32_t Weapon::BonusPercent(uint32_t code) const {
    for (uint32_t bonus : bonuses) {
        if (bonus == 0) break;
        if ((bonus & 0xFFFFFFu) == (code & 0xFFFFFFu)) return static_cast<int32_t>(bonus >> 24);
    }
    return 0;
}

// Falls back in steps: a weapon without an owner gives its own position, an actor without a usable
// fire bone its aim point, and an owner that is no actor its position.
void Weapon::GetFirePoint(Vec3& out) {
    if (!owner) {
        out = position;
        return;
    }
    Actor* holder = AsActor(owner);
    if (!fireBone || !model || !holder) {
        // The bone found here is not used; the call is made for its report.
        if (!fireBone) FindBoneOrReport(model, "fire_0");  // neither the named fire bone nor this one
        out = holder ? holder->AimPoint() : owner->position;
        return;
    }
    // Works on a copy, because the bone's transform is written into the matrix and the owner's own
    // must stay as it is.
    Mat34 matrix = *owner->GetWorldMatrix();
    model->GetBoneWorldMatrix(matrix, fireBone);
    out = matrix.pos;
}

// Copies the range at this moment, so it has to be called again after valueRange changes.
void Weapon::ApplyDamageToSpell() {
    if (magic) magic->SetFixedDamage(valueRange.low, valueRange.high);
}

void Weapon::SaveState(ChunkWriter& writer) {
    Item::SaveState(writer);
    // Weapons that do not count shots write no "bulC" chunk.
    if (bullets != 0) writer.AddChar("bulC", bulletsLeft);
    int count = 0;
    while (count < 3 && bonuses[count] != 0) ++count;
    // Just the filled entries are written, so two bonuses make an "sb" chunk of two values and
    // none make no chunk at all.
    if (count > 0) writer.AddIntArray(count, "sb", reinterpret_cast<const int32_t*>(bonuses));
}

void Weapon::LoadState(ChunkReader& reader) {
    // A saved state without bonuses has no "sb" chunk, and a shorter one fills just the first
    // entries. Clearing first keeps freshly rolled bonuses from remaining behind the loaded ones.
    if (baseRecord) bonuses[0] = bonuses[1] = bonuses[2] = 0;
    Item::LoadState(reader);
}

bool Weapon::LoadStateChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    if (tag == MakeTag("sb")) {
        // Bounded by the array as well as by the chunk, so a longer chunk cannot write past the
        // third bonus.
        for (uint32_t i = 0; i < 3 && i < reader.valueCount; ++i)
            bonuses[i] = static_cast<uint32_t>(reader.IntAt(i, 0));
    } else if (tag == MakeTag("bulC")) {
        bulletsLeft = static_cast<int8_t>(reader.GetInt(0, false));
    } else {
        // Tags not known here go to the base class, which decides whether the chunk is handled.
        return Item::LoadStateChunk(reader);
    }
    return true;
}

// Gives null for a null pointer as well as for an object of another class.
Weapon* AsWeapon(DynamicObject* object) { return dynamic_cast<Weapon*>(object); }
