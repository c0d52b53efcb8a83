// Behaviour parameters, elements and the events file: parameter lines read and written back, the
// sample file's round trip, the registry and point resolution.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "characters/ai/behaviour_command.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "platform/path_resolver.h"
#include "support/stub_game_object.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {

// Sets the lowest bit of the state word and returns 1, so a test can tell from either that Invoke
// reached it. It writes through state without a check, so the caller has to pass a real pointer.
int Holds(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*, BehaviourElement*,
          int* state) {
    *state |= 1;
    return 1;
}

// Conditions and actions as the game declares them; the sample file adds lines of other types
// after the declared ones.
void RegisterTestFunctions() {
    // The order of calls matters: AddParam belongs to the function registered last, and Register
    // to the group begun last. The registry is emptied first so that the groups of an earlier test
    // do not remain.
    ActionRegistry& r = actionRegistry;
    r.Destroy();
    r.conditions = r.BeginGroup();
    r.Register("ActorNearPoint", Holds);
    r.AddParam(kParamObject, "Actor Id", nullptr);
    r.AddParam(kParamPoint, "Point Id", nullptr);
    r.AddParam(kParamInt, "Radius", nullptr);
    r.AddParam(kParamInt, "Cylinder height (0 = default <50>)", nullptr);
    // Without a callback the function can be found and read from a file, but Invoke answers 0 for
    // it.
    r.Register("OnCall", nullptr);
    r.actions = r.BeginGroup();
    r.Register("SetBehaviour", Holds);
    r.AddParam(kParamObject, "Owner Id", nullptr);
    r.AddParam(kParamBehaviour, "Behaviour", nullptr);
    r.Register("PlaySound", Holds);
    r.AddParam(kParamFileName, "Sound file name", "Wave files (*.wav)|*.wav");
    r.Register("SetFlag", Holds);
    r.AddParam(kParamFlag, "Flag", nullptr);
    r.AddParam(kParamBool, "Value", nullptr);
    r.Register("WaitForFlag", Holds);
    r.AddParam(kParamFlag, "Flag", nullptr);
    r.AddParam(kParamBool, "Value", nullptr);
}

std::string ReadHostFile(const std::string& path) {
    // Binary mode keeps the line breaks as they are on disk, which an exact comparison of texts
    // needs. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a FILE* writer produced.
template <class Write>
std::string Written(Write&& write) {
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    write(file);
    // The buffer and its size are only final once the stream is closed, so the text is copied
    // after fclose. The memory then belongs to the caller and is freed by hand.
    std::fclose(file);
    std::string text(data, size);
    std::free(data);
    return text;
}

// A level object that reports its own position.
struct Tower : StubObject<LevelObject> {
    Vec3& GetPosition(Vec3& out) override { return LevelObject::GetPosition(out); }
};

// Gives each test the small registry above and a temporary folder as the data root, so that
// parsing goes through the normal file loading.
class BehaviourFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestFunctions();
        SetDataRoot(folder.path.string());
        // Cached paths were worked out for the previous root, so the cache is emptied with each
        // change of root, and again in Parse once a file has been written.
        ClearPathCache();
    }
    void TearDown() override {
        actionRegistry.Destroy();
        SetDataRoot("");
        ClearPathCache();
    }
    // The root list of a Parcon text.
    ParconList* Parse(const std::string& text) {
        // Each call writes over the same file and replaces the Parcon object that owns the tree. A
        // list returned by an earlier call is therefore gone after the next one.
        folder.Write("data/t.events", text);
        ClearPathCache();
        parcon = std::make_unique<Parcon>();
        EXPECT_TRUE(parcon->Load("data\\t.events", true));
        return parcon->root;
    }

    TempFolder folder{"veltor_events"};
    std::unique_ptr<Parcon> parcon;
};

