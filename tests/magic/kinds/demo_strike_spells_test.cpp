// The demo striking spells load as their kinds with the values the demo relies on.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "magic/kinds/flash_magic.h"
#include "magic/spells/spell.h"
#include "magic/kinds/thunder_magic.h"
#include "platform/path_resolver.h"

namespace {

// Loads each spell of a table, confirms the kind of its effect and compares the range, reading it
// in the way that kind offers. The data root is process-wide, so it is saved first, switched with
// the path cache emptied, and put back at the end. Thunder is loaded a second time after the loop
// for a check that applies to it alone.
TEST(DemoStrikeSpells, LoadAsTheirKinds) {
    const std::string previous = DataRoot();
    SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
    ClearPathCache();
    const struct {
        const char* file;
        // Lambdas without captures convert to plain function pointers, which lets each row carry
        // its own type test.
        bool (*isKind)(MagicEffect*);
        float range;  // the kind's range at level 1
    } kCases[] = {
        {"data\\magic\\spell_flash.spell", [](MagicEffect* e) { return dynamic_cast<FlashMagic*>(e) != nullptr; }, 120},
        {"data\\magic\\spell_iceflash.spell", [](MagicEffect* e) { return dynamic_cast<IceFlashMagic*>(e) != nullptr; },
         100},
        {"data\\magic\\spell_call.spell", [](MagicEffect* e) { return dynamic_cast<CallMagic*>(e) != nullptr; }, 200},
        {"data\\magic\\spell_thunder.spell", [](MagicEffect* e) { return dynamic_cast<ThunderMagic*>(e) != nullptr; },
         120},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<Spell> spell(Spell::CreateFromFile(c.file));
        ASSERT_NE(spell, nullptr);
        ASSERT_TRUE(c.isKind(spell->effect.get()));
        // A flash is checked through its currentRange field; the other kinds are asked for the
        // range parameter at level 1.
        if (auto* flash = dynamic_cast<FlashMagic*>(spell->effect.get())) {
            EXPECT_EQ(flash->currentRange, c.range);
            EXPECT_EQ(flash->fxsFlash.size(), 2u);
        } else if (dynamic_cast<IceFlashMagic*>(spell->effect.get())) {
            EXPECT_EQ(spell->effect->GetParameter(kParamRange, 1), c.range);
            EXPECT_EQ(spell->effect->GetParameter(kParamSlowTime, 1), 3.0f) << "the slowing code";
        } else {
            EXPECT_EQ(spell->effect->GetParameter(kParamRange, 1), c.range);
        }
    }
    auto thunder = std::unique_ptr<Spell>(Spell::CreateFromFile("data\\magic\\spell_thunder.spell"));
    // A static_cast is enough because the loop has already asserted that this same path loads as
    // ThunderMagic.
    EXPECT_EQ(static_cast<ThunderMagic*>(thunder->effect.get())->fxs.size(), 1u) << "the bolt";
    SetDataRoot(previous);
    ClearPathCache();
}

}  // namespace
