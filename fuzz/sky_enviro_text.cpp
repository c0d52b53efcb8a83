// The location file's environment lists: the same bytes as a file whose "enviro" lists fill the
// preset table and whose "skyDome" lists fill a built dome (meshes made, textures asked for), which
// then draws without a device and cross-fades with itself. Any input must load or fail with a fatal
// error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "fuzz_data_root.h"
#include "platform/path_resolver.h"
#include "world/sky/enviro_preset_table.h"
#include "world/sky/sky_dome.h"
#include "world/sky/time_of_day.h"

namespace fuzz_sky_enviro_text {

namespace {
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_sky");
    return folder;
}

bool Named(const ParconList* list, const char* name) {
    return list && list->Name() && std::strcmp(list->Name(), name) == 0;
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    PutFuzzFile(folder / "data" / "env.trn", data, size);
    ClearPathCache();

    EnviroPresetTable presets;
    SkyDome dome;
    dome.built = 1;
    try {
        Parcon parcon;
        if (parcon.Load("data\\env.trn", false)) {
            for (int32_t i = 1; i < parcon.root->count; ++i) {
                ParconList* list = parcon.root->items[i].AsList();
                if (Named(list, "enviro")) presets.ReadText(ParconCursor(list));
                if (Named(list, "skyDome")) dome.ReadText(ParconCursor(list));
            }
        }
    } catch (const Exception&) {
    }
    for (int i = 0; i < EnviroPresetTable::kPresets; ++i) {
        const EnviroSetting* setting = presets.SettingFor(i, kNight);
        if (setting && setting->HidesSky()) dome.alpha = 0.5f;
        (void)presets.PassageValue(i);
    }
    dome.Update();
    dome.Render({0.0f, 10.0f, 0.0f}, true);
    SkyDome copy;
    copy.CopyFrom(dome);
    SkyDome target;
    target.CopyFrom(dome);
    dome.BeginBlend(&copy, &target);
    dome.SetBlend(0.6f);
    dome.EndBlend();
    dome.Unbuild();
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_sky_enviro_text
