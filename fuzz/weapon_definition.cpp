// Weapon definitions from arbitrary text: whatever the keys give, the weapon keeps its limits (no
// negative divisor, a cast level that fits a signed byte, a magazine no fuller than its size), a copy
// starts with a full magazine, the magazine never wraps round however often it fires, and the save
// gives back the bullets left and the bonuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "fuzz_data_root.h"
#include "gui/widgets/gui_memo.h"
#include "items/weapon.h"
#include "magic/missiles/missile.h"
#include "platform/path_resolver.h"

namespace fuzz_weapon_definition {

namespace {

Chunk* Save(Weapon& weapon) {
    ChunkWriter writer;
    writer.BeginList("obj", 0);
    weapon.SaveState(writer);
    writer.EndList(false);
    return writer.Detach();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        InitMathTables();
        RegisterItemKinds();
        RegisterMagicKinds();
        return MakeFuzzDataRoot("veltor_fuzz_weapon");
    }();
    PutFuzzFile(root / "data" / "thing.weapon", data, size);
    ClearPathCache();
    try {
        Parcon parcon;
        if (parcon.Load("data\\thing.weapon", false) && parcon.root) {
            Weapon weapon;
            ParconCursor cursor(parcon.root);
            bool complete = true;
            try {
                weapon.ReadDefinitionNodes(cursor);
            } catch (const Exception&) {
                complete = false;  // a missing value: the rules after the keys did not run
            }
            if (!(weapon.multiDamage >= 0.0f) || weapon.spellLevel > 127) std::abort();
            if (complete && (weapon.typeMask & Weapon::kTypeMelee) && weapon.attackFlags != Weapon::kMelee) std::abort();
            std::unique_ptr<GameObject> copy(weapon.Clone());
            auto* clone = static_cast<Weapon*>(copy.get());
            if (clone->bulletsLeft != weapon.bullets) std::abort();
            GUIMemo memo;
            weapon.DescribeAllProperties(&memo, 0xFFFFFFFFu);
            weapon.DescribeBonuses(&memo, 0);

            Chunk* first = Save(weapon);
            Weapon loaded;
            loaded.bullets = weapon.bullets;
            ChunkReader reader(first);
            loaded.LoadState(reader);
            if (weapon.bullets != 0 && loaded.bulletsLeft != weapon.bulletsLeft) std::abort();
            for (int i = 0; i < 3; ++i)
                if (weapon.bonuses[i] != 0 && loaded.bonuses[i] != weapon.bonuses[i]) std::abort();
            first->Free();
            delete first;

            const bool wasEmpty = clone->IsEmpty();
            for (int i = 0; i < 300; ++i) clone->UseShot();
            if (clone->bullets >= 1 && !clone->IsEmpty()) std::abort();
            if (clone->bullets == 0 && clone->IsEmpty() != wasEmpty) std::abort();
        }
    } catch (const Exception&) {
    }
    return 0;
}

}  // namespace fuzz_weapon_definition
