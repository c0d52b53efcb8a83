// The keys of an actor definition file and the work after the definition is read.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "characters/actor/actor.h"
#include "characters/ai/ai_profile_table.h"
#include "characters/ai/ai_controller.h"
#include "characters/companions/hero_tag.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "fx/core/fx_attachment.h"
#include "items/gui_shop.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "world/sky/time_of_day.h"

namespace {

// The resistance slot of a magic school word: FIRE 0, WATER 1, ETHER 2; -1 for any other.
int MagicSchoolSlot(const char* word) {
    if (!word) return -1;
    if (std::strcmp(word, kMagicSchools("FIRE")) == 0) return 0;
    if (std::strcmp(word, kMagicSchools("WATER")) == 0) return 1;
    if (std::strcmp(word, kMagicSchools("ETHER")) == 0) return 2;
    return -1;
}

// Up to three values: the first fills all three slots, a second the run slot, a third the back slot.
void ReadGaitValues(ParconCursor& cursor, float* out, float divisor) {
    // The first value is read even if nothing follows the key, giving 0. With a divisor of 50, the
    // values 50 and 100 give 1.0, 2.0 and 1.0: the second replaces only the run slot, and the back
    // slot keeps the first.
    const float first = cursor.NextFloat(true, 0.0f) / divisor;
    out[0] = out[1] = out[2] = first;
    if (cursor.IsNextString()) out[1] = cursor.NextFloat(true, 0.0f) / divisor;
    if (cursor.IsNextString()) out[2] = cursor.NextFloat(true, 0.0f) / divisor;
}

// The keys of an actor's definition, below those of a destructible object.
constexpr auto kActorKeys = MakeKeyTable("actor", "*.actor *.hero *.helper *.demon",
    "hp",
    "damage",
    "speed",
    "animSpeedFactor",
    "rotSpeed",
    "itemCatch",
    "item",
    "itemDefault",
    "weapon",
    "ai",
    "boreFreq",
    "guiInv",
    "guiShop",
    "magic",
    "points",
    "actorType",
    "dayTimeMod",
    "resist",
    "fightOff",
    "fightDef",
    "fightSpell",
    "expLevel1",
    "headBone",
    "magicBone",
    "magicBone2",
    "gold",
    "onAccost",
    "HEALING");
const KeyTableRegistration kActorKeysRegistered(kActorKeys);

}  // namespace

// Reads pairs of a time name and a factor until no string is next. The mask records which times
// have a factor, and DebugText tests it against the location's time of day before asking for one.
void Actor::ReadDayTimeFactors(ParconCursor& cursor) {
    while (cursor.IsNextString()) {
        const int time = TimeOfDayFromName(cursor.NextString(true, ""));
        const float factor = cursor.NextFloat(true, 0.0f);
        // Just the four single-bit times are stored. The factor has been read by now, so a pair
        // with another name is dropped whole and the next pair is still read from its start.
        if (time != 1 && time != 2 && time != 4 && time != 8) continue;
        dayTimeMask |= static_cast<uint8_t>(time);
        SetDayTimeFactor(time, factor);
    }
}

void Actor::ReadResistances(ParconCursor& cursor) {
    while (cursor.IsNextString()) {
        const int slot = MagicSchoolSlot(cursor.NextString(true, ""));
        // Read before the slot is judged, so that the number after an unknown school word is
        // consumed and not taken for the next word.
        const int32_t value = cursor.NextInt(true, 0);
        // The clamp comes before the narrowing to a byte: 300 is stored as 100, where the bare
        // cast would wrap it to 44, and -5 is stored as 0.
        if (slot >= 0) resistances[slot] = static_cast<uint8_t>(std::clamp(value, 0, 100));
    }
}

