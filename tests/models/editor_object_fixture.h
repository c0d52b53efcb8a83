#pragma once
// What the editor object tests share: a Null-backend device viewing the origin, a temporary data
// root, a location in edit mode, and the object text form read from a level-file entry and written
// back as the list writer frames it.

#include <gtest/gtest.h>

#include <string>

#include "app/textures/texture_manager.h"
#include "support/data_folder.h"
#include "level/level_object_manager.h"
#include "level/building.h"
#include "level/object_group.h"
#include "mesh_test_util.h"
#include "models/objects/level_object.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "object_entry_reader.h"
#include "platform/render_test_util.h"
#include "world/location/location.h"

class EditorObjectTest : public MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        // Looking down -z at the origin from 500 away.
        ApplyPerspective(d, Vec3{0, 0, 500}, Vec3{0, 0, -1}, 60, 0.75f, 1, 5000);
        textureManager.device = &d;
        location.editMode = 1;
    }
    void TearDown() override {
        EXPECT_TRUE(meshModelCache.models.empty()) << "every object gave its model back";
        textureManager.Clear();
        textureManager.device = nullptr;
        MeshTest::TearDown();
    }

    // Reads the first entry of the text (a level file's object list) into o, registered with the
    // location first so that it writes an id.
    void Read(const std::string& text, LevelObject& o) {
        location.levelObjects->Register(&o);
        ReadFirstEntry(data, text, [&](ParconCursor& entry) { o.ReadText(entry, nullptr); });
    }
    static std::string Written(LevelObject& o) { return WrittenEntry(o); }

    DataFolder data;
    Location location;
};
