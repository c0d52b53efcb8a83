#include "magic/spell_placeholder.h"

bool Spell::Cast(Actor* /*caster*/, GameObject* /*target*/, const Vec3* /*point*/, const Vec3* /*point2*/,
                 const void* /*path*/, int32_t /*level*/) {
    return false;
}

void Spell::DrawIndicator(const std::vector<Vec3>& /*path*/, const Vec3& /*start*/, const Vec3& /*end*/,
                          int /*flag*/, Location* /*location*/) {}

Spell* Spell::CreateFromFile(const char* /*path*/) { return nullptr; }

void ManaShieldHit(Actor* /*shielded*/, Actor* /*attacker*/, void* /*record*/) {}
