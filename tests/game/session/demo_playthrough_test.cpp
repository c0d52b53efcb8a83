// The demo played through headless: the program started over the repository's data/ on the Null
// render backend with a manual clock (the sound on the driver the environment names, the dummy one
// in the tests), fed keys through the window procedure as the window layer would, one fixed frame
// step at a time. A run leaves the title, chooses Velt on the quick hero choice, begins in the demo
// location, walks up the road, picks up the gold and the ring lying by it, opens the smith's shop
// through his talk, sells him the ring and buys his cheapest good, kills the nearest enemy, casts the
// fireball, takes the portal to the ridge and back, saves with F5, loads that save and writes it
// again, and ends with F8. Two runs, each in a process of its own with the heap filled differently,
// must draw the same calls and write the same save bytes; so must two runs in one process.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/shell/main_window.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "characters/actor/actor.h"
#include "game/demo_run.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/object_side.h"
#include "events/active_box.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "foundation/system/clock.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/keyboard.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "gui/places/gui_place.h"
#include "items/gui_shop.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/game_lists.h"
#include "platform/path_resolver.h"
#include "platform/platform_event.h"
#include "platform/render/null_backend.h"
#include "platform/settings_store.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_playthrough {

namespace fs = std::filesystem;

constexpr double kFrameStep = 1.0 / 30.0;

// The headless program's clock, backend and key codes are the person tests' (demo_run.h).
using demo_run::backend;
using demo_run::clockNow;
using demo_run::ScanCodeOf;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path FindFile(const fs::path& folder, const std::string& name) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error))
        if (it->path().filename() == name) return it->path();
    return {};
}

int FindFiles(const fs::path& folder, const std::string& extension) {
    int count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error))
        count += it->path().extension() == extension;
    return count;
}

// What one run leaves to compare with the next.
struct RunResult {
    uint64_t traceHash = 0;
    int frames = 0;
    std::string save;         // the quick save's bytes
    std::string savedAgain;   // that save loaded, then saved again
};

// One game from start-up to shutdown. The user's folder and the settings are a fresh folder at the
// same path for every run, so that nothing a run wrote reaches the next and paths stay equal.
class Playthrough {
public:
    explicit Playthrough(const fs::path& home) : home_(home) {
        std::error_code error;
        fs::remove_all(home_, error);
        fs::create_directories(home_ / "user");
        fs::create_directories(home_ / "config");
    }

    void Start() {
        savedStore_ = settingsStore();
        demo_run::StartHeadless(home_);
        started_ = true;
        Hash();
    }

    void Stop() {
        if (!started_) return;
        started_ = false;
        demo_run::StopHeadless();
        settingsStore() = savedStore_;
    }

