/*
 * Turns single key lists from model files into override flags and packed colours, so definitions
 * and materials read those settings by the same rules. The flag reader looks the key up in a small
 * table and edits the caller's flag word in place, while the colour reader returns one 32-bit
 * value. One record of the list being read is shared by the callers and made on the first request.
 */
#include "models/definitions/definition_keys.h"

#include <cstring>

#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys that override a model's drawing.
constexpr auto kOverrideKeys = MakeKeyTable(
    "model override",
    "*.model *.actor *.hero *.helper *.demon *.item *.weapon *.magicitem *.missile *.groundmissile *.dynamic "
    "*.todestroy levels/*",
    "noShadow",
    "noLight",
    "transparent",
    "twosided",
    "sortFaces",
    "invisible");
const KeyTableRegistration kOverrideKeysRegistered(kOverrideKeys);

}  // namespace

bool ReadOverrideFlagKey(const char* key, const ParconList* list, uint32_t* flags, bool withInvisible) {
    static const struct {
        const char* key;
        uint32_t given;
        uint32_t value;
    } kKeys[] = {
        {kOverrideKeys("noShadow"), kOverrideNoShadowGiven, kOverrideNoShadow},
        {kOverrideKeys("noLight"), kOverrideNoLightGiven, kOverrideNoLight},
        {kOverrideKeys("transparent"), kOverrideTransparentGiven, kOverrideTransparent},
        {kOverrideKeys("twosided"), kOverrideTwoSidedGiven, kOverrideTwoSided},
        {kOverrideKeys("sortFaces"), kOverrideSortFacesGiven, kOverrideSortFaces},
        {kOverrideKeys("invisible"), 0, kOverrideInvisible},
    };
    for (const auto& k : kKeys) {
        if (std::strcmp(key, k.key) != 0) continue;
        if (k.value == kOverrideInvisible && !withInvisible) return false;
        ParconCursor c(const_cast<ParconList*>(list));
        const bool given = c.Next();
        const int32_t n = given ? c.AsInt(0) : 1;  // a key standing alone counts as set
        *flags |= k.given | k.value;
        // Zero clears only the value bit. The given bit stays, so (noShadow 0) leaves 0x0100 on
        // and 0x0200 off, an explicit no rather than an unset setting. For (transparent 3), 3 << 2
        // is 0xC, which adds passes 4 and 8.
        if (n == 0) {
            *flags &= ~k.value;
        } else if (given && k.value == kOverrideTransparent) {
            // The value's bits 1, 2 and 4 choose the blended passes 4, 8 and 0x10.
            *flags |= (static_cast<uint32_t>(n) << 2) & kOverridePassBits;
        }
        return true;
    }
    return false;
}

uint32_t ReadColourKey(ParconList* list) {
    ParconCursor c(list);
    // The count includes the key's name, so 2 means a single item, the hexadecimal form.
    if (list->count == 2) {
        c.Next();
        return c.AsColor(0);
    }
    const float red = c.NextFloat(true, 0), green = c.NextFloat(true, 0), blue = c.NextFloat(true, 0);
    const float alpha = c.IsNextString() || c.IsNextList() ? c.NextFloat(false, 0) : 1.0f;
    auto byte = [](float v) -> uint32_t {
        if (!(v <= 1.0f)) return 255;  // above 1, or not a number
        return v < 0.0f ? 0 : static_cast<uint32_t>(v * 255.0f);
    };
    // (color 1 0.5 0) gives 0xFFFF7F00: the absent alpha is 1, and 0.5 * 255 = 127.5 is cut to
    // 127.
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

ReadingPlace& DefinitionReadingPlace() {
    static ReadingPlace place;
    return place;
}
