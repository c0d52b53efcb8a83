// Stand-in until the weapon class lands.
#include "items/weapon.h"

#include <string_view>

#include "characters/actor.h"
#include "foundation/parcon.h"
#include "items/item_types.h"
#include "magic/missile.h"
#include "magic/spell.h"

Weapon::Weapon() {
    kindMask |= kKindWeaponBit;
    typeMask = 0x40000;
}

Weapon::~Weapon() = default;

GameObject* Weapon::Clone() {
    auto* copy = new Weapon;
    copy->CopyFrom(*this);
    return copy;
}

void Weapon::CopyFrom(const DynamicObject& other) {
    Item::CopyFrom(other);
    const auto* source = dynamic_cast<const Weapon*>(&other);
    if (!source) return;
    missile.reset(source->missile ? AsMissile(source->missile->Clone()) : nullptr);
    magic.reset(source->magic ? source->magic->Clone() : nullptr);
    spellLevel = source->spellLevel;
    shots.reset();
    if (source->shots) {
        shots = std::make_unique<WeaponShots>();
        FxAttachment::CopyList(shots->fxs, source->shots->fxs, nullptr);
        FxAttachment::CopyList(shots->fxsHit, source->shots->fxsHit, nullptr);
    }
    bullets = bulletsLeft = source->bullets;
    dispersion = source->dispersion;
    distFactor = source->distFactor;
    for (int i = 0; i < 3; ++i) bonuses[i] = source->bonuses[i];
}

bool Weapon::ReadDefinition(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    if (!key) return Item::ReadDefinition(cursor);
    const std::string_view name(key);
    if (name == "range") {
        const float a = cursor.NextFloat(true, 0.0f), b = cursor.NextFloat(true, 0.0f), c = cursor.NextFloat(true, 0.0f);
        closeRange = a;
        attackDistance = b;
        reach = c;
        if (cursor.IsNextString()) {
            attackDistance = c;
            reach = cursor.NextFloat(true, c);
        }
    } else if (name == "rangeMin") {
        rangeMin = cursor.NextFloat(true, 0.0f);
    } else if (name == "multiDamage") {
        const float value = cursor.NextFloat(true, 0.0f);
        multiDamage = value >= 0.0f ? value : 0.0f;
    } else if (name == "dispersion") {
        dispersion = cursor.NextFloat(true, 0.0f) * 0.017453292f;
    } else if (name == "distFactor") {
        distFactor = cursor.NextFloat(true, 0.0f);
    } else if (name == "bullets") {
        bullets = bulletsLeft = static_cast<int8_t>(cursor.NextInt(true, 0));
    } else if (name == "shots") {
        shots = std::make_unique<WeaponShots>();
        while (cursor.IsNextList()) {
            cursor.NextList();
            ParconList* inner = cursor.CurrentList();
            const char* part = inner ? inner->Name() : nullptr;
            if (!part) continue;
            ParconCursor items(inner, 0);
            if (std::string_view(part) == "fxs") FxAttachment::ParseList(items, shots->fxs, nullptr, 0);
            else if (std::string_view(part) == "fxsHit") FxAttachment::ParseList(items, shots->fxsHit, nullptr, 0);
        }
    } else if (name == "far") {
        weaponFlags |= kFar;
    } else {
        return Item::ReadDefinition(cursor);
    }
    return true;
}

void Weapon::OnDefinitionLoaded() {
    Item::OnDefinitionLoaded();
    if (magic) weaponFlags |= kMagic;
    if ((typeMask & 0x100000u) || missile || shots) weaponFlags |= kRanged;
    if (typeMask & 0x80000u) weaponFlags = kMelee;
    if ((weaponFlags & kRanged) && !(distFactor > 0.0f)) distFactor = 1.0f;
}

int32_t Weapon::BonusPercent(uint32_t code) const {
    for (uint32_t bonus : bonuses) {
        if (bonus == 0) break;
        if ((bonus & 0xFFFFFFu) == (code & 0xFFFFFFu)) return static_cast<int32_t>(bonus >> 24);
    }
    return 0;
}

void Weapon::GetFirePoint(Vec3& out) {
    Actor* holder = AsActor(owner);
    out = holder ? holder->AimPoint() : position;
}

Weapon* AsWeapon(DynamicObject* object) { return dynamic_cast<Weapon*>(object); }
