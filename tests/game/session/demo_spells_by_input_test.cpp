// Each demo hero's spells as a player casts them (the whole program, headless, driven by keys and
// clicks, demo_run.h): a game begun with the hero's key, each spell chosen by a click on its icon in
// the magic book and cast with the right button at the goblin by the road, at the ground beside the
// hero, or along a path dragged with it held; what the spell does shows in the world (the goblin's
// life, a field, a likeness, an imp, the drawn route's ribbon). Velt's game also opens the skill
// window, which lists his learnt skills with their pictures; Mire's imp spits fire bolts; and a
// game with the cheat line watches the shaman raise a fellow the hero has felled.

#include "game/demo_run.h"
#include "game/demo_magic.h"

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
#include "characters/companions/ground_missile.h"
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

using demo_run::Carries;
using demo_run::CentreOf;
using demo_run::ChooseInSkillWindow;
using demo_run::ChooseInMagicBook;
using demo_run::DemoRun;
using demo_run::BeginAs;
using demo_run::CastUntil;
using demo_run::Over;
using demo_run::RightClick;
using demo_run::DrawnWith;
using demo_run::DrawsWith;
using demo_run::Here;
using demo_run::RunningHere;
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

// The model effects (layers) the object wears, the drawn one first: "(none)" for none.
std::string LayersOn(const DynamicObject* object) {
    std::string names = LayerShownOn(object);
    if (object && object->model)
        for (int32_t i = 0; i < object->model->modelEffects.count; ++i) {
            const ModelEffectInstance* effect = object->model->modelEffects[i];
            if (effect && effect->definition && effect->definition->name != LayerShownOn(object))
                names += (names.empty() ? "" : " ") + effect->definition->name;
        }
    return names.empty() ? "(none)" : names;
}

