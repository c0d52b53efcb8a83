/*
 * Ties the names of the hit handlers to their functions, one table for each signature. Until the
 * build has run, the tables are empty and a search by name finds nothing.
 */
#include "magic/spells/hit_handler_table.h"

#include "magic/missiles/ground_missile_hit.h"
#include "magic/spells/hit_effects.h"
#include "magic/kinds/missile_magic.h"

HitHandlerTable<ManaShieldHitHandler> ManaShieldHitHandlers;
HitHandlerTable<GroundMissileHitHandler> GroundMissileHitHandlers;
HitHandlerTable<MissileHitHandler> MissileHitRoutines;

void BuildHitHandlerTables() {
    // Build only inserts and keeps equal names, so without this a second call would double the
    // entries.
    DestroyHitHandlerTables();
    ManaShieldHitHandlers.Build({{"OnManaShieldHit", &ManaShieldHit}});
    GroundMissileHitHandlers.Build({{"OnMagicGroundMissileHit", &GroundMissileHitEffects}});
    MissileHitRoutines.Build({{"OnMagicMissileHit", &OnMagicMissileHit}});
}

void DestroyHitHandlerTables() {
    MissileHitRoutines.Destroy();
    GroundMissileHitHandlers.Destroy();
    ManaShieldHitHandlers.Destroy();
}
