#include "magic/spell_placeholder.h"

bool Spell::Cast(Actor* /*caster*/, GameObject* /*target*/, const Vec3* /*point*/, const Vec3* /*point2*/,
                 const void* /*path*/, int32_t /*level*/) {
    return false;
}
