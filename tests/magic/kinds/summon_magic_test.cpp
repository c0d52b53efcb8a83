// The summoning kinds on a small walk network: where the creature comes from and lands, how long it
// serves, who it follows and fights, that a second cast waits for its return, and that neither the
// spell nor the location leaves the other a dangling creature.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "characters/ai/ai_controller.h"
#include "characters/companions/demon.h"
#include "characters/objects/flight_path.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/note_list.h"
#include "level/nav_route_fixture.h"
#include "level/navigation_map.h"
#include "magic/spells/magic_sweep.h"
#include "magic/strike_world.h"
#include "magic/kinds/summon_magic.h"

namespace {

using strike_world::Creature;
using strike_world::StrikeWorld;

class SummonMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        RegisterCharacterKinds();  // "DEMON"
        data.Write("data/actors/imp.demon",
                   "(name imp)\n(hp 40)\n(flySpeed 100)\n(demonLifeTime 10)\n(demonHideTime 0.5)\n(ai (hear 100))\n");
        hero = AddCreature("hero", ground.Centre('h'), strike_world::kHeroSide);
        hero->EnsureWalker();
        hero->PlaceAt(nullptr, ground.A('h'), ground.Centre('h'));
    }

    template <class Kind>
    Kind* Load(const char* kindWord, const char* key) {
        return LoadSpell<Kind>(std::string("(type SPELL ") + kindWord + " (" + key + " data\\actors\\imp.demon))\n");
    }
    // STRONG_DEMON of the caster, carried by its natural weapon.
    void GiveStrongDemon(int16_t points) {
        auto* weapon = new Weapon;
        weapon->properties[kAttrStrongDemon] = points;
        hero->AddNaturalWeapon(weapon);
        hero->wieldedWeapon = weapon;
        hero->statsChanged = 1;
    }
    // A summoner of its own that knows the imp's call and has called it to the point p.
    void SummonTheImp(Creature*& summoner, Demon*& demon) {
        data.Write("data/magic/imp.spell", "(type DEMON (demon data\\actors\\imp.demon))\n");
        summoner = AddCreature("summoner", ground.Centre('h'));
        Spell* call = Spell::CreateFromFile("data\\magic\\imp.spell");
        ASSERT_NE(call, nullptr);
        summoner->AddSpell(call);
        auto* kind = dynamic_cast<DemonMagic*>(call->effect.get());
        ASSERT_NE(kind, nullptr);
        const Vec3 point = ground.Centre('p');
        ASSERT_TRUE(kind->Execute(summoner, nullptr, &point));
        demon = kind->demon;
        ASSERT_TRUE(InLocation(demon));
    }
    static float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    bool InLocation(DynamicObject* object) const {
        for (DynamicObject* registered : location.dynamicObjects->objects)
            if (registered == object) return true;
        return false;
    }

    // Quads of 25 units over 0 .. 200, one a cell: the caster at h, the aimed point at p, a hole at #.
    route_test::RouteMap ground{location, {"h......#", "........", "........", "........", "....p...",
                                           "........", "........", "........"}};
    Creature* hero = nullptr;
};

