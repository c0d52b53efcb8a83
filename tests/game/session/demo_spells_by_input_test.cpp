// Each demo hero's spells as a player casts them (the whole program, headless, driven by keys and
// clicks, demo_run.h): a game begun with the hero's key, each spell chosen by a click on its icon in
// the magic book and cast with the right button at the goblin by the road, at the ground beside the
// hero, or along a path dragged with it held; what the spell does shows in the world (the goblin's
// life, a field, a likeness, an imp, the drawn route's ribbon). Velt's game also opens the skill
// window, which lists his learnt skills with their pictures; Mire's imp spits fire bolts; and a
// game with the cheat line watches the shaman raise a fellow the hero has felled.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/companions/demon.h"
#include "characters/companions/hologram.h"
#include "events/fields/damage_fields.h"
#include "events/fields/electric_fields.h"
#include "events/fields/field_effect_manager.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_memo.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_instance.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_node.h"
#include "platform/render/render_device.h"
#include "screens/windows/gui_magic.h"
#include "screens/windows/gui_skill.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_spells_by_input {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;

// --- What a player sees of the world ---

template <class Kind>
std::vector<Kind*> AllOf() {
    std::vector<Kind*> found;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (auto* kind = dynamic_cast<Kind*>(object)) found.push_back(kind);
    return found;
}

// The living creature made from the definition nearest to the hero; null when none.
Actor* Nearest(const char* definition) {
    Actor* best = nullptr;
    float bestDistance = 0.0f;
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor || actor->IsDead() || actor->definitionPath != definition) continue;
        const float d = Hero()->DistanceTo(actor);
        if (!best || d < bestDistance) best = actor, bestDistance = d;
    }
    return best;
}

Actor* Goblin() { return Nearest("data\\actors\\goblin.actor"); }

template <class Kind>
int FieldsOf() {
    int count = 0;
    if (Here()->damageFields)
        for (FieldEffect* field : Here()->damageFields->items) count += dynamic_cast<Kind*>(field) ? 1 : 0;
    return count;
}

// The name of the model effect (layer) drawn over the object; empty for none.
std::string LayerShownOn(const DynamicObject* object) {
    const ModelEffectInstance* effect = object && object->model ? object->model->currentEffect.Get() : nullptr;
    return effect && effect->definition ? effect->definition->name : std::string();
}

// Whether the next frame draws anything with the model effect's texture.
bool FrameDrawsLayer(DemoRun& run, const char* name) {
    const ModelEffectDefinition* layer = modelEffectLibrary.Find(name);
    if (!layer || !layer->texture || !renderDevice) return false;
    const std::string texture = "texture0=" + std::to_string(renderDevice->BackendTexture(layer->texture->handle));
    const std::vector<std::string> trace = run.FrameTrace();
    return std::any_of(trace.begin(), trace.end(), [&](const std::string& line) {
        return line.rfind("draw ", 0) == 0 && line.size() >= texture.size() &&
               line.compare(line.size() - texture.size(), texture.size(), texture) == 0;
    });
}

// --- What a player does ---

// The title left on Enter, then the quick hero choice: H, the hero's key, Enter; the intro watched.
void BeginAs(DemoRun& run, const char* heroKey) {
    run.Frames(5);
    for (const char* key : {"enter", "h", heroKey, "enter"}) run.Strike(key);
    ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice " << heroKey;
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
}

// The screen point of a picture, from the top left.
std::pair<int, int> CentreOf(const GUIImage& image) {
    return {static_cast<int>(image.screenX + image.screenMoveX + image.screenWidth / 2),
            static_cast<int>(image.screenY - image.screenMoveY - image.screenHeight / 2)};
}

