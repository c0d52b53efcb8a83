#pragma once
// Shared by the destructible-object and save tests: a data root with two item definitions and a
// barrel definition, the item kind registered, a location that drops land in, and a stream that
// keeps what is written.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/objects/destructible_object.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "level/dynamic_object_factory.h"
#include "support/scoped_value.h"
#include "support/string_stream.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"
#include "world/location/location.h"

namespace destructible_test {

using ::StringStream;

// Records the animations it is asked to play (the model tree is not needed for that).
class Barrel : public DestructibleObject {
public:
    bool PlayAnimationSimple(const char* name, float, float, float) override {
        plays.push_back(name);
        return true;
    }
    std::vector<std::string> plays;
};

// The tags of a list's children, in order.
inline std::vector<std::string> Tags(const Chunk* list) {
    std::vector<std::string> tags;
    for (uint32_t i = 0; i < list->Count(); ++i) tags.push_back(list->Child(i)->NameString());
    return tags;
}

// The object's save list.
inline ChunkTree Save(DynamicObject& object) {
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    object.SaveState(writer);
    writer.EndList(false);
    return writer.Take();
}

// A new object of the saved list's "file", loaded from the rest; null when it cannot be made.
inline DynamicObject* Load(Chunk* list) {
    ChunkReader reader(list);
    return DynamicObjectManager::CreateFromChunk(reader, 0, nullptr);
}

class Fixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMathTables();
        RegisterCharacterKinds();
        DynamicObjectManager::RegisterKind("ITEM", []() -> DynamicObject* { return new Item; });
    }
    void SetUp() override {
        folder.Write("data/items/sword.item", "(name sword)\n");
        folder.Write("data/items/ring.item", "(name ring)\n");
        folder.Write("data/objects/barrel.todestroy", "(hp 40)\n");
        location.dynamicObjects->SetGrid(4, 4);
        locationInUse.emplace(gameSession.currentLocation, &location);
    }
    void TearDown() override {
        locationInUse.reset();
        PrototypeCache::ClearAll();
        gameSession.useDynTemplates = 1;
    }
    // The items lying in the location.
    int ItemsOnGround() const {
        int count = 0;
        for (DynamicObject* object : location.dynamicObjects->objects) count += (object->kindMask & DynamicObject::kKindItem) ? 1 : 0;
        return count;
    }
    // Reads a list text such as "(extItOnDie \"data\\\\items\\\\sword.item\" (attrProb 9))".
    ParconList* Parse(const std::string& text) {
        folder.Write("data/t.txt", text);
        parcon.FreeTree();
        if (!parcon.Load("data\\t.txt", true) || !parcon.root) return nullptr;
        return parcon.root->Count() > 1 ? parcon.root->operator[](1).AsList() : nullptr;
    }

    DataFolder folder;
    Location location;
    Parcon parcon;
    std::optional<ScopedValue<Location*>> locationInUse;
    ScopedValue<double> keepFrameTime{frameTime};
    ScopedValue<uint32_t> keepHeroTag{activeHeroTag};
};

}  // namespace destructible_test
