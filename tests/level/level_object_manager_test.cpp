// The level object manager: ids and lists, lookups, removals between frames, isolation and picking,
// the frame step and the forwarding to every object.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/frame_loop.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "level/level_object_fixture.h"
#include "level/building.h"
#include "level/object_group.h"

namespace level_test {

// Writes the base class's state first, then the probe's own value as one "val" integer, the tag
// LoadStateElement looks for. HasSaveState is true only while savedValue is not 0, so a test picks
// which probes have a state by setting that field.
void Probe::SaveState(ChunkWriter& writer) {
    LevelObject::SaveState(writer);
    writer.AddInt("val", savedValue);
}

bool Probe::LoadStateElement(ChunkReader& reader) {
    // False tells the caller that the element was not taken, and savedValue keeps its value; the
    // base class is not asked about other tags.
    if (reader.tag != MakeTag("val")) return false;
    savedValue = reader.GetInt(0, false);
    return true;
}

namespace {

// A box 20 units wide standing on y = 0 around the origin. Probes that share it overlap
// completely, so the tests using it tell them apart by pointer, id, name or kind, not by place.
const Vec3 kLow = {-10, 0, -10}, kHigh = {10, 20, 10};

// The ids run 1, 2, 3 for a, b, c and 4 for d. Destroying d frees 4 for the next probe, while
// destroying b (2) frees nothing, so the next gets 5. Removing 5 and then 4 steps back only once,
// so the last probe gets 5, not 4.
TEST_F(LevelObjectTest, IdsAreGivenInOrderAndOnlyTheLastIsGivenBackOnce) {
    Probe* a = Add(kLow, kHigh);
    EXPECT_EQ(a->id, 1);
    objects().Register(a);
    EXPECT_EQ(a->id, 1) << "registering again changes nothing";
    Probe* b = Add(kLow, kHigh);
    Probe* c = Add(kLow, kHigh);
    EXPECT_EQ(c->id, 3);

    bool destroyed = false;
    // The destructor reports through a flag that outlives the probe, because d itself may not be
    // touched once Unregister has destroyed it.
    auto* d = new Probe(0, &destroyed);
    objects().Register(d);
    EXPECT_EQ(objects().Unregister(d, true), 1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Add(kLow, kHigh)->id, 4) << "the id of the object registered last and destroyed is given again";

    EXPECT_EQ(objects().Unregister(b, true), 1);
    EXPECT_EQ(Add(kLow, kHigh)->id, 5) << "destroying an older object gives nothing back";
    EXPECT_EQ(objects().RemoveById(5, true), 1);
    EXPECT_EQ(objects().RemoveById(4, true), 1);
    EXPECT_EQ(Add(kLow, kHigh)->id, 5) << "two destructions in a row give back one id";
    EXPECT_EQ(objects().RemoveById(99, true), 0);
    // With false the probe survives: its id goes back to 0, it is told it was not destroyed, and
    // the test now owns it and must delete it.
    EXPECT_EQ(objects().Unregister(c, false), 1);
    EXPECT_EQ(c->id, 0);
    EXPECT_EQ(c->unregistrations, std::vector<bool>{false});
    EXPECT_EQ(objects().FindById(3), nullptr);
    delete c;
}

// Ids count per location: the lamp is 2 in the first location and becomes 1 in the other.
// Registering it there is enough to take it out of the first one's list, id lookup and names, with
// no Unregister call beforehand.
TEST_F(LevelObjectTest, AnObjectRegisteredElsewhereLeavesItsFormerLocation) {
    Add(kLow, kHigh);
    Probe* moved = Add(kLow, kHigh, 0, "lamp");
    Location other;
    other.levelObjects->InitSectors(2, 2);
    other.levelObjects->Register(moved);
    EXPECT_EQ(moved->id, 1);
    EXPECT_EQ(moved->location, &other);
    EXPECT_EQ(moved->unregistrations, std::vector<bool>{false}) << "left, not destroyed";
    EXPECT_EQ(objects().FindById(2), nullptr);
    EXPECT_EQ(objects().FindByName("lamp", 0), nullptr);
    EXPECT_EQ(other.levelObjects->FindByName("lamp", 0), moved);
    EXPECT_EQ(objects().objects.count, 1);
    other.levelObjects->DestroyAll();
}

// Bit 4 of the kind decides the list: light and water carry it and go to markers, while plain,
// with 16 alone, stays in objects. FindById covers both lists.
TEST_F(LevelObjectTest, MarkersKeepToTheirOwnList) {
    Probe* plain = Add(kLow, kHigh, 16);
    Probe* light = Add(kLow, kHigh, 4 | 16);
    Probe* water = Add(kLow, kHigh, 4 | 128);
    EXPECT_EQ(objects().objects.count, 1);
    EXPECT_EQ(objects().markers.count, 2);
    EXPECT_EQ(objects().FindById(light->id), light);
    EXPECT_EQ(objects().FindById(plain->id), plain);

    LevelObjectList found;
    EXPECT_EQ(objects().CollectMarkersByKind(found, 16), 1) << "the ordinary object of kind 16 is not a marker";
    // Results are appended and the return value counts only this call's finds. The first call left
    // light in the list and the second adds light and water, hence light twice below.
    EXPECT_EQ(objects().CollectMarkersByKind(found, 128 | 16), 2);
    EXPECT_EQ(std::vector<LevelObject*>(found.begin(), found.end()), (std::vector<LevelObject*>{light, light, water}));

    // Both probes get file id 40. Kind 0 accepts any object and yields plain; asking for 128
    // yields null although water would fit, since the kind is checked only on the first match.
    water->fileId = 40;
    plain->fileId = 40;
    EXPECT_EQ(objects().FindByFileId(40, 0), plain);
    EXPECT_EQ(objects().FindByFileId(40, 128), nullptr) << "the first object of that file id is of another kind";
    light->fileId = 7;
    EXPECT_EQ(objects().FindByFileId(7, 4), light);
}

TEST_F(LevelObjectTest, NamesFindTheNearestOfAKindAndStaySortedOnRename) {
    Probe* door1 = Add(kLow, kHigh, 2, "door");
    Probe* door2 = Add(kLow, kHigh, 1, "door");
    Probe* door3 = Add(kLow, kHigh, 2, "door");
    Add(kLow, kHigh, 2, "Door");
    Probe* gate = Add(kLow, kHigh, 0x800, "gate");
    EXPECT_NE(objects().FindByName("door", 0), nullptr);
    EXPECT_EQ(objects().FindByName("door", 1), door2);
    EXPECT_EQ(objects().FindByName("door", 0x800), nullptr);
    EXPECT_EQ(objects().FindByName("DOOR", 0), nullptr) << "names are case-sensitive";
    // Two doors have kind 2, and either is accepted because the order among equal names is not
    // fixed here.
    LevelObject* two = objects().FindByName("door", 2);
    EXPECT_TRUE(two == door1 || two == door3);

    // Renaming has to move the entry in the sorted list, and a null name takes it out: five names
    // become four. Capitals sort before small letters, so "Door" comes ahead of "arch".
    gate->SetName("arch", true);
    door2->SetName("zone", true);
    door3->SetName(nullptr, true);
    std::vector<std::string> order;
    for (LevelObject* o : objects().names) order.push_back(o->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"Door", "arch", "door", "zone"}));
    EXPECT_EQ(objects().FindByName("gate", 0), nullptr);
    EXPECT_EQ(objects().FindByName("arch", 0), gate);