TEST_F(BehaviourFileTest, ParameterLinesReadAndWriteBack) {
    struct Case {
        const char* line;     // read
        const char* written;  // null: the same line
        int valueType;
    };
    // Some lines come back in a normal form: file names in lower case, sides in their fixed order,
    // an unknown type as NULL, and absent behaviour parts filled in. For 'GOOD 'HERO the hero bit
    // 0x00040000 is already part of 0x400C0000, so the group alone is written.
    const Case cases[] = {
        {"[INT -12]", nullptr, kParamInt},
        {"[BOOL 1]", nullptr, kParamInt},  // stored as INT
        {"[FLOAT 2.5000]", nullptr, kParamFloat},
        {"[STRING \"a b\"]", nullptr, kParamString},
        {"[FLAG \"gateOpen\"]", nullptr, kParamString},  // stored as STRING
        {"[FILENAME \"Data\\Sfx\\A.wav\"]", "[FILENAME \"data\\sfx\\a.wav\"]", kParamFileName},
        {"[OBJECT -2]", nullptr, kParamObject},
        {"[POINT 100003]", nullptr, kParamPoint},
        {"[VECTOR 1.000 -2.000 0.500]", nullptr, kParamVector},
        {"[RGBA ff0000aa]", nullptr, kParamRgba},  // the top bit survives
        {"[CHARACTER 'ENEMY1 'HERO]", "[CHARACTER 'HERO 'ENEMY1]", kParamCharacter},
        {"[CHARACTER 'GOOD 'HERO]", "[CHARACTER '<GOOD>]", kParamCharacter},
        {"[CODE ]", nullptr, 0},
        {"[VOID 5]", "[VOID ]", 0},
        {"[WHATEVER 5]", "[NULL ]", 0},
        {"[BEHAVIOUR]", "[BEHAVIOUR ]", 0},
        {"[BEHAVIOUR 7 1 0 0 [SAY 0 [\"hi\"]]]", "[BEHAVIOUR 7 1 0 0\n\t[\"SAY\" 0 [\"hi\"] [\"0\"] [\"0\"]]\n]", kParamBehaviour},
    };
    for (const Case& c : cases) {
        ParconList* root = Parse(std::string(c.line) + "\n");
        ASSERT_NE(root, nullptr);
        // The parameter's own list is the item at index 1, so the count is checked before it is
        // taken.
        ASSERT_GE(root->count, 2);
        ActionParam param;
        ParconCursor line(root->items[1].AsList());
        param.Read(line);
        // The stored type can differ from the word in the file. [BOOL 1] holds an INT but must be
        // written as BOOL again, so the parameter has to keep the declared type beside the value.
        EXPECT_EQ(param.ValueType(), c.valueType) << c.line;
        const std::string text = Written([&](FILE* f) { param.Write(f, 0); });
        EXPECT_EQ(text, std::string(c.written ? c.written : c.line) + "\n") << c.line;
    }

    // A text holding a quote or a line break still reads back.
    ActionParam text(kParamString, nullptr, nullptr);
    // Quotes are escaped and the line break becomes a space, which keeps the value on one line.
    // The 1 given to Write below is the indent, seen as one tab.
    text.SetString("say \"hi\"\nnow");
    const std::string written = Written([&](FILE* f) { text.Write(f, 1); });
    EXPECT_EQ(written, "\t[STRING \"say \\\"hi\\\" now\"]\n");
    ParconCursor line(Parse(written)->items[1].AsList());
    ActionParam back;
    back.Read(line);
    EXPECT_STREQ(back.StringValue(), "say \"hi\" now");
}