// The magic book opened from the HUD and the spell's icon clicked; the hero's chosen spell after.
Spell* ChooseSpell(DemoRun& run, const std::string& file) {
    if (!guiManager.FindVisibleWindow("magics")) run.ClickWidget("main", "magic");
    auto* book = dynamic_cast<GUIMagic*>(guiManager.FindVisibleWindow("magics"));
    if (!book) {
        ADD_FAILURE() << "the magic button opened no magic book";
        return nullptr;
    }
    for (const auto& group : book->groups)
        for (Spell* spell : group)
            if (spell->fileName == file && spell->currentIcon) {
                const auto [x, y] = CentreOf(*spell->currentIcon);
                run.Click(x, y, 1, 1, 5);
                if (Hero()->activeSpell != spell) ADD_FAILURE() << "a click on the icon did not choose " << file;
                return Hero()->activeSpell == spell ? spell : nullptr;
            }
    ADD_FAILURE() << "the magic book shows no icon of " << file;
    return nullptr;
}

// The point a little above a creature, where a click finds it.
Vec3 Over(const Actor* actor) { return {actor->position.x, actor->position.y + 10.0f, actor->position.z}; }

Vec3 GroundBeside(float dx, float dz) {
    Vec3 at{Hero()->position.x + dx, 0.0f, Hero()->position.z + dz};
    at.y = Here()->GroundHeightAt(at.x, at.z);
    return at;
}

// The mouse buttons are bits: 1 the left, 2 the right.
constexpr int kRightButton = 2;

bool RightClick(DemoRun& run, const Vec3& world) {
    const auto point = run.ScreenPointOf(world);
    if (!point) return false;
    run.Click(point->first, point->second, kRightButton, 1, 3);
    return true;
}

// Waits until the hero can pay for the spell again, then right clicks at the point that where()
// gives, again while the hero is not casting, until done() answers true.
bool CastUntil(DemoRun& run, Spell* spell, const std::function<Vec3()>& where, const std::function<bool()>& done,
               int frames = 450) {
    if (!spell) return false;
    Actor* hero = Hero();
    run.FramesUntil([&] { return spell->CanAfford(hero, spell->level); }, 60 * 30);
    return run.FramesUntil(
        [&] {
            if (done()) return true;
            if (!(hero->actionState & Actor::kActionCasting)) RightClick(run, where());
            return false;
        },
        frames);
}

// The info memo's text, line by line (the demo's strings are 8-bit).
std::string InfoText() {
    std::string text;
    if (guiManager.defaultMemo)
        for (const MemoLine& line : guiManager.defaultMemo->lines) {
            if (!text.empty()) text += '\n';
            if (!line.wide) text += line.text;
            for (const char16_t unit : line.wideText) text += static_cast<char>(unit < 0x80 ? unit : '?');
        }
    return text;
}

class DemoSpellsByInputTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    }
    void TearDown() override { demo_run::extraSwitches.clear(); }
    TempFolder home_{"veltor_demo_spells_by_input"};
};