    // An object with an id the manager never gave only changes its own name.
    Probe stranger;
    // The location and id are set by hand, without Register, so Rename finds no entry of its own
    // for this probe and the name list must stay at four.
    stranger.SetLocation(&location);
    stranger.id = objects().idCounter + 1;
    objects().Rename(&stranger, "ghost");
    EXPECT_STREQ(stranger.GetName(), "ghost");
    EXPECT_EQ(objects().names.count, 4);
    // Back to the unregistered id before the probe is destroyed at the end of the scope.
    stranger.id = 0;
}

TEST_F(LevelObjectTest, QueuedRemovalsHappenOnceAtTheNextFrameStep) {
    objects().InitSectors(2, 2);
    bool destroyed = false;
    // Built by hand because Add has no way to pass the destruction flag.
    auto* doomed = new Probe(0, &destroyed);
    doomed->localMin = kLow;
    doomed->localMax = kHigh;
    objects().Register(doomed);
    doomed->OnTransformChanged();
    Probe* hidden = Add(kLow, kHigh, 0, "hidden");
    // Fills the pass list first, so that the test can also check that removal takes the objects
    // out of it.
    View({0, 10, 400}, {0, 0, -1});
    ASSERT_EQ(Pass().size(), 2u);

    EXPECT_TRUE(doomed->SetOff(true));
    // A repeated request must not queue the object twice, or it would be removed again after its
    // deletion: three calls leave two entries.
    EXPECT_TRUE(doomed->SetOff(true));
    EXPECT_TRUE(hidden->SetOff(false));
    EXPECT_EQ(objects().pendingRemovals.count, 2);
    EXPECT_FALSE(destroyed) << "nothing happens before the frame step";
    objects().Update();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(hidden->id, 0) << "switched off without destroying: only unregistered";
    EXPECT_EQ(hidden->unregistrations, std::vector<bool>{false});
    EXPECT_EQ(objects().pendingRemovals.count, 0);
    EXPECT_TRUE(Pass().empty());
    EXPECT_EQ(objects().names.count, 0);
    // The link between cells and objects has two sides, and both must be empty: the leaves' object
    // lists here, the object's own sectorCells next.
    for (SectorLeaf* leaf : objects().leafTable) EXPECT_EQ(leaf->objects.count, 0);
    EXPECT_EQ(hidden->sectorCells.count, 0);
    delete hidden;
}

