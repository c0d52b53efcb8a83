/*
 * Runs an area of a location that hurts, heals or slows the objects inside it. Start begins the
 * visuals; Update then takes the field from starting through running to stopping, and answers
 * false once it can be deleted. Until it stops, Update gathers time and hands whole intervals to
 * Tick, which queries the location, narrows the result through the virtual FilterTargets and lets
 * OwnsPoint settle overlaps between fields. CollectVisible belongs before Update in a frame,
 * because its result decides how pieces animate and whether a phase is cut short. WriteState and
 * ReadStateKey share one set of tags and must change together.
 */
#include "events/fields/field_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "characters/actor/actor.h"
#include "events/fields/damage_fields.h"
#include "events/fields/electric_fields.h"
#include "events/fields/field_effect_manager.h"
#include "events/fields/field_tags.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/random.h"
#include "fx/core/effect.h"
#include "fx/core/fx_attachment.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "models/objects/dev_fx.h"
#include "models/placed/placed_model.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "sound/sound3d.h"
#include "world/location/location.h"

namespace {

// Copies the bytes, so the float survives the save exactly: 1.0f becomes 0x3F800000, and
// FieldBitsFloat turns it back.
uint32_t FieldFloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float FieldBitsFloat(int32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The cast is unchecked: call it only for a piece whose kind is kEffectPieces or whose kindMask
// has kKindDevFx.
std::vector<std::unique_ptr<Effect>>* FieldPieceEffects(LevelObject* piece) {
    return &static_cast<DevFx*>(piece)->effects;
}

// A name read from a save that the game will open: only paths inside the data roots.
bool SafeSavedFieldName(const char* name, const char* key) {
    if (IsSafeGamePath(name)) return true;
    debugLog->Printf("field effect: saved \"%s\" name \"%.80s\" lies outside the data folders; ignored\n", key,
                     name);
    return false;
}

}  // namespace

FieldEffect::FieldEffect() {
    // A fraction between 0.1 and 0.3 s: whole numbers there would leave a zero interval.
    interval = static_cast<float>(RandomInt(100, 300)) * 0.001f;
}

FieldEffect::~FieldEffect() {
    if (soundId != 0) sound3D.Stop(soundId);
}

Location* FieldEffect::OwnLocation() const { return manager ? manager->location : nullptr; }

// Looks the owner up by id each time instead of keeping a pointer, so an owner that has left the
// location gives null and not a dangling address.
DynamicObject* FieldEffect::Attacker() const {
    Location* location = OwnLocation();
    if (ownerId == 0 || !location || !location->dynamicObjects) return nullptr;
    return location->dynamicObjects->FindById(ownerId, DynamicObject::kKindActor);
}

uint8_t FieldEffect::PieceKindOf(const LevelObject* object) {
    if (!object) return kNoPieces;
    if (object->kindMask & LevelObject::kKindModel) return kModelPieces;
    if (object->kindMask & LevelObject::kKindDevFx) return kEffectPieces;
    return kNoPieces;
}

// --- pieces and phases ---

void FieldEffect::AppendVisual(const Vec3& point, std::unique_ptr<LevelObject> piece) {
    if (!piece) return;
    // The flags are set here, before Start launches the effects, and model pieces pass through
    // unchanged.
    if (straight && PieceKindOf(piece.get()) == kEffectPieces) {
        for (auto& effect : *FieldPieceEffects(piece.get())) {
            effect->fitToTrn = 0;
            effect->streight = 1;
            effect->immortal = 1;
        }
    }
    piece->SetPosition(point);
    pieces.push_back(std::move(piece));
}

// A null owner only detaches the field; the pieces then keep the location they had.
void FieldEffect::SetManager(FieldEffectManager* owner) {
    manager = owner;
    if (!owner || !owner->location) return;
    for (auto& piece : pieces) piece->SetLocation(owner->location);
}

void FieldEffect::Start() {
    // A model field without pieces has no start animation to wait for, so it falls through and is
    // running at once.
    if (pieceKind == kModelPieces && !pieces.empty()) {
        for (auto& piece : pieces) PlayStartAnimation(static_cast<PlacedModel*>(piece.get()));
        phase = kStarting;
        return;
    }
    if (pieceKind == kEffectPieces) {
        for (auto& piece : pieces) {
            for (auto& effect : *FieldPieceEffects(piece.get())) {
                // The modifier goes in before the effect starts; a scale of 0 means unset and
                // leaves the effect's own value.
                if (fxScale != 0.0f) effect->SetModifier(2, fxScale);
                effect->Start();
            }
        }
    }
    phase = kRunning;
}

void FieldEffect::EnterIdle() {
    if (pieceKind == kModelPieces)
        for (auto& piece : pieces) PlayIdleAnimation(static_cast<PlacedModel*>(piece.get()));
    phase = kRunning;
}

// Only launches the closing visuals. The field stays in the list until Update sees them finished
// or out of view.
void FieldEffect::BeginStop() {
    if (pieceKind == kEffectPieces) {
        for (auto& piece : pieces)
            for (auto& effect : *FieldPieceEffects(piece.get())) effect->Stop();
    } else if (pieceKind == kModelPieces) {
        for (auto& piece : pieces) PlayStopAnimation(static_cast<PlacedModel*>(piece.get()));
    }
    phase = kStopping;
}

bool FieldEffect::VisualsFinished() {
    if (pieces.empty() || pieceKind == kNoPieces) return true;
    // All model pieces are sent the same animation together, so the first one answers for the
    // rest; effect pieces are asked one by one below.
    if (pieceKind == kModelPieces) return !static_cast<PlacedModel*>(pieces.front().get())->IsAnimationPlaying();
    for (auto& piece : pieces)
        for (auto& effect : *FieldPieceEffects(piece.get()))
            if (effect->IsRunning()) return false;
    return true;
}

void FieldEffect::PlayStartAnimation(PlacedModel* piece) { piece->PlayAnimation("start", 1.0f, 1.0f, 0, 0.0f, false); }

void FieldEffect::PlayIdleAnimation(PlacedModel* piece) { piece->PlayAnimation("idle", -1.0f, 1.0f, 0, 0.3f, false); }

void FieldEffect::PlayStopAnimation(PlacedModel* piece) { piece->PlayAnimation("stop", 1.0f, 1.0f, 0, 0.3f, false); }

// --- view test and frame step ---

void FieldEffect::CollectVisible() {
    Location* location = OwnLocation();
    // A field whose carrier is hidden by more than 0.01 counts as out of view, whatever the camera
    // sees.
    if (pathLink && pathLink->CarrierHideValue() > 0.01f) {
        visible = 0;
    } else if (renderDevice) {
        renderDevice->SetWorldMatrix(nullptr);
        visible = static_cast<uint8_t>(renderDevice->IsBoxVisible(boxMin, boxMax, 0));
    } else {
        visible = 0;
    }
    // Marks which frame the result belongs to; LeaveList compares it to know whether
    // visibleVisuals can still hold this field's pieces.
    visibleStamp = location ? location->frameNumber : 0;
    if (!manager || visible == 0) return;
    for (auto& piece : pieces) {
        // With the whole box in view the pieces skip their own test; with a partly visible box
        // each piece is tested and may be left out.
        if (visible == 2) piece->SetVisibleInPass(true);
        else if (!piece->CheckVisible()) continue;
        manager->visibleVisuals.push_back(piece.get());
    }
}

void FieldEffect::UpdateVisuals() {
    if (pieceKind == kEffectPieces) {
        // Effect pieces stand still while the field is out of view, whereas model pieces keep
        // animating off screen.
        if (visible)
            for (auto& piece : pieces) piece->Update();
    } else if (pieceKind == kModelPieces) {
        for (auto& piece : pieces) {
            if (visible) piece->Animate();
            else piece->AnimateOffScreen();
        }
    }
}

// The answer goes to the manager's walk, where false removes the field. A field still starting
// also loses life and ticks; only a stopping one does neither.
bool FieldEffect::Update(float dt) {
    UpdateVisuals();
    // Nobody sees the closing visuals of a field out of view, so it is removed without waiting for
    // them.
    if (phase == kStopping) return visible != 0 && !VisualsFinished();
    if (!immortal) life -= dt;
    // Must come before the life test, which only looks at running fields: one whose life ran out
    // while starting can then begin its stop in this same step.
    if (phase == kStarting && (!visible || VisualsFinished())) EnterIdle();
    // The test does not look at immortal, so setting life below zero stops an immortal field too;
    // StopByName relies on this. A life of exactly 0 still runs.
    if (phase == kRunning && life < 0.0f) {
        BeginStop();
        return true;
    }
    elapsed += dt;
    if (elapsed < interval) return true;
    // Only whole intervals are acted on and the remainder is carried over, so no time is lost at
    // low frame rates. With interval 0.2 and elapsed 0.5, whole is 0.4 and 0.1 stays. The interval
    // must be above zero.
    const float rest = std::fmod(elapsed, interval);
    const float whole = elapsed - rest;
    elapsed = rest;
    return Tick(whole);
}

// Amounts scale with t, so one call for 0.4 s does the work of two for 0.2 s. It answers true on
// every path: a tick never ends the field.
bool FieldEffect::Tick(float t) {
    Location* location = OwnLocation();
    if (!location || !location->dynamicObjects) return true;
    std::vector<DynamicObject*> found;
    location->dynamicObjects->FindInRadius(position, radius, height, static_cast<uint32_t>(targetMask), kTargetStates,
                                           &found, nullptr);
    if (found.empty()) return true;
    FilterTargets(found);
    const float amount = t * damage;
    // A death among them may delete others at once (a hero's hologram, an attacker's): each is read
    // only while it exists.
    const std::vector<WeakRef<DynamicObject>> struck = DynamicObjectManager::KeptCopy(found);
    // FilterTargets may have emptied the list, in which case the attacker lookup is spared.
    const WeakRef<DynamicObject> attacker = found.empty() ? nullptr : Attacker();
    const WeakRef<DynamicObject> hero = dynamic_cast<DynamicObject*>(location->hero);
    for (size_t i = struck.size(); i-- > 0;) {
        DynamicObject* object = struck[i];
        // Checked per object at its turn, because striking an earlier one can delete or change it.
        // OwnsPoint keeps overlapping fields from acting twice on the same object.
        if (!object || !(object->kindMask & DynamicObject::kKindToDestroy) || !OwnsPoint(object->position)) continue;
        Actor* actor = (object->kindMask & DynamicObject::kKindActor) ? AsActor(object) : nullptr;
        // An actor whose status is still running is not given it again, so short intervals do not
        // restart the effects.
        if (actor && !actor->StatusRunning()) ApplyStatus(actor);
        if (healPercent > 0.0f) {
            const float f = healPercent * 0.01f;
            // With affectAll the object itself is healed; otherwise the hero is healed once per
            // object struck. At 5 percent and t 0.4 one object gives the hero 0.02 of the maximum,
            // three give 0.06.
            if (affectAll) object->HealFraction(t * f);
            else if (hero && !hero->IsDead()) hero->HealFraction(t * f);
        }
        // The amount is damage per second times t: 10 over 0.4 s takes 4. An affectAll field never
        // hurts.
        if (!affectAll && amount > 0.0f)
            object->TakeDamage(amount, position, attacker, TargetKindBit(damageKind), hitParam, 5);
        if (beliefPercent > 0.0f) {
            const float f = beliefPercent * 0.01f;
            if (affectAll) {
                if (actor) actor->RestoreBeliefFraction(t * f);
            } else if (hero && !hero->IsDead()) {
                if (Actor* heroActor = AsActor(hero)) heroActor->RestoreBeliefFraction(t * f);
            }
        }
    }
    return true;
}

// The height is tested as well. Derived shapes may override this, and OwnsPoint then uses their
// version for the other field.
bool FieldEffect::ContainsPoint(const Vec3& p) {
    return p.x >= boxMin.x && p.x <= boxMax.x && p.z >= boxMin.z && p.z <= boxMax.z && p.y >= boxMin.y &&
           p.y <= boxMax.y;
}

// Picks one field per point among overlapping ones: the higher damage wins, and between damages
// within 0.0001 of each other the higher id, that is the newer field. Of two fields dealing 10
// with ids 3 and 5, field 5 owns the shared points. It reads only the overlaps list, so that must
// be current.
bool FieldEffect::OwnsPoint(const Vec3& point) {
    constexpr float kEqual = 0.0001f;
    for (size_t i = overlaps.size(); i-- > 0;) {
        FieldEffect* other = overlaps[i];
        const bool stronger = other->damage > damage + kEqual;
        const bool newerEqual = !(damage - kEqual > other->damage) && other->id > id;
        if ((stronger || newerEqual) && other->ContainsPoint(point)) return false;
    }
    return true;
}

void FieldEffect::ApplyStatus(Actor* actor) {
    if (actor->HasImmunity(immunityBits)) return;
    // Passed by address so the actor can adjust it; it then multiplies effectTime. A factor of 0
    // means this damage kind does not touch the actor, and no status starts.
    float duration = 1.0f;
    if (actor->DamageTypeFactor(damageKind, Attacker(), &duration) == 0.0f) return;
    if (!fxList.empty()) actor->StartFxList(fxList, "DAMAGE_FIELD");
    const float seconds = duration * effectTime;
    if (layer) actor->ModelQueryByName(layer->c_str(), seconds);
    if (moti != 0.0f) {
        // A stronger slowdown is kept: an actor already at 0.3 is not raised to a moti of 0.5. At
        // an equal scale the longer hold wins.
        if (actor->timeScale < moti) return;
        if (actor->timeScale == moti && seconds < actor->timeScaleHold) return;
        actor->ChangeTimeScale(moti, 0.0f, seconds);
    }
    actor->StartStatusEffect(0.4f);
}

// Undoes both directions of the overlap links and must run before the field is deleted, since the
// neighbours hold plain pointers to it.
void FieldEffect::LeaveList() {
    for (FieldEffect* other : overlaps) {
        auto& list = other->overlaps;
        // The binary search depends on the lists being sorted by address, as InsertFieldSorted
        // keeps them.
        auto at = std::lower_bound(list.begin(), list.end(), this);
        if (at != list.end() && *at == this) list.erase(at);
    }
    overlaps.clear();
    Location* location = OwnLocation();
    // Pieces can be in the draw list only if this frame's view test passed, so otherwise the
    // search is skipped.
    if (!manager || visible == 0 || !location || visibleStamp != location->frameNumber) return;
    auto& shown = manager->visibleVisuals;
    for (auto& piece : pieces) {
        auto at = std::find(shown.begin(), shown.end(), piece.get());
        if (at != shown.end()) shown.erase(at);
    }
}

// --- saved state ---

void FieldEffect::WriteState(ChunkWriter& writer) {
    writer.AddFloats(3, "pos", position.x, position.y, position.z);
    if (damage > 0.0f) writer.AddFloat("dam", damage);
    if (healPercent > 0.0f) writer.AddFloat("hp", healPercent);
    if (beliefPercent > 0.0f) writer.AddFloat("bel", beliefPercent);
    if (affectAll) writer.AddInt("hall", affectAll);
    if (moti != 0.0f) writer.AddFloat("moti", moti);
    // The four values carry no names of their own; ReadStateKey must read them in this same order.
    writer.AddFloats(4, "time", interval, life, elapsed, effectTime);
    // Only the prototype's file names are stored, not the cloned pieces.
    if (prototype) {
        if (prototype->kindMask & LevelObject::kKindModel) {
            int32_t index = -1;
            const char* file = static_cast<PlacedModel*>(prototype.get())->GetModelFile(&index);
            writer.AddPrefixedString(1, "eMdl", file ? file : "", static_cast<int8_t>(index));
        } else if (prototype->kindMask & LevelObject::kKindDevFx) {
            auto& effects = *FieldPieceEffects(prototype.get());
            if (!effects.empty()) {
                writer.BeginList("eFxs", static_cast<uint32_t>(effects.size()));
                for (auto& effect : effects) writer.AddString("fx", effect->fileName.c_str());
                writer.EndList();
            }
        }
    }
    FxAttachment::WriteList(writer, fxList, "fxs");
    if (fxScale != 0.0f) writer.AddFloat("fxSc", fxScale);
    if (layer) writer.AddString("laye", layer->c_str());
    if (fromAction) writer.AddChar("frAc", fromAction);
    if (name) writer.AddString("name", name->c_str());
    if (immortal || straight) writer.AddChars(2, "imst", immortal, straight);
    if (soundFile) {
        writer.AddString("sndF", soundFile->c_str());
        // The two floats travel as raw bits so that they fit in one integer record with the
        // priority.
        writer.AddInts(3, "sndP", FieldFloatBits(soundVolume), FieldFloatBits(soundReach), soundPriority);
    }
    if (damageKind) writer.AddChar("en", damageKind);
    if (immunityBits) writer.AddChar("acT", immunityBits);
    if (ownerId) writer.AddInt("ownI", ownerId);
    if (targetMask) writer.AddInt("obT", targetMask);
}

void FieldEffect::ReadState(ChunkReader& reader) {
    for (; !reader.AtEnd(); reader.Next()) ReadStateKey(reader);
}

// Handles one record and leaves moving on to ReadState. Unknown tags are ignored.
void FieldEffect::ReadStateKey(ChunkReader& reader) {
    switch (reader.tag) {
        case FieldTag("moti"): moti = reader.GetFloat(moti, false); break;
        case FieldTag("fxSc"): fxScale = reader.GetFloat(fxScale, false); break;
        case FieldTag("dam"): damage = reader.GetFloat(damage, false); break;
        case FieldTag("hp"): healPercent = reader.GetFloat(healPercent, false); break;
        case FieldTag("bel"): beliefPercent = reader.GetFloat(beliefPercent, false); break;
        case FieldTag("time"):
            interval = reader.GetFloat(interval, true);
            life = reader.GetFloat(life, true);
            elapsed = reader.GetFloat(elapsed, true);
            effectTime = reader.GetFloat(effectTime, true);
            break;
        case FieldTag("pos"): {
            const float* v = reader.GetVec3(false);
            position = {v[0], v[1], v[2]};
            break;
        }
        case FieldTag("name"):
            // An unreadable string keeps the present name.
            if (const char* text = reader.GetString(nullptr, false)) name = text;
            break;
        case FieldTag("laye"):
            if (const char* text = reader.GetString(nullptr, false)) layer = text;
            break;
        case FieldTag("sndF"):
            if (const char* text = reader.GetString(nullptr, false); text && SafeSavedFieldName(text, "sndF"))
                soundFile = text;
            break;
        // Any nonzero value becomes 1, so the flag holds only 0 or 1 whatever the save contains.
        case FieldTag("frAc"): fromAction = reader.GetInt(0, false) != 0 ? 1 : 0; break;
        case FieldTag("hall"): affectAll = reader.GetInt(0, false) != 0 ? 1 : 0; break;
        case FieldTag("imst"):
            immortal = reader.GetInt(0, true) != 0 ? 1 : 0;
            straight = reader.GetInt(0, true) != 0 ? 1 : 0;
            break;
        case FieldTag("en"): damageKind = static_cast<int8_t>(reader.GetInt(0, false)); break;
        case FieldTag("acT"): immunityBits = static_cast<uint8_t>(reader.GetInt(0, false)); break;
        case FieldTag("ownI"): ownerId = reader.GetInt(ownerId, false); break;
        case FieldTag("obT"): targetMask = reader.GetInt(targetMask, false); break;
        case FieldTag("sndP"):
            soundVolume = FieldBitsFloat(reader.GetInt(0, true));
            soundReach = FieldBitsFloat(reader.GetInt(0, true));
            soundPriority = reader.GetInt(0, true);
            break;
        case FieldTag("fxs"):
            // Each record's file is checked against the data folders by the reader.
            FxAttachment::ReadList(reader.Current(), fxList, nullptr);
            break;
        case FieldTag("eFxs"): {
            auto fx = std::make_unique<DevFx>();
            fx->LoadDefaultModel();
            for (ChunkReader list(reader.Current()); !list.AtEnd(); list.Next()) {
                // A refused file is skipped by itself; the remaining effects of the list still
                // load.
                const char* file = list.GetString(nullptr, false);
                if (file && SafeSavedFieldName(file, "eFxs")) fx->AddEffect(file, true);
            }
            fx->startEffects = 0;  // the clones start their effects when the field starts
            fx->RefreshFlags();
            prototype = std::move(fx);
            break;
        }
        case FieldTag("eMdl"): {
            const int32_t index = reader.GetInt(0, true);
            const char* file = reader.GetString(nullptr, false);
            // Refusing the file leaves the prototype as it was, and the rest of the state is still
            // read.
            if (!file || !SafeSavedFieldName(file, "eMdl")) break;
            auto model = std::make_unique<PlacedModel>();
            model->Load(file, index);
            prototype = std::move(model);
            break;
        }
        default: break;
    }
}

// The caller owns the new field. The tag is compared unsigned to match FieldTag, where "CIRC" is
// 0x43524943; a new saved kind needs a case here that matches its TypeTag.
FieldEffect* CreateFieldEffect(int32_t typeTag) {
    switch (static_cast<uint32_t>(typeTag)) {
        case FieldTag("CIRC"): return new ElectricField;
        case FieldTag("WALL"): return new DamageField;
        case FieldTag("thun"): return new ThunderGenerator;
        default: return nullptr;
    }
}