    // One pass of the main loop after a fixed step of the clock; the calls it drew go into the hash.
    void Frame() {
        clockNow += kFrameStep;
        demo_run::StepSound();
        FrameTick();
        FrameRender(true);
        ++frames;
        Hash();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    // Frames until the condition holds, at most limit of them; whether it came to hold.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    // A key struck as the window layer reports it: down and up, read by the next frame.
    void Strike(const char* key, int framesAfter = 10) {
        PlatformEvent down;
        down.type = PlatformEventType::KeyDown;
        down.scanCode = ScanCodeOf(key);
        PlatformPostEvent(down);
        PlatformEvent up = down;
        up.type = PlatformEventType::KeyUp;
        PlatformPostEvent(up);
        Frames(framesAfter);
    }

    // A click at a window point as the window layer reports it: moved there, pressed, released.
    void Click(int x, int y, int framesAfter = 10) {
        PlatformEvent move;
        move.type = PlatformEventType::MouseMove;
        move.x = x;
        move.y = y;
        PlatformPostEvent(move);
        Frames(1);
        PlatformEvent down;
        down.type = PlatformEventType::MouseDown;
        down.x = x;
        down.y = y;
        down.value = 1;
        down.clicks = 1;
        PlatformPostEvent(down);
        Frames(1);
        PlatformEvent up = down;
        up.type = PlatformEventType::MouseUp;
        PlatformPostEvent(up);
        Frames(framesAfter);
    }

    fs::path UserFolder() const { return home_ / "user"; }

    uint64_t traceHash = 14695981039346656037ull;  // FNV-1a over every trace line
    int frames = 0;

private:
    void Hash() {
        if (!backend) return;
        for (const std::string& line : backend->trace) {
            for (unsigned char c : line) traceHash = (traceHash ^ c) * 1099511628211ull;
            traceHash = (traceHash ^ '\n') * 1099511628211ull;
        }
        backend->trace.clear();
    }

    fs::path home_;
    bool started_ = false;
    SettingsStore savedStore_{""};
};

Location* Here() { return gameSession.currentLocation; }
DynamicObject* TheHero() { return gameSession.GetHero(); }
Actor* HeroActor() { return AsActor(TheHero()); }

ActiveBox* Box(const char* name) {
    return Here() ? dynamic_cast<ActiveBox*>(Here()->levelObjects->FindByName(name, ActiveBox::kKindBit)) : nullptr;
}

std::string LocationName() { return Here() && Here()->baseName ? Here()->baseName : ""; }

// Whether the location is the named one; else an idle hero is sent to the box (again), as a click on it does.
bool UseUntilThere(Actor* hero, ActiveBox* box, const char* location) {
    if (LocationName() == location) return true;
    if (hero->actionState & Actor::kActionIdle) hero->UseActiveBox(box);
    return false;
}

float GroundDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The first object of that definition name ("gold", "ring", ...) in the current location.
DynamicObject* Named(const char* definition) {
    if (!Here() || !Here()->dynamicObjects) return nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionName == definition) return object;
    return nullptr;
}

// The state every step checks: the hero alive, still in the demo, with the gold it should have.
void ExpectStep(Actor* hero, int gold, const char* step) {
    EXPECT_FALSE(hero->IsDead()) << "the hero died " << step;
    EXPECT_EQ(LocationName(), "demo") << step;
    EXPECT_EQ(hero->gold, gold) << step;
}

// The living enemy nearest to the hero. The guardian at its side counts as hostile too to a hero
// without an AI of its own, so the enemies are picked by their side.
Actor* NearestEnemy(Actor* hero) {
    Actor* nearest = nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor || actor->IsDead() || !(actor->GetSide() & kSideEnemyGroup)) continue;
        if (!nearest || hero->DistanceTo(actor) < hero->DistanceTo(nearest)) nearest = actor;
    }
    return nearest;
}

// The definition names of the smith's stock, sorted: what a look through his shop's pages shows.
std::vector<std::string> SmithStock() {
    std::vector<std::string> names;
    Actor* smith = AsActor(Named("trader"));
    if (!smith || !smith->shop) return names;
    for (GUIPlace* place : smith->shop->places)
        for (GUIDynamic* cell : place->placedWidgets)
            if (cell->item) names.push_back(cell->item->definitionName);
    std::sort(names.begin(), names.end());
    return names;
}

// A click on open ground: the walk the mouse control orders, to the navigation cell at the point.
void OrderWalk(Actor* hero, const Vec3& point) {
    NavigationMap& map = *Here()->navigationMap;
    ASSERT_TRUE(map.NearestQuad(point, 5, nullptr, 0)) << "no walkable cell near the point";
    hero->WalkToPoint(map.lastPoint, nullptr, map.lastQuad, 60, 0);
}

