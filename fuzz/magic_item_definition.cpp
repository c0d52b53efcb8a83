// Magic item definitions from arbitrary text. The same bytes are the item's definition and the spell
// file its "magic" key may name (data\thing.spell), so the spell reader sees them too. Whatever they
// give, a spell points back at its item, a copy owns a spell of its own, the tooltip lines are written
// and scroll stacks keep their items linked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "fuzz_data_root.h"
#include "gui/widgets/gui_memo.h"
#include "items/magic_item.h"
#include "items/magic_item_stacks.h"
#include "magic/spells/spell.h"
#include "platform/path_resolver.h"

namespace fuzz_magic_item_definition {

namespace {

void Check(MagicItem& item) {
    if (item.spell && item.spell->ownerItem != &item) std::abort();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        InitMathTables();
        return MakeFuzzDataRoot("veltor_fuzz_magic_item");
    }();
    PutFuzzFile(root / "data" / "thing.magicitem", data, size);
    PutFuzzFile(root / "data" / "thing.spell", data, size);
    ClearPathCache();
    try {
        Parcon parcon;
        if (parcon.Load("data\\thing.magicitem", false) && parcon.root) {
            auto item = std::make_unique<MagicItem>();
            ParconCursor cursor(parcon.root);
            try {
                item->ReadDefinitionNodes(cursor);
            } catch (const Exception&) {
            }
            Check(*item);
            std::unique_ptr<GameObject> copy(item->Clone());
            auto* clone = static_cast<MagicItem*>(copy.get());
            Check(*clone);
            if (clone->spell && clone->spell == item->spell) std::abort();
            GUIMemo memo;
            item->DescribeAllProperties(&memo, 0xFFFFFFFFu);
            item->GetName();

            MagicItemStackList stacks;
            stacks.Add(item.get());
            stacks.Add(clone);
            const bool stacked = item->spell && clone->spell;
            if (stacked && (item->stack == nullptr || item->stack != clone->stack)) std::abort();
            item.reset();  // a destroyed item leaves its stack
            if (stacked && (stacks.stacks.size() != 1 || stacks.stacks[0]->items.size() != 1)) std::abort();
        }
    } catch (const Exception&) {
    }
    return 0;
}

}  // namespace fuzz_magic_item_definition
