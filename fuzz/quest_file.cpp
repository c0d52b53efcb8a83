// A quest file of any bytes: the quests load or stop with the parser's error, stay sorted by name,
// and every flag they name is one of the global flags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "events/dialogue/flag_set.h"
#include "events/dialogue/quest_log.h"
#include "foundation/logging/exception.h"
#include "fuzz_data_root.h"
#include "platform/path_resolver.h"

namespace fuzz_quest_file {

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_quest_file");
    PutFuzzFile(folder / "data" / "quests.txt", data, size);
    ClearPathCache();
    QuestLog log;
    try {
        log.LoadFile("data\\quests.txt");
    } catch (const Exception&) {
    }
    for (int32_t i = 0; i < log.quests.count; ++i) {
        const Quest* quest = log.quests[i];
        if (i > 0 && std::strcmp(log.quests[i - 1]->name.c_str(), quest->name.c_str()) >= 0) std::abort();
        for (const DynArray<Flag*>* list : {&quest->required, &quest->setFlags})
            for (Flag* flag : *list)
                if (globalFlags.Find(flag->name) != flag) std::abort();
    }
    log.Update();
    log.Destroy();
    globalFlags.Destroy();
    return 0;
}

}  // namespace fuzz_quest_file
