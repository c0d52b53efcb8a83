// The location and world functions through the game's table against small generated locations:
// behaviour without a location, the colour arithmetic, the location's switches and names, the time
// of day, placing models and dynamic objects, the world switches and the rows that only check their
// arguments.

#include <gtest/gtest.h>

#include <string>

#include "app/view/background.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/objects/dynamic_object.h"
#include "characters/companions/hero_tag.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "game/bindings/script_bindings.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "support/scoped_value.h"
#include "world/location/location.h"
#include "world/sky/time_environment_table.h"

namespace {
// Named apart: the folder's test files share one translation unit in the unity build.
namespace script_location {

// Evaluates script calls as text against small locations built from generated data files, then
// compares both the printed result and the C++ state the call leaves. The fixture writes the
// files, starts the script state and registers the function table. A test then loads a location
// through Load or TerrainLoad, and the functions act on the session's current one. Rows in a case
// table share that location and the global switches, so a row may depend on what an earlier row
// set.
constexpr const char* kRoad = "data\\levels\\t\\road.trn";
constexpr const char* kRidge = "data\\levels\\t\\ridge.trn";

class ScriptLocationTest : public ScriptTest {
protected:
    // Runs once before the first test of the suite, so the maths tables and character kinds are
    // ready when a test builds objects such as the wolf.
    static void SetUpTestSuite() {
        InitMathTables();
        RegisterCharacterKinds();
    }
    void SetUp() override {
        ScriptTest::SetUp();
        // The road has two times of day, Noon at index 0 and Night at index 1, which the time
        // tests address by number. The ridge below has no times at all.
        data.Write(kRoad,
                   "(size 4 4)\n"
                   "(times (time (name Noon) (type DAY)) (time (name Night) (type NIGHT)) (actTime 0))\n");
        data.Write(kRidge, "(size 4 4)\n");
        data.Write("data\\objects\\barrel.todestroy", "(hp 40)\n");
        data.Write("data\\actors\\wolf.actor", "(hp 10)\n");
        data.Write("data\\levels\\t\\mark.temp", "(obj SHAFT (pos 10 0 20 0))\n");
        Start();
        RegisterScriptFunctions();
    }
    // The session, the strings and the walking switch are globals that outlive a test, so what a
    // test put there is cleared by hand, before the base class takes down its own part.
    void TearDown() override {
        gameSession.ReleaseLocations();
        gameSession.FreeSaveTree();
        localStrings.Clear();
        AiController::wanderPermitted = 1;
        ScriptTest::TearDown();
    }
    // The session keeps the location and TearDown releases it, so a test must not delete the
    // pointer or use it after TrnMngrFree.
    Location* Load(const char* path) { return gameSession.LoadNewLocation(path, 0, 0, 1, false); }

