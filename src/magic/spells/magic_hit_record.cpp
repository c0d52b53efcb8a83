/*
 * Holds the numbers of a cast for later delivery and carries them through copying and saving. The
 * setters fill a group of fields and mark it in flags; CopyFrom and Clone copy deeply, so two
 * records do not share a missile or an effect list. WriteState puts the flags ahead of the groups,
 * and ReadChunk restores one chunk per call while the base's ReadState loops over them. A new
 * field that has to survive both needs its line in CopyFrom, WriteState and ReadChunk.
 */
#include "magic/spells/magic_hit_record.h"

#include "foundation/logging/debug_log.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "platform/path_resolver.h"

// The tag must be the one CreateByType maps to this class, as WriteState saves it and loading
// picks the class by it.
MagicHitRecord::MagicHitRecord() { type = TagFromString("ump"); }

// Defined here because destroying the unique_ptr needs the complete Missile, which the header only
// declares.
MagicHitRecord::~MagicHitRecord() = default;

std::unique_ptr<MagicHitRecord> MagicHitRecord::Clone() const {
    auto copy = std::make_unique<MagicHitRecord>();
    copy->CopyFrom(*this);
    return copy;
}

namespace {

// A clone of the missile that keeps its location link; none for none.
std::unique_ptr<Missile> CloneMissile(const Missile* missile) {
    if (!missile) return nullptr;
    std::unique_ptr<Missile> copy(AsMissile(const_cast<Missile*>(missile)->Clone()));
    if (copy) copy->location = missile->location;
    return copy;
}

}  // namespace

void MagicHitRecord::CopyFrom(const MagicHitRecord& other) {
    // Copying a record onto itself would clear the effect list before reading it.
    if (&other == this) return;
    MagicCallback::operator=(other);
    flags = other.flags;
    damage = other.damage;
    poisonDamage = other.poisonDamage;
    damageRange = other.damageRange;
    motionSpeed = other.motionSpeed;
    motionTime = other.motionTime;
    layerTime = other.layerTime;
    poisonTime = other.poisonTime;
    motionValue = other.motionValue;
    life = other.life;
    generatorQuantity = other.generatorQuantity;
    generatorRange = other.generatorRange;
    generatorScale = other.generatorScale;
    // Each record owns its prototype, so the missile is cloned; a source without one clears the
    // one held here.
    generatorMissile = CloneMissile(other.generatorMissile.get());
    recoil = other.recoil;
    layerName = other.layerName;
    element = other.element;
    immunityFlags = other.immunityFlags;
    effects.clear();
    FxAttachment::CopyList(effects, other.effects, nullptr);
    awayRange = other.awayRange;
    awayDistance = other.awayDistance;
    awayTime = other.awayTime;
    ownerId = other.ownerId;
}

// --- Setters ---

void MagicHitRecord::SetMotion(float time, float speed, float value) {
    motionTime = time;
    motionSpeed = speed;
    motionValue = value;
    flags |= kHitMotion;
}

void MagicHitRecord::SetDamage(float amount) {
    damage = amount;
    flags |= kHitDamage;
}

void MagicHitRecord::SetFx(const FxAttachmentList& list) {
    effects.clear();
    FxAttachment::CopyList(effects, list, nullptr);
    flags |= kHitEffects;
}

void MagicHitRecord::SetAway(float range, float distance, float time) {
    awayRange = range;
    awayDistance = distance;
    awayTime = time;
    flags |= kHitAway;
}

void MagicHitRecord::SetLayer(float time, const char* name) {
    // Assigning a null pointer to the std::string would be undefined. An empty name passes and
    // still sets the flag.
    if (!name) return;
    layerTime = time;
    layerName = name;
    flags |= kHitLayer;
}

void MagicHitRecord::SetRecoil(float strength) {
    if (strength == 0.0f) return;
    recoil = strength;
    flags |= kHitRecoil;
}

