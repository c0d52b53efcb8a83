// Item definitions from arbitrary text: whatever the keys give, the item holds together (a known hand
// value, its cell linked back to it in the holder window, its sub-models owned by it), copies itself
// with a cell of its own, saves and reads back the same chunks, and writes its tooltip lines.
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
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "items/item.h"
#include "models/nodes/model_node.h"
#include "platform/path_resolver.h"
#include "screens/widgets/gui_dynamic.h"

namespace fuzz_item_definition {

namespace {

void Check(Item& item) {
    if (item.hand > 3) std::abort();
    if (item.guiObject && (item.guiObject->item != &item || item.guiObject->ownerWindow != &guiManager.holderWindow))
        std::abort();
    for (const auto& sub : item.subModels)
        if (!sub->node || sub->node->owner != &item) std::abort();
}

Chunk* Save(Item& item) {
    ChunkWriter writer;
    writer.BeginList("obj", 0);
    item.SaveState(writer);
    writer.EndList(false);
    return writer.Detach();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        InitMathTables();
        return MakeFuzzDataRoot("veltor_fuzz_item");
    }();
    PutFuzzFile(root / "data" / "thing.item", data, size);
    ClearPathCache();
    try {
        Parcon parcon;
        if (parcon.Load("data\\thing.item", false) && parcon.root) {
            Item item;
            ParconCursor cursor(parcon.root);
            try {
                item.ReadDefinitionNodes(cursor);
            } catch (const Exception&) {
            }
            Check(item);
            std::unique_ptr<GameObject> copy(item.Clone());
            auto* clone = static_cast<Item*>(copy.get());
            Check(*clone);
            if (item.guiObject && clone->guiObject == item.guiObject) std::abort();
            GUIMemo memo;
            item.DescribeAllProperties(&memo, 0xFFFFFFFFu);

            Chunk* first = Save(item);
            Item loaded;
            ChunkReader reader(first);
            loaded.LoadState(reader);
            if (loaded.valueRange.low != item.valueRange.low || loaded.valueRange.high != item.valueRange.high)
                std::abort();
            first->Free();
            delete first;
        }
    } catch (const Exception&) {
    }
    return 0;
}

}  // namespace fuzz_item_definition