TEST_F(BehaviourFileTest, SettersAndGettersCheckTheirTypes) {
    ActionParamList list;
    list.emplace_back(kParamInt, "", nullptr);
    list.emplace_back(kParamFlag, "Flag", "");
    list.emplace_back(kParamPoint, nullptr, nullptr);
    EXPECT_EQ(list[0].Label(), nullptr) << "an empty label is none";
    EXPECT_STREQ(list[1].Filter(), "") << "an empty filter stays";

    EXPECT_TRUE(list[0].SetInt(5));
    // The refused call also throws away the 5 set just before, so after a false result the old
    // value cannot be counted on.
    EXPECT_FALSE(list[0].SetFloat(1.0f));
    EXPECT_EQ(list[0].ValueType(), 0) << "a refused setter leaves the parameter empty";
    EXPECT_TRUE(list[0].SetInt(5));
    EXPECT_FALSE(list[1].SetString("x")) << "no type given: the declared type must be STRING";
    EXPECT_TRUE(list[1].SetString("x", kParamFlag));
    EXPECT_TRUE(list[2].SetPoint(-7));

    EXPECT_EQ(GetParamInt(&list, 0), 5);
    EXPECT_EQ(GetParamPoint(&list, 2), -7);
    EXPECT_EQ(GetParamInt(&list, 2), -7) << "INT and POINT read either way";
    EXPECT_STREQ(GetParamString(&list, 1), "x");
    // A getter that does not fit the stored type gives null or zero instead of converting. The
    // same holds for an index past the end, here 3, for -1 and for a null list.
    EXPECT_EQ(GetParamFileName(&list, 1), nullptr);
    EXPECT_EQ(GetParamFloat(&list, 0), 0.0f);
    EXPECT_EQ(GetParamObject(&list, 0), 0);
    EXPECT_EQ(GetParamInt(&list, 3), 0);
    EXPECT_EQ(GetParamInt(&list, -1), 0);
    EXPECT_EQ(GetParamBehaviour(nullptr, 0), nullptr);
    EXPECT_EQ(GetParamCharacter(&list, 0), 0u);

    // A new behaviour list takes the current location's next list id; a copy keeps its list's id.
    Location location;
    // With the counter at 4, the new list raises it to 5 and takes 5 as its id, while lastBehId
    // records the 4. The counter is reached through gameSession.currentLocation, so that pointer
    // is set just for the call and cleared before the local Location goes away.
    location.behaviours->actBehId = 4;
    gameSession.currentLocation = &location;
    ActionParam behaviour(kParamBehaviour, nullptr, nullptr);
    EXPECT_TRUE(behaviour.SetBehaviour(nullptr, true));
    gameSession.currentLocation = nullptr;
    ASSERT_NE(behaviour.BehaviourValue(), nullptr);
    EXPECT_EQ(behaviour.BehaviourValue()->listId, 5);
    EXPECT_EQ(location.behaviours->lastBehId, 4);
    EXPECT_EQ(location.behaviours->actBehId, 5);
    // The copy is made with no current location, so it cannot draw a new id. It gets a list object
    // of its own that carries the same number.
    const ActionParam copy = behaviour;
    ASSERT_NE(copy.BehaviourValue(), behaviour.BehaviourValue());
    EXPECT_EQ(copy.BehaviourValue()->listId, 5);

    // A type number without a name reads as NULL, and a word that is not a type gives 0.
    EXPECT_STREQ(ActionParamTypeName(15), "NULL");
    EXPECT_EQ(ActionParamTypeFromName("int"), 0) << "type words match exactly";
}

TEST_F(BehaviourFileTest, RegistryFindsWithoutCaseAndIgnoresCallsWithoutBuildingState) {
    EXPECT_EQ(ActionRegistry::FindDescriptor(actionRegistry.conditions, "actornearpoint"),
              actionRegistry.conditions->at(0));
    // The search stays in the group it is given: ActorNearPoint is a condition, so it is not found
    // among the actions.
    EXPECT_EQ(ActionRegistry::FindDescriptor(actionRegistry.actions, "ActorNearPoint"), nullptr);

    // With no group begun, and then with a group but no function, these calls have nothing to
    // attach to and must leave the registry unchanged.
    ActionRegistry empty;
    empty.Register("X", nullptr);
    empty.AddParam(kParamInt, "x", nullptr);
    EXPECT_TRUE(empty.groups.empty());
    empty.BeginGroup();
    empty.AddParam(kParamInt, "x", nullptr);
    EXPECT_EQ(empty.currentParam, nullptr);
    EXPECT_TRUE(empty.groups[0]->empty());
}