// Velt: the skill window lists his learnt skills, pictured; the possession turns the goblin, the
// hologram stands a likeness, the fireball and the multishot send their missiles at it.
TEST_F(DemoSpellsByInputTest, VeltsSkillsAndSpells) {
    RunApart(home_.path / "velt", [](DemoRun& run) {
        BeginAs(run, "f1");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);

        ASSERT_TRUE(run.ClickWidget("main", "skill"));
        auto* window = dynamic_cast<GUISkill*>(guiManager.FindVisibleWindow("skills"));
        ASSERT_NE(window, nullptr) << "the skill button opened no skill window";
        std::vector<Skill*> listed;
        for (const auto& group : window->groups)
            for (const auto& skill : group) listed.push_back(skill.Get());
        EXPECT_EQ(listed.size(), 12u) << "his thirteen skills are learnt, and the gift is passive";
        for (Skill* skill : listed) EXPECT_NE(skill->shownIcon, nullptr) << skill->ident << " shows no picture";
        // A click on a skill makes it the active one of its group and closes the window.
        ASSERT_FALSE(listed.empty());
        Skill* chosen = listed.back();
        ASSERT_NE(chosen->shownIcon, nullptr);
        const auto [sx, sy] = CentreOf(*chosen->shownIcon);
        run.Click(sx, sy, 1, 1, 5);
        EXPECT_EQ(hero->activeSkills[chosen->group], chosen) << "a click on " << chosen->ident << " did not choose it";
        EXPECT_EQ(guiManager.FindVisibleWindow("skills"), nullptr);

        Actor* goblin = Goblin();
        ASSERT_NE(goblin, nullptr);
        const int32_t goblinId = goblin->id;
        const auto goblinHere = [goblinId] { return AsActor(Here()->dynamicObjects->FindById(goblinId, 0)); };
        const auto atGoblin = [&] { return Over(goblinHere() ? goblinHere() : hero); };

        Spell* possession = ChooseSpell(run, "data\\magic\\spell_possession.spell");
        EXPECT_TRUE(CastUntil(run, possession, atGoblin, [&] {
            Actor* g = goblinHere();
            return g && g->aiController && g->aiController->possession;
        })) << "the possession did not turn the goblin";

        Spell* hologram = ChooseSpell(run, "data\\magic\\spell_hologram.spell");
        EXPECT_TRUE(CastUntil(run, hologram, [] { return GroundBeside(60.0f, 20.0f); },
                              [] { return !AllOf<Hologram>().empty(); }))
            << "the hologram stood no likeness";

        // The missile spells: their missiles fly at the goblin (a walking goblin may step aside).
        const struct {
            const char* file;
            const char* missile;
        } missileSpells[] = {{"data\\magic\\spell_fireball.spell", "fireball"},
                             {"data\\magic\\spell_multishot.spell", "arrow"}};
        for (const auto& m : missileSpells) {
            Spell* spell = ChooseSpell(run, m.file);
            const std::string name = m.missile;
            EXPECT_TRUE(CastUntil(run, spell, atGoblin, [&] {
                for (Missile* missile : AllOf<Missile>())
                    if (missile->baseName == name) return true;
                return false;
            })) << m.file << " sent no " << m.missile << " at the goblin";
        }
    });
}

