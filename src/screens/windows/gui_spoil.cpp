// The spoils window: worn-out equipment icons.
#include "screens/windows/gui_spoil.h"

#include <cmath>

#include "characters/actor/actor.h"
#include "foundation/system/clock.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_image.h"
#include "items/item.h"
#include "items/item_prices.h"
#include "platform/path_resolver.h"
#include "foundation/formats/key_table.h"

namespace {

// The key of the wear warnings' window.
constexpr auto kSpoilKeys = MakeKeyTable("GUI GUISpoil", "gui/*",
    "img",
    "weapon",
    "armour",
    "shield",
    "helmet");
const KeyTableRegistration kSpoilKeysRegistered(kSpoilKeys);

}  // namespace

namespace {

constexpr const char* kSlotNames[GUISpoil::kSlots] = {kSpoilKeys("weapon"), kSpoilKeys("armour"), kSpoilKeys("shield"),
                                                      kSpoilKeys("helmet")};

// The hero must not be null; a null item gives false before any field is read. An item with no
// maximum durability never counts, nor does a shield whose requirements the hero does not meet.
bool IsShieldFor(Actor* hero, Item* item) {
    return item && item->durability.high != 0.0f && (item->typeMask & GUISpoil::kShieldTypeBit) &&
           hero->MeetsRequirements(item);
}

}  // namespace

bool GUISpoil::LoadKeyword(ParconCursor& c) {
    if (IsKey(c.CurrentText(), kSpoilKeys("img"))) {
        GUIImage* image = images.AddImage(c, this);
        // A later picture with the same name takes over the slot. Pictures with other names stay
        // in the images list but fill no slot, so Render never draws them.
        for (int slot = 0; image && slot < kSlots; ++slot)
            if (CompareNoCase(image->name, kSlotNames[slot]) == 0) slots[slot] = image;
        return true;
    }
    return GUIWindow::LoadKeyword(c);
}

Item* GUISpoil::SlotItem(Actor* hero, int slot) {
    if (!hero) return nullptr;
    switch (slot) {
        case 0: return hero->wieldedWeapon;
        case 1: return hero->trunkItem;
        case 3: return hero->headItem;
        case 2: {
            // A negative set means no hand set is active, so it must be rejected before it is used
            // as an index. The first hand wins when both hold a shield.
            const int32_t set = hero->ActiveHandSet();
            if (set < 0) return nullptr;
            Item* first = hero->handSets[set][0];
            Item* second = hero->handSets[set][1];
            if (IsShieldFor(hero, first)) return first;
            if (second != first && IsShieldFor(hero, second)) return second;
            return nullptr;
        }
        default: return nullptr;
    }
}

uint32_t GUISpoil::WarningColour(float durability, double realTime) {
    // The test rounds to the nearest point: 0.5 counts as 1 and stays steady yellow, 0.4 blinks
    // and 0 is plain red.
    if (std::lround(durability) >= 1) return (200u << 24) | 0xDDDD77u;
    if (durability <= 0.0f) return 0xFFFF2222u;
    // Only the part of the second counts: at 12.3 the icon is yellow, at 12.7 red.
    const double fraction = realTime - std::floor(realTime);
    return fraction > 0.5 ? 0xFFFF2222u : 0xFFFFFF66u;
}

void GUISpoil::Render() {
    Actor* hero = AsActor(gameSession.GetHero());
    if (!hero) return;
    float offset = 0.0f;
    const double now = GetTimeSeconds();
    for (int slot = 0; slot < kSlots; ++slot) {
        GUIImage* image = slots[slot];
        if (!image) continue;
        Item* item = SlotItem(hero, slot);
        if (!item || item->durability.high == 0.0f || item->durability.low > itemDurabilityWarning) continue;
        const uint32_t tint = WarningColour(item->durability.low, now);
        // The tint is split between two fields: 0xC8DDDD77 gives the opaque colour 0xFFDDDD77 and
        // alpha 200.
        image->colour = tint | 0xFF000000u;
        image->alpha = static_cast<uint8_t>(tint >> 24);
        image->y = offset;
        image->Place(this, false);
        image->Draw(0.0f, 0.0f, 1.0f);
        // Only a drawn icon moves the offset, so the stack has no gaps: with just weapon and
        // shield worn, they stand at 0 and 60.
        offset += kSpacing;
    }
}