void MagicHitRecord::SetGenerator(Missile* missile, float quantity, float range, float scale) {
    // Without a missile an earlier prototype stays, while the numbers and the flag are still set;
    // the flag alone therefore does not prove that a missile is there.
    if (missile) generatorMissile = CloneMissile(missile);
    generatorQuantity = quantity;
    generatorRange = range;
    generatorScale = scale;
    flags |= kHitGenerator;
}

void MagicHitRecord::SetPoison(float amount, float time, const FxAttachmentList& list) {
    poisonDamage = amount;
    poisonTime = time;
    effects.clear();
    FxAttachment::CopyList(effects, list, nullptr);
    flags |= kHitPoison;
}

void MagicHitRecord::SetElement(uint8_t school) {
    element = school;
    flags |= kHitElement;
}

// --- Saved state ---
// "type" flags; "dam", "moti" (time, speed, value), "layr" ("name", "time"), "reco", "pois" (damage,
// time) by their flags; "damR", "spee", "life" when not 0; "misg" ("mis": the generator missile's own
// chunks, "par": quantity, range, scale) with a generator missile; "fxs" with the effects flag; "en",
// "acT", "oId" when not 0; "away" (range, distance, time) when the range is not 0.

void MagicHitRecord::WriteState(ChunkWriter& writer) {
    // Has to come first: RestoreFromSave takes the class from the first child's value, whatever
    // its tag.
    MagicCallback::WriteState(writer);
    writer.AddInt("type", static_cast<int32_t>(flags));
    if (flags & kHitDamage) writer.AddFloat("dam", damage);
    if (flags & kHitMotion) writer.AddFloats(3, "moti", motionTime, motionSpeed, motionValue);
    if (flags & kHitLayer) {
        writer.BeginList("layr", 0);
        writer.AddString("name", layerName.c_str());
        writer.AddFloat("time", layerTime);
        writer.EndList();
    }
    if (flags & kHitRecoil) writer.AddFloat("reco", recoil);
    if (flags & kHitPoison) writer.AddFloats(2, "pois", poisonDamage, poisonTime);
    // Fields without a flag are left out at 0, the value a fresh record already holds.
    if (damageRange != 0.0f) writer.AddFloat("damR", damageRange);
    // Written apart from "moti" so that the speed survives without kHitMotion; when both are
    // present, ReadChunk sets the field twice to the same value.
    if (motionSpeed != 0.0f) writer.AddFloat("spee", motionSpeed);
    if (life != 0.0f) writer.AddFloat("life", life);
    // The flag can be set with no missile, so the pointer is tested too before SaveState is called
    // through it.
    if ((flags & kHitGenerator) && generatorMissile) {
        writer.BeginList("misg", 0);
        writer.BeginList("mis", 0);
        generatorMissile->SaveState(writer);
        writer.EndList();
        writer.AddFloats(3, "par", generatorQuantity, generatorRange, generatorScale);
        writer.EndList();
    }
    if (flags & kHitEffects) FxAttachment::WriteList(writer, effects, "fxs");
    if (element != 0) writer.AddChar("en", element);
    if (immunityFlags != 0) writer.AddChar("acT", immunityFlags);
    if (ownerId != 0) writer.AddInt("oId", ownerId);
    // Goes by the range, not by kHitAway; the flag itself travels in "type".
    if (awayRange != 0.0f) writer.AddFloats(3, "away", awayRange, awayDistance, awayTime);
}

namespace {

// The generator missile of a saved "mis" list, whose first chunk names its file; none when the file
// lies outside the data folders or does not load as a missile.
std::unique_ptr<Missile> RestoreGeneratorMissile(Chunk* list) {
    if (!list || list->type != 'L') return nullptr;
    ChunkReader reader(list);
    const char* file = reader.AtEnd() ? nullptr : reader.GetString(nullptr, false);
    if (!file || !*file) return nullptr;
    // The name comes from the save, so it is checked before CreateByName gets it; a refusal is
    // logged and costs the missile, not the whole record.
    if (!IsSafeGamePath(file)) {
        debugLog->Printf("magic hit record: saved missile \"%.80s\" lies outside the data folders; ignored\n", file);
        return nullptr;
    }
    std::unique_ptr<Missile> missile(AsMissile(DynamicObjectManager::CreateByName(file, 4, nullptr)));
    if (!missile) return nullptr;
    // A second reader starts again at the first chunk, so LoadState gets the whole list, file name
    // included.
    ChunkReader state(list);
    missile->LoadState(state);
    return missile;
}

}  // namespace