// Mire: the thunder wounds the goblin; the imp she calls spits fire bolts at it; the flash, the ice
// flash, the fire wall (whose tooltip tells its range, and whose sparks show their lightning on
// those they strike), the healing (its layer drawn over her), the mana shield and the damage flash
// each show their work.
TEST_F(DemoSpellsByInputTest, MiresSpellsAndTheImpsFireBolts) {
    RunApart(home_.path / "mire", [](DemoRun& run) {
        BeginAs(run, "f2");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->baseName.find("mirel"), std::string::npos) << "F2 chose " << hero->baseName;
        Actor* goblin = Goblin();
        ASSERT_NE(goblin, nullptr);
        const int32_t goblinId = goblin->id;
        const auto goblinHere = [goblinId] { return AsActor(Here()->dynamicObjects->FindById(goblinId, 0)); };
        const auto atGoblin = [&] { return Over(goblinHere() ? goblinHere() : hero); };
        const auto beside = [] { return GroundBeside(70.0f, 30.0f); };

        Spell* thunder = ChooseSpell(run, "data\\magic\\spell_thunder.spell");
        const float life = goblin->hitPoints;
        EXPECT_TRUE(CastUntil(run, thunder, atGoblin, [&] {
            Actor* now = goblinHere();
            return !now || now->hitPoints < life;
        })) << "the thunder did not wound the goblin";

        Spell* demon = ChooseSpell(run, "data\\magic\\spell_demon.spell");
        EXPECT_TRUE(CastUntil(run, demon, atGoblin, [] { return !AllOf<Demon>().empty(); })) << "no imp came";
        const auto streakFlies = [] {
            for (Missile* missile : AllOf<Missile>())
                if (missile->streakLength > 0.0f) return true;
            return false;
        };
        EXPECT_TRUE(run.FramesUntil(streakFlies, 20 * 30)) << "the imp spat no fire bolt";

        Spell* flash = ChooseSpell(run, "data\\magic\\spell_flash.spell");
        float mana = hero->mana;
        EXPECT_TRUE(CastUntil(run, flash, beside, [&] { return hero->mana < mana - 0.5f; })) << "the flash took no mana";

        const int areas = FieldsOf<AreaField>();
        Spell* iceflash = ChooseSpell(run, "data\\magic\\spell_iceflash.spell");
        EXPECT_TRUE(CastUntil(run, iceflash, beside, [&] { return FieldsOf<AreaField>() > areas; }))
            << "the ice flash left no field";

        // Hurt, she heals herself: the healing's motes rise over her.
        hero->SetHitPoints(hero->maxHitPoints * 0.6f);
        Spell* heal = ChooseSpell(run, "data\\magic\\spell_heal.spell");
        EXPECT_TRUE(CastUntil(run, heal, [&] { return Over(hero); },
                              [&] { return hero->hitPoints >= hero->maxHitPoints; }))
            << "the healing did not heal her";
        EXPECT_EQ(LayerShownOn(hero), "heal");
        EXPECT_TRUE(FrameDrawsLayer(run, "heal")) << "the healing's layer is not drawn over her";

        // Resting on the fire wall's icon in the book tells its range.
        ASSERT_TRUE(run.ClickWidget("main", "magic"));
        auto* book = dynamic_cast<GUIMagic*>(guiManager.FindVisibleWindow("magics"));
        ASSERT_NE(book, nullptr);
        for (const auto& group : book->groups)
            for (Spell* spell : group)
                if (spell->fileName == "data\\magic\\spell_firewall.spell" && spell->currentIcon) {
                    const auto [x, y] = CentreOf(*spell->currentIcon);
                    run.MoveTo(x, y, 3);
                }
        EXPECT_NE(InfoText().find("Range: "), std::string::npos) << "the fire wall's tooltip: " << InfoText();
        const int walls = FieldsOf<DamageField>();
        Spell* firewall = ChooseSpell(run, "data\\magic\\spell_firewall.spell");
        EXPECT_TRUE(CastUntil(run, firewall, [] { return GroundBeside(-80.0f, 40.0f); },
                              [&] { return FieldsOf<DamageField>() > walls; }))
            << "the fire wall rose nowhere";
        // Its sparks leap at those near it, who show the lightning crawling over them.
        const auto struckShows = [&] {
            for (DynamicObject* object : Here()->dynamicObjects->objects)
                if (AsActor(object) && LayerShownOn(object) == "electric") return FrameDrawsLayer(run, "electric");
            return false;
        };
        EXPECT_TRUE(run.FramesUntil(struckShows, 8 * 30)) << "no spark of the fire wall showed its lightning";

        // Her mana runs low: the mana kit she carries, drunk with a click on the mana bar.
        mana = hero->mana;
        ASSERT_TRUE(run.ClickWidget("main", "mana"));
        EXPECT_TRUE(run.FramesUntil([&] { return hero->mana > mana + 10.0f; }, 90)) << "a click on the mana bar drank no kit";
        Spell* shield = ChooseSpell(run, "data\\magic\\spell_manashield.spell");
        EXPECT_TRUE(CastUntil(run, shield, beside, [&] { return hero->manaShieldRatio > 0.0f; }))
            << "the mana shield did not rise";

        const int sparks = FieldsOf<ElectricField>();
        Spell* damflash = ChooseSpell(run, "data\\magic\\spell_damflash.spell");
        EXPECT_TRUE(CastUntil(run, damflash, [] { return GroundBeside(40.0f, -70.0f); },
                              [&] { return FieldsOf<ElectricField>() > sparks; }))
            << "the damage flash left no field of lightning";
    });
}