TEST_F(SummonMagicTest, TheDemonFliesFromTheCasterToThePointAndFollowsIt) {
    auto* kind = Load<DemonMagic>("DEMON", "demon");
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(kind->demon, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetEnemyOrPoint);
    GiveStrongDemon(50);
    const Vec3 point = ground.Centre('p');
    EXPECT_TRUE(kind->CanCast());
    const float yaw = hero->GetYaw();
    EXPECT_EQ(kind->Cast(hero, nullptr, &point), kCastAnimMagic);
    EXPECT_NE(hero->GetYaw(), yaw) << "turned toward the point";

    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    Demon* demon = kind->demon;
    EXPECT_TRUE(InLocation(demon));
    EXPECT_EQ(Flat(demon->position, hero->position), 0.0f) << "it sets out from the caster";
    ASSERT_NE(demon->flight, nullptr);
    EXPECT_LT(Flat(demon->flight->end, point), 0.5f);
    EXPECT_FLOAT_EQ(demon->remainingLife, 15.0f) << "10 s x 1.5 for STRONG_DEMON 50";
    EXPECT_EQ(demon->master, hero);
    EXPECT_EQ(std::count(hero->summoned.begin(), hero->summoned.end(), demon), 1);
    ASSERT_NE(demon->ownAiController, nullptr);
    EXPECT_EQ(demon->ownAiController->enemySides, hero->EnemyMask() & 0x4FFD0000u)
        << "its own AI takes the caster's enemies while it flies";
    EXPECT_TRUE(demon->dirtyFlags & DynamicObject::kDirtyGridCell);

    EXPECT_FALSE(kind->CanCast()) << "out: the spell waits for its return";
    EXPECT_EQ(kind->Cast(hero, nullptr, &point), kCastRefused);
    EXPECT_FALSE(kind->Execute(hero, nullptr, &point));

    hero->ReleaseSummoned(demon, false);
    EXPECT_TRUE(kind->CanCast()) << "back and free";
    EXPECT_EQ(kind->demon, demon) << "the same creature serves again";
}

TEST_F(SummonMagicTest, TheDummyAppearsAtThePointAndLastsFiveSecondsFromItsSecondAppearance) {
    auto* kind = Load<DummyMagic>("DUMMY", "dummy");
    ASSERT_NE(kind, nullptr);
    GiveStrongDemon(50);
    const Vec3 point = ground.Centre('p');
    const float yaw = hero->GetYaw();
    EXPECT_EQ(kind->Cast(hero, nullptr, &point), kCastAnimMagic);
    EXPECT_EQ(hero->GetYaw(), yaw) << "no turn at the cast";

    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    Demon* demon = kind->demon;
    EXPECT_NE(hero->GetYaw(), yaw) << "the caster turns as it appears";
    EXPECT_LT(Flat(demon->position, point), 0.5f) << "at the point itself";
    EXPECT_FLOAT_EQ(demon->remainingLife, 10.0f) << "life factor 1 whatever the caster";
    EXPECT_FLOAT_EQ(demon->demonLifeTime, 5.0f);

    hero->ReleaseSummoned(demon, false);
    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    EXPECT_FLOAT_EQ(demon->remainingLife, 5.0f);
}

TEST_F(SummonMagicTest, APointOffTheMapSnapsAndWithoutAWalkablePointNothingHappens) {
    auto* kind = Load<DemonMagic>("DEMON", "demon");
    ASSERT_NE(kind, nullptr);
    const Vec3 above{ground.Centre('p').x + 3.0f, 60.0f, ground.Centre('p').z};
    ASSERT_TRUE(kind->Execute(hero, nullptr, &above));
    ASSERT_NE(kind->demon->flight, nullptr);
    EXPECT_NEAR(kind->demon->flight->end.y, 0.0f, 0.5f) << "on the ground below";
    hero->ReleaseSummoned(kind->demon, false);

    const Vec3 hole{187.5f, 0.0f, 12.5f}, far{5000.0f, 0.0f, 5000.0f};
    for (const Vec3& nowhere : {hole, far}) {
        EXPECT_FALSE(kind->Execute(hero, nullptr, &nowhere));
        EXPECT_TRUE(kind->demon->IsFree());
        EXPECT_EQ(kind->demon->location, nullptr);
    }
    EXPECT_FALSE(kind->Execute(nullptr, nullptr, &above));
    EXPECT_FALSE(kind->Execute(hero, nullptr, nullptr));
}