bool Wears(const DynamicObject* object, const std::string& layer) {
    const std::string worn = " " + LayersOn(object) + " ";
    return worn.find(" " + layer + " ") != std::string::npos;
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

Vec3 GroundBeside(float dx, float dz) {
    Vec3 at{Hero()->position.x + dx, 0.0f, Hero()->position.z + dz};
    at.y = Here()->GroundHeightAt(at.x, at.z);
    return at;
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

class DemoSpellsByInputTest : public demo_run::DemoTest {
protected:
    DemoSpellsByInputTest() : DemoTest("veltor_demo_spells_by_input") {}
    void TearDown() override { demo_run::extraSwitches.clear(); }
};

// Velt: the skill window lists his learnt skills, pictured, and the strong hit chosen there shows its
// glint on him; the possession turns the goblin with a bolt running to it, the hologram stands a
// likeness, the fireball and the multishot send their missiles at it; with his energy concentration
// chosen, now and then a fireball of his grows stronger and carries the shock wave it will end in.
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
        EXPECT_EQ(listed.size(), 13u) << "his fourteen skills are learnt, and the gift is passive";
        for (Skill* skill : listed) EXPECT_NE(skill->shownIcon, nullptr) << skill->ident << " shows no picture";
        // A click on a skill makes it the active one of its group and closes the window.
        ASSERT_FALSE(listed.empty());
        Skill* chosen = listed.back();
        ASSERT_NE(chosen->shownIcon, nullptr);
        const auto [sx, sy] = CentreOf(*chosen->shownIcon);
        run.Click(sx, sy, 1, 1, 5);
        EXPECT_EQ(hero->activeSkills[chosen->group], chosen) << "a click on " << chosen->ident << " did not choose it";
        EXPECT_EQ(guiManager.FindVisibleWindow("skills"), nullptr);
        // The strong hit chosen: its faint glint rides on him while it is his offensive skill.
        Skill* strongHit = ChooseInSkillWindow(run, "strong_hit");
        ASSERT_NE(strongHit, nullptr);
        EXPECT_EQ(hero->activeSkills[strongHit->group], strongHit) << "a click on the strong hit did not choose it";
        EXPECT_TRUE(Carries(hero, "data\\fx\\demo\\glint.glow", "SKILL")) << "the chosen strong hit shows nothing on him";

        Actor* goblin = Goblin();
        ASSERT_NE(goblin, nullptr);
        const int32_t goblinId = goblin->id;
        const auto goblinHere = [goblinId] { return AsActor(Here()->dynamicObjects->FindById(goblinId, 0)); };
        const auto atGoblin = [&] { return Over(goblinHere() ? goblinHere() : hero); };

        Spell* possession = ChooseInMagicBook(run, "data\\magic\\spell_possession.spell");
        EXPECT_TRUE(CastUntil(run, possession, atGoblin, [&] {
            Actor* g = goblinHere();
            return g && g->aiController && g->aiController->possession;
        })) << "the possession did not turn the goblin";
        // As it takes hold a bolt runs from his hands to the goblin.
        EXPECT_FALSE(RunningHere("data\\fx\\demo\\hand_bolt.shot2").empty()) << "no bolt ran to the possessed goblin";
        EXPECT_GT(DrawsWith(run.FrameTrace(), DrawnWith("data\\fx\\demo\\bolt")), 0) << "the possession's bolt is not drawn";

        Spell* hologram = ChooseInMagicBook(run, "data\\magic\\spell_hologram.spell");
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
            Spell* spell = ChooseInMagicBook(run, m.file);
            const std::string name = m.missile;
            EXPECT_TRUE(CastUntil(run, spell, atGoblin, [&] {
                for (Missile* missile : AllOf<Missile>())
                    if (missile->baseName == name) return true;
                return false;
            })) << m.file << " sent no " << m.missile << " at the goblin";
        }

        // His energy concentration chosen, his fireballs at the ground beside him (his mana filled
        // for each, so that the casts come one after the other): one it strengthens carries the
        // shock wave it ends in besides its own burst.
        Skill* concentration = ChooseInSkillWindow(run, "energy_concentration");
        ASSERT_NE(concentration, nullptr);
        EXPECT_EQ(hero->activeSkills[concentration->group], concentration) << "a click did not choose the energy concentration";
        Spell* fireball = ChooseInMagicBook(run, "data\\magic\\spell_fireball.spell");
        ASSERT_NE(fireball, nullptr);
        const auto wavesAtItsEnd = [](const Missile* missile) {
            for (const auto& stop : missile->fxStop)
                if (stop && stop->libraryEntry && stop->libraryEntry->name == "data\\fx\\demo\\shock.swave") return true;
            return false;
        };
        bool strengthened = false;
        int balls = 0;
        for (int cast = 0; cast < 40 && !strengthened; ++cast) {
            hero->mana = hero->maxMana;
            std::vector<Missile*> before = AllOf<Missile>();
            run.FramesUntil([&] { return !(hero->actionState & Actor::kActionCasting); }, 90);
            RightClick(run, GroundBeside(70.0f, 30.0f));
            run.FramesUntil(
                [&] {
                    for (Missile* missile : AllOf<Missile>())
                        // The ball itself carries the spell's hit record; the embers it bursts into carry none.
                        if (missile->baseName == "fireball" && missile->hitCallback &&
                            std::find(before.begin(), before.end(), missile) == before.end()) {
                            strengthened = wavesAtItsEnd(missile);
                            ++balls;
                            return true;
                        }
                    return false;
                },
                90);
        }
        EXPECT_TRUE(strengthened) << "none of his " << balls << " fireballs was strengthened by his energy concentration";
    });
}

