// The trader's shop window definition (the "guiShop" file): the input, written as data\gui\a.def, is
// loaded into a shop with an owner and a customer, which is then scaled, shown, drawn, copied for
// another owner, and its stock and page written and read back into the copy; hiding it lets the
// customer go.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/exception.h"
#include "gui/manager/gui_manager.h"
#include "gui_fuzz_scene.h"
#include "items/gui_shop.h"

namespace fuzz_shop_def {

namespace {

FuzzScene& State() {
    static FuzzScene scene = MakeGuiFuzzScene("shop_def");
    return scene;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    WriteGuiDefinition(s, data, size);
    {
        Actor trader;
        Actor customer;
        customer.gold = static_cast<int32_t>(size);
        GUIShop shop;
        shop.actor = &trader;
        try {
            shop.LoadFile("data\\gui\\a.def");
        } catch (const Exception&) {
            // A missing value is the reader's fatal error; what was read before stays.
        }
        shop.destroyFlags = 0;  // the fuzzer owns the window
        guiManager.AddWindow(&shop, false);
        shop.SetScreenSize(800, 600, true);
        guiManager.ShowWindow(&shop, true, 0, true);
        shop.customer = &customer;
        shop.Render();
        std::unique_ptr<GUIShop> copy(shop.Clone(&trader));
        copy->SetScreenSize(1024, 768, true);
        copy->Render();
        ChunkWriter writer;
        writer.BeginList("shop", 0);
        shop.WriteSave(writer);
        writer.EndList(false);
        copy->ReadSave(writer.openLists[0]);
        writer.Destroy();
        guiManager.ShowWindow(&shop, false, 0, true);
        guiManager.RemoveWindow(&shop);
        shop.Clear();
    }
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_shop_def
