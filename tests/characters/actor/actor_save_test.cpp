// An actor's saved state: which chunks are written when, what single chunks restore, the objects
// linked by id after loading, and a rich hero that saves the same bytes after a reload but for the
// wait of the helper it keeps off the map, which loads idle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/companions/hologram.h"
#include "characters/ai/ai_controller.h"
#include "characters/destructible_fixture.h"
#include "characters/companions/hero.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "magic/spells/hit_effects.h"
#include "magic/spells/hit_handler_table.h"
#include "support/chunk_tree.h"
#include "support/log_capture.h"
#include "support/save_source.h"

namespace {

using destructible_test::Tags;
using Strings = std::vector<std::string>;

bool Has(const Strings& tags, const char* tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

class ActorSaveTest : public destructible_test::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        BuildHitHandlerTables();
        folder.Write("data/actors/imp.actor", "(name imp)\n");
    }
    void TearDown() override {
        DestroyHitHandlerTables();
        Fixture::TearDown();
    }
    // Loads the saved list into the actor, the reader past "file" as the manager leaves it.
    static void LoadInto(Actor& actor, Chunk* list) {
        ChunkReader reader(list);
        reader.Next();
        actor.LoadState(reader);
    }
    // The "help" list of the saved actor that holds a helper kept off the map; null when none does.
    static const Chunk* KeptHelperList(const Chunk* saved) {
        for (uint32_t i = 0; i < saved->Count(); ++i) {
            Chunk* list = saved->Child(i);
            if (std::strcmp(list->NameString(), "help") != 0 || list->Count() == 0) continue;
            const char* placed = ChunkChars(list->Child(0), 1);
            if (placed && *placed == 0) return list;
        }
        return nullptr;
    }
    // An actor in the location, owned by it.
    template <class T = Actor>
    T* Place(const char* path = "data\\actors\\imp.actor") {
        auto* actor = new T;
        actor->SetDefinitionPath(path);
        location.dynamicObjects->Add(actor, true);
        return actor;
    }
};

TEST_F(ActorSaveTest, OnlyLevelExperienceAndIdleTimeAreWrittenForAPlainActor) {
    Actor plain;
    plain.SetDefinitionPath("data\\actors\\imp.actor");
    const Strings tags = Tags(destructible_test::Save(plain).get());
    for (const char* tag : {"lev", "exp", "idlT"}) EXPECT_TRUE(Has(tags, tag)) << tag;
    for (const char* tag : {"char", "rot", "run", "wpn", "goTg", "aTyp", "gold", "help", "demo", "holo", "mscb", "pois"})
        EXPECT_FALSE(Has(tags, tag)) << tag;
    // Order: lev and exp come right after the destructible object's chunks.
    const auto lev = std::find(tags.begin(), tags.end(), "lev");
    ASSERT_NE(lev + 1, tags.end());
    EXPECT_EQ(*(lev + 1), "exp");
}