// Mire: the thunder strikes the goblin, which shows the lightning crawling over it;
// the flash makes her glow for a moment; the ice flash leaves its
// field; the fire wall raised at its feet (whose
// tooltip tells its range) sets it alight, drives it off and spits fire bolts, and its sparks show
// their lightning on those they strike; the imp she calls spits fire bolts; the healing (its layer
// drawn over her), the mana shield and the damage flash each show their work.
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

        Spell* thunder = ChooseInMagicBook(run, "data\\magic\\spell_thunder.spell");
        const float life = goblin->hitPoints;
        EXPECT_TRUE(CastUntil(run, thunder, atGoblin, [&] {
            Actor* now = goblinHere();
            return !now || now->hitPoints < life;
        })) << "the thunder did not wound the goblin";
        ASSERT_NE(goblinHere(), nullptr);
        EXPECT_TRUE(Wears(goblinHere(), "electric")) << "the struck goblin shows no lightning: " << LayersOn(goblinHere());
        EXPECT_TRUE(FrameDrawsLayer(run, "electric")) << "the thunder's layer is not drawn over the goblin";

        Spell* flash = ChooseInMagicBook(run, "data\\magic\\spell_flash.spell");
        float mana = hero->mana;
        EXPECT_TRUE(CastUntil(run, flash, beside, [&] { return hero->mana < mana - 0.5f; })) << "the flash took no mana";
        EXPECT_TRUE(Wears(hero, "glow")) << "the flash did not make her glow: " << LayersOn(hero);
        EXPECT_TRUE(FrameDrawsLayer(run, "glow")) << "the flash's glow is not drawn over her";

        const int areas = FieldsOf<AreaField>();
        Spell* iceflash = ChooseInMagicBook(run, "data\\magic\\spell_iceflash.spell");
        EXPECT_TRUE(CastUntil(run, iceflash, beside, [&] { return FieldsOf<AreaField>() > areas; }))
            << "the ice flash left no field";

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
        Spell* firewall = ChooseInMagicBook(run, "data\\magic\\spell_firewall.spell");
        EXPECT_TRUE(CastUntil(run, firewall, atGoblin, [&] { return FieldsOf<DamageField>() > walls; }))
            << "the fire wall rose nowhere";
        // The goblin at its feet catches fire and, driven off, stands dazed.
        ASSERT_NE(goblinHere(), nullptr);
        EXPECT_TRUE(Carries(goblinHere(), "data\\fx\\demo\\spark.glow")) << "the wall's spark is not on the goblin";
        EXPECT_TRUE(Wears(goblinHere(), "glow")) << "the goblin at the wall's feet does not burn: " << LayersOn(goblinHere());
        EXPECT_TRUE(FrameDrawsLayer(run, "glow")) << "the goblin's burning is not drawn";
        EXPECT_GT(goblinHere()->aiController->offTime, 0.0f) << "the goblin at the wall's feet is not dazed";
        // The wall spits fire bolts of its own (hers, from beside the wall).
        const auto wallBolt = [&] {
            for (Missile* missile : AllOf<Missile>())
                if (missile->baseName == "firebolt" && missile->ownerId == hero->id) return true;
            return false;
        };
        EXPECT_TRUE(run.FramesUntil(wallBolt, 3 * 30)) << "the fire wall spat no fire bolt";
        // Its sparks leap at those near it, who show the lightning crawling over them.
        const auto struckShows = [&] {
            for (DynamicObject* object : Here()->dynamicObjects->objects)
                if (AsActor(object) && LayerShownOn(object) == "electric") return FrameDrawsLayer(run, "electric");
            return false;
        };
        EXPECT_TRUE(run.FramesUntil(struckShows, 8 * 30)) << "no spark of the fire wall showed its lightning";

        Spell* demon = ChooseInMagicBook(run, "data\\magic\\spell_demon.spell");
        EXPECT_TRUE(CastUntil(run, demon, atGoblin, [] { return !AllOf<Demon>().empty(); })) << "no imp came";
        const auto streakFlies = [] {
            for (Missile* missile : AllOf<Missile>())
                for (Demon* imp : AllOf<Demon>())
                    if (missile->streakLength > 0.0f && missile->ownerId == imp->id) return true;
            return false;
        };
        EXPECT_TRUE(run.FramesUntil(streakFlies, 20 * 30)) << "the imp spat no fire bolt";

        // Hurt, she heals herself: the healing's motes rise over her.
        hero->SetHitPoints(hero->maxHitPoints * 0.6f);
        Spell* heal = ChooseInMagicBook(run, "data\\magic\\spell_heal.spell");
        EXPECT_TRUE(CastUntil(run, heal, [&] { return Over(hero); },
                              [&] { return hero->hitPoints >= hero->maxHitPoints; }))
            << "the healing did not heal her";
        EXPECT_EQ(LayerShownOn(hero), "heal");
        EXPECT_TRUE(FrameDrawsLayer(run, "heal")) << "the healing's layer is not drawn over her";

        // Her mana runs low: the mana kit she carries, drunk with a click on the mana bar.
        mana = hero->mana;
        ASSERT_TRUE(run.ClickWidget("main", "mana"));
        EXPECT_TRUE(run.FramesUntil([&] { return hero->mana > mana + 10.0f; }, 90)) << "a click on the mana bar drank no kit";
        Spell* shield = ChooseInMagicBook(run, "data\\magic\\spell_manashield.spell");
        EXPECT_TRUE(CastUntil(run, shield, beside, [&] { return hero->manaShieldRatio > 0.0f; }))
            << "the mana shield did not rise";

        const int sparks = FieldsOf<ElectricField>();
        Spell* damflash = ChooseInMagicBook(run, "data\\magic\\spell_damflash.spell");
        EXPECT_TRUE(CastUntil(run, damflash, [] { return GroundBeside(40.0f, -70.0f); },
                              [&] { return FieldsOf<ElectricField>() > sparks; }))
            << "the damage flash left no field of lightning";

    });
}

