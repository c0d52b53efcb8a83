// The field shapes on a small generated floor: how a wall lays its pieces and footprint (and drops
// those high above a slope), the growing disc, the electric disc's grid, the thunder line's bolts
// only while in view, the caps on piece counts, and each kind's save.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "events/fields/damage_fields.h"
#include "events/fields/electric_fields.h"
#include "events/fields/field_effect_manager.h"
#include "events/fields/field_tags.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/math/random.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "fx/core/fx_attachment.h"
#include "events/level_fields_fixture.h"
#include "models/objects/dev_fx.h"
#include "models/test_level_object.h"
#include "platform/render_test_util.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "support/terrain_shape.h"

namespace level_fields {
namespace {

int liveFieldPieces = 0;

// A piece prototype that can be cloned and counts its live copies.
class Piece : public TestLevelObject {
public:
    Piece() { ++liveFieldPieces; }
    ~Piece() override { --liveFieldPieces; }
    GameObject* Clone() override { return new Piece; }
};

class FieldShapeTest : public LevelFieldsTest {
protected:
    void SetUp() override {
        LevelFieldsTest::SetUp();
        baseline = liveFieldPieces;
    }
    // A wall centred on the origin, running along x (across direction z).
    DamageField* Wall(float length, float spacing, float halfWidth, bool onGround = false, bool straight = false) {
        auto* wall = new DamageField;
        wall->location = onGround ? &location : nullptr;
        wall->straight = straight ? 1 : 0;
        wall->interval = 0.1f;
        wall->life = 5.0f;
        wall->Setup({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, &prototype, length, spacing, halfWidth, 10.0f, 0.0f,
                    0.0f, nullptr, nullptr, 0.0f, 0.0f);
        return wall;
    }
    static std::vector<float> PieceXs(const FieldEffect& field) {
        std::vector<float> xs;
        Vec3 p;
        for (const auto& piece : field.pieces) xs.push_back(piece->GetPosition(p).x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    static ChunkTree Write(FieldEffectManager& manager) {
        TestChunkWriter writer;
        writer.BeginList("root", 0);
        manager.WriteSave(writer, "damF");
        writer.EndList(false);
        return writer.Take();
    }

    FieldEffectManager& fields = *location.damageFields;
    Piece prototype;
    int baseline = 0;
};

TEST_F(FieldShapeTest, AWallLaysOnePieceEverySpacingOrOneWithASquareFootprint) {
    std::unique_ptr<DamageField> row(Wall(100.0f, 10.0f, 20.0f));
    ASSERT_EQ(row->pieces.size(), 11u);
    const std::vector<float> xs = PieceXs(*row);
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], -50.0f + 10.0f * static_cast<float>(i), 1e-3f);
    EXPECT_GT(row->radius, 50.0f);

    for (float spacing : {0.0f, 150.0f}) {  // no spacing, or a wall shorter than it
        SCOPED_TRACE(spacing);
        std::unique_ptr<DamageField> patch(Wall(100.0f, spacing, 20.0f));
        ASSERT_EQ(patch->pieces.size(), 1u);
        ASSERT_EQ(patch->corners.size(), 4u);
        EXPECT_EQ(patch->radius, 20.0f);
        EXPECT_EQ(patch->boxMin.x, -20.0f);
        EXPECT_EQ(patch->boxMax.z, 20.0f);
    }
}

// Slope y = x: a piece 30 or more above the floor under it is dropped (and its clone freed); a
// straight wall keeps every piece at its computed height.
TEST_F(FieldShapeTest, OnASlopePiecesHighAboveTheFloorAreDroppedUnlessStraight) {
    ASSERT_TRUE(ShapeTerrain(location, 8, 8, [](float x, float) { return x; }));
    std::unique_ptr<DamageField> wall(Wall(100.0f, 10.0f, 20.0f, true));
    EXPECT_EQ(PieceXs(*wall), (std::vector<float>{-20, -10, 0, 10, 20, 30, 40, 50}));
    for (const auto& piece : wall->pieces) {
        Vec3 p;
        piece->GetPosition(p);  // apart from the reads: the order of a call's arguments is open
        EXPECT_FLOAT_EQ(p.y, p.x);
    }
    Vec3 p;
    EXPECT_EQ(liveFieldPieces, baseline + 1 + 8);  // the wall's own prototype and its pieces
    std::unique_ptr<DamageField> straight(Wall(100.0f, 10.0f, 20.0f, true, true));
    ASSERT_EQ(straight->pieces.size(), 11u);
    EXPECT_EQ(straight->pieces[0]->GetPosition(p).y, 0.0f);
}

// The footprint decides, not the query radius: a wall 100 long with half width 20 reaches about 14
// to each side of its line and beyond its ends; a one-piece patch is a square of side 40.
TEST_F(FieldShapeTest, OnlyObjectsInsideTheFootprintAreActedOn) {
    struct Case {
        float length, spacing, x, z;
        bool inside;
    };
    const Case kCases[] = {
        {100, 10, 0, 0, true},    {100, 10, 60, 10, true},   {100, 10, -60, -10, true},
        {100, 10, 0, 20, false},  // in the query radius, beside the footprint
        {100, 10, 40, -30, false}, {100, 10, -70, 0, false},
        {100, 0, 14, 14, true},   {100, 0, -19, 5, true},    {100, 0, 21, 0, false},
        {100, 0, 0, -25, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.length << "/" << c.spacing << " at " << c.x << ", " << c.z);
        DamageField* wall = Wall(c.length, c.spacing, 20.0f);
        FakeActor* actor = Place(c.x, c.z);
        fields.Add(wall);
        wall->elapsed = wall->interval;
        fields.Update(0.0f);
        EXPECT_EQ(wall->ContainsPoint({c.x, 0.0f, c.z}), c.inside);
        EXPECT_EQ(actor->damageTaken.empty(), !c.inside);
        fields.Destroy();
        location.dynamicObjects->Clear();
    }
}

// A wall with hit effects reaching a real actor: the effects start on it under the name that ends
// them, and no second set starts while its status runs.
TEST_F(FieldShapeTest, AWallStartsItsHitEffectsOnTheActorsItReaches) {
    DataFolder data;
    data.Write("data\\fx\\sting.glow", "(size 3)\n");
    FxAttachmentList effects;
    effects.push_back(std::make_unique<FxAttachment>());
    ASSERT_TRUE(effects[0]->Set("data\\fx\\sting.glow", nullptr, nullptr, nullptr, 0));
    auto* wall = new DamageField;
    wall->interval = 0.1f;
    wall->life = 5.0f;
    wall->Setup({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, &prototype, 100.0f, 10.0f, 20.0f, 10.0f, 0.0f, 0.0f,
                &effects, nullptr, 0.0f, 0.0f);
    fields.Add(wall);
    auto* actor = new Actor;
    location.dynamicObjects->Add(actor, true);
    fields.Update(0.1f);
    ASSERT_EQ(actor->ownedFx.size(), 1u);
    EXPECT_EQ(actor->ownedFx[0]->name, "DAMAGE_FIELD");
    EXPECT_EQ(actor->ownedFx[0]->groupFlags, 0);
    EXPECT_EQ(actor->ownedFx[0]->instance->ownerObject, actor);
    EXPECT_FLOAT_EQ(actor->statusTime, 0.4f);
    fields.Update(0.1f);
    EXPECT_EQ(actor->ownedFx.size(), 1u) << "the status still runs";
    location.dynamicObjects->Clear();
    fields.Destroy();
    effectLibrary.Clear();
}

// 300 over 2 s: 150 per second; an object 100 from the centre is hit from the tick after the disc
// reaches it; the field goes in the frame its radius passes 300.
TEST_F(FieldShapeTest, AnAreaFieldGrowsAtItsRateAndVanishesAtItsRadius) {
    auto* area = new AreaField;
    area->Setup({0.0f, 0.0f, 0.0f}, 300.0f, 2.0f, 4.0f, 0.0f, nullptr, nullptr, 0.0f, 0);
    area->targetMask = 16;
    area->interval = 0.1f;
    EXPECT_EQ(area->growthRate, 150.0f);
    FakeActor* actor = Place(100.0f, 0.0f);
    fields.Add(area);
    fields.Update(0.5f);
    EXPECT_EQ(area->radius, 75.0f);
    EXPECT_TRUE(actor->damageTaken.empty());
    EXPECT_FALSE(area->ContainsPoint(actor->position));
    fields.Update(0.5f);
    EXPECT_EQ(area->radius, 150.0f);
    EXPECT_EQ(actor->damageTaken.size(), 1u);
    fields.Update(0.5f);
    fields.Update(0.5f);
    EXPECT_EQ(area->radius, 300.0f);
    ASSERT_EQ(fields.items.size(), 1u);
    fields.Update(0.5f);
    EXPECT_TRUE(fields.items.empty());
}

TEST_F(FieldShapeTest, AnElectricDiscPutsPiecesOnTheGridPointsInsideIt) {
    struct Case {
        float radius, spacing;
        size_t pieces;
    };
    // Radius 100 / 50: a 4 x 4 grid without its corners. A spacing of 0 or less uses 10.
    for (const Case& c : {Case{100, 50, 12}, Case{10, 10, 4}, Case{10, 0, 4}, Case{10, -5, 4}}) {
        SCOPED_TRACE(testing::Message() << c.radius << " / " << c.spacing);
        ElectricField disc;
        disc.location = &location;
        disc.Setup({0.0f, 0.0f, 0.0f}, c.radius, 5.0f, 3.0f, &prototype, c.spacing, 0.0f);
        EXPECT_EQ(disc.pieces.size(), c.pieces);
        EXPECT_EQ(disc.radius, c.radius);
        EXPECT_TRUE(disc.ContainsPoint({c.radius - 1.0f, 0.0f, 0.0f}));
        EXPECT_FALSE(disc.ContainsPoint({c.radius + 1.0f, 0.0f, 0.0f}));
    }
    ElectricField unplaced;  // no location: nothing is set up
    unplaced.Setup({0.0f, 0.0f, 0.0f}, 100.0f, 5.0f, 3.0f, &prototype, 50.0f, 0.0f);
    EXPECT_TRUE(unplaced.pieces.empty());
    EXPECT_FALSE(unplaced.prototype);
}

TEST_F(FieldShapeTest, PieceCountsFromLargeValuesAreCappedWithAWarning) {
    LogCapture log;
    std::unique_ptr<DamageField> wall(Wall(1e6f, 1.0f, 20.0f));
    EXPECT_EQ(wall->pieces.size(), 4096u);
    ElectricField disc;
    disc.location = &location;
    disc.name = "storm";
    disc.Setup({0.0f, 0.0f, 0.0f}, 1e6f, 5.0f, 3.0f, &prototype, 1.0f, 0.0f);
    EXPECT_GT(disc.pieces.size(), 3000u);
    EXPECT_LE(disc.pieces.size(), 4096u);
    EXPECT_NE(log.Text().find("damage field"), std::string::npos);
    EXPECT_NE(log.Text().find("electric field \"storm\""), std::string::npos);
}

// --- thunder ---

class ThunderTest : public FieldShapeTest {
protected:
    void SetUp() override {
        FieldShapeTest::SetUp();
        data.Write("data\\fx\\bolt.glow", "(size 3)\n");
    }
    void TearDown() override { location.effects->Clear(); }
    // A line from (-100, 0, 0) to (100, 0, 0) ticking every 0.1 s for 1 s.
    ThunderGenerator* Thunder(int32_t quantity, const char* file = "data\\fx\\bolt.glow") {
        auto* thunder = new ThunderGenerator;
        thunder->Setup({-100.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, file, 10.0f, 20.0f, quantity);
        thunder->interval = 0.1f;
        thunder->life = 1.0f;
        fields.Add(thunder);
        return thunder;
    }
    size_t Bolts() const { return location.effects->instances.size(); }
    DataFolder data;
};

TEST_F(ThunderTest, BoltsPerTickAndDamageOnlyInsideTheStripWhileVisible) {
    struct Case {
        int32_t quantity;
        size_t bolts;
    };
    for (const Case& c : {Case{0, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.quantity);
        FakeActor* inStrip = Place(50.0f, 5.0f);
        FakeActor* beside = Place(50.0f, 30.0f);  // within the reach of the centre, off the strip
        ThunderGenerator* thunder = Thunder(c.quantity);
        ASSERT_NE(thunder->boltEffect, nullptr);
        fields.Update(0.1f);  // not in view
        EXPECT_EQ(Bolts(), 0u);
        EXPECT_TRUE(inStrip->damageTaken.empty());
        thunder->visible = 2;
        fields.Update(0.1f);
        EXPECT_EQ(Bolts(), c.bolts);
        EXPECT_EQ(inStrip->damageTaken, std::vector<float>{2.0f});
        EXPECT_TRUE(beside->damageTaken.empty());
        fields.Destroy();
        location.effects->Clear();
        location.dynamicObjects->Clear();
    }
}

// On the Null device looking down -z from z = 600: bolts appear while the strip is in front, none
// once the camera turns away, yet the life runs down and the generator goes without a stop phase.
TEST_F(ThunderTest, BoltsAppearOnlyWhileTheStripIsInView) {
    NullDevice device;
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, device.device.get()};
    ApplyPerspective(*device.device, {0.0f, 10.0f, 600.0f}, {0.0f, 0.0f, -1.0f}, 60.0f, 0.75f, 1.0f, 3000.0f);
    ThunderGenerator* thunder = Thunder(2);
    EXPECT_EQ(thunder->visible, 2);
    fields.FlushPending();
    fields.Update(0.1f);
    EXPECT_EQ(Bolts(), 2u);
    ApplyPerspective(*device.device, {0.0f, 10.0f, 600.0f}, {0.0f, 0.0f, 1.0f}, 60.0f, 0.75f, 1.0f, 3000.0f);
    location.effects->Clear();
    for (int i = 0; i < 8; ++i) {
        fields.FlushPending();
        fields.Update(0.1f);
    }
    EXPECT_EQ(thunder->visible, 0);
    EXPECT_EQ(Bolts(), 0u);
    fields.FlushPending();
    fields.Update(0.1f);
    EXPECT_TRUE(fields.items.empty());
}

TEST_F(ThunderTest, AMissingBoltFileStillDamagesTheStrip) {
    FakeActor* inStrip = Place(0.0f, 0.0f);
    ThunderGenerator* thunder = Thunder(1, "data\\fx\\missing.glow");
    EXPECT_EQ(thunder->boltEffect, nullptr);
    thunder->visible = 2;
    fields.Update(0.1f);
    EXPECT_EQ(Bolts(), 0u);
    EXPECT_EQ(inStrip->damageTaken.size(), 1u);
}

// --- saves ---

// Each kind comes back from "damF" with its own keys, its setup run again: the wall's footprint,
// the disc's extent, the thunder line's bolt count and fractional thickness; the thunder's status
// time reads as 0 (its second "time" record has three values). A saved bolt file outside the data
// folders is refused.
TEST_F(ThunderTest, EachKindComesBackFromASave) {
    // The disc's noise moves its edge pieces in or out: the draws start from a known state, whatever
    // ran before.
    CrtSeed(1);
    auto* fx = new DevFx;
    fx->AddEffect("data\\fx\\bolt.glow", false);
    std::unique_ptr<LevelObject> fxPrototype(fx);
    auto* wall = new DamageField;
    wall->Setup({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, fxPrototype.get(), 100.0f, 10.0f, 20.0f, 6.0f, 0.0f, 0.0f,
                nullptr, nullptr, 0.0f, 0.0f);
    wall->life = 4.0f;
    auto* disc = new ElectricField;
    disc->location = &location;
    disc->Setup({500.0f, 0.0f, 0.0f}, 100.0f, 5.0f, 3.0f, fxPrototype.get(), 50.0f, 0.0f);
    disc->noise = 7.0f;
    fields.Add(wall);
    fields.Add(disc);
    ThunderGenerator* thunder = Thunder(3);
    thunder->thickness = 12.5f;
    thunder->effectTime = 1.5f;
    thunder->life = 0.75f;
    ChunkTree tree = Write(fields);

    FieldEffectManager copy(&location);
    ChunkReader reader(tree.get());
    copy.ReadSave(reader.Current());
    ASSERT_EQ(copy.items.size(), 3u);
    auto* readWall = dynamic_cast<DamageField*>(copy.items[0]);
    auto* readDisc = dynamic_cast<ElectricField*>(copy.items[1]);
    auto* readThunder = dynamic_cast<ThunderGenerator*>(copy.items[2]);
    ASSERT_TRUE(readWall && readDisc && readThunder);
    EXPECT_EQ(readWall->pieces.size(), 11u);
    EXPECT_EQ(readWall->halfWidth, 20.0f);
    EXPECT_EQ(readWall->life, 4.0f);
    ASSERT_EQ(readWall->corners.size(), 4u);
    EXPECT_EQ(readWall->corners[2].x, wall->corners[2].x);
    EXPECT_EQ(readDisc->pieces.size(), 12u);
    EXPECT_EQ(readDisc->radiusSquared, 10000.0f);
    EXPECT_EQ(readDisc->noise, 7.0f);
    EXPECT_EQ(readThunder->boltCount, 3);
    EXPECT_EQ(readThunder->thickness, 12.5f);
    EXPECT_EQ(readThunder->life, 0.75f);
    EXPECT_EQ(readThunder->interval, 0.1f);
    EXPECT_EQ(readThunder->effectTime, 0.0f);
    EXPECT_NE(readThunder->boltEffect, nullptr);

    TestChunkWriter unsafe;
    unsafe.BeginList("damF", 0);
    unsafe.BeginList("fiel", 0);
    unsafe.AddInt("type", static_cast<int32_t>(FieldTag("thun")));
    unsafe.AddFloats(4, "time", 0.1f, 1.0f, 0.0f, 0.0f);
    unsafe.AddString("fnme", "/etc/passwd");
    unsafe.EndList(false);
    unsafe.EndList(false);
    ChunkTree bad = unsafe.Take();
    FieldEffectManager refused(&location);
    refused.ReadSave(bad.get());
    ASSERT_EQ(refused.items.size(), 1u);
    auto* loaded = static_cast<ThunderGenerator*>(refused.items[0]);
    EXPECT_FALSE(loaded->boltFile.has_value());
    EXPECT_EQ(loaded->boltEffect, nullptr);
}

}  // namespace
}  // namespace level_fields