// Takes one key per call. True means the key was dealt with, even where its value was refused or
// its object could not be created; a key matched by no branch goes to the base class, whose answer
// is returned.
bool Actor::ReadDefinition(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    if (!key) return DestructibleObject::ReadDefinition(cursor);
    const std::string_view name(key);
    // The name is stored even when the bone cannot be looked up, as with an empty name or a model
    // without an instance; the bone pointer is then null.
    auto bone = [this](const char* boneName, std::string& nameOut) -> CalBone* {
        nameOut = boneName ? boneName : "";
        return !nameOut.empty() && model && model->instance ? FindBoneOrReport(model, nameOut.c_str()) : nullptr;
    };
    if (name == kActorKeys("hp")) {
        // Below 0 has no meaning and would leave the actor's hit points above its maximum.
        baseMaxHitPoints = maxHitPoints = hitPoints = std::max(0.0f, cursor.NextFloat(true, 100.0f));
    } else if (name == kActorKeys("damage")) {
        damageBonus = cursor.NextFloat(true, 0.0f);
    } else if (name == kActorKeys("speed")) {
        ReadGaitValues(cursor, moveSpeeds, 1.0f);
    } else if (name == kActorKeys("animSpeedFactor")) {
        // File values are in fiftieths: 50 means a factor of 1.0. The speeds above are taken
        // undivided.
        ReadGaitValues(cursor, animSpeedFactors, 50.0f);
    } else if (name == kActorKeys("rotSpeed")) {
        rotationSpeed = turnSpeed = cursor.NextFloat(true, 500.0f);
    } else if (name == kActorKeys("itemCatch")) {
        DefineCatchSet(cursor.NextString(true, ""), cursor);
    } else if (name == kActorKeys("item") || name == kActorKeys("itemDefault")) {
        std::string buffer;
        const char* path = cursor.NextPath(&buffer, true, nullptr);
        auto* item = dynamic_cast<Item*>(DynamicObjectManager::CreateByName(path, kKindItem, nullptr, definitionName.c_str()));
        if (!item) return true;
        if (name == kActorKeys("itemDefault")) {
            // The list is created at the first itemDefault key, so an actor without one carries
            // none. The path is recorded before the item is offered to the actor, and stays
            // recorded if the item is refused.
            if (!defaultItemNames) defaultItemNames = SharedNameList::Create({});
            defaultItemNames->names.push_back(path);
        }
        item->GenerateProperties(3, 0, 0, 0, 0.0f, 100.0f);
        // The two keys hand the item over by different calls, whose results are brought to one
        // flag. A refused item still belongs to this function and is deleted below.
        const bool kept = name == kActorKeys("item") ? AddItem(item, true, 0, nullptr, -1) != 0 : TakeItem(item, false);
        if (!kept) delete item;
    } else if (name == kActorKeys("weapon")) {
        DynamicObject* weapon = nullptr;
        if (cursor.IsNextString()) {
            std::string buffer;
            weapon = DynamicObjectManager::CreateByName(cursor.NextPath(&buffer, true, nullptr), 0, "WEAPON", definitionName.c_str());
        } else if ((weapon = DynamicObjectManager::CreateByKind("WEAPON"))) {
            // A fatal error in the inline keys must not lose the weapon.
            std::unique_ptr<DynamicObject> reading(weapon);
            weapon->ReadDefinitionNodes(cursor);
            // Reading went through, so the guard gives up the weapon; otherwise it would delete it
            // at the end of this block while the pointer is still used below.
            reading.release();
        }
        // The cast gives null both for a weapon that was not created and for an object that is no
        // item. The delete in the other branch covers both, since deleting null does nothing.
        if (auto* item = dynamic_cast<Item*>(weapon)) {
            AddNaturalWeapon(item);
        } else {
            delete weapon;
        }
    } else if (name == kActorKeys("ai")) {
        // The active controller may be another than the actor's own. It is cleared only when it is
        // the one about to be deleted, so that it does not dangle.
        if (aiController == ownAiController) aiController = nullptr;
        delete ownAiController;
        ownAiController = nullptr;
        auto controller = std::make_unique<AiController>();
        controller->actor = this;
        bool loaded = true;
        if (cursor.IsNextString()) {
            std::string buffer;
            loaded = controller->LoadFile(cursor.NextPath(&buffer, true, ""));
        } else {
            controller->ReadKeys(cursor);
        }
        // A controller whose file failed to load is destroyed by its unique_ptr. The former own
        // controller is gone by then, so the actor is left without one of its own.
        if (loaded) aiController = ownAiController = controller.release();
    } else if (name == kActorKeys("boreFreq")) {
        boreFrequency = cursor.NextFloat(true, 6.0f);
    } else if (name == kActorKeys("guiInv")) {
        // A repeated key replaces the window. The pointer is cleared at once, so a file that fails
        // to load leaves null here and not the deleted window; guiShop works the same way.
        delete equipment;
        equipment = nullptr;
        auto window = std::make_unique<HeroEquipment>();
        window->actor = this;
        std::string buffer;
        if (window->LoadFile(cursor.NextPath(&buffer, true, ""))) equipment = window.release();
    } else if (name == kActorKeys("guiShop")) {
        delete shop;
        shop = nullptr;
        auto window = std::make_unique<GUIShop>();
        window->actor = this;
        std::string buffer;
        if (window->LoadFile(cursor.NextPath(&buffer, true, ""))) shop = window.release();
    } else if (name == kActorKeys("magic")) {
        std::string buffer;
        if (Spell* spell = Spell::CreateFromFile(cursor.NextPath(&buffer, true, nullptr))) {
            spell->LinkItemMagic(true);
            AddSpell(spell);
        }
    } else if (name == kActorKeys("points")) {
        // Stops at the end of the values: with 12 and 15 given, the first two base attributes
        // change and the other two keep what they had.
        for (int i = 0; i < 4 && cursor.IsNextString(); ++i)
            baseAttributes[i] = static_cast<int16_t>(cursor.NextInt(true, 10));
        // All four current attributes start again from their base, including those the line did
        // not name.
        for (int i = 0; i < 4; ++i) attributes[i] = baseAttributes[i];
    } else if (name == kActorKeys("actorType")) {
        const char* word = cursor.NextString(true, "");
        actorType = MakeTag(word, 4);
    } else if (name == kActorKeys("dayTimeMod")) {
        ReadDayTimeFactors(cursor);
    } else if (name == kActorKeys("resist")) {
        ReadResistances(cursor);
    } else if (name == kActorKeys("fightOff")) {
        fightOff = cursor.NextFloat(true, 75.0f);
    } else if (name == kActorKeys("fightDef")) {
        fightDef = cursor.NextFloat(true, 75.0f);
    } else if (name == kActorKeys("fightSpell")) {
        fightSpell = cursor.NextFloat(true, 75.0f);
    } else if (name == kActorKeys("expLevel1")) {
        const int32_t base = cursor.NextInt(true, 2000);
        // The curve divides by the base: a base of 0 or below would make every level undefined.
        if (base <= 0) {
            debugLog->Printf("%s, line %d: expLevel1 %d refused: the base must be above 0\n",
                             cursor.list->sourceFile ? cursor.list->sourceFile : definitionPath.c_str(),
                             cursor.list->line, base);
            // The key counts as handled, and the former experience base and thresholds stay as
            // they were.
            return true;
        }
        experienceBase = static_cast<float>(base);
        // Both thresholds follow from the level held when this key is read. At level 1 the
        // experience starts at the curve's value for 0 and the next level lies at its value for 1.
        experience = levelStartExperience = ExperienceForLevel(static_cast<float>(level - 1));
        nextLevelExperience = ExperienceForLevel(static_cast<float>(level));
    } else if (name == kActorKeys("headBone")) {
        headBone = bone(cursor.NextString(true, ""), headBoneName);
    } else if (name == kActorKeys("magicBone")) {
        magicBone = bone(cursor.NextString(true, ""), magicBoneName);
    } else if (name == kActorKeys("magicBone2")) {
        magicBone2 = bone(cursor.NextString(true, ""), magicBone2Name);
    } else if (name == kActorKeys("gold")) {
        gold = cursor.NextInt(true, 0);
    } else if (name == kActorKeys("onAccost")) {
        // Goes through all the remaining words and passes over unknown ones. Flags are only added
        // here, so a later onAccost key cannot take one away.
        while (cursor.Next())
            if (const char* word = cursor.CurrentText(); word && std::strcmp(word, kActorKeys("HEALING")) == 0)
                accostFlags |= kAccostHealing;
    } else {
        return DestructibleObject::ReadDefinition(cursor);
    }
    return true;
}