TEST_F(LevelObjectTest, IsolationDrawsOnlyItsObjectsAndExcludedOnesAreNeverPicked) {
    objects().InitSectors(2, 2);
    Probe* near = Add({-10, 0, 50}, {10, 20, 60});
    Probe* far = Add({-10, 0, -60}, {10, 20, -50});
    Probe* other = Add({100, 0, 0}, {120, 20, 20});
    EXPECT_FALSE(objects().AddToIsolation(near->id)) << "no isolation list";
    objects().BeginIsolation();
    EXPECT_TRUE(objects().AddToIsolation(far->id));
    EXPECT_FALSE(objects().AddToIsolation(99));
    objects().BeginPickExclusion();
    EXPECT_TRUE(objects().AddToPickExclusion(near->id));
    View({0, 10, 400}, {0, 0, -1});
    // near is collected as well, after far, although it was only put on the pick exclusion list.
    // other is on neither list and is not even tested against the view.
    EXPECT_EQ(Pass(), (std::vector<LevelObject*>{far, near}));
    EXPECT_EQ(other->viewTests, 0);

    Vec3 hit;
    int answer = 0;
    near->pickAnswer = 7;
    // The ray enters near at z = 60, 340 units from its start, and far at z = -50, 450 units away.
    // Without the exclusion near would win.
    EXPECT_EQ(objects().RayPick(hit, {0, 10, 400}, {0, 10, -400}, &answer, 0, 0), far)
        << "the nearer object is excluded from picking";
    // Ending the isolation also makes near pickable again; no separate call ends the exclusion.
    objects().EndIsolation();
    View({0, 10, 400}, {0, 0, -1});
    EXPECT_EQ(Pass().size(), 3u);
    EXPECT_EQ(objects().RayPick(hit, {0, 10, 400}, {0, 10, -400}, &answer, 0, 0), near);
    // The answer is the value returned by the picked probe's own RayPick, and the hit lies on the
    // face towards the camera.
    EXPECT_EQ(answer, 7);
    EXPECT_FLOAT_EQ(hit.z, 60.0f);
    near->pickBits = 2;
    EXPECT_EQ(objects().RayPick(hit, {0, 10, 400}, {0, 10, -400}, nullptr, 0, 2), near);
    near->disabled = 1;
    EXPECT_EQ(objects().RayPick(hit, {0, 10, 400}, {0, 10, -400}, nullptr, 0, 2), nullptr)
        << "an object switched off in the level data is not picked by mask";
}

// The camera at z = 300 looks towards low z, so only seen is in the pass and the other two are
// behind it. The glider's target is too far to reach in one step, while seen's, 5 units away, is
// reached at once and counts as a stop.
TEST_F(LevelObjectTest, TheFrameStepRunsTheVisibleAndTheMovingObjects) {
    objects().InitSectors(4, 4);
    Probe* seen = Add({-10, 0, -10}, {10, 20, 10});
    Probe* gliding = Add({-10, 0, 500}, {10, 20, 510}, 0, "glider");
    Probe* resting = Add({-10, 0, 520}, {10, 20, 530}, 0, "rest");
    View({0, 10, 300}, {0, 0, -1});
    ASSERT_EQ(Pass(), std::vector<LevelObject*>{seen});
    gliding->SetMoveTarget({0, 0, 400}, 100, 0);
    seen->SetMoveTarget({5, 0, 0}, 100, 0);
    frameTime = 0.5;
    objects().Update();
    EXPECT_EQ(gliding->moves.size(), 1u) << "a named object off screen moves on";
    EXPECT_EQ(seen->moves.size(), 0u) << "seen objects take one step: reaching the target is no move";
    EXPECT_EQ(seen->moveStops, 1);
    EXPECT_TRUE(resting->moves.empty());
    // frameTime is global and would otherwise carry over into later tests.
    frameTime = 0;
}

