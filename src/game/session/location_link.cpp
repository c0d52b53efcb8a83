/*
 * Fills the two halves of a pending change of location and hands it to the session. Each setter
 * clears its own half first, so nothing of an earlier link survives in it, and copies what it is
 * given. Use needs a target, fills in a missing source through Prepare and then leaves the change
 * to the session.
 */
#include "game/session/location_link.h"

#include "game/session/game_session.h"
#include "models/objects/game_object.h"
#include "world/location/location.h"

namespace {

std::optional<std::string> LowerLinkName(const char* text) {
    if (!text) return std::nullopt;
    std::string copy = text;
    // Only A to Z change, whatever the locale: "Town_A" becomes "town_a", and bytes outside ASCII
    // stay as they are.
    for (char& c : copy)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return copy;
}

std::optional<Vec3> OptionalCopy(const Vec3* v) { return v ? std::optional<Vec3>(*v) : std::nullopt; }

}  // namespace

void LocationLink::Set(const char* name, const char* entry, int32_t portalFlag) {
    ClearTarget();
    targetName = LowerLinkName(name);
    if (entry) entryName = entry;
    portal = portalFlag;
}

void LocationLink::SetTarget(const char* name, const Vec3* position, const Vec3* direction, int32_t portalFlag) {
    ClearTarget();
    targetName = LowerLinkName(name);
    targetPosition = OptionalCopy(position);
    targetDirection = OptionalCopy(direction);
    portal = portalFlag;
}

void LocationLink::SetSource(const char* name, const Vec3* position, const Vec3* direction) {
    ClearSource();
    sourceName = LowerLinkName(name);
    sourcePosition = OptionalCopy(position);
    sourceDirection = OptionalCopy(direction);
}

void LocationLink::Prepare(GameObject* object) {
    Location* current = gameSession.currentLocation;
    Vec3 position;
    // GetPosition may answer with a reference to the local variable, so that has to live until
    // SetSource has copied it.
    const Vec3* where = object ? &object->GetPosition(position) : nullptr;
    // The object's own location may differ from the current one: the camera comes from the former,
    // the name from the latter.
    Location* home = object && object->location ? object->location : current;
    SetSource(current ? current->filePath : nullptr, where, home ? &home->camera.direction : nullptr);
}

void LocationLink::Use(GameObject* object) {
    if (!targetName) return;
    if (!sourceName) Prepare(object);
    gameSession.travellers.clear();
    // An object without a positive id leaves the traveller list empty, yet the change is still
    // requested.
    if (object && object->id > 0) gameSession.travellers.push_back(object->id);
    gameSession.SetPendingLocation(targetName->c_str());
}

void LocationLink::ClearSource() {
    sourceName.reset();
    sourcePosition.reset();
    sourceDirection.reset();
    unloadOld = 0;
}

void LocationLink::ClearTarget() {
    targetName.reset();
    entryName.reset();
    targetPosition.reset();
    targetDirection.reset();
    portal = 0;
}
