/*
 * Packs up to four characters into a 32-bit number, first one lowest ("AB" gives 0x4241), unpacks
 * them again, and sets both hero tags through SetHeroTag.
 */
#include "characters/companions/hero_tag.h"

uint32_t currentHeroTag = 0;

uint32_t MakeTag(const char* text, int length) {
    uint32_t tag = 0;
    // Going through uint8_t stops characters above 127 from sign-extending over the higher bytes.
    for (int i = 0; text && i < length && i < 4 && text[i]; ++i)
        tag |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return tag;
}

char* TagToString(char* buffer, uint32_t tag) {
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
    buffer[4] = '\0';
    return buffer;
}

uint32_t SetHeroTag(uint32_t tag) {
    currentHeroTag = tag;
    activeHeroTag = tag;
    return tag;
}

uint32_t SetHeroTagFromString(const char* text, int length) { return SetHeroTag(MakeTag(text, length)); }
