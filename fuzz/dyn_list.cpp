// A location's dynamic-object list: read into a registry (objects of the definitions below), then
// written and read again, which must give the same objects with the same ids and hero.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace fuzz_dyn_list {

namespace {

// The setup runs once, inside the static initializer, and later calls return the same path. It has
// to come before any list is read, because it makes the definition files, sets the data root and
// registers the "ACTOR" kind.
const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        // mkdtemp overwrites the six X characters in place, so pattern must be a writable string
        // and holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_dyn_list_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        const std::filesystem::path root(pattern);
        std::filesystem::create_directories(root / "data" / "dyn");
        for (const char* name : {"barrel.dynamic", "guard.actor"})
            std::ofstream(root / "data" / "dyn" / name) << "(name x)\n";
        SetDataRoot(pattern);
        InitMathTables();
        DynamicObjectManager::RegisterKind("ACTOR", [] { return static_cast<DynamicObject*>(new Actor); });
        return root;
    }();
    return folder;
}

// Holds copies rather than object pointers, because the first location is destroyed before the
// second one is read and compared.
struct Snapshot {
    std::vector<int32_t> ids;
    std::vector<std::string> files;
    int32_t hero = 0;
    bool longNames = false;  // names past the parser's line limit are cut on reading
};

Snapshot Take(const Location& location) {
    Snapshot s;
    for (DynamicObject* object : location.dynamicObjects->objects) {
        s.ids.push_back(object->id);
        s.files.push_back(object->definitionPath);
        // One such name is enough to skip the second reading for the whole input.
        if (object->ownName.size() > 900) s.longNames = true;
    }
    s.hero = location.heroId;
    return s;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    std::ofstream(folder / "data" / "a.dyn", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ClearPathCache();
    Snapshot first;
    bool written = false;
    {
        Location location;
        location.dynamicObjects->SetGrid(4, 4);
        try {
            location.dynamicObjects->ReadListFile("data\\a.dyn", nullptr, 0);
        } catch (const Exception&) {
            // Arbitrary bytes may be refused, so an exception here ends the run normally, unlike
            // one from the second reading.
            return 0;
        }
        const std::vector<DynamicObject*>& objects = location.dynamicObjects->objects;
        // Ids start at 1 and rise strictly in list order: 1, 3, 7 passes, while 3, 3 or 0, 1
        // aborts.
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->id < 1 || (i && objects[i - 1]->id >= objects[i]->id)) std::abort();
        // The order checked above makes the last id the largest. With ids 2 and 5, a counter of 4
        // aborts and 5 passes.
        if (!objects.empty() && location.dynamicObjects->idCounter < objects.back()->id) std::abort();
        first = Take(location);
        written = location.dynamicObjects->WriteListFile("data\\b.dyn");
    }
    if (written && !first.longNames) {
        Location again;
        again.dynamicObjects->SetGrid(4, 4);
        try {
            again.dynamicObjects->ReadListFile("data\\b.dyn", nullptr, 0);
        } catch (const Exception&) {
            std::abort();  // what the writer wrote must read without an error
        }
        const Snapshot second = Take(again);
        // Ids and files are compared position by position, so a changed order fails too.
        if (second.ids != first.ids || second.files != first.files || second.hero != first.hero) std::abort();
    }
    // Both locations have gone out of scope by now, so no object of theirs is left when the
    // prototypes are cleared.
    PrototypeCache::ClearAll();
    return 0;
}

}  // namespace fuzz_dyn_list