// A model's view test leaves the frame stamp to the manager: a glider that comes into view takes
// one step in that frame, as a seen object, and not a second one as an unseen glider.
TEST_F(LevelObjectTest, AGliderComingIntoViewStepsOncePerFrame) {
    objects().InitSectors(4, 4);
    Probe* glider = Add({-10, 0, 500}, {10, 20, 510}, 0, "glider");
    // CheckVisible now writes only the visibility flag and skips SetVisibleInPass, so the manager
    // has to note for itself that the glider was seen in this frame.
    glider->stampsItself = false;
    frameTime = 0.1;
    glider->SetMoveTarget({0, 0, -400}, 100, 0);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "unseen" : "coming into view");
        ++location.frameNumber;  // as the location's update does
        // The glider is near z = 500: behind the camera at 300 in the first frame, in front of the
        // one at 700 in the second.
        if (frame == 0) View({0, 10, 300}, {0, 0, -1});
        else View({0, 10, 700}, {0, 0, -1});
        EXPECT_EQ(Pass().size(), frame == 0 ? 0u : 1u);
        // Cleared each round, so the count below covers this frame's step alone.
        glider->moves.clear();
        objects().Update();
        EXPECT_EQ(glider->moves.size(), 1u);
    }
    frameTime = 0;
}

// An update may remove and delete an object of the pass at once (a box whose event runs a script's
// RemoveModel, on another object or on the box itself): the frame step passes it by and still runs
// every other object of the pass.
TEST_F(LevelObjectTest, AnObjectDeletedByAnUpdateIsPassedByAndTheRestStillRun) {
    class Remover : public Probe {
    public:
        void Update() override {
            Probe::Update();
            // Must stay the last statement: when the victim is the remover itself, Unregister
            // destroys this object. The exchange empties victim beforehand, so no member is
            // written afterwards and the removal runs only once.
            if (LevelObject* doomed = std::exchange(victim, nullptr)) location->levelObjects->Unregister(doomed, true);
        }
        LevelObject* victim = nullptr;
    };
    for (const bool itself : {false, true}) {
        SCOPED_TRACE(itself ? "the box removes itself" : "the box removes the object before it");
        // Both rounds share one fixture, so the survivors of the first are destroyed before the
        // second begins.
        objects().DestroyAll();
        objects().InitSectors(4, 4);
        Probe* before = Add(kLow, kHigh);
        auto* remover = new Remover;
        remover->localMin = kLow;
        remover->localMax = kHigh;
        objects().Register(remover);
        remover->OnTransformChanged();
        Probe* after = Add(kLow, kHigh);
        View({0, 10, 300}, {0, 0, -1});
        // The pass keeps the order of registration here, which puts the remover between a probe
        // already updated and one still to come.
        ASSERT_EQ(Pass(), (std::vector<LevelObject*>{before, remover, after}));
        remover->victim = itself ? static_cast<LevelObject*>(remover) : before;
        // A target this close is reached in one step, so a single move stop shows that after was
        // updated exactly once.
        after->SetMoveTarget({5, 0, 0}, 100, 0);
        frameTime = 0.5;
        objects().Update();
        frameTime = 0;
        EXPECT_EQ(after->moveStops, 1) << "the object after them was updated";
        EXPECT_EQ(Pass().size(), 2u);
    }
}

TEST_F(LevelObjectTest, StatesAreSavedAndLoadedByIdAndDayTimeReachesEveryObject) {
    Probe* keeps = Add(kLow, kHigh);
    Probe* none = Add(kLow, kHigh);
    Probe* marker = Add(kLow, kHigh, 4);
    keeps->savedValue = 11;
    marker->savedValue = 22;
    ChunkWriter writer;
    writer.BeginList("root", 0);
    writer.BeginList("stat", 0);
    objects().SaveObjectStates(writer);
    writer.EndList();
    writer.EndList();
    // The finished tree is still held by the writer, so the states are read back from its chunks
    // directly.
    Chunk* root = writer.openLists[0];
    Chunk* stat = root->FindChildByTag("stat", root->Count());
    ASSERT_NE(stat, nullptr);
    // Two states for three objects: none has the value 0 and reports no state. The marker's is
    // included, so both lists are saved.
    ASSERT_EQ(stat->Count(), 2u);

    // Other values are set first, so that 11 and 22 can only come from loading.
    keeps->savedValue = 1;
    marker->savedValue = 2;
    // A lookup by file id could hand the marker's 22 to keeps.
    keeps->fileId = marker->id;  // the file id must not decide
    objects().LoadObjectStates(stat);
    EXPECT_EQ(keeps->savedValue, 11);
    EXPECT_EQ(marker->savedValue, 22);
    EXPECT_EQ(none->savedValue, 0);

    objects().NotifyDayTimeChanged();
    EXPECT_EQ(keeps->dayTimeChanges + none->dayTimeChanges + marker->dayTimeChanges, 3);
    // Comes last because root and stat point into the writer's chunks.
    writer.Destroy();
}

}  // namespace
}  // namespace level_test
