// Mire's scroll, her mending and her newer skills as a player meets them, in one game (the whole
// program, headless, driven by keys and clicks, demo_run.h): the skill window pictures her weakening
// against water and against ether and a click chooses each; resting on the flash in her magic book
// names it a deterrence; the venom scroll she sets out with shows in the book, is chosen by a click
// and cast with the right button at the goblin by the road, which is poisoned (vapour rises from it
// and it loses life by the second) while her mana pays nothing and the scroll is gone; the mending,
// aimed at the guardian she calls with the HUD's helper button, brings it back to full life and
// leaves hers as it was, and aimed at the goblin it does nothing.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <algorithm>
#include <string>

#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "level/dynamic_object_manager.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "screens/windows/gui_magic.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_spell_kinds {

using demo_run::BeginAs;
using demo_run::Carries;
using demo_run::CastUntil;
using demo_run::CentreOf;
using demo_run::ChooseInMagicBook;
using demo_run::ChooseInSkillWindow;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::Over;
using demo_run::RightClick;
using demo_run::RunApart;

// The living goblin nearest to the hero; null when none.
Actor* Goblin() {
    Actor* best = nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor || actor->IsDead() || actor->definitionPath != "data\\actors\\goblin.actor") continue;
        if (!best || Hero()->DistanceTo(actor) < Hero()->DistanceTo(best)) best = actor;
    }
    return best;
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

// The magic book opened and the pointer rested on the spell's icon: the tooltip it shows.
std::string TooltipInTheBook(DemoRun& run, const std::string& file) {
    if (!guiManager.FindVisibleWindow("magics")) run.ClickWidget("main", "magic");
    auto* book = dynamic_cast<GUIMagic*>(guiManager.FindVisibleWindow("magics"));
    if (!book) return "(no book)";
    for (const auto& group : book->groups)
        for (Spell* spell : group)
            if (spell->fileName == file && spell->currentIcon) {
                const auto [x, y] = CentreOf(*spell->currentIcon);
                run.MoveTo(x, y, 3);
                return InfoText();
            }
    return "(no icon of " + file + ")";
}

class DemoSpellKindsTest : public demo_run::DemoTest {
protected:
    DemoSpellKindsTest() : DemoTest("veltor_demo_spell_kinds") {}
};

TEST_F(DemoSpellKindsTest, MiresVenomScrollMendingAndResistanceSkills) {
    RunApart(home_.path / "mire", [](DemoRun& run) {
        BeginAs(run, "f2");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->baseName.find("mirel"), std::string::npos) << "F2 chose " << hero->baseName;

        // The skill window pictures both weakenings; a click on each chooses it for its group.
        for (const char* ident : {"reduce_resist_water", "reduce_resist_ether"}) {
            Skill* skill = ChooseInSkillWindow(run, ident);
            ASSERT_NE(skill, nullptr) << ident;
            EXPECT_EQ(hero->activeSkills[skill->group], skill) << "a click on " << ident << " did not choose it";
        }

        // The flash frightens: its tooltip in the book says so beside its school.
        EXPECT_NE(TooltipInTheBook(run, "data\\magic\\spell_flash.spell").find("Fire magic, Deterrence"), std::string::npos)
            << "the flash's tooltip: " << InfoText();

        Actor* goblin = Goblin();
        ASSERT_NE(goblin, nullptr);
        const int32_t goblinId = goblin->id;
        const auto goblinHere = [goblinId] { return AsActor(Here()->dynamicObjects->FindById(goblinId, 0)); };
        const auto atGoblin = [&] { return Over(goblinHere() ? goblinHere() : hero); };

        // The venom, read off her scroll and cast at the goblin, poisons it for no mana.
        const auto venomScrolls = [&] {
            return std::count_if(hero->carriedItems.begin(), hero->carriedItems.end(),
                                 [](const Item* item) { return item->definitionName == "scroll_venom"; });
        };
        ASSERT_EQ(venomScrolls(), 1) << "Mire sets out without her scroll of venom";
        Spell* venom = ChooseInMagicBook(run, "data\\magic\\spell_venom.spell");
        ASSERT_NE(venom, nullptr);
        const float manaBefore = hero->mana;
        EXPECT_TRUE(CastUntil(run, venom, atGoblin, [&] {
            Actor* now = goblinHere();
            return now && now->Poisoned();
        })) << "the venom did not poison the goblin";
        ASSERT_NE(goblinHere(), nullptr);
        EXPECT_GE(hero->mana, manaBefore - 0.5f) << "the scroll's venom took her mana";
        EXPECT_EQ(venomScrolls(), 0) << "the scroll stays after its venom was cast";
        EXPECT_TRUE(Carries(goblinHere(), "data\\fx\\demo\\vapour.rgen", "POISON")) << "no vapour rises from the poisoned goblin";
        const float poisoned = goblinHere()->hitPoints;
        run.Frames(30);
        ASSERT_NE(goblinHere(), nullptr);
        EXPECT_LT(goblinHere()->hitPoints, poisoned) << "the poisoned goblin lost no life in a second";

        // The guardian called with the helper button and hurt; the mending at the goblin does nothing,
        // at the guardian it heals the guardian, not her.
        ASSERT_NE(hero->helpers[0].Get(), nullptr) << "Mire has no guardian";
        ASSERT_TRUE(run.ClickWidget("main", "helper0"));
        Actor* guardian = hero->helpers[0].Get();
        ASSERT_TRUE(run.FramesUntil([&] { return hero->HelperState(0) == Actor::kHelperPlaced; }, 90))
            << "the helper button did not call the guardian";
        run.Frames(60);  // it rises behind her
        Spell* mend = ChooseInMagicBook(run, "data\\magic\\spell_mend.spell");
        ASSERT_NE(mend, nullptr);
        guardian->SetHitPoints(guardian->maxHitPoints * 0.5f);
        hero->SetHitPoints(hero->maxHitPoints * 0.7f);
        const float herLife = hero->hitPoints;
        run.FramesUntil([&] { return mend->CanAfford(hero, mend->level); }, 60 * 30);
        const float manaAtGoblin = hero->mana;
        ASSERT_TRUE(RightClick(run, atGoblin()));
        run.Frames(20);
        EXPECT_LT(guardian->hitPoints, guardian->maxHitPoints) << "the mending aimed at the goblin healed the guardian";
        EXPECT_GE(hero->mana, manaAtGoblin - 0.5f) << "the mending aimed at the goblin took her mana";
        EXPECT_TRUE(CastUntil(run, mend, [&] { return Over(guardian); },
                              [&] { return guardian->hitPoints >= guardian->maxHitPoints; }))
            << "the mending at the guardian did not heal it";
        EXPECT_LT(hero->hitPoints, herLife + 0.1f * hero->maxHitPoints) << "the guardian's mending healed her";
        EXPECT_TRUE(Carries(guardian, "data\\fx\\demo\\motes.part")) << "no motes rise over the mended guardian";
    });
}

}  // namespace demo_spell_kinds
}  // namespace
