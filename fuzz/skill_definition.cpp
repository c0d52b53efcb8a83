// Skill definitions from arbitrary text: whatever the keys give (a later unknown "type" leaves the
// earlier logic with the id -1), a loaded skill has a logic that points back at it, a shown
// picture of its own, and a clone that is the same skill with a logic and pictures of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/logging/exception.h"
#include "fuzz_data_root.h"
#include "magic/skills/skill.h"
#include "platform/path_resolver.h"

namespace fuzz_skill_definition {

namespace {

void Check(Skill& skill) {
    if (!skill.logic || skill.logic->skill != &skill) std::abort();
    skill.ResetIcon();
    if (skill.shownIcon != skill.images[0].get()) std::abort();
    for (int level : {-128, 0, 1, 5, 127}) skill.ValueAtLevel(level);
    skill.SetLevel(skill.level + 1);
    if (skill.level > skill.maxLevel && skill.maxLevel >= 1) std::abort();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = MakeFuzzDataRoot("veltor_fuzz_skill");
    PutFuzzFile(root / "data" / "skill_fuzz.skill", data, size);
    ClearPathCache();
    auto skill = std::make_unique<Skill>();
    try {
        if (!skill->LoadFile("data\\skill_fuzz.skill")) return 0;
    } catch (const Exception&) {
        return 0;  // a known key without its value: the reader's error
    }
    Check(*skill);
    std::unique_ptr<Skill> copy(skill->Clone());
    if (copy->logic.get() == skill->logic.get() || copy->id != skill->id || copy->flags != skill->flags ||
        copy->target != skill->target || copy->level != skill->level || copy->ident != skill->ident)
        std::abort();
    for (int i = 0; i < 3; ++i)
        if ((copy->images[i] == nullptr) != (skill->images[i] == nullptr) ||
            (copy->images[i] && copy->images[i].get() == skill->images[i].get()))
            std::abort();
    Check(*copy);
    return 0;
}

}  // namespace fuzz_skill_definition