void Actor::OnDefinitionLoaded() {
    DestructibleObject::OnDefinitionLoaded();
    // Before the availability bits below: only an actor that already knew its lurk (a definition
    // read again) starts lurking here.
    TryLurk(0.0f);
    if (model) {
        static const struct {
            const char* name;
            uint8_t bit;
        } kAnimations[] = {{"idle", kHasIdle},     {"bore", kHasBore},          {"bore_walk", kHasBoreWalk},
                           {"lurk", kHasLurk},     {"recoil", kHasRecoil},      {"recoil-up", kHasRecoilUp}};
        // Bits are only added, so one set by an earlier reading of the definition stays set.
        for (const auto& animation : kAnimations)
            if (model->FindAnimation(animation.name, 0, 0, -1, -1)) animationBits |= animation.bit;
        // Reported before canRecoil is cleared on the next line, as the report depends on it.
        // Either of the two recoil animations is enough to keep the ability.
        if (canRecoil && !(animationBits & (kHasRecoil | kHasRecoilUp))) ReportMissingAnimation(model, "recoil");
        if (!(animationBits & (kHasRecoil | kHasRecoilUp))) canRecoil = 0;
    }
    // Only an actor whose definition left the type at 0 gets one from its name: "guardian" is cut
    // to four letters and raised to "GUAR".
    if (actorType == 0) {
        std::string name = CopyRawName();
        if (name.size() > 4) name.resize(4);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        actorType = MakeTag(name.c_str(), static_cast<int>(name.size()));
    }
    // Runs after the keys are read, so for an actor that is neither hero nor helper the values of
    // a points key are discarded here.
    if (!(kindMask & (kKindHeroBit | kKindHelperBit))) {
        mana = maxMana = baseMaxMana = 0.0f;
        belief = maxBelief = 0.0f;
        stamina = maxStamina = 0.0f;
        freePoints = 0;
        for (int i = 0; i < 4; ++i) attributes[i] = baseAttributes[i] = 0;
    }
    RebuildDialogues();
    SortNaturalWeapons();
    AttachProfile();
    // Comes last, once the attributes are settled and the profile has been looked up.
    RecomputeLevelStats();
}

// Looks up by the definition's name, not the actor's own name. SetOwnName tries again as long as
// no profile is set.
void Actor::AttachProfile() { aiProfile = aiProfileTable.Find(definitionName.c_str()); }
