/*
 * Moves the caster to the end of a path. ReadKeys makes the spell ask for a path, CastOnPath turns
 * the caster and asks for the ground animation, and ExecuteOnPath later places the caster on the
 * last quad.
 */
#include "magic/teleport_magic.h"

#include "characters/actor.h"
#include "level/navigation_map.h"
#include "magic/spell.h"

// --- TELEPORT ---

std::unique_ptr<MagicEffect> TeleportMagic::Clone() const {
    auto copy = std::make_unique<TeleportMagic>();
    copy->CopyFrom(*this);
    return copy;
}

bool TeleportMagic::ReadKeys(ParconCursor& list) {
    if (spell) {
        spell->targetKind = kTargetPath;
        spell->repeatFlag = 1;
    }
    return MagicEffect::ReadKeys(list);
}

uint8_t TeleportMagic::CastOnPath(Actor* caster, const SpellPath* path) {
    if (!caster || (caster->actionState & Actor::kActionAttacking) || !path || path->count <= 0) return kCastRefused;
    // The turn needs a second quad to face; a path of one quad is still accepted, without it.
    if (path->count >= 2 && (*path)[1]) {
        caster->TurnToward((*path)[1]->centre, 1.0f);
        caster->StartModelEffect("blank", 0.5f);
    }
    return kCastAnimGround;
}

bool TeleportMagic::ExecuteOnPath(Actor* caster, std::unique_ptr<SpellPath>& path) {
    if (!caster || !path || path->count <= 0) return false;
    NavQuad* last = (*path)[path->count - 1];
    if (!last) return false;
    caster->PlayIdle(0.2f, true);
    caster->PlaceAt(nullptr, nullptr, last->centre);
    path.reset();
    return true;
}
