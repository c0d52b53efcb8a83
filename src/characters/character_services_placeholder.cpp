#include "characters/character_services_placeholder.h"

#include "characters/hero_tag.h"
#include "foundation/stand_in_trace.h"

void ClearStunEffects() {}

void LoadStunEffects(ParconCursor& /*cursor*/) { TraceStandIn("LoadStunEffects"); }

void SetHeadSpeaksDir(const char* /*folder*/) { TraceStandIn("SetHeadSpeaksDir"); }

void AiProfileTable::Load(const char* /*path*/) { TraceStandIn("AiProfileTable::Load"); }

uint32_t SetHeroTagFromString(const char* text, int length) {
    uint32_t tag = 0;
    for (int i = 0; i < 4 && i < length && text && text[i]; ++i)
        tag |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return SetHeroTag(tag);
}

Building* HeroBuildingQuery(GameObject* /*hero*/, int32_t* level, int32_t* flags) {
    if (level) *level = 0;
    if (flags) *flags = 0;
    return nullptr;
}
