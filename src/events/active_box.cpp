/*
 * Carries out what a placed box does when an actor uses it. TryUse hands the box to the actor, and
 * Activate later does the work by kind: portals fill the session's location link and start a hero
 * fade, event boxes run a behaviour event, and gateways ask a question and go on in
 * ConfirmGateway. While the question is open only ids are held, the box's in the message box data
 * and the actor's in userId. The same fields are written to location text and to saved chunks,
 * with the kind stored as its word, not its number.
 */
#include "events/active_box.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "characters/actor/actor.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "foundation/formats/key_table.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/definitions/editor_text_keys.h"
#include "world/location/location.h"

namespace {

// The order follows the ActiveBoxKind values less one: GATEWAY_STRICT at index 3 is kind 4. Both
// name lookups rest on this, and the literal 6 in ActiveBoxKindName has to change with the table.
constexpr const char* kKindNames[] = {"PORTAL", "PORTAL_BACK", "GATEWAY", "GATEWAY_STRICT", "EVENT", "TEST"};
const KeyTableRegistration kKindNamesRegistered("active box kind", "*.trn",
    std::vector<std::string_view>(std::begin(kKindNames), std::end(kKindNames)));
// The keys of an active box in a location's objects, below those of every level object.
constexpr auto kActiveBoxKeys = MakeKeyTable("active box", "*.trn", "abType", "startObj", "comeObj", "parStr0",
    "parStr1", "parBool0", "parBool1", "parInt0", "scale");
const KeyTableRegistration kActiveBoxKeysRegistered(kActiveBoxKeys);
// Compose and Copy pass this size to snprintf whatever they are given, so a buffer handed to
// Caption must hold at least this many bytes. Longer text is cut to 255 characters and still
// terminated.
constexpr size_t kCaptionBuffer = 256;
// The path search step of an actor's walk to a box, as for the walk that brought it there.
constexpr int32_t kEntryWalkStep = 35;

// "data\levels\forest.trn" -> "forest".
std::string BareFileName(const std::string& path) {
    const size_t folder = path.find_last_of("\\/");
    std::string name = folder == std::string::npos ? path : path.substr(folder + 1);
    // The extension is looked for after the folder is gone, so a dot in a folder name does no
    // harm. Just the last one is cut: "forest.old.trn" gives "forest.old".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

const char* LocalText(const std::string& key) { return localStrings.Get(key.c_str(), true); }

const char* Compose(char* buffer, const char* first, const char* second) {
    std::snprintf(buffer, kCaptionBuffer, "%s|%s", first, second);
    return buffer;
}

const char* Copy(char* buffer, const std::string& text) {
    std::snprintf(buffer, kCaptionBuffer, "%s", text.c_str());
    return buffer;
}

// The portal text and the target location's text, joined by "|" when both exist.
const char* PortalCaption(char* buffer, const std::string& locationPath) {
    const char* portal = localStrings.Get("activeBox.portal", true);
    const char* place = locationPath.empty() ? nullptr : LocalText("trn." + BareFileName(locationPath));
    if (portal && place) return Compose(buffer, portal, place);
    // With one text missing the other is returned directly and buffer stays untouched, so callers
    // must use the returned pointer, not the buffer.
    return place ? place : portal;
}

// The OK of a gateway's question. The box is looked up again by id: it may be gone by the time the
// player answers.
void OnGatewayConfirmed(GUIButton*, void* data) {
    Location* location = gameSession.currentLocation;
    if (!location || !location->levelObjects) return;
    // The pointer holds the box's id as a number, packed that way by Activate, and must not be
    // dereferenced. The cast below gives null when the id is gone or belongs to another type of
    // object.
    const auto boxId = static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
    if (auto* box = dynamic_cast<ActiveBox*>(location->levelObjects->FindById(boxId))) box->ConfirmGateway();
}

}  // namespace

uint8_t ActiveBoxKindFromName(const char* name) {
    if (!name) return kBoxNone;
    for (size_t i = 0; i < std::size(kKindNames); ++i)
        if (std::strcmp(kKindNames[i], name) == 0) return static_cast<uint8_t>(i + 1);
    return kBoxNone;
}

const char* ActiveBoxKindName(int kind) { return kind >= 1 && kind <= 6 ? kKindNames[kind - 1] : nullptr; }

// The pick bit lets the mouse find the box: without it a click on a portal, a gateway or a lever
// would walk the hero to the ground behind it.
ActiveBox::ActiveBox() {
    kindMask |= kKindEditorMarker | kKindBit;
    pickBits |= kPickActiveBox;
}

bool ActiveBox::IsUsable() const {
    switch (kind) {
        case kBoxPortal:
        case kBoxGatewayStrict: return !parStr0.empty() && !parStr1.empty();
        case kBoxPortalBack: return !gameSession.backLinkName.empty();
        case kBoxGateway: return !parStr0.empty();
        default: return true;
    }
}

bool ActiveBox::TryUse(Actor* actor) {
    // IsUsable answers true for kBoxNone through its default case, so the range test is what turns
    // away a box without a kind.
    if (!actor || !IsUsable() || kind < kBoxPortal || kind > kBoxTest) return false;
    actor->UseActiveBox(this);
    return true;
}

bool ActiveBox::Activate(Actor* actor) {
    if (!actor || !IsUsable()) return false;
    // A box with no location of its own falls back on the current one. The result can still be
    // null, which stops the portal kinds but not a gateway's question or an event box's walk.
    Location* place = location ? location : gameSession.currentLocation;
    switch (kind) {
        case kBoxPortal:
            // The fade is tested before the link is set, so a use refused while a fade runs leaves
            // the link's target as it was.
            if (!place || !place->IsHeroFadeIdle(actor)) return false;
            gameSession.locationLink.Set(parStr0.c_str(), parStr1.c_str(), 1);
            place->StartHeroFade(actor, true);
            return true;
        case kBoxPortalBack:
            // LinkBack stands last so that it is not called at all when there is no location or a
            // fade is running.
            if (!place || !place->IsHeroFadeIdle(actor) || !gameSession.LinkBack()) return false;
            place->StartHeroFade(actor, true);
            return true;
        case kBoxGateway:
        case kBoxGatewayStrict: {
            if (place && !place->IsHeroFadeIdle(actor)) return false;
            // One slot serves the box: if another actor uses it before the answer comes, the later
            // id replaces the earlier one and that actor travels.
            userId = actor->id;
            char buffer[kCaptionBuffer] = {};
            const char* caption = Caption(buffer);
            // The id itself is packed into the pointer, so there is no object behind it to free. A
            // null caption is replaced by an empty text.
            guiManager.MessageBox(caption ? caption : "", GUIManager::kBoxOk | GUIManager::kBoxCancel, "gateway",
                                  OnGatewayConfirmed,
                                  UnownedCloseObject(reinterpret_cast<void*>(static_cast<intptr_t>(id))));
            return true;
        }
        case kBoxEvent: {
            // The event begins with its actor on the box's mark; an order the event gives replaces the walk.
            Vec3 entry;
            EntryPosition(entry, nullptr);
            actor->WalkToPoint(entry, kEntryWalkStep);
            if (place && place->behaviours) place->behaviours->RunEventById(parInt0);
            return true;
        }
        // TEST boxes and boxes without a kind count as used although nothing happens.
        default: return true;
    }
}

void ActiveBox::ConfirmGateway() {
    Location* place = location ? location : gameSession.currentLocation;
    GameObject* user = place && place->dynamicObjects ? place->dynamicObjects->FindById(userId) : nullptr;
    // Cleared before the early return, so an id whose actor has gone does not linger in the box.
    userId = 0;
    if (!user) return;
    LocationLink& link = gameSession.locationLink;
    link.Prepare(user);
    // The two flags are opposites: parBool0 set to 1 (keep) gives unloadOld 0.
    link.unloadOld = parBool0 ? 0 : 1;
    // A plain gateway passes no entry name even when parStr1 is filled; the strict kind alone uses
    // it.
    link.Set(parStr0.c_str(), kind == kBoxGatewayStrict ? parStr1.c_str() : nullptr, 0);
    link.Use(user);
}

const char* ActiveBox::Caption(char* buffer) {
    switch (kind) {
        case kBoxPortal: return PortalCaption(buffer, parStr0);
        case kBoxPortalBack: return PortalCaption(buffer, gameSession.backLinkName);
        case kBoxEvent: return parStr0.empty() ? nullptr : LocalText(parStr0);
        case kBoxTest: return localStrings.Get("activeBox.portal", false);
        case kBoxGateway:
        case kBoxGatewayStrict: {
            if (parStr0.empty()) return nullptr;
            const std::string name = BareFileName(parStr0);
            // The texts go from special to general: for "forest" first "gateway.forest", then
            // "trn.forest", then the bare name. A gateway with a location path thus gets a caption
            // even when neither text exists.
            if (const char* text = LocalText("gateway." + name)) return text;
            if (const char* text = LocalText("trn." + name)) return text;
            // The name is a local string that dies on return, so it has to be copied into the
            // caller's buffer.
            return Copy(buffer, name);
        }
        default: return nullptr;
    }
}

// Null stands for an empty name, a box outside a location and an unknown name alike; the callers
// then use the box itself. There is no fallback to the current location here, unlike in Activate.
LevelObject* ActiveBox::FindNamed(const std::string& objectName) const {
    if (objectName.empty() || !location || !location->levelObjects) return nullptr;
    return location->levelObjects->FindByName(objectName.c_str(), 0);
}

void ActiveBox::PositionOf(const std::string& objectName, Vec3& position, Vec3* direction) {
    LevelObject* object = FindNamed(objectName);
    if (!object) object = this;
    object->GetWorldPosition(position);
    if (direction) object->GetFacing(*direction);
}

void ActiveBox::EntryPosition(Vec3& position, Vec3* direction) { PositionOf(startObj, position, direction); }

void ActiveBox::TargetPosition(Vec3& position, Vec3* direction) {
    // When useComeObj is set but comeObj is empty or not found, the arrival stands at the box
    // itself, not at startObj.
    PositionOf(useComeObj ? comeObj : startObj, position, direction);
}

GameObject* ActiveBox::ResolveTarget() {
    LevelObject* object = FindNamed(startObj);
    return object ? object : this;
}

GameObject* ActiveBox::Clone() {
    auto copy = std::make_unique<ActiveBox>();
    copy->CopyFrom(*this);
    // The unique_ptr guards the copy while CopyFrom runs; from here on the caller owns it.
    return copy.release();
}

// The buffer must hold at least 15 bytes, the 14 characters and the terminator.
const char* ActiveBox::GetTypeName(char* buffer) { return std::strcpy(buffer, "DEV_ACTIVE_BOX"); }

void ActiveBox::CopyFrom(const LevelObject& other) {
    ModelObject::CopyFrom(other);
    // A source that is not an active box leaves the kind unchanged.
    if (const auto* source = dynamic_cast<const ActiveBox*>(&other)) kind = source->kind;
}

void ActiveBox::WriteText(FILE* file, int arg) {
    LevelObject::WriteText(file, arg);
    if (const char* name = ActiveBoxKindName(kind)) std::fprintf(file, "  (abType %s)\n", name);
    if (!startObj.empty()) std::fprintf(file, "  (startObj \"%s\")\n", ParconEscapeQuoted(startObj).c_str());
    // The flag is the second value of this key, so the key is also written for an empty name when
    // the flag is set: (comeObj "" 1).
    if (!comeObj.empty() || useComeObj)
        std::fprintf(file, "  (comeObj \"%s\" %d)\n", ParconEscapeQuoted(comeObj).c_str(), useComeObj);
    if (!parStr0.empty()) std::fprintf(file, "  (parStr0 \"%s\")\n", ParconEscapeQuoted(parStr0).c_str());
    if (!parStr1.empty()) std::fprintf(file, "  (parStr1 \"%s\")\n", ParconEscapeQuoted(parStr1).c_str());
    if (parBool0) std::fprintf(file, "  (parBool0 1)\n");
    if (parBool1) std::fprintf(file, "  (parBool1 1)\n");
    if (parInt0 != 0) std::fprintf(file, "  (parInt0 %d)\n", parInt0);
    Vec3 scale;
    WriteScaleKey(file, GetScale(scale));
}

bool ActiveBox::ReadKey(ParconCursor& key, Stream* colours) {
    const char* k = key.CurrentText();
    if (!k) return LevelObject::ReadKey(key, colours);
    if (std::strcmp(k, kActiveBoxKeys("abType")) == 0) {
        kind = ActiveBoxKindFromName(key.NextString(true, nullptr));
    } else if (std::strcmp(k, kActiveBoxKeys("startObj")) == 0) {
        SetStartObj(key.NextString(true, nullptr));
    } else if (std::strcmp(k, kActiveBoxKeys("comeObj")) == 0) {
        SetComeObj(key.NextString(true, nullptr));
        // The flag is optional: without a second value useComeObj keeps what it had. Any nonzero
        // number is stored as 1.
        if (key.IsNextString()) useComeObj = key.NextInt(false, 0) != 0 ? 1 : 0;
    } else if (std::strcmp(k, kActiveBoxKeys("parStr0")) == 0) {
        SetString0(key.NextString(true, nullptr));
    } else if (std::strcmp(k, kActiveBoxKeys("parStr1")) == 0) {
        SetString1(key.NextString(true, nullptr));
    } else if (std::strcmp(k, kActiveBoxKeys("parBool0")) == 0) {
        parBool0 = NextFlag(key);
    } else if (std::strcmp(k, kActiveBoxKeys("parBool1")) == 0) {
        parBool1 = NextFlag(key);
    } else if (std::strcmp(k, kActiveBoxKeys("parInt0")) == 0) {
        parInt0 = key.NextInt(true, 0);
    } else if (std::strcmp(k, kActiveBoxKeys("scale")) == 0) {
        SetScale(ReadScaleKey(key));
    } else {
        return LevelObject::ReadKey(key, colours);
    }
    return true;
}

void ActiveBox::SaveState(ChunkWriter& writer) {
    LevelObject::SaveState(writer);
    writer.AddByte("off", disabled ? 1 : 0);
    // A box of kind none writes no "abt" element, so loading such a state leaves the kind as it
    // already is.
    if (const char* name = ActiveBoxKindName(kind)) writer.AddString("abt", name);
    if (!parStr0.empty()) writer.AddString("str0", parStr0.c_str());
    if (!parStr1.empty()) writer.AddString("str1", parStr1.c_str());
}

void ActiveBox::LoadState(ChunkReader& reader) {
    // SaveState leaves out empty strings, so both are cleared before the elements are read.
    // Otherwise a target emptied during play would keep the text the location file gave it.
    parStr0.clear();
    parStr1.clear();
    LevelObject::LoadState(reader);
}

bool ActiveBox::LoadStateElement(ChunkReader& reader) {
    if (reader.tag == MakeTag("str0")) {
        SetString0(reader.GetString(nullptr, false));
    } else if (reader.tag == MakeTag("str1")) {
        SetString1(reader.GetString(nullptr, false));
    } else if (reader.tag == MakeTag("off")) {
        // The off flag; never SetOff, which takes the box out of the location.
        disabled = reader.GetInt(0, false) != 0 ? 1 : 0;
    } else if (reader.tag == MakeTag("abt")) {
        kind = ActiveBoxKindFromName(reader.GetString(nullptr, false));
    } else {
        return LevelObject::LoadStateElement(reader);
    }
    return true;
}
