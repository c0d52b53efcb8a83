// Objects, notes, drops, timed texts and the small queries of the current location.

#include "world/location.h"

// The argument is not looked at, so null gets the same answer as a name.
bool IsCurrentLocationName(const char*) { return false; }

void Location::AddObject(GameObject*) {}

void Location::RemoveObject(GameObject*, bool) {}

void Location::RemoveSelectedObject() {}

void Location::RequestRefresh() {}

void Location::RefreshActorNotes() {}

void Location::FinishNote(Dialogue*) {}

void Location::RollItemTables() {}

// A factor of 1 leaves whatever it multiplies unchanged.
float Location::DifficultyFactor() const { return 1.0f; }

// Returns 0 without touching the list, so a null list is accepted.
int32_t Location::GenerateDrop(std::vector<Item*>*, int32_t, int32_t) { return 0; }

void Location::ShowTimedText(const char*, bool, bool, float) {}

bool Location::IsTextShowing(const char*) const { return false; }

void Location::SetPathControlLock(const char*, int) {}

// Both outputs are overwritten, so the caller's earlier values do not survive the call.
void Location::CountDrawnPrimitives(int32_t& a, int32_t& b) const { a = b = 0; }

float Location::LetterboxAmount() const { return cutsceneBlend; }

void Location::SetTerrainAtlas(const char*) {}