void MagicHitRecord::ReadChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    if (tag == MakeTag("type")) {
        // Replaces the whole word, so this chunk has to precede the groups that OR their bits into
        // it: 0x001 followed by "moti" gives 0x003.
        flags = static_cast<uint32_t>(reader.IntAt(0, 0));
    } else if (tag == MakeTag("dam")) {
        damage = reader.FloatAt(0, damage);
        flags |= kHitDamage;
    } else if (tag == MakeTag("moti")) {
        motionTime = reader.FloatAt(0, motionTime);
        motionSpeed = reader.FloatAt(1, motionSpeed);
        motionValue = reader.FloatAt(2, motionValue);
        flags |= kHitMotion;
    } else if (tag == MakeTag("layr")) {
        Chunk* list = reader.Current();
        // A chunk of this tag that is not a list is dropped without touching the flag.
        if (!list || list->type != 'L') return;
        for (ChunkReader child(list); !child.AtEnd(); child.Next()) {
            if (child.tag == MakeTag("name")) {
                if (const char* name = child.GetString(nullptr, false)) layerName = name;
            } else if (child.tag == MakeTag("time")) {
                layerTime = child.FloatAt(0, layerTime);
            }
        }
        // Set even when the list held no name; layerName then keeps what it had.
        flags |= kHitLayer;
    } else if (tag == MakeTag("reco")) {
        recoil = reader.FloatAt(0, recoil);
        flags |= kHitRecoil;
    } else if (tag == MakeTag("pois")) {
        poisonDamage = reader.FloatAt(0, poisonDamage);
        poisonTime = reader.FloatAt(1, poisonTime);
        flags |= kHitPoison;
    } else if (tag == MakeTag("damR")) {
        damageRange = reader.FloatAt(0, damageRange);
    } else if (tag == MakeTag("spee")) {
        motionSpeed = reader.FloatAt(0, motionSpeed);
    } else if (tag == MakeTag("life")) {
        life = reader.FloatAt(0, life);
    } else if (tag == MakeTag("misg")) {
        Chunk* list = reader.Current();
        if (!list || list->type != 'L') return;
        for (ChunkReader child(list); !child.AtEnd(); child.Next()) {
            if (child.tag == MakeTag("par")) {
                generatorQuantity = child.FloatAt(0, generatorQuantity);
                generatorRange = child.FloatAt(1, generatorRange);
                generatorScale = child.FloatAt(2, generatorScale);
            } else if (child.tag == MakeTag("mis")) {
                // Assigned even when null, so a missile that cannot be restored leaves no
                // prototype, while the numbers in "par" are still read.
                generatorMissile = RestoreGeneratorMissile(child.Current());
            }
        }
    } else if (tag == MakeTag("fxs")) {
        // The old list goes even when the chunk is not a list. kHitEffects is not set here; it
        // comes from "type".
        effects.clear();
        if (Chunk* list = reader.Current(); list && list->type == 'L') FxAttachment::ReadList(list, effects, nullptr);
    } else if (tag == MakeTag("en")) {
        element = static_cast<uint8_t>(reader.IntAt(0, element));
    } else if (tag == MakeTag("acT")) {
        immunityFlags = static_cast<uint8_t>(reader.IntAt(0, immunityFlags));
    } else if (tag == MakeTag("oId")) {
        ownerId = reader.IntAt(0, ownerId);
    } else if (tag == MakeTag("away")) {
        awayRange = reader.FloatAt(0, awayRange);
        awayDistance = reader.FloatAt(1, awayDistance);
        awayTime = reader.FloatAt(2, awayTime);
    } else {
        // Unknown tags end in the base, which ignores them, so extra chunks do not stop a load.
        MagicCallback::ReadChunk(reader);
    }
}