class DemoPlaythroughTest : public testing::Test {
protected:
    void SetUp() override {
        repository_ = fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!fs::exists(repository_ / "data" / "levels" / "demo" / "demo.trn"))
            GTEST_SKIP() << "the demo location is made by the build's demo_location target";
        previousRoot_ = DataRoot();
        SetDataRoot(repository_.string());
        ClearPathCache();
    }
    void TearDown() override {
        if (!repository_.empty()) {
            SetDataRoot(previousRoot_);
            ClearPathCache();
        }
    }

    // The whole road once; each step's state is checked as it is reached.
    RunResult Play(const fs::path& home) {
        RunResult result;
        Playthrough run(home);
        // A fatal error or a quit leaves the game through an exception, as in the program.
        try {
            run.Start();
            Play(run, result);
        } catch (const Exception& e) {
            ADD_FAILURE() << "the game stopped after " << run.frames << " frames: \"" << e.text << "\" "
                          << exitMessage;
        }
        run.Stop();
        result.traceHash = run.traceHash;
        result.frames = run.frames;
        return result;
    }

    void Play(Playthrough& run, RunResult& result) {
        // The title gives way to the menu on Enter; H opens the quick hero choice, F1 takes the
        // first hero and Enter begins in the demo location.
        run.Frames(5);
        run.Strike("enter");
        run.Strike("h");
        run.Strike("f1");
        run.Strike("enter");
        ASSERT_TRUE(run.FramesUntil([] { return TheHero() && Here() && Here()->viewActive; }, 600))
            << "no hero in a location after the hero choice";
        EXPECT_EQ(LocationName(), "demo");
        EXPECT_FALSE(TheHero()->IsDead());

        // The steps past the menu are driven by the hero's own orders, the ones a click of the
        // mouse gives (here: cast, use a box): aiming the mouse at a spot on the screen would tie
        // the test to the camera and the screen layout.
        Actor* hero = HeroActor();
        ASSERT_NE(hero, nullptr);

        // A walk up the road towards the things lying by it.
        const Vec3 entry = hero->position;
        const Vec3 walkGoal = {entry.x - 10.0f, entry.y, entry.z + 30.0f};
        OrderWalk(hero, walkGoal);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(run.FramesUntil([&] { return GroundDistance(hero->position, walkGoal) < 10.0f; }, 150))
            << "the hero did not walk to the point";
        int purse = hero->gold;  // a new game's; the gold and the trade change it
        ExpectStep(hero, purse, "after the walk");

        // The gold by the road, picked up with a click on it: the hero walks over and puts it in the
        // purse.
        auto* gold = dynamic_cast<Item*>(Named("gold"));
        ASSERT_NE(gold, nullptr) << "no gold lies by the road";
        hero->PickUp(gold);
        EXPECT_TRUE(run.FramesUntil([&] { return hero->gold > purse; }, 300)) << "the gold did not reach the purse";
        purse = hero->gold;
        ExpectStep(hero, purse, "after picking up the gold");

        // The ring beyond it goes into the inventory.
        auto* ring = dynamic_cast<Item*>(Named("ring"));
        ASSERT_NE(ring, nullptr) << "no ring lies by the road";
        hero->PickUp(ring);
        EXPECT_TRUE(run.FramesUntil([&] { return ring->owner == hero; }, 300)) << "the ring is not in the inventory";
        ExpectStep(hero, purse, "after picking up the ring");

        // The smith: a click on him walks the hero over and opens his talk.
        auto* smith = AsActor(Named("trader"));
        ASSERT_NE(smith, nullptr) << "no smith by the road";
        // The hero has not been down to the shore, so the smith first gives the guard's greeting: a
        // click past his words.
        hero->Accost(smith);
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.FindVisibleWindow("dialog_view") || guiManager.FindVisibleWindow("actor_list"); }, 150))
            << "the smith did not open his talk";
        if (guiManager.FindVisibleWindow("dialog_view")) run.Click(600, 30);
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.FindVisibleWindow("actor_list") != nullptr; }, 60))
            << "no topics after the smith's words";

        // His topic list offers the trade; choosing it (the row's click) opens his shop beside the
        // hero's inventory.
        GUIWindow* talk = guiManager.FindVisibleWindow("actor_list");
        auto* topics = dynamic_cast<ActorTopicList*>(talk->FindWidget("list", 0));
        ASSERT_NE(topics, nullptr) << "the talk has no topic list";
        int tradeRow = -1;
        for (int32_t row = 0; row < topics->Count(); ++row)
            if (topics->ItemAt(row) && topics->ItemAt(row)->topic == 2) tradeRow = row;
        ASSERT_GE(tradeRow, 0) << "the smith offers no trade";
        topics->OnItemActivated(tradeRow);
        GUIShop* shop = smith->shop;
        ASSERT_NE(shop, nullptr);
        ASSERT_TRUE(run.FramesUntil([&] { return shop->visible && shop->customer == hero; }, 30)) << "the shop did not open";
        EXPECT_TRUE(hero->equipment && hero->equipment->visible) << "the hero's inventory did not open beside the shop";
        ExpectStep(hero, purse, "at the smith's shop");

        // The hero sells the ring first, taking it out of the inventory and dropping it on the shop,
        // which pays its sell price.
        ASSERT_NE(ring->guiObject, nullptr) << "the ring has no item cell";
        const int ringValue = ring->SellPrice();
        ASSERT_GT(ringValue, 0);
        hero->equipment->PickUp(ring->guiObject, false);
        EXPECT_TRUE(shop->DropItem(nullptr, ring->guiObject, nullptr)) << "the shop refused the ring";
        purse += ringValue;
        EXPECT_EQ(hero->gold, purse) << "the ring was not paid for";
        EXPECT_NE(ring->owner, hero) << "the sold ring is still the hero's";

        // The cheapest good is bought with a right click on it, the shop's quick buy.
        GUIDynamic* cheapest = nullptr;
        for (GUIPlace* place : shop->places)
            for (GUIDynamic* cell : place->placedWidgets)
                if (cell->item && cell->item != ring && (!cheapest || cell->item->Price() < cheapest->item->Price()))
                    cheapest = cell;
        ASSERT_NE(cheapest, nullptr) << "the smith has nothing for sale";
        Item* bought = cheapest->item;
        const int price = bought->Price();
        ASSERT_LE(price, purse) << "the hero cannot afford the cheapest " << bought->definitionName;
        shop->PickUp(cheapest, true);
        purse -= price;
        ExpectStep(hero, purse, "after buying");
        EXPECT_EQ(bought->owner, hero) << "the " << bought->definitionName << " is not the hero's";
        bool stillInShop = false;
        for (GUIPlace* place : shop->places)
            for (GUIDynamic* cell : place->placedWidgets) stillInShop |= cell->item == bought;
        EXPECT_FALSE(stillInShop) << "the shop still holds the " << bought->definitionName;

        // Closing the shop lets the customer go.
        guiManager.ShowWindow(shop, false, 0, true);
        run.Frames(10);
        EXPECT_EQ(shop->customer, nullptr);
        // The smith's stock after the sale: the ring is his now, the bought good gone.
        const std::vector<std::string> stockAfterSale = SmithStock();
        EXPECT_NE(std::find(stockAfterSale.begin(), stockAfterSale.end(), "ring"), stockAfterSale.end());

        // The nearest enemy is fought until it dies, with a click on it whenever the hero stands
        // idle: the mouse held down would go on swinging by itself. The goblin walks its round while
        // it is fought, and once the opening scene is over the brawler and the archer come for the
        // hero too: the first-level hero, with the guardian beside it, fells the goblin and lives.
        Actor* enemy = NearestEnemy(hero);
        ASSERT_NE(enemy, nullptr) << "no enemy in the demo location";
        const bool killed = run.FramesUntil(
            [&] {
                if (enemy->IsDead() || hero->IsDead()) return true;
                if (hero->actionState & Actor::kActionIdle) hero->Attack(enemy, false, false);
                return false;
            },
            900);
        EXPECT_TRUE(killed && enemy->IsDead()) << "the " << enemy->definitionName << " outlived the fight";
        ExpectStep(hero, purse, "after the fight");

        // Velt's fireball, cast at a point up the road, costs mana.
        ASSERT_GT(hero->spellBook.count, 0) << "Velt knows no spell";
        const float manaBefore = hero->mana;
        const Vec3 aim = {hero->position.x, hero->position.y, hero->position.z + 120.0f};
        EXPECT_TRUE(hero->CastSpell(hero->spellBook[0], nullptr, &aim, nullptr, nullptr));
        EXPECT_TRUE(run.FramesUntil([&] { return hero->mana < manaBefore; }, 90)) << "the spell cost no mana";

        // The portal leads to the ridge, and the ridge's entry back.
        ActiveBox* portal = Box("portal");
        ASSERT_NE(portal, nullptr);
        // The shaman's thunder can stop the hero on its way; like a player, the test sends it on again.
        ASSERT_TRUE(run.FramesUntil([&] { return UseUntilThere(hero, portal, "ridge"); }, 900))
            << "the portal did not lead to the ridge";
        hero = HeroActor();
        ASSERT_NE(hero, nullptr);
        run.Frames(60);  // the hero fades in
        ActiveBox* back = Box("ridge_entry");
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(run.FramesUntil([&] { return UseUntilThere(hero, back, "demo"); }, 900))
            << "the ridge's entry did not lead back";
        hero = HeroActor();
        ASSERT_NE(hero, nullptr);
        run.Frames(60);
        ExpectStep(hero, purse, "after the portal and back");
        EXPECT_EQ(bought->owner, hero) << "the " << bought->definitionName << " was lost on the way";

        // F5 saves quickly into the player's folder. The smith stocked his shop anew when the hero
        // came back; the save keeps that stock.
        const std::vector<std::string> stockAtSave = SmithStock();
        ASSERT_FALSE(stockAtSave.empty()) << "the smith's shop is empty after the hero's return";
        run.Strike("f5");
        const fs::path save = FindFile(run.UserFolder(), "quick_save.sav");
        ASSERT_FALSE(save.empty()) << "F5 wrote no quick save";
        result.save = ReadBytes(save);
        EXPECT_FALSE(result.save.empty());

        // The save loaded and written again at once, with no frame between that could move anything
        // on, comes back byte for byte.
        ASSERT_TRUE(gameSession.LoadLastGame());
        EXPECT_EQ(SmithStock(), stockAtSave) << "the loaded smith's shop is not as it was saved";
        ASSERT_TRUE(gameSession.WriteSave(gameSession.UserFolder(true) + "again.sav", "quick_save", true));
        const fs::path again = FindFile(run.UserFolder(), "again.sav");
        ASSERT_FALSE(again.empty());
        result.savedAgain = ReadBytes(again);
        fs::remove(again);
        run.Frames(10);

        // F8 saves into the next free slot and ends the game: the player is let go and the menu
        // comes back.
        run.Strike("f8");
        EXPECT_TRUE(run.FramesUntil([] { return guiManager.activeMenu && gameSession.userName.empty(); }, 120))
            << "F8 did not end the game";
        EXPECT_EQ(FindFiles(run.UserFolder(), ".sav"), 3) << "the ridge's autosave, the quick save and the one F8 wrote";
    }

    // Runs in a process of their own, started afresh from this test program as the program starts
    // once a process: the game's globals start from the same state each time, and the heap starts
    // filled with the byte fill (under AddressSanitizer through its fill of new blocks, otherwise
    // through the C library's), so that a saved or drawn field left uninitialised shows as a
    // difference between two runs with different bytes. The child plays `runs` games one after the
    // other, checks their steps (its failures are printed as they happen) and hands back what each
    // drew and wrote.
    std::vector<RunResult> PlayInOwnProcess(int number, int fill, int runs = 1) {
        const fs::path out = home_.path / ("result" + std::to_string(number));
        fs::create_directories(out);
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const size_t equals = text.find('=');
            if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        variables.erase("GTEST_OUTPUT");  // the child writes no report over this program's
        // The child runs the one case it is named, whichever shard of the cases this program runs.
        for (const char* shard : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"}) variables.erase(shard);
        const std::string byte = std::to_string(fill);
        std::string& asan = variables["ASAN_OPTIONS"];
        asan += (asan.empty() ? "" : ":") + std::string("malloc_fill_byte=") + byte + ":max_malloc_fill_size=1048576";
        variables["GLIBC_TUNABLES"] = "glibc.malloc.perturb=" + byte + ":glibc.malloc.tcache_count=0";
        variables[kChildOutput] = out.string();
        variables[kChildHome] = (home_.path / "run").string();
        variables[kChildRuns] = std::to_string(runs);
        std::vector<std::string> texts;
        for (const auto& [name, value] : variables) texts.push_back(name + "=" + value);
        std::vector<char*> environment;
        for (std::string& text : texts) environment.push_back(text.data());
        environment.push_back(nullptr);
        std::string program = "/proc/self/exe", filter = "--gtest_filter=DemoPlaythroughTest.PlaysWhenAnotherTestStartsIt";
        char* arguments[] = {program.data(), filter.data(), nullptr};
        std::fflush(stdout);
        std::fflush(stderr);
        pid_t child = 0;
        std::vector<RunResult> results(static_cast<size_t>(runs));
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment.data()) != 0) {
            ADD_FAILURE() << "cannot start run " << number;
            return results;
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << number << " failed (status " << status << ")";
        for (int run = 0; run < runs; ++run) {
            const fs::path folder = out / std::to_string(run);
            RunResult& result = results[static_cast<size_t>(run)];
            std::ifstream(folder / "trace") >> result.traceHash >> result.frames;
            result.save = ReadBytes(folder / "save");
            result.savedAgain = ReadBytes(folder / "again");
        }
        return results;
    }