// Kesh's mana (60, and he has no kit) pays for three of his spells a game. At the goblin: the stone
// holds it still and the ice ring wounds it; the call, at the ground beside it, calls it with a cold
// blue sheen over it.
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

        Spell* stone = ChooseInMagicBook(run, "data\\magic\\spell_stone.spell");
        EXPECT_TRUE(CastUntil(run, stone, atGoblin, [&] {
            Actor* now = goblinHere();
            return now && now->timeScale < 0.01f;
        })) << "the stone did not hold the goblin still";

        Spell* icering = ChooseInMagicBook(run, "data\\magic\\spell_icering.spell");
        const float life = goblinHere() ? goblinHere()->hitPoints : 0.0f;
        EXPECT_TRUE(CastUntil(run, icering, atGoblin, [&] {
            Actor* now = goblinHere();
            return !now || now->hitPoints < life;
        })) << "the ice ring did not wound the goblin";

        Spell* call = ChooseInMagicBook(run, "data\\magic\\spell_call.spell");
        const float mana = hero->mana;
        const auto besideGoblin = [&] {
            const Vec3 at = goblinHere() ? goblinHere()->position : hero->position;
            return Vec3{at.x + 40.0f, Here()->GroundHeightAt(at.x + 40.0f, at.z), at.z};
        };
        EXPECT_TRUE(CastUntil(run, call, besideGoblin, [&] { return hero->mana < mana - 0.5f; })) << "the call took no mana";
        EXPECT_TRUE(run.FramesUntil([&] { return Wears(goblinHere(), "blue"); }, 60))
            << "the called goblin shows no sheen: " << LayersOn(goblinHere());
        EXPECT_TRUE(FrameDrawsLayer(run, "blue")) << "the call's sheen is not drawn over the goblin";
    });
}