    // SetActorType overwrites the current hero tag, so the tags are held in scoped values for the
    // length of each test.
    ScopedValue<uint32_t> keepHeroTag{currentHeroTag};
    ScopedValue<uint32_t> keepActiveTag{activeHeroTag};
};

TEST_F(ScriptLocationTest, WithoutALocationOnlyTheWorldRowsAnswer) {
    // Calls that lack a required argument still give none here, because the missing location is
    // noticed first. With a location loaded, the same LoadModel() raises "bad argument #1". The
    // last three rows answer without one: GetTrnId gives zeros, FogMax a fixed 2000, and
    // GroundPoint hands the point back unchanged.
    const EvalCase cases[] = {
        {"TrnName()", "none"},
        {"TrnPersistent(1)", "none"},
        {"TerrainEnableUpdate(0)", "none"},
        {"TerrainEnableRender(0)", "none"},
        {"BkgColor('x')", "none"},  // the location test comes before the arguments
        {"TerrainLightColor(1, 2, 3)", "none"},
        {"ComputeLights()", "none"},
        {"CanSafeSetTime()", "none"},
        {"SafeSetTime()", "none"},
        {"IsActiveTime()", "none"},
        {"LoadModel()", "none"},
        {"LoadDynObj()", "none"},
        {"Resurrect()", "none"},
        {"GenerateItem()", "none"},
        {"TrnObjName()", "none"},
        {"AddItemsToShop()", "none"},
        {"RemoveItemsFromShop()", "none"},
        {"TerrainLoaded()", "none"},
        {"TerrainLoad()", "none"},
        {"GetTrnId()", "0 0"},
        {"FogMax()", "2000"},
        {"GroundPoint({x = 1, y = 2, z = 3})", "(1,2,3)"},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
    EXPECT_EQ(gameSession.currentLocation, nullptr);
}

TEST_F(ScriptLocationTest, LoadingCountingNamingAndReleasing) {
    localStrings.Set("trn.road", "The Road");
    // A width or height replaces the file's grid size.
    EXPECT_EQ(Eval(L, "TerrainLoad('data\\\\levels\\\\t\\\\ridge.trn', 6, 0)"), "none");
    // The call passed 6 and 0. The 6 replaces the file's 4 cells in x, while 0 means no
    // replacement, so z keeps the file's 4.
    Location* ridge = gameSession.currentLocation;
    ASSERT_NE(ridge, nullptr);
    EXPECT_EQ(ridge->cellsX, 6);
    EXPECT_EQ(ridge->cellsZ, 4);
    EXPECT_EQ(Eval(L, "TerrainLoaded()"), "1");
    EXPECT_EQ(Eval(L, "TrnName()"), "'ridge' nil");
    EXPECT_EQ(Eval(L, "GetTrnId()"), "1 1");

    // The visited list is sorted by name: the road comes second.
    EXPECT_EQ(Eval(L, "TerrainLoad('data\\\\levels\\\\t\\\\road.trn')"), "none");
    Location* road = gameSession.currentLocation;
    ASSERT_NE(road, ridge);
    EXPECT_EQ(road->cellsX, 4);
    // The second value is the text stored under "trn." plus the location's short name. The ridge
    // has no such text, which is why its call gave nil.
    EXPECT_EQ(Eval(L, "TrnName()"), "'road' 'The Road'");
    EXPECT_EQ(Eval(L, "GetTrnId()"), "2 2");

    // Freeing drops the current location and also empties the visited list, so both the road and
    // the ridge pointers are dead from here on.
    EXPECT_EQ(Eval(L, "TrnMngrFree()"), "none");
    EXPECT_EQ(gameSession.currentLocation, nullptr);
    EXPECT_TRUE(gameSession.visited.empty());
}

TEST_F(ScriptLocationTest, LocationSwitchesReturnTheirBytes) {
    Location* road = Load(kRoad);
    ASSERT_NE(road, nullptr);
    // The rows run in order on one location. TrnPersistent(2) stores 1, the string '1' then leaves
    // that 1 alone, and 0 clears it. The member pointer lets one loop read whichever switch the
    // row is about.
    const struct {
        const char* call;
        const char* expected;
        uint8_t Location::*field;
        uint8_t value;
        // True for the rows that pass a number to an enable function. Reading a switch, or passing
        // a string, leaves viewChanged at 0, and so do the TrnPersistent rows.
        bool marksChange;
    } cases[] = {
        {"TrnPersistent()", "none", &Location::persistent, 0, false},
        {"TrnPersistent(2)", "1", &Location::persistent, 1, false},
        {"TrnPersistent('1')", "1", &Location::persistent, 1, false},  // no number: unchanged
        {"TrnPersistent(0)", "none", &Location::persistent, 0, false},
        {"TerrainEnableUpdate()", "1", &Location::viewActive, 1, false},
        {"TerrainEnableUpdate(0)", "none", &Location::viewActive, 0, true},
        {"TerrainEnableUpdate(1)", "1", &Location::viewActive, 1, true},
        {"TerrainEnableRender(0)", "none", &Location::renderEnabled, 0, true},
        {"TerrainEnableRender('x')", "none", &Location::renderEnabled, 0, false},
        {"TerrainEnableRender(-1)", "1", &Location::renderEnabled, 1, true},
    };
    for (const auto& c : cases) {
        // Cleared before each call, so a mark found afterwards comes from this row and not from an
        // earlier one.
        road->viewChanged = 0;
        EXPECT_EQ(Eval(L, c.call), c.expected) << c.call;
        EXPECT_EQ(road->*c.field, c.value) << c.call;
        EXPECT_EQ(road->viewChanged, c.marksChange ? 1 : 0) << c.call;
    }
}

TEST_F(ScriptLocationTest, BackgroundAndLightColoursAreClampedChannels) {
    Location* road = Load(kRoad);
    ASSERT_NE(road, nullptr);
    // The packed word holds alpha, red, green and blue from the top byte down, while the script
    // gets red, green, blue, alpha: 0x80, 0x10, 0x20, 0x30 comes back as 16 32 48 128.
    road->SetBackgroundColour(0x80102030u);
    // Zeroed so that the check two lines on shows that even BkgColor() without arguments copies
    // the location's colour to the background.
    background.clearColour = 0;
    EXPECT_EQ(Eval(L, "BkgColor()"), "16 32 48 128");
    EXPECT_EQ(background.clearColour, 0x80102030u);

    // 300 is clamped to 255 and -5 to 0. The two channels not passed keep 48 and 128, which packs
    // to 0x80FF0030.
    EXPECT_EQ(Eval(L, "BkgColor(300, -5)"), "255 0 48 128");
    EXPECT_EQ(road->backgroundColour.packed, 0x80FF0030u);
    EXPECT_EQ(background.clearColour, 0x80FF0030u);
    EXPECT_FLOAT_EQ(road->backgroundColour.r, 1.0f);
    EXPECT_FLOAT_EQ(road->backgroundColour.b, 48.0f / 255.0f);
    EXPECT_FLOAT_EQ(road->backgroundColour.a, 128.0f / 255.0f);
    // Each channel is decided alone: 'x' is no number and keeps 255, the string '7.9' converts and
    // is cut to 7, nil keeps 48, and alpha becomes 255.
    EXPECT_EQ(Eval(L, "BkgColor('x', '7.9', nil, 255)"), "255 7 48 255");

    // Without a number the location is not told: the stamp of a change stays.
    road->SetLightColour(0.2f, 0.4f, 0.6f, 0.0f);
    // Changes the float behind the packed colour's back. The read still gives 51, which is 0.2 *
    // 255, so it comes from the packed word. The 0.5 survives until a call with a number sets the
    // whole colour again and red returns to 0.2.
    road->lightColour.r = 0.5f;
    EXPECT_EQ(Eval(L, "TerrainLightColor()"), "51 102 153");
    EXPECT_FLOAT_EQ(road->lightColour.r, 0.5f);
    EXPECT_EQ(Eval(L, "TerrainLightColor(nil, 300)"), "51 255 153");
    EXPECT_FLOAT_EQ(road->lightColour.r, 0.2f);
    EXPECT_FLOAT_EQ(road->lightColour.g, 1.0f);
    // The mask drops the top byte, so only red 0x33, green 0xFF and blue 0x99 are compared.
    EXPECT_EQ(road->lightColour.packed & 0xFFFFFFu, 0x33FF99u);
}

TEST_F(ScriptLocationTest, LightingAndTimeOfDay) {
    Location* road = Load(kRoad);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(Eval(L, "ComputeLights(0)"), "none");
    // Any number turns shadows on, even 0, since what counts is that a number was passed and not
    // its value. The string '1' in the next call therefore turns them off.
    EXPECT_EQ(road->lightingShadows, 1);
    EXPECT_EQ(Eval(L, "ComputeLights('1')"), "none");  // only a number counts
    EXPECT_EQ(road->lightingShadows, 0);

    TimeEnvironmentTable* times = road->timeEnvironments;
    ASSERT_NE(times, nullptr);
    ASSERT_EQ(times->Count(), 2);
    times->SetCurrent(0, false, false, false);
    // Noon is current for these rows. Names match by exact case, and CanSafeSetTime says yes only
    // to a known name other than the current one.
    const EvalCase cases[] = {
        {"IsActiveTime()", "1"},
        {"IsActiveTime('Noon')", "1"},
        {"IsActiveTime('noon')", "none"},
        {"IsActiveTime('Night')", "none"},
        {"CanSafeSetTime('Night')", "1"},
        {"CanSafeSetTime('Noon')", "none"},  // already there
        {"CanSafeSetTime('Dusk')", "none"},
        {"CanSafeSetTime()", "bad argument #1 to \"CanSafeSetTime\""},
        {"SafeSetTime({})", "bad argument #1 to \"SafeSetTime\""},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;

    // With snapshots to blend, the fade takes 2 s unless told otherwise.
    for (int i = 0; i < 2; ++i) times->At(i)->SetSnapshotSize(4);
    EXPECT_EQ(Eval(L, "SafeSetTime('Night')"), "none");
    ASSERT_TRUE(times->IsBlending());
    // The rate is the share of the blend done per second: 1 / 2 s is 0.5, and the 4 s asked for
    // further down gives 0.25.
    EXPECT_FLOAT_EQ(times->blendRate, 0.5f);
    EXPECT_EQ(times->blendTo, times->At(1));
    EXPECT_EQ(Eval(L, "IsActiveTime()"), "none");  // no preset is active while blending
    times->EndBlend();
    // With the blend ended and Night made current, Noon is a real change again and can start a
    // second fade.
    times->SetCurrent(1, false, false, false);
    EXPECT_EQ(Eval(L, "SafeSetTime('Noon', 4)"), "none");
    EXPECT_FLOAT_EQ(times->blendRate, 0.25f);
    times->EndBlend();
}

TEST_F(ScriptLocationTest, ModelsAndDynamicObjectsJoinTheLocation) {
    Location* road = Load(kRoad);
    ASSERT_NE(road, nullptr);
    // Objects and markers are summed, so the test holds whichever of the two lists a model lands
    // in. Comparing with the starting count leaves out what the location already contained.
    const int32_t levelObjects = road->levelObjects->objects.count + road->levelObjects->markers.count;
    // The file was written as mark.temp, so this also covers an extension in capitals.
    EXPECT_EQ(Eval(L, "LoadModel('data\\\\levels\\\\t\\\\mark.TEMP')"), "none");
    EXPECT_EQ(road->levelObjects->objects.count + road->levelObjects->markers.count, levelObjects + 1);
    // A placed model becomes the location's selected object, recorded as an id that has to be
    // looked up.
    ASSERT_NE(road->levelObjects->FindById(road->selectedObject), nullptr);

    // A model that cannot be loaded leaves nothing behind.
    EXPECT_EQ(Eval(L, "LoadModel('data\\\\models\\\\missing.model')"), "none");
    EXPECT_EQ(Eval(L, "LoadModel('data\\\\models\\\\rock.txt')"), "none");
    EXPECT_EQ(road->levelObjects->objects.count + road->levelObjects->markers.count, levelObjects + 1);

    const size_t dynamicObjects = road->dynamicObjects->objects.size();
    EXPECT_EQ(Eval(L, "LoadDynObj('data\\\\objects\\\\barrel.todestroy')"), "none");
    EXPECT_EQ(Eval(L, "LoadDynObj('data\\\\actors\\\\wolf.actor')"), "none");
    EXPECT_EQ(Eval(L, "LoadDynObj('data\\\\actors\\\\nobody.actor')"), "none");
    // Two of the three calls add an object, since nobody.actor has no file. The failed call also
    // leaves the selection on the wolf, which the next line relies on.
    ASSERT_EQ(road->dynamicObjects->objects.size(), dynamicObjects + 2);
    DynamicObject* wolf = road->dynamicObjects->FindById(road->selectedObject);
    ASSERT_NE(wolf, nullptr);
    EXPECT_NE(AsActor(wolf), nullptr);
    EXPECT_EQ(wolf->GetLocation(), road);
}

TEST_F(ScriptLocationTest, ScriptFilesOutsideTheDataFoldersAreRefused) {
    Location* road = Load(kRoad);
    ASSERT_NE(road, nullptr);
    // An absolute path into the user's folder, where a readable file is then written, so the
    // refusal is about the place and not about a missing file.
    const std::string outside = (userDir / "mark.temp").string();
    data.Write("user\\mark.temp", "(obj DEV_POINT)\n");
    const int32_t levelObjects = road->levelObjects->objects.count + road->levelObjects->markers.count;
    const size_t dynamicObjects = road->dynamicObjects->objects.size();
    // Typed on the console, each is refused there as well as in the log, naming the function and the path.
    const std::string rule = " is refused: scripts read only from the data folders";
    // The first path gets its own reason, while parent steps, a drive letter and a leading slash
    // share the general one. Each path is escaped for C++ and again for Lua, so four backslashes
    // in a call are one in the message.
    const struct {
        std::string line, told;
    } calls[] = {
        {"LoadModel('" + outside + "')",
         "LoadModel: \"" + outside + "\" is refused: object files are read by their game path in the data folders"},
        {"LoadModel('..\\\\..\\\\etc\\\\passwd')", "LoadModel: \"..\\..\\etc\\passwd\"" + rule},
        {"LoadModel('c:\\\\x.temp')", "LoadModel: \"c:\\x.temp\"" + rule},
        {"LoadDynObj('/tmp/x.actor')", "LoadDynObj: \"/tmp/x.actor\"" + rule},
        {"AddLayers('../../layers.txt')", "AddLayers: \"../../layers.txt\"" + rule},
    };
    for (const auto& call : calls) ExpectToldOnConsoleAndInLog(call.line, call.told);
    EXPECT_EQ(road->levelObjects->objects.count + road->levelObjects->markers.count, levelObjects);
    EXPECT_EQ(road->dynamicObjects->objects.size(), dynamicObjects);

    // Inside the data folders the layer list reaches its reader.
    LogCapture::Text().clear();
    // A result of none does not tell whether the path was accepted, so the log line about opening
    // the file is what shows it passed the check.
    EXPECT_EQ(Eval(L, "AddLayers('data\\\\fx\\\\missing.txt')"), "none");
    EXPECT_NE(LogCapture::Text().find("cannot open the file"), std::string::npos);
}

TEST_F(ScriptLocationTest, WorldSwitchesAndTags) {
    // The switches keep their value between rows: after RenderObjects(0) the string '1' changes
    // nothing and still reads nil, and 5 reads back as 1.
    const EvalCase cases[] = {
        {"RenderObjects()", "1"},       {"RenderObjects(0)", "nil"},    {"RenderObjects('1')", "nil"},
        {"RenderObjects(5)", "1"},      {"RenderObjectsHUD(0)", "nil"}, {"RenderObjectsHUD()", "nil"},
        {"RenderObjectsHUD(1)", "1"},   {"UpdateObjects()", "1"},       {"UpdateObjects(0)", "nil"},
        {"UpdateObjects(1)", "1"},      {"AiWalking(0)", "none"},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
    EXPECT_EQ(AiController::wanderPermitted, 0);
    EXPECT_EQ(Eval(L, "AiWalking('1')"), "none");
    EXPECT_EQ(AiController::wanderPermitted, 0);
    EXPECT_EQ(Eval(L, "AiWalking(1)"), "none");
    EXPECT_EQ(AiController::wanderPermitted, 1);

    EXPECT_EQ(Eval(L, "SetActorType('warrior')"), "none");
    // The tag is made from the first four letters, so 'warrior' is stored as "warr".
    EXPECT_EQ(currentHeroTag, MakeTag("warr", 4));
    EXPECT_EQ(Eval(L, "SetActorType()"), "bad argument #1 to \"SetActorType\"");
}

TEST_F(ScriptLocationTest, CheckingRowsRaiseArgumentErrorsAndDoNothingElse) {
    ASSERT_NE(Load(kRoad), nullptr);
    // Valid arguments give none, and otherwise the error names the argument that failed.
    // Explosion(0, 1) complains about #3, so 0 passes as its first argument. GroundPoint is
    // looser: a number, or a table without z, gives the zero point, and a string raises the error.
    const EvalCase cases[] = {
        {"GroundPoint(7)", "(0,0,0)"},
        {"GroundPoint({x = 1, y = 2})", "(0,0,0)"},
        {"GroundPoint('a')", "bad argument #1 to \"GroundPoint\""},
        {"Resurrect()", "none"},
        {"GenerateItem(3)", "none"},
        {"GenerateItem('x')", "bad argument #1 to \"GenerateItem\""},
        {"TrnObjName()", "bad argument #1 to \"TrnObjName\""},
        {"AddItemsToShop(1, {})", "none"},
        {"AddItemsToShop(1, 2)", "bad argument #2 to \"AddItemsToShop\""},
        {"AddItemsToShop(nil, {})", "bad argument #1 to \"AddItemsToShop\""},
        {"RemoveItemsFromShop('2')", "none"},
        {"RemoveItemsFromShop({})", "bad argument #1 to \"RemoveItemsFromShop\""},
        {"Explosion({x = 1, y = 2, z = 3}, 1, 2)", "none"},
        {"Explosion(nil, 1, 2)", "bad argument #1 to \"Explosion\""},
        {"Explosion(0, 1)", "bad argument #3 to \"Explosion\""},
        {"RemoveModel()", "bad argument #1 to \"RemoveModel\""},
        {"GetObject3DAnimList(1)", "none"},
        {"GetObject3DAnimList()", "bad argument #1 to \"GetObject3DAnimList\""},
        {"GetObject3DFastAnimList('a')", "bad argument #1 to \"GetObject3DFastAnimList\""},
        {"_Teleport('a', 'b')", "none"},
        {"_Teleport('a')", "bad argument #2 to \"_Teleport\""},
        {"LoadRandomItemDefs(1)", "none"},
        {"LoadRandomItemDefs()", "bad argument #1 to \"LoadRandomItemDefs\""},
        {"LoadModel()", "bad argument #1 to \"LoadModel\""},
        {"LoadDynObj({})", "bad argument #1 to \"LoadDynObj\""},
        {"AddLayers()", "bad argument #1 to \"AddLayers\""},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
}

}  // namespace script_location
}  // namespace
