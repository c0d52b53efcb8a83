// The hero's equipment window definition (the "guiInv" file): the input, written as data\gui\a.def,
// is loaded into a window bound to an actor, which is then scaled, shown, drawn, copied for another
// actor, and its places' arrangement written and read back into the copy.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/exception.h"
#include "gui/manager/gui_manager.h"
#include "gui_fuzz_scene.h"
#include "items/hero_equipment.h"

namespace fuzz_hero_equipment_def {

namespace {

FuzzScene& State() {
    static FuzzScene scene = MakeGuiFuzzScene("hero_equipment_def");
    return scene;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    WriteGuiDefinition(s, data, size);
    {
        Actor hero;
        hero.gold = static_cast<int32_t>(size);
        hero.activeHandSet = static_cast<int32_t>(size % 2);
        HeroEquipment window;
        window.actor = &hero;
        try {
            window.LoadFile("data\\gui\\a.def");
        } catch (const Exception&) {
            // A missing value is the reader's fatal error; what was read before stays.
        }
        guiManager.AddWindow(&window, false);
        window.SetScreenSize(800, 600, true);
        guiManager.ShowWindow(&window, true, 0, true);
        window.Render();
        std::unique_ptr<HeroEquipment> copy(window.Clone(&hero));
        copy->SetScreenSize(1024, 768, true);
        copy->Render();
        ChunkWriter writer;
        writer.BeginList("inv", 0);
        window.WriteSave(writer);
        writer.EndList(false);
        copy->ReadSave(writer.openLists[0]);
        writer.Destroy();
        guiManager.ShowWindow(&window, false, 0, true);
        guiManager.RemoveWindow(&window);
        window.Clear();
    }
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_hero_equipment_def
