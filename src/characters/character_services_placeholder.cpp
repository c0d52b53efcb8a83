/*
 * Answers the hero's building query with null and zeroes whichever outputs were passed.
 */
#include "characters/character_services_placeholder.h"

Building* HeroBuildingQuery(GameObject* /*hero*/, int32_t* level, int32_t* flags) {
    if (level) *level = 0;
    if (flags) *flags = 0;
    return nullptr;
}