// Each case changes one thing on a fresh actor, saves it, loads the list into another and checks it.
TEST_F(ActorSaveTest, SingleChunksComeBack) {
    struct Case {
        const char* name;
        const char* tag;  // must be written
        std::function<void(Actor&)> set;
        std::function<void(const Actor&)> check;
    };
    const Case cases[] = {
        {"side bits keep the low kind bits", "char", [](Actor& a) { a.SetSide(0x30000u); },
         [](const Actor& a) {
             EXPECT_EQ(a.kindMask & 0xFFFF0000u, 0x30000u);
             EXPECT_NE(a.kindMask & 0xFFFFu, 0u);
         }},
        {"a turn under way", "rot", [](Actor& a) { a.wantedYaw = 45.0f; },
         [](const Actor& a) { EXPECT_EQ(a.wantedYaw, 45.0f); }},
        {"one-value belief sets the maximum", "beli",
         [](Actor& a) { a.belief = a.maxBelief = 40.0f; },
         [](const Actor& a) {
             EXPECT_EQ(a.belief, 40.0f);
             EXPECT_EQ(a.maxBelief, 40.0f);
         }},
        {"two-value stamina", "stam",
         [](Actor& a) {
             a.stamina = 30.0f;
             a.maxStamina = 90.0f;
         },
         [](const Actor& a) {
             EXPECT_EQ(a.stamina, 30.0f);
             EXPECT_EQ(a.maxStamina, 90.0f);
         }},
        {"base attributes field by field", "ptsb",
         [](Actor& a) {
             const int16_t values[4] = {12, -3, 300, 14};
             std::memcpy(a.baseAttributes, values, sizeof values);
         },
         [](const Actor& a) {
             EXPECT_EQ(a.baseAttributes[0], 12);
             EXPECT_EQ(a.baseAttributes[1], -3);
             EXPECT_EQ(a.baseAttributes[2], 300);
             EXPECT_EQ(a.baseAttributes[3], 14);
         }},
        {"low-life fraction bit for bit", "hpLi",
         [](Actor& a) {
             a.lowLifeFraction = 0.1f;
             a.lowLifeEvent = 9;
         },
         [](const Actor& a) {
             EXPECT_EQ(a.lowLifeFraction, 0.1f);
             EXPECT_EQ(a.lowLifeEvent, 9);
         }},
        {"the shield's spell id passes through a float unchanged", "ms",
         [](Actor& a) {
             a.manaShieldRatio = 0.5f;
             a.manaShieldSpellId = 0x7F800001;  // a signalling NaN as a float
         },
         [](const Actor& a) {
             EXPECT_EQ(a.manaShieldRatio, 0.5f);
             EXPECT_EQ(a.manaShieldSpellId, 0x7F800001);
         }},
        {"the shield callback by its name", "mscb",
         [](Actor& a) { a.SetShieldHitCallback(&ManaShieldHit, nullptr, nullptr); },
         [](const Actor& a) { EXPECT_EQ(a.shieldHitCallback.function, &ManaShieldHit); }},
        {"the order record field by field", "goTg",
         [](Actor& a) {
             a.actionState = Actor::kActionWaiting;
             a.order.point = {1.0f, -2.0f, 3.5f};
             a.order.targetId = 77;
             a.order.kind = Actor::kOrderFly;
             a.order.distance = 12.5f;
             a.order.elapsed = 0.75f;
             a.order.parameter = 8;
             a.order.noDamage = 1;
             a.order.last = 1234;
         },
         [](const Actor& a) {
             EXPECT_EQ(a.order.point.z, 3.5f);
             EXPECT_EQ(a.order.targetId, 77);
             EXPECT_EQ(a.order.kind, Actor::kOrderFly);
             EXPECT_EQ(a.order.distance, 12.5f);
             EXPECT_EQ(a.order.elapsed, 0.75f);
             EXPECT_EQ(a.order.parameter, 8);
             EXPECT_EQ(a.order.noDamage, 1);
             EXPECT_EQ(a.order.last, 1234);
         }},
        {"an attack a script drives keeps its kind", "aTyp",
         [](Actor& a) {
             a.actionState = Actor::kActionAttacking | Actor::kActionScripted;
             a.attackFlags = Actor::kAttackWhirl | Actor::kAttackExtraHit;
         },
         [](const Actor& a) { EXPECT_EQ(a.attackFlags, Actor::kAttackWhirl | Actor::kAttackExtraHit); }},
        {"poison and the status countdown", "pois",
         [](Actor& a) {
             a.SetPoison(2.0f, 5.0f, nullptr);
             a.statusActive = 1;
             a.statusTime = 3.0f;
         },
         [](const Actor& a) {
             ASSERT_TRUE(a.Poisoned());
             EXPECT_EQ(a.poison->timeLeft, 5.0f);
             EXPECT_EQ(a.statusTime, 3.0f);
         }},
        {"flags stored as 0 or 1", "!",
         [](Actor& a) {
             a.questGiver = 5;
             a.movementLocked = 3;
         },
         [](const Actor& a) {
             EXPECT_EQ(a.questGiver, 1);
             EXPECT_EQ(a.movementLocked, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor source;
        source.SetDefinitionPath("data\\actors\\imp.actor");
        c.set(source);
        ChunkTree saved = destructible_test::Save(source);
        EXPECT_TRUE(Has(Tags(saved.get()), c.tag));
        Actor loaded;
        LoadInto(loaded, saved.get());
        c.check(loaded);
    }
}

TEST_F(ActorSaveTest, ShortOrUnknownChunksLeaveTheFieldsAlone) {
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    writer.AddString("file", "data\\actors\\imp.actor");
    writer.AddShorts(2, "ptsb", 20, 21);     // two of four
    writer.AddRaw(8, "goTg", "12345678");    // too short for an order
    writer.AddChars(4, "mscb", 1, 2, 3, 4);  // not a list
    writer.AddFloat("beli", 7.0f);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    Actor loaded;
    loaded.order.kind = 3;
    LoadInto(loaded, saved.get());
    EXPECT_EQ(loaded.baseAttributes[0], 20);
    EXPECT_EQ(loaded.baseAttributes[1], 21);
    EXPECT_EQ(loaded.baseAttributes[2], 10);
    EXPECT_EQ(loaded.baseAttributes[3], 10);
    EXPECT_EQ(loaded.order.kind, 3);
    EXPECT_EQ(loaded.shieldHitCallback.function, nullptr);
    EXPECT_EQ(loaded.maxBelief, 7.0f);
}

TEST_F(ActorSaveTest, AHandSlotValueWieldsTheItemOfThatSlot) {
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    writer.AddString("file", "data\\actors\\imp.actor");
    writer.BeginList("iAtt", 0);
    writer.AddString("file", "data\\items\\sword.item");
    writer.AddShorts(2, "wher", 1, Actor::kCodeRight);  // the right hand of set 0
    writer.EndList(false);
    writer.AddInt("wpn", static_cast<int32_t>(0xFFFFFF01u));
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    Actor loaded;
    LoadInto(loaded, saved.get());
    ASSERT_EQ(loaded.equippedItems.count, 1);
    EXPECT_EQ(loaded.handSets[0][1], loaded.equippedItems[0]);
    EXPECT_EQ(loaded.wieldedWeapon, loaded.equippedItems[0]);
    EXPECT_EQ(loaded.equippedItems[0]->owner, &loaded);
}

TEST_F(ActorSaveTest, SummonedCreaturesOwnedObjectsAndAPlacedHelperAreLinkedAgainById) {
    Actor* master = Place();
    Actor* demons[2] = {Place(), Place()};
    DynamicObject* holograms[2] = {Place<Hologram>(), Place<Hologram>()};
    Actor* helper = Place();
    for (Actor* demon : demons) master->summoned.emplace_back(demon);
    for (DynamicObject* hologram : holograms) master->ownedObjects.emplace_back(hologram);
    master->helpers[1] = helper;
    helper->master = master;
    ChunkTree saved = destructible_test::Save(*master);
    {
        // One id that names nothing: it is skipped.
        TestChunkWriter extra;
        extra.Attach(saved.release());
        const int32_t ids[] = {demons[0]->id, 999999, demons[1]->id};
        extra.AddIntArray(3, "demo", ids);
        saved = extra.Take();
    }
    master->summoned.clear();
    master->ownedObjects.clear();
    master->helpers[1] = nullptr;
    for (Actor* demon : demons) demon->master = nullptr;
    helper->master = nullptr;

    Actor* loaded = Place();
    LoadInto(*loaded, saved.get());
    EXPECT_TRUE(loaded->summoned.empty()) << "nothing is linked before every object exists";
    loaded->AfterLoad();
    ASSERT_EQ(loaded->summoned.size(), 2u);
    EXPECT_EQ(loaded->summoned[0], demons[0]);
    EXPECT_EQ(loaded->summoned[1], demons[1]);
    EXPECT_EQ(demons[1]->master, loaded);
    ASSERT_EQ(loaded->ownedObjects.size(), 2u);
    EXPECT_EQ(loaded->ownedObjects[1], holograms[1]);
    EXPECT_EQ(loaded->helpers[1], helper);
    EXPECT_EQ(helper->master, loaded);
    EXPECT_EQ(loaded->helpers[0], nullptr);
    loaded->helpers[1] = nullptr;  // the location deletes both in its own order
}

TEST_F(ActorSaveTest, ARichHeroSavesTheSameBytesAfterAReloadButForItsKeptHelpersWait) {
    auto* hero = Place<Hero>("data\\heroes\\a.hero");
    hero->freePoints = 3;
    hero->wantedYaw = 20.0f;
    hero->runWish = 1;
    hero->animationNames[4] = "idle_tired";
    for (const char* path : {"data\\items\\ring.item", "data\\items\\sword.item"}) {
        auto* item = dynamic_cast<Item*>(DynamicObjectManager::CreateByName(path, DynamicObject::kKindItem, nullptr));
        ASSERT_NE(item, nullptr) << path;
        hero->StashItem(item);
    }
    hero->gold = 250;
    // Maxima as loading computes them again; the current values below them.
    hero->statsChanged = 1;
    hero->RecomputeStats();
    hero->RecomputeLevelStats();
    hero->mana = 12.0f;
    hero->belief = hero->maxBelief;
    hero->stamina = hero->maxStamina / 2.0f;
    hero->manaShieldRatio = 0.25f;
    hero->manaShieldSpellId = 41;
    hero->SetShieldHitCallback(&ManaShieldHit, nullptr, nullptr);
    hero->baseAttributes[0] = 15;
    hero->questGiver = 1;
    Actor* placedHelper = Place();
    hero->helpers[0] = placedHelper;
    placedHelper->master = hero;
    auto* keptHelper = new Actor;  // off the map: saved inside the hero's list
    keptHelper->SetDefinitionPath("data\\actors\\imp.actor");
    keptHelper->level = 6;
    // Sent off the map while it waited between blows: its wait is saved, as every actor's, but its
    // state is not, so loaded it stands idle.
    keptHelper->SetActionState(Actor::kActionWaiting);
    keptHelper->orderTimer = 0.75f;
    hero->helpers[1] = keptHelper;
    keptHelper->master = hero;
    Actor* demon = Place();
    hero->summoned.emplace_back(demon);
    demon->master = hero;
    ChunkTree first = destructible_test::Save(*hero);
    const Strings tags = Tags(first.get());
    for (const char* tag : {"lev", "fpts", "rot", "run", "idan", "iInv", "gold", "mana", "beli", "stam", "help", "demo",
                            "ms", "mscb", "ptsb", "!"})
        EXPECT_TRUE(Has(tags, tag)) << tag;
    const Chunk* keptFirst = KeptHelperList(first.get());
    ASSERT_NE(keptFirst, nullptr);
    Strings keptTags = Tags(keptFirst);
    ASSERT_TRUE(Has(keptTags, "wait"));

    hero->helpers[0] = hero->helpers[1] = nullptr;
    placedHelper->master = nullptr;  // as a load makes it: the slot that names it gives it its master
    delete keptHelper;
    hero->summoned.clear();
    auto* loaded = Place<Hero>("data\\heroes\\a.hero");
    LoadInto(*loaded, first.get());
    loaded->AfterLoad();
    EXPECT_EQ(loaded->carriedItems.count + loaded->equippedItems.count, 2);
    EXPECT_EQ(loaded->helpers[0], placedHelper);
    ASSERT_NE(loaded->helpers[1], nullptr);
    EXPECT_EQ(loaded->helpers[1]->level, 6);
    EXPECT_EQ(loaded->helpers[1]->master, loaded);
    EXPECT_EQ(loaded->helpers[1]->actionState, Actor::kActionIdle);
    ChunkTree second = destructible_test::Save(*loaded);
    EXPECT_EQ(Tags(second.get()), tags);
    // The same bytes but for the wait the idle helper no longer stands in.
    const Chunk* keptSecond = KeptHelperList(second.get());
    ASSERT_NE(keptSecond, nullptr);
    keptTags.erase(std::find(keptTags.begin(), keptTags.end(), "wait"));
    EXPECT_EQ(Tags(keptSecond), keptTags);
    for (uint32_t i = 0; i < first->Count() && i < second->Count(); ++i) {
        if (first->Child(i) != keptFirst) {
            EXPECT_EQ(ChunkBytes(second->Child(i)), ChunkBytes(first->Child(i))) << tags[i];
        }
    }
    loaded->helpers[0] = nullptr;  // the location deletes both in its own order
    delete loaded->helpers[1];     // a kept helper belongs to its master
    loaded->helpers[1] = nullptr;
}

// A helper's id from a damaged save: one that names no other actor of the location (past any id,
// below every id, none, or the actor's own) leaves the slot empty; a helper kept off the map has no
// id, and one it carries is refused so that the location can take the helper in later. Each gives a
// warning naming the save and the chunk.
TEST_F(ActorSaveTest, AHelpersIdThatCannotBeItsIsRefusedWithAWarning) {
    ScopedSaveSource saveName("saves\\t.sav");
    Actor* helper = Place();
    for (const int32_t id : {INT32_MIN, INT32_MAX, 0, -1}) {
        SCOPED_TRACE(id);
        Actor* master = Place();
        master->helpers[1] = helper;
        helper->master = master;
        auto* kept = new Actor;
        kept->SetDefinitionPath("data\\actors\\imp.actor");
        master->helpers[0] = kept;
        kept->master = master;
        ChunkTree saved = destructible_test::Save(*master);
        master->helpers[0] = master->helpers[1] = nullptr;
        delete kept;
        Actor* loaded = Place();
        // -1 stands for the loaded actor's own id.
        const int32_t written = id == -1 ? loaded->id : id;
        for (uint32_t i = 0; i < saved->Count(); ++i) {
            Chunk* list = saved->Child(i);
            if (list->tag != MakeTag("help")) continue;
            Chunk* slot = list->FindChildByTag("help", Chunk::kMaxCount);
            Chunk* idChunk = list->FindChildByTag("id", Chunk::kMaxCount);
            ASSERT_TRUE(slot && idChunk && ChunkInts(idChunk, 0));
            *ChunkInts(idChunk, 0) = written;
        }

        LogCapture log;
        LoadInto(*loaded, saved.get());
        loaded->AfterLoad();
        EXPECT_EQ(loaded->helpers[1], nullptr);
        ASSERT_NE(loaded->helpers[0], nullptr) << "the kept helper is read";
        EXPECT_EQ(loaded->helpers[0]->id, 0);
        const std::string text = log.Text();
        EXPECT_NE(text.find("warning: saves\\t.sav: chunk \"help/id\": id " + std::to_string(written) +
                            " names no other actor of the location"),
                  std::string::npos)
            << text;
        if (written != 0) {
            EXPECT_NE(text.find("warning: saves\\t.sav: chunk \"help/id\": a helper kept off the map has no id; " +
                                std::to_string(written) + " is refused"),
                      std::string::npos)
                << text;
        }
        delete loaded->helpers[0];  // a kept helper belongs to its master
        loaded->helpers[0] = nullptr;
    }
}

// Damaged numbers in an actor's chunks, as a broken save holds them, each appended after the actor's
// own (the later chunk is the one read): one that is no number keeps what the actor had, one outside
// its field is held there (levels and counts, experience, gold, angles, life, mana, stamina, belief,
// times, the mana shield's cost, poison, the walk's speeds); each gives a warning naming the save
// and the chunk.
TEST_F(ActorSaveTest, DamagedActorNumbersAreRefusedOrHeldWithAWarning) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN(), kMax = std::numeric_limits<float>::max();
    struct Case {
        const char* chunk;  // as the warning names it
        std::function<void(TestChunkWriter&)> add;
        std::function<double(const Actor&)> field;
        double expected;
    };
    const Case cases[] = {
        {"obj/lev", [](TestChunkWriter& w) { w.AddInt("lev", INT32_MAX); }, [](const Actor& a) { return a.level; },
         kHighestSavedLevel},
        {"obj/lev", [](TestChunkWriter& w) { w.AddInt("lev", INT32_MIN); }, [](const Actor& a) { return a.level; }, 0},
        {"obj/exp", [](TestChunkWriter& w) { w.AddInts(2, "exp", INT32_MAX, 7); },
         [](const Actor& a) { return a.experience; }, kLargestSavedCount},
        {"obj/exp", [](TestChunkWriter& w) { w.AddInts(2, "exp", 7, INT32_MIN); }, [](const Actor& a) { return a.points; },
         0},
        {"obj/fpts", [](TestChunkWriter& w) { w.AddInt("fpts", INT32_MAX); },
         [](const Actor& a) { return a.freePoints; }, kLargestSavedCount},
        {"obj/gold", [](TestChunkWriter& w) { w.AddInt("gold", INT32_MIN); }, [](const Actor& a) { return a.gold; }, 0},
        {"obj/rot", [](TestChunkWriter& w) { w.AddFloats(2, "rot", -kMax, 1.0f); },
         [](const Actor& a) { return a.wantedYaw; }, -kWidestSavedAngle},
        {"obj/rot", [](TestChunkWriter& w) { w.AddFloats(2, "rot", 0.5f, kMax); },
         [](const Actor& a) { return a.turnSpeed; }, kWidestSavedAngle},
        {"obj/idlT", [](TestChunkWriter& w) { w.AddFloat("idlT", kNan); }, [](const Actor& a) { return a.idleTime; }, 0},
        {"obj/wait", [](TestChunkWriter& w) { w.AddFloat("wait", kMax); }, [](const Actor& a) { return a.orderTimer; },
         kLongestSavedTime},
        {"obj/hp", [](TestChunkWriter& w) { w.AddFloats(2, "hp", kNan, 80.0f); },
         [](const Actor& a) { return a.hitPoints; }, 100},
        {"obj/hp", [](TestChunkWriter& w) { w.AddFloats(2, "hp", 50.0f, -kMax); },
         [](const Actor& a) { return a.maxHitPoints; }, 0},
        {"obj/hpMB", [](TestChunkWriter& w) { w.AddFloat("hpMB", kMax); },
         [](const Actor& a) { return a.baseMaxHitPoints; }, kLargestSavedStat},
        {"obj/mana", [](TestChunkWriter& w) { w.AddFloats(3, "mana", -kMax, 10.0f, 10.0f); },
         [](const Actor& a) { return a.mana; }, -kLargestSavedStat},
        {"obj/mana", [](TestChunkWriter& w) { w.AddFloats(3, "mana", 5.0f, 10.0f, -1.0f); },
         [](const Actor& a) { return a.baseMaxMana; }, 0},
        {"obj/beli", [](TestChunkWriter& w) { w.AddFloats(2, "beli", kMax, 10.0f); },
         [](const Actor& a) { return a.belief; }, kLargestSavedStat},
        {"obj/stam", [](TestChunkWriter& w) { w.AddFloats(2, "stam", 5.0f, kMax); },
         [](const Actor& a) { return a.maxStamina; }, kLargestSavedStat},
        {"obj/exAr", [](TestChunkWriter& w) { w.AddFloat("exAr", -kMax); },
         [](const Actor& a) { return a.extraArmourTime; }, -kLongestSavedTime},
        {"obj/ms", [](TestChunkWriter& w) { w.AddFloats(2, "ms", -2.0f, 0.0f); },
         [](const Actor& a) { return a.manaShieldRatio; }, 0},
        {"obj/df", [](TestChunkWriter& w) { w.AddFloat("df", kNan); }, [](const Actor& a) { return a.statusTime; }, 0},
        {"obj/pois", [](TestChunkWriter& w) { w.AddFloats(2, "pois", kMax, 3.0f); },
         [](const Actor& a) { return a.poison ? a.poison->damagePerSecond : -1.0f; }, kLargestSavedStat},
        {"obj/pois", [](TestChunkWriter& w) { w.AddFloats(2, "pois", 2.0f, kNan); },
         [](const Actor& a) { return a.poison ? a.poison->timeLeft : -1.0f; }, 0},
        {"walk/spee",
         [](TestChunkWriter& w) {
             w.BeginList("walk", 0);
             w.AddFloats(2, "spee", kMax, kMax);
             w.EndList(false);
         },
         [](const Actor& a) { return a.moveSpeed + a.speedFactor; }, kFarthestSavedCoordinate + kFastestSavedSpeed},
        {"walk/time",
         [](TestChunkWriter& w) {
             w.BeginList("walk", 0);
             w.AddFloat("time", kNan);
             w.EndList(false);
         },
         [](const Actor& a) { return a.walkTime; }, 0},
    };
    ScopedSaveSource saveName("saves\\t.sav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        Actor* source = Place();
        source->hitPoints = source->maxHitPoints = 100.0f;
        TestChunkWriter writer;
        writer.Attach(destructible_test::Save(*source).release());
        c.add(writer);
        ChunkTree saved = writer.Take();

        LogCapture log;
        Actor* loaded = Place();
        loaded->hitPoints = loaded->maxHitPoints = 100.0f;
        LoadInto(*loaded, saved.get());
        EXPECT_NEAR(c.field(*loaded), c.expected, 1e-3 * std::max(1.0, std::fabs(c.expected)));
        EXPECT_NE(log.Text().find(std::string("warning: saves\\t.sav: chunk \"") + c.chunk + "\": value "), std::string::npos)
            << log.Text();
    }
}

// An order record whose kind holds bits no order has, or whose target is no object's id or the actor
// itself, as a broken save holds them: the record is refused whole with a warning naming the save and
// the chunk, the actor keeps the order it had (none), and its next save holds no order. An order of
// the AI's own kinds loads without a word.
TEST_F(ActorSaveTest, AnOrderOfNoKindOrTargetAnOrderHasIsRefusedWithAWarning) {
    constexpr int32_t kItself = -2;  // the saved actor's own id
    const struct {
        const char* what;
        int32_t kind, target;
        const char* warned;  // empty: loaded as saved
    } cases[] = {
        {"every bit", static_cast<int32_t>(0xFFFFFFFFu), 77, "kind (0xffffffff) holds bits no order has"},
        {"a bit no order has", Actor::kOrderFollow | 0x100, 77, "kind (0x110) holds bits no order has"},
        {"a target below 0", Actor::kOrderFollow, -1, "target (-1) is no object's id; the order is not taken"},
        {"a target past any id", Actor::kOrderFollow, INT32_MAX, "target (2147483647) is no object's id"},
        {"the actor itself", Actor::kOrderAttack, kItself, "is the actor itself; the order is not taken"},
        {"an approach of the AI", Actor::kOrderFollow | AiController::kApproachToEngage, 77, ""},
    };
    ScopedSaveSource saveName("saves\\t.sav");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Actor* source = Place();
        source->actionState = Actor::kActionWaiting;
        source->order.kind = c.kind;
        source->order.targetId = c.target == kItself ? source->id : c.target;
        source->order.point = {10.0f, 2.0f, 20.0f};
        ChunkTree saved = destructible_test::Save(*source);
        ASSERT_TRUE(Has(Tags(saved.get()), "goTg"));

        Actor* loaded = Place();
        {
            LogCapture log;
            LoadInto(*loaded, saved.get());
            if (*c.warned) {
                EXPECT_NE(log.Text().find("warning: saves\\t.sav: chunk \"obj/goTg\": the order's "), std::string::npos)
                    << log.Text();
                EXPECT_NE(log.Text().find(c.warned), std::string::npos) << log.Text();
            } else {
                EXPECT_EQ(log.Text().find("goTg"), std::string::npos) << log.Text();
            }
        }
        if (*c.warned) {
            EXPECT_EQ(loaded->order.kind, 0);
            EXPECT_EQ(loaded->order.targetId, 0);
            EXPECT_FALSE(Has(Tags(destructible_test::Save(*loaded).get()), "goTg")) << "the next save holds an order";
        } else {
            EXPECT_EQ(loaded->order.kind, c.kind);
            EXPECT_EQ(loaded->order.targetId, c.target);
        }
    }
}

// An order record holding numbers no order can mean, as a broken save does: a target point, a
// distance or a time that is no number keeps what the actor had, one outside its field is held
// there (a time far below 0 would keep a follower's walk young for ever), each with a warning naming
// the save and the chunk; the next save writes what was kept, and reads back without a word.
TEST_F(ActorSaveTest, DamagedOrderNumbersAreRefusedOrHeldWithAWarning) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    using Field = float& (*)(Actor::Order&);
    const Field pointX = [](Actor::Order& o) -> float& { return o.point.x; };
    const Field pointZ = [](Actor::Order& o) -> float& { return o.point.z; };
    const Field distance = [](Actor::Order& o) -> float& { return o.distance; };
    const Field elapsed = [](Actor::Order& o) -> float& { return o.elapsed; };
    struct Case {
        const char* field;  // as the warning names it
        Field at;
        float saved, expected;
    };
    const Case cases[] = {
        {"point x", pointX, kNan, 0.0f},
        {"point z", pointZ, -3e38f, -kFarthestSavedCoordinate},
        {"distance", distance, kNan, 0.0f},
        {"distance", distance, -kInf, 0.0f},
        {"distance", distance, 3e38f, kFarthestSavedCoordinate},
        {"elapsed time", elapsed, kNan, 0.0f},
        {"elapsed time", elapsed, kInf, 0.0f},
        {"elapsed time", elapsed, -1e30f, 0.0f},
        {"elapsed time", elapsed, 3e38f, kLongestSavedTime},
    };
    ScopedSaveSource saveName("saves\\t.sav");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.saved);
        Actor* source = Place();
        source->actionState = Actor::kActionWaiting;
        source->order.kind = Actor::kOrderFollow;
        source->order.targetId = 77;
        source->order.point = {10.0f, 2.0f, 20.0f};
        source->order.distance = 30.0f;
        source->order.elapsed = 0.5f;
        c.at(source->order) = c.saved;
        ChunkTree saved = destructible_test::Save(*source);
        ASSERT_TRUE(Has(Tags(saved.get()), "goTg"));

        Actor* loaded = Place();
        {
            LogCapture log;
            LoadInto(*loaded, saved.get());
            EXPECT_NE(log.Text().find(std::string("warning: saves\\t.sav: chunk \"obj/goTg\": the order's ") + c.field +
                                      " ("),
                      std::string::npos)
                << log.Text();
        }
        Actor::Order kept = loaded->order;
        EXPECT_EQ(c.at(kept), c.expected);
        c.at(kept) = 1.0f;
        c.at(source->order) = 1.0f;
        EXPECT_EQ(kept.point.x, source->order.point.x) << "the sound fields come back as saved";
        EXPECT_EQ(kept.point.y, source->order.point.y);
        EXPECT_EQ(kept.point.z, source->order.point.z);
        EXPECT_EQ(kept.distance, source->order.distance);
        EXPECT_EQ(kept.elapsed, source->order.elapsed);
        EXPECT_EQ(kept.kind, Actor::kOrderFollow);
        EXPECT_EQ(kept.targetId, 77);

        ChunkTree again = destructible_test::Save(*loaded);
        Actor* reloaded = Place();
        LogCapture log;
        LoadInto(*reloaded, again.get());
        EXPECT_EQ(log.Text().find("goTg"), std::string::npos) << log.Text();
        EXPECT_EQ(c.at(reloaded->order), c.expected) << "the next save holds the kept value";
    }
}

}  // namespace