public:
    static constexpr const char* kChildOutput = "VELTOR_PLAYTHROUGH_OUTPUT";
    static constexpr const char* kChildHome = "VELTOR_PLAYTHROUGH_HOME";
    static constexpr const char* kChildRuns = "VELTOR_PLAYTHROUGH_RUNS";

protected:
    TempFolder home_{"veltor_demo_playthrough"};
    fs::path repository_;
    std::string previousRoot_;
};

// The body of the runs the tests below start; nothing when the test program runs on its own.
TEST_F(DemoPlaythroughTest, PlaysWhenAnotherTestStartsIt) {
    const char* output = getenv(kChildOutput);
    const char* home = getenv(kChildHome);
    const char* runs = getenv(kChildRuns);
    if (!output || !home || !runs) GTEST_SKIP() << "started by the tests below";
    for (int run = 0; run < std::atoi(runs); ++run) {
        const RunResult result = Play(home);
        const fs::path folder = fs::path(output) / std::to_string(run);
        fs::create_directories(folder);
        std::ofstream(folder / "trace") << result.traceHash << ' ' << result.frames;
        std::ofstream(folder / "save", std::ios::binary) << result.save;
        std::ofstream(folder / "again", std::ios::binary) << result.savedAgain;
    }
}

TEST_F(DemoPlaythroughTest, TwoRunsDrawTheSameCallsAndWriteTheSameSave) {
    const RunResult first = PlayInOwnProcess(1, 90).front();
    ASSERT_FALSE(HasFailure());
    const RunResult second = PlayInOwnProcess(2, 165).front();
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(first.frames, 0);
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.traceHash, second.traceHash);
    ASSERT_FALSE(first.save.empty());
    EXPECT_TRUE(first.save == second.save) << "the saves differ";
    std::printf("trace hash %016llx over %d frames\n", static_cast<unsigned long long>(first.traceHash), first.frames);
}

TEST_F(DemoPlaythroughTest, TheSaveLoadedAndSavedAgainIsTheSameByteForByte) {
    const RunResult run = PlayInOwnProcess(1, 90).front();
    ASSERT_FALSE(HasFailure());
    ASSERT_FALSE(run.save.empty());
    EXPECT_TRUE(run.save == run.savedAgain) << "the save loaded and saved again differs";
}

// A second game in the same process, after the first one's load and end, plays as the first did.
TEST_F(DemoPlaythroughTest, ASecondRunInTheSameProcessPlaysAsTheFirst) {
    const std::vector<RunResult> runs = PlayInOwnProcess(1, 90, 2);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(runs[0].frames, 0);
    EXPECT_EQ(runs[0].frames, runs[1].frames);
    EXPECT_EQ(runs[0].traceHash, runs[1].traceHash);
    ASSERT_FALSE(runs[0].save.empty());
    EXPECT_TRUE(runs[0].save == runs[1].save) << "the saves differ";
}

}  // namespace demo_playthrough
}  // namespace