// Kesh's mana (60, and he has no kit) pays for three of his spells a game. At the goblin: the stone
// holds it still and the ice ring wounds it; the call works at the ground beside him.
TEST_F(DemoSpellsByInputTest, KeshsStoneIceRingAndCall) {
    RunApart(home_.path / "kesh", [](DemoRun& run) {
        BeginAs(run, "f3");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->baseName.find("kesh"), std::string::npos) << "F3 chose " << hero->baseName;
        Actor* goblin = Goblin();
        ASSERT_NE(goblin, nullptr);
        const int32_t goblinId = goblin->id;
        const auto goblinHere = [goblinId] { return AsActor(Here()->dynamicObjects->FindById(goblinId, 0)); };
        const auto atGoblin = [&] { return Over(goblinHere() ? goblinHere() : hero); };

        Spell* stone = ChooseSpell(run, "data\\magic\\spell_stone.spell");
        EXPECT_TRUE(CastUntil(run, stone, atGoblin, [&] {
            Actor* now = goblinHere();
            return now && now->timeScale < 0.01f;
        })) << "the stone did not hold the goblin still";

        Spell* icering = ChooseSpell(run, "data\\magic\\spell_icering.spell");
        const float life = goblinHere() ? goblinHere()->hitPoints : 0.0f;
        EXPECT_TRUE(CastUntil(run, icering, atGoblin, [&] {
            Actor* now = goblinHere();
            return !now || now->hitPoints < life;
        })) << "the ice ring did not wound the goblin";

        Spell* call = ChooseSpell(run, "data\\magic\\spell_call.spell");
        const float mana = hero->mana;
        EXPECT_TRUE(CastUntil(run, call, [] { return GroundBeside(60.0f, 60.0f); },
                              [&] { return hero->mana < mana - 0.5f; }))
            << "the call took no mana";
    });
}

// Kesh's second game: the decoy stands an imp up beside him; the earth crack's path shows its
// textured ribbon while it is drawn and the crack runs on release; the teleport carries him along a
// drawn path.
TEST_F(DemoSpellsByInputTest, KeshsDecoyAndDrawnPaths) {
    RunApart(home_.path / "kesh_paths", [](DemoRun& run) {
        BeginAs(run, "f3");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);

        // A path starts where the hero stands on the walk network: a few steps onto it first.
        ASSERT_TRUE(run.ClickWorld(GroundBeside(60.0f, 0.0f)));
        run.Frames(60);

        // The earth crack: the route's ribbon (two crossed quads a segment) drawn with its frames.
        Spell* crack = ChooseSpell(run, "data\\magic\\spell_earthcrack.spell");
        ASSERT_NE(crack, nullptr);
        // While the path is drawn the route shows as a ribbon of two crossed quads a segment, each
        // drawn with the frame of the moment: no such quad goes untextured, and the frames turn.
        int crossed = 0, bare = 0;
        std::set<std::string> textures;
        float mana = hero->mana;
        ASSERT_TRUE(run.DragPath(GroundBeside(30.0f, 0.0f), GroundBeside(200.0f, 40.0f), [&](const std::vector<std::string>& draws) {
            for (const std::string& draw : draws) {
                if (draw.find("fvf=0x152 vertices=8 indices=12 ") == std::string::npos) continue;
                const std::string texture = draw.substr(draw.find("texture0="));
                ++crossed;
                if (texture == "texture0=0") ++bare;
                else textures.insert(texture);
            }
        })) << "the path's ends are off the screen";
        EXPECT_GT(crossed, 0) << "no route ribbon while the path was drawn";
        EXPECT_EQ(bare, 0) << "the route ribbon is drawn without its texture";
        EXPECT_GE(textures.size(), 4u) << "the ribbon's four frames do not turn";
        EXPECT_TRUE(run.FramesUntil([&] { return hero->mana < mana - 0.5f; }, 90)) << "the earth crack did not run";

        Spell* teleport = ChooseSpell(run, "data\\magic\\spell_teleport.spell");
        ASSERT_NE(teleport, nullptr);
        const Vec3 start = hero->position;
        ASSERT_TRUE(run.DragPath(GroundBeside(30.0f, 0.0f), GroundBeside(170.0f, -40.0f), [](const std::vector<std::string>&) {}));
        EXPECT_TRUE(run.FramesUntil([&] { return std::hypot(hero->position.x - start.x, hero->position.z - start.z) > 60.0f; }, 150))
            << "the teleport did not carry Kesh";

        Spell* decoy = ChooseSpell(run, "data\\magic\\spell_decoy.spell");
        EXPECT_TRUE(CastUntil(run, decoy, [] { return GroundBeside(-60.0f, 50.0f); },
                              [] { return !AllOf<Demon>().empty(); }))
            << "the decoy stood up no imp";
    });
}

