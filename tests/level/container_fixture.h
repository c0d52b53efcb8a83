#pragma once
// Groups, buildings and object lists on a small terrain grid (-200 .. 200 in x and z): pieces are
// level objects with a box around their position, a value they write as a key and a four-byte
// colour block, made by the factory for the words "DEV_LIGHT" (ordinary) and "DEV_ACTIVE_BOX"
// (marker) while a test runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "level/building.h"
#include "level/level_object_factory.h"
#include "level/level_object_manager.h"
#include "level/object_group.h"
#include "models/test_level_object.h"
#include "world/terrain/terrain_vertex.h"
#include "world/location/location.h"

namespace container_test {

class Piece : public TestLevelObject {
public:
    explicit Piece(uint32_t kind = 0x10, bool* destroyedFlag = nullptr) : destroyed(destroyedFlag) {
        kindMask |= kind;
        hasBox = true;
        localMin = {-5, 0, -5};
        localMax = {5, 10, 5};
    }
    ~Piece() override {
        if (destroyed) *destroyed = true;
    }
    bool GetBoundingBox(Vec3& min, Vec3& max, Mat34& m) override {
        min = localMin;
        max = localMax;
        m = *GetWorldMatrix();
        return true;
    }
    const char* GetTypeName(char* buffer) override {
        return std::strcpy(buffer, (kindMask & 4) ? "DEV_ACTIVE_BOX" : "DEV_LIGHT");
    }
    GameObject* Clone() override {
        auto* copy = new Piece(kindMask);
        copy->CopyFrom(*this);
        copy->value = value;
        copy->scale = scale;
        return copy;
    }
    void WriteText(FILE* file, int colourFile) override {
        LevelObject::WriteText(file, colourFile);
        std::fprintf(file, "  (value %d)\n", value);
    }
    bool ReadKey(ParconCursor& key, Stream* colours) override {
        if (std::strcmp(key.CurrentText(), "value") != 0) return LevelObject::ReadKey(key, colours);
        value = key.NextInt(true, 0);
        return true;
    }
    // The value again as the colour block, so a reader out of step reads another piece's value.
    void WriteVertexColours(FILE* file) override {
        if (!file) return;
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        std::fwrite(bytes, 1, 4, file);
    }
    bool ReadVertexColours(Stream* stream) override {
        uint8_t bytes[4];
        stream->Read(bytes, 4);
        colourRead = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
        return true;
    }
    void OnPlaced() override { ++placed; }
    void OnListLoaded() override { ++listLoaded; }

    bool* destroyed;
    int value = 0;
    int colourRead = -1;
    int placed = 0, listLoaded = 0;
};

// An empty group that reports its destruction.
class Group : public ObjectGroup {
public:
    explicit Group(bool* destroyedFlag = nullptr) : destroyed(destroyedFlag) { scale = {1, 1, 1}; }
    ~Group() override {
        if (destroyed) *destroyed = true;
    }
    bool* destroyed;
};

class ContainerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        ASSERT_TRUE(location.CreateTerrainGrid(8, 8, "test.trn"));
        location.SetNames("levels\\test.trn");
        SetLevelObjectMaker("DEV_LIGHT", [] { return static_cast<LevelObject*>(new Piece(0x10)); });
        SetLevelObjectMaker("DEV_ACTIVE_BOX", [] { return static_cast<LevelObject*>(new Piece(4 | 0x100)); });
    }
    void TearDown() override {
        SetLevelObjectMaker("DEV_LIGHT", nullptr);
        SetLevelObjectMaker("DEV_ACTIVE_BOX", nullptr);
    }

    // A registered piece standing at p (the manager owns it).
    Piece* Add(const Vec3& p, int value = 0, uint32_t kind = 0x10) {
        auto* piece = Make(p, value, kind);
        objects().Register(piece);
        piece->OnTransformChanged();
        return piece;
    }
    // An unregistered piece of this location standing at p.
    Piece* Make(const Vec3& p, int value = 0, uint32_t kind = 0x10) {
        auto* piece = new Piece(kind);
        piece->SetLocation(&location);
        piece->position = p;
        piece->value = value;
        return piece;
    }
    static Vec3 WorldPosition(LevelObject* o) {
        Vec3 v;
        o->GetWorldPosition(v);
        return v;
    }
    LevelObjectManager& objects() { return *location.levelObjects; }
    // The runtime ids change with reading; everything else must come back as it was.
    static std::string WithoutIds(const std::string& text) {
        std::istringstream in(text);
        std::string out, line;
        while (std::getline(in, line))
            if (line.find("(id ") == std::string::npos) out += line + "\n";
        return out;
    }

    Location location;
};

#define EXPECT_POINT_NEAR(a, b, eps)      \
    do {                                 \
        const Vec3 a_ = (a), b_ = (b);   \
        EXPECT_NEAR(a_.x, b_.x, eps);    \
        EXPECT_NEAR(a_.y, b_.y, eps);    \
        EXPECT_NEAR(a_.z, b_.z, eps);    \
    } while (0)

}  // namespace container_test