TEST_F(SummonMagicTest, NeitherTheSpellNorTheLocationLeavesTheOtherADanglingCreature) {
    const Vec3 point = ground.Centre('p');
    // The spell goes while its creature is out: the creature leaves its master and location first.
    auto* kind = Load<DemonMagic>("DEMON", "demon");
    ASSERT_NE(kind, nullptr);
    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    Demon* demon = kind->demon;
    spell.reset();
    EXPECT_FALSE(InLocation(demon));
    EXPECT_TRUE(hero->summoned.empty());

    // The master leaves the location: its creature comes back free, not deleted.
    kind = Load<DemonMagic>("DEMON", "demon");
    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    const int32_t heroId = hero->id;
    location.dynamicObjects->Remove(hero, false);
    EXPECT_TRUE(kind->demon->IsFree());
    EXPECT_TRUE(kind->CanCast());
    location.dynamicObjects->Add(hero, true);
    EXPECT_NE(hero->id, heroId);

    // The location is cleared with the creature out: the spell deletes it afterwards.
    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    location.dynamicObjects->Clear();
    EXPECT_TRUE(kind->demon->IsFree());
    spell.reset();
}

// The location deletes a summoner and its demon in one go: both deaths fade out in the same frame and
// the manager's next step removes both, or a saved state is read over the location (a stored location
// taken up again). Deleting the summoner deletes its spells and with them the demon, which the same
// walk then passes by.
TEST_F(SummonMagicTest, ASummonerAndItsDemonDeletedInOneWalkAreEachDeletedOnce) {
    for (const bool readState : {false, true}) {
        SCOPED_TRACE(readState ? "a saved state read over the location" : "removed in one step");
        Creature* summoner = nullptr;
        Demon* demon = nullptr;
        SummonTheImp(summoner, demon);
        if (HasFatalFailure()) return;
        const int32_t summonerId = summoner->id, demonId = demon->id;

        if (readState) {
            location.dynamicObjects->ReadSaveChunk(nullptr);
        } else {
            for (Actor* dying : {static_cast<Actor*>(summoner), static_cast<Actor*>(demon)}) {
                dying->Die();
                dying->SetOff(true);  // the end of its fade
            }
            location.dynamicObjects->Update();
        }
        EXPECT_EQ(location.dynamicObjects->FindById(summonerId), nullptr);
        EXPECT_EQ(location.dynamicObjects->FindById(demonId), nullptr);
        EXPECT_TRUE(location.dynamicObjects->pendingRemoval.empty());
        location.dynamicObjects->Update();
    }
}

// The location's notes hold a summoned demon that has a dialogue; its summoner's corpse is removed,
// whose spell deletes the demon in the same walk (its own removal from the location never runs). A
// flag change then has the notes tell the actors of the changed dialogue: the deleted demon is passed
// by, and its entry kept for the dialogue.
TEST_F(SummonMagicTest, ADemonItsSpellDeletedIsPassedByTheLocationsNotes) {
    Creature* summoner = nullptr;
    Demon* demon = nullptr;
    SummonTheImp(summoner, demon);
    if (HasFatalFailure()) return;
    Dialogue talk;
    talk.flagLists[Dialogue::kExclude].Append(globalFlags.Find("imp.angry", true));
    demon->dialogues.Append(&talk);
    location.notes->RegisterActor(demon);
    ASSERT_NE(location.notes->FindEntry(&talk, false, nullptr), nullptr);
    location.notes->Update();

    const int32_t demonId = demon->id;
    summoner->Die();
    summoner->SetOff(true);  // the end of its fade: the corpse goes
    location.dynamicObjects->Update();
    ASSERT_EQ(location.dynamicObjects->FindById(demonId), nullptr) << "the spell did not delete its demon";
    globalFlags.Find("imp.angry", false)->value = 1;
    location.notes->dirty = 1;
    location.notes->Update();
    EXPECT_EQ(talk.state, Dialogue::kNotAvailable);
    location.notes->Clear();
    globalFlags.Destroy();
}