TEST_F(BehaviourFileTest, SampleFileRoundTrips) {
    // The result is compared with the whole file, so the sample has to be laid out exactly as the
    // writer does it, tabs and number formats included.
    const std::string sample = ReadHostFile(VELTOR_TEST_DATA_DIR "/events/sample.events");
    BehaviourManager manager;
    ParconCursor root(Parse(sample));
    manager.Load(root);
    EXPECT_EQ(manager.actBehId, 7);
    EXPECT_EQ(manager.lastBehId, 6);
    ASSERT_EQ(manager.events.size(), 2u);
    const std::string written = Written([&](FILE* f) { manager.Write(f); });
    EXPECT_EQ(written, sample);

    // Read what was written: the same text again.
    BehaviourManager again;
    // This replaces the first parsed tree, yet the first manager is still examined below. It works
    // because a loaded manager holds its own data.
    ParconCursor root2(Parse(written));
    again.Load(root2);
    EXPECT_EQ(Written([&](FILE* f) { again.Write(f); }), sample);

    BehaviourEvent* gate = manager.events[0];
    EXPECT_EQ(gate->doOnce, 0);
    EXPECT_EQ(manager.events[1]->cutScene, 3);
    ASSERT_EQ(gate->points.points.size(), 2u);
    EXPECT_FLOAT_EQ(gate->points.points[1].position.y, 3.5f) << "base y raised by the height offset";
    EXPECT_EQ(gate->points.previousCopyCounter, 0);
    EXPECT_EQ(gate->points.copyCounter, 2);

    // The flag parameter of an action makes the event's flag, still clear; a shared identifier is
    // one record.
    ASSERT_NE(gate->flags, nullptr);
    EXPECT_EQ(gate->flags->owner, gate);
    // Starting from -1 tells a flag that does not exist from one that exists but is clear. HasFlag
    // answers false to both.
    auto named = [](const BehaviourEvent* event, const char* flag) {
        int32_t index = -1;
        if (event->flags) event->flags->Lookup(flag, &index);
        return index >= 0;
    };
    EXPECT_TRUE(named(gate, "gateOpen"));
    EXPECT_FALSE(named(gate->events[0], "gateOpen"));
    EXPECT_TRUE(named(gate->events[0], "gateShut"));
    EXPECT_FALSE(gate->HasFlag("gateOpen")) << "named, not set";
    // The name is already there from reading the file, so this gives the existing flag the value
    // 1. The inner event has its own set and must not see the change.
    gate->flags->GetOrAdd("gateOpen", 1, nullptr);
    EXPECT_TRUE(gate->HasFlag("gateOpen"));
    EXPECT_FALSE(gate->events[0]->HasFlag("gateOpen"));
    EXPECT_FALSE(gate->actions[0]->HasFlag("gateOpen")) << "an action keeps no flags";
    // Both elements point to the same record, which is why it counts two uses while the manager
    // holds one. Whatever marks it through the action is then seen by the event as well.
    EXPECT_EQ(gate->identifier, gate->actions[1]->identifier);
    EXPECT_EQ(manager.identifiers.records.size(), 1u);
    EXPECT_EQ(gate->identifier->uses, 2);

    // The search goes down into the children, so the answer may be an action and not the event it
    // was called on.
    EXPECT_EQ(manager.events[1]->FindUsingObject(-3), manager.events[1]->actions[0]);

    // A clone has its own children with itself as parent, and no identifier.
    std::unique_ptr<BehaviourEvent> clone(static_cast<BehaviourEvent*>(gate->Clone()));
    EXPECT_EQ(clone->identifier, nullptr);
    ASSERT_EQ(clone->actions.size(), 2u);
    // Parents and flag owners are plain pointers back up the tree. If a copy kept the original
    // ones, it would reach into gate and be left pointing at nothing once gate is deleted.
    EXPECT_EQ(clone->actions[0]->parent, clone.get());
    EXPECT_EQ(clone->events[0]->parent, clone.get());
    EXPECT_NE(clone->flags, gate->flags);
    EXPECT_EQ(clone->flags->owner, clone.get());

    // The callback convention: the parent's flags and points, the state word, the identifier done.
    int state = 0;
    // Invoke passes on the callback's return value, here 1, and the callback's mark shows in the
    // state word.
    EXPECT_EQ(ActionRegistry::Invoke(gate->actions[1], &state), 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(gate->identifier->done, 1) << "the action shares the event's identifier";
    // A null state word does no harm in this call, since no callback exists that would write
    // through it.
    EXPECT_EQ(ActionRegistry::Invoke(gate->events[0], nullptr), 0) << "a callable event has no callback";
    EXPECT_STREQ(gate->events[0]->DisplayText(), "Inner <OnCall>  [100002]");
}

TEST_F(BehaviourFileTest, UnknownFunctionsKeepTheirOtherKeys) {
    BehaviourManager manager;
    ParconCursor root(Parse("(events [\"\" (id 5) (func Nope (in [INT 3]) (points 0 1 [1 0 0 0])) (doOnce 0)])\n"));
    manager.Load(root);
    ASSERT_EQ(manager.events.size(), 1u);
    // The name is remembered and the parameter is read, but the writer leaves out the func block.
    // The id and doOnce lines remain, and the two counters that the text does not give are written
    // as 0.
    EXPECT_EQ(manager.events[0]->unknownFunction, "Nope");
    EXPECT_EQ(manager.events[0]->in.size(), 1u);
    EXPECT_EQ(Written([&](FILE* f) { manager.Write(f); }),
              "(actBehId 0)\n(lastBehId 0)\n(events\n\t[\"\"\n\t\t(id 5)\n\t\t(doOnce 0)\n\t]\n)\n");
}

// Every list of the file, of "events" and "actions", of a function body and of its "in" and "points"
// blocks is read: a word between them is passed by, not the end of the block.
TEST_F(BehaviourFileTest, AStrayWordCutsNoListOff) {
    BehaviourManager manager;
    ParconCursor root(Parse("(actBehId 3) stray\n"
                            "(events stray [\"Gate\" (id 100001)\n"
                            "  (func ActorNearPoint stray (in [OBJECT -2] stray [POINT 100003])\n"
                            "    (points 0 2 [1 1.0 0.0 2.0] stray [3 -5.5 2.0 7.0]))\n"
                            "  (events stray [\"Inner\" (id 100002) (func OnCall)])\n"
                            "  (actions stray [\"Open\" (id 1) (func SetFlag (in [FLAG \"gateOpen\"] [BOOL 1]))])]\n"
                            "  stray [\"Last\" (id 100004)])\n"));
    manager.Load(root);
    EXPECT_EQ(manager.actBehId, 3);
    ASSERT_EQ(manager.events.size(), 2u);
    EXPECT_EQ(manager.events[1]->name, "Last");
    const BehaviourEvent* gate = manager.events[0];
    // The file gives two parameters, but ActorNearPoint declares four and the list keeps its
    // declared length. The stray word between the values takes up no place, so the point stays at
    // index 1.
    ASSERT_EQ(gate->in.size(), 4u);
    EXPECT_EQ(gate->in[1].PointValue(), 100003);
    ASSERT_EQ(gate->points.points.size(), 2u);
    EXPECT_EQ(gate->points.points[1].id, 3);
    ASSERT_EQ(gate->events.size(), 1u);
    EXPECT_EQ(gate->events[0]->name, "Inner");
    ASSERT_EQ(gate->actions.size(), 1u);
    EXPECT_EQ(gate->actions[0]->name, "Open");
}

TEST_F(BehaviourFileTest, PointsResolveByOwnerAndObjectName) {
    // The same position number is given different coordinates in the two lists, so the result
    // shows which list was used.
    EventPointList own, parent;
    EventPoint point;
    point.id = 3;
    point.SetBase(Vec3{1.0f, 2.0f, 3.0f});
    parent.points.push_back(point);
    // push_back stored a copy, so the same variable can be changed and added to the other list.
    point.id = 100003;
    point.SetBase(Vec3{7.0f, 8.0f, 9.0f});
    own.points.push_back(point);

    Vec3 at{};
    // With a parent list the id is taken down by 100000 and looked up there, so 100003 finds the
    // parent's point 3 although the own list holds 100003. Without a parent the full number is
    // searched in the own list.
    ASSERT_TRUE(ResolvePoint(at, 100003, &own, &parent, nullptr));
    EXPECT_EQ(at.x, 1.0f) << "on an action: the parent event's point 3";
    ASSERT_TRUE(ResolvePoint(at, 100003, &own, nullptr, nullptr));
    EXPECT_EQ(at.x, 7.0f) << "on an event: its own point 100003";
    EXPECT_FALSE(ResolvePoint(at, 4, &own, &parent, nullptr));

    Location location;
    auto* tower = new Tower;
    // The tower goes over to the location's manager, and this test does not delete it. It is named
    // afterwards, as the id below is built from that name.
    location.levelObjects->Register(tower);
    location.levelObjects->Rename(tower, "TWR1");
    tower->position = Vec3{5.0f, 6.0f, 7.0f};
    // A negative id is an object name of four letters packed into an int and negated, with T in
    // the lowest byte and 1 in the highest. Adding 1 makes the unpacked number one smaller, which
    // turns T into S, and no object is called SWR1.
    const int32_t id = -static_cast<int32_t>('T' | ('W' << 8) | ('R' << 16) | ('1' << 24));
    ASSERT_TRUE(ResolvePoint(at, id, nullptr, nullptr, &location));
    EXPECT_EQ(at.z, 7.0f);
    EXPECT_FALSE(ResolvePoint(at, id + 1, nullptr, nullptr, &location));
    // The smallest int has no positive counterpart, and negating it would overflow, so it has to
    // be turned down before the name is unpacked.
    EXPECT_FALSE(ResolvePoint(at, INT_MIN, nullptr, nullptr, &location)) << "no negation, no name";
}

}  // namespace