// A line typed into the console (Tab opens it with "-cheat") and run with Enter.
void ConsoleLine(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type(line, 1);
    run.Return(2);
}

// The shaman raises a fellow the hero felled near it. Velt, unhurt and hard-hitting by the cheat
// lines, walks up the road by clicks on the ground ahead until the fighter nearest the shaman comes
// for him, fells it by clicks on it, and watches it stand up again.
TEST_F(DemoSpellsByInputTest, TheShamanRaisesAFellowTheHeroFelled) {
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home_.path / "shaman", [](DemoRun& run) {
        BeginAs(run, "f1");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        ConsoleLine(run, "Cheat(\"nodamage 0\")");
        ConsoleLine(run, "Cheat(\"damage 20\")");
        ASSERT_TRUE(gameSession.cheatNoDamage && gameSession.cheatDamageFactor == 20.0f) << "the cheat lines took no effect";

        Actor* shaman = Nearest("data\\actors\\shaman.actor");
        ASSERT_NE(shaman, nullptr);
        const int32_t shamanId = shaman->id;
        // The fellow nearest to the shaman: the one it will look for.
        Actor* fellow = nullptr;
        for (const char* kind : {"data\\actors\\brawler.actor", "data\\actors\\archer.actor"})
            for (DynamicObject* object : Here()->dynamicObjects->objects) {
                Actor* actor = AsActor(object);
                if (actor && actor->definitionPath == kind &&
                    (!fellow || shaman->DistanceTo(actor) < shaman->DistanceTo(fellow)))
                    fellow = actor;
            }
        ASSERT_NE(fellow, nullptr);
        const int32_t fellowId = fellow->id;
        const auto present = [](int32_t id) { return AsActor(Here()->dynamicObjects->FindById(id, 0)); };

        // Up the road, a step of the way at a time, until the fellow stands near.
        const bool near = run.FramesUntil(
            [&] {
                Actor* f = present(fellowId);
                if (!f) return false;
                if (hero->DistanceTo(f) < 120.0f) return true;
                if (!(hero->actionState & (Actor::kActionWalking | Actor::kActionRunning))) {
                    const float dx = f->position.x - hero->position.x, dz = f->position.z - hero->position.z;
                    const float d = std::hypot(dx, dz);
                    run.ClickWorld(GroundBeside(dx / d * 120.0f, dz / d * 120.0f));
                }
                return false;
            },
            60 * 30);
        ASSERT_TRUE(near) << "Velt never came near the shaman's fellow";
        // Left clicks on the fellow until it falls.
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                Actor* f = present(fellowId);
                if (!f) return false;
                if (f->IsDead()) return true;
                if (!(hero->actionState & Actor::kActionAttacking)) run.ClickWorld(Over(f), 3);
                return false;
            },
            60 * 30))
            << "Velt did not fell the shaman's fellow";
        ASSERT_NE(present(shamanId), nullptr);
        EXPECT_TRUE(run.FramesUntil(
            [&] {
                Actor* f = present(fellowId);
                return f && !f->IsDead() && f->hitPoints >= f->maxHitPoints;
            },
            60 * 30))
            << "the shaman did not raise its fallen fellow";
    });
}

}  // namespace demo_spells_by_input
}  // namespace