// Kesh's second game: the teleport's aim shows the spot it would carry him to as a turning ring on
// the ground under a shaft of light, and carries him along the drawn path; the earth crack's path
// shows its textured ribbon while it is drawn and the crack runs on release, embers leaping round its
// runner; the decoy stands an imp up beside him.
TEST_F(DemoSpellsByInputTest, KeshsDecoyAndDrawnPaths) {
    RunApart(home_.path / "kesh_paths", [](DemoRun& run) {
        BeginAs(run, "f3");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);

        // A path starts where the hero stands on the walk network: a few steps onto it first.
        ASSERT_TRUE(run.ClickWorld(GroundBeside(60.0f, 0.0f)));
        run.Frames(60);

        // A route ribbon is two crossed quads a segment.
        const auto ribbonQuad = [](const std::string& draw) {
            return draw.find("fvf=0x152 vertices=8 indices=12 ") != std::string::npos;
        };

        // The teleport: its target mark (ring and shaft, each drawn with its frame of the moment), not
        // the route's ribbon.
        Spell* teleport = ChooseInMagicBook(run, "data\\magic\\spell_teleport.spell");
        ASSERT_NE(teleport, nullptr);
        std::vector<std::string> marks, beacons, ribbons;
        for (int frame = 0; frame < 4; ++frame) {
            marks.push_back(DrawnWith(("data\\magic\\mark" + std::to_string(frame)).c_str()));
            beacons.push_back(DrawnWith(("data\\magic\\beacon" + std::to_string(frame)).c_str()));
            ribbons.push_back(DrawnWith(("data\\magic\\path" + std::to_string(frame)).c_str()));
        }
        int markDraws = 0, beaconDraws = 0, teleportRibbon = 0;
        const Vec3 start = hero->position;
        ASSERT_TRUE(run.DragPath(GroundBeside(30.0f, 0.0f), GroundBeside(170.0f, -40.0f), [&](const std::vector<std::string>& draws) {
            for (int frame = 0; frame < 4; ++frame) {
                markDraws += DrawsWith(draws, marks[static_cast<size_t>(frame)]);
                beaconDraws += DrawsWith(draws, beacons[static_cast<size_t>(frame)]);
                teleportRibbon += DrawsWith(draws, ribbons[static_cast<size_t>(frame)]);
            }
        })) << "the path's ends are off the screen";
        EXPECT_GT(markDraws, 0) << "no ring marks the teleport's target while it is aimed";
        EXPECT_GT(beaconDraws, 0) << "no shaft of light stands on the teleport's target while it is aimed";
        EXPECT_EQ(teleportRibbon, 0) << "the teleport's aim is drawn as a ribbon";
        EXPECT_TRUE(run.FramesUntil([&] { return std::hypot(hero->position.x - start.x, hero->position.z - start.z) > 60.0f; }, 150))
            << "the teleport did not carry Kesh";
        run.Frames(30);

        // The earth crack: the route's ribbon (two crossed quads a segment) drawn with its frames.
        Spell* crack = ChooseInMagicBook(run, "data\\magic\\spell_earthcrack.spell");
        ASSERT_NE(crack, nullptr);
        // While the path is drawn the route shows as a ribbon of two crossed quads a segment, each
        // drawn with the frame of the moment: no such quad goes untextured, and the frames turn.
        int crossed = 0, bare = 0;
        std::set<std::string> textures;
        float mana = hero->mana;
        ASSERT_TRUE(run.DragPath(GroundBeside(30.0f, 0.0f), GroundBeside(200.0f, 40.0f), [&](const std::vector<std::string>& draws) {
            for (const std::string& draw : draws) {
                if (!ribbonQuad(draw)) continue;
                const std::string texture = draw.substr(draw.find("texture0="));
                ++crossed;
                if (texture == "texture0=0") ++bare;
                else textures.insert(texture);
            }
        })) << "the path's ends are off the screen";
        EXPECT_GT(crossed, 0) << "no route ribbon while the path was drawn";
        EXPECT_EQ(bare, 0) << "the route ribbon is drawn without its texture";
        EXPECT_GE(textures.size(), 4u) << "the ribbon's four frames do not turn";
        bool embers = false;
        EXPECT_TRUE(run.FramesUntil([&] {
            for (GroundMissile* runner : AllOf<GroundMissile>()) embers = embers || Carries(runner, "data\\fx\\demo\\embers.gen");
            return hero->mana < mana - 0.5f;
        }, 90)) << "the earth crack did not run";
        EXPECT_TRUE(run.FramesUntil([&] {
            for (GroundMissile* runner : AllOf<GroundMissile>()) embers = embers || Carries(runner, "data\\fx\\demo\\embers.gen");
            return embers;
        }, 60)) << "no embers leap round the earth crack's runner";

        Spell* decoy = ChooseInMagicBook(run, "data\\magic\\spell_decoy.spell");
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
