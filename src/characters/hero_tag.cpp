#include "characters/hero_tag.h"

// Stands in until the hero's own code lands: only the tag that data loading needs.
uint32_t SetHeroTag(uint32_t tag) {
    activeHeroTag = tag;
    return tag;
}