TEST_F(SummonMagicTest, ACopiedSpellHasACreatureOfItsOwn) {
    auto* kind = Load<DemonMagic>("DEMON", "demon");
    ASSERT_NE(kind, nullptr);
    std::unique_ptr<Spell> copy(spell->Clone());
    auto* copied = dynamic_cast<DemonMagic*>(copy->effect.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->demon, nullptr);
    EXPECT_NE(copied->demon, kind->demon);
    EXPECT_EQ(copied->demon->demonLifeTime, 10.0f);
    const Vec3 point = ground.Centre('p');
    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    EXPECT_TRUE(copied->CanCast()) << "one creature out leaves the other free";

    // A second definition key replaces the creature.
    kind = LoadSpell<DemonMagic>("(type SPELL DEMON (demon data\\actors\\imp.demon) (demon data\\actors\\none.demon))\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->demon, nullptr);
    EXPECT_FALSE(kind->CanCast());
    EXPECT_EQ(kind->Cast(hero, nullptr, &point), kCastRefused);
}

// A freed demon takes the spell bound to it out of its master's book: the book's other spells stay,
// the last selected plain spell (or none) becomes active again when the demon's was, and the demon
// stays where it is as the location's own, or goes with its spell when it stands nowhere.
TEST_F(SummonMagicTest, AFreedDemonTakesItsSpellOutOfTheBook) {
    data.Write("data/magic/plain.spell", "(type SPELL)\n");
    data.Write("data/magic/imp.spell", "(type DEMON (demon data\\actors\\imp.demon))\n");
    const Vec3 point = ground.Centre('p');
    struct Case {
        const char* name;
        bool boltSelected;   // the plain spell "BOLT" was selected before the demon's
        bool demonActive;    // the demon's spell is the active one when the demon is freed
        bool placed;         // the demon was summoned into the location
        const char* activeAfter;  // the active spell's code afterwards; "" none
    };
    const Case cases[] = {
        {"active demon spell, last plain spell comes back", true, true, true, "BOLT"},
        {"active demon spell, no plain spell selected before", false, true, true, ""},
        {"another spell active stays active", true, false, true, "BOLT"},
        {"a demon in no location goes with its spell", true, true, false, "BOLT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [](const char* path, const char* code) {
            Spell* made = Spell::CreateFromFile(path);
            if (made) std::memcpy(made->spellCode, code, 4);
            return made;
        };
        Spell* first = make("data\\magic\\plain.spell", "ZAPS");
        Spell* bolt = make("data\\magic\\plain.spell", "BOLT");
        Spell* call = make("data\\magic\\imp.spell", "IMPS");
        ASSERT_TRUE(first && bolt && call);
        hero->activeSpell = nullptr;
        hero->lastSpellId = 0;
        hero->AddSpell(call);
        hero->AddSpell(first);
        hero->AddSpell(bolt);
        if (c.boltSelected) hero->SelectSpell(bolt);
        hero->SelectSpell(c.demonActive ? call : bolt);
        auto* kind = dynamic_cast<DemonMagic*>(call->effect.get());
        ASSERT_NE(kind, nullptr);
        Demon* demon = kind->demon;
        ASSERT_NE(demon, nullptr);
        if (c.placed) {
            ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
        } else {
            hero->AdoptSummoned(demon, nullptr);
        }
        ASSERT_EQ(hero->summoned.size(), 1u);

        demon->Free();
        ASSERT_EQ(hero->spellBook.count, 2);
        EXPECT_EQ(hero->spellBook[0], first);
        EXPECT_EQ(hero->spellBook[1], bolt);
        EXPECT_TRUE(hero->summoned.empty());
        if (*c.activeAfter) {
            ASSERT_NE(hero->activeSpell, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(hero->activeSpell->spellCode), 4), c.activeAfter);
        } else {
            EXPECT_EQ(hero->activeSpell, nullptr);
        }
        if (c.placed) {
            // The location keeps the demon and deletes it when it is cleared.
            EXPECT_TRUE(InLocation(demon));
            EXPECT_EQ(demon->master, nullptr);
            EXPECT_EQ(demon->keptByOwner, 0);
            location.dynamicObjects->Remove(demon, true);
        }
        for (Spell* left : hero->spellBook) delete left;
        hero->spellBook.Clear();
        hero->activeSpell = nullptr;
    }
}

}  // namespace
