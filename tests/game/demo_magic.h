#pragma once
// The magic book and the skill window as a player uses them in a demo run (demo_run.h), and what
// spells and skills show: a spell or skill chosen by a click on its picture, the effects an object
// carries or the location shows, the draws of a frame with a given picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "game/demo_run.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_image.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "platform/render/render_device.h"
#include "screens/windows/gui_magic.h"
#include "screens/windows/gui_skill.h"
#include "world/location/location.h"

namespace demo_run {

// The screen point of a picture, from the top left.
inline std::pair<int, int> CentreOf(const GUIImage& image) {
    return {static_cast<int>(image.screenX + image.screenMoveX + image.screenWidth / 2),
            static_cast<int>(image.screenY - image.screenMoveY - image.screenHeight / 2)};
}

// The magic book opened from the HUD and the spell's icon clicked; the hero's chosen spell after.
inline Spell* ChooseInMagicBook(DemoRun& run, const std::string& file) {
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

// The skill window opened from the HUD and the skill's picture clicked (the window then closes);
// the skill, or null when the window shows no picture of it.
inline Skill* ChooseInSkillWindow(DemoRun& run, const std::string& ident) {
    if (!run.ClickWidget("main", "skill")) {
        ADD_FAILURE() << "the HUD shows no skill button";
        return nullptr;
    }
    auto* window = dynamic_cast<GUISkill*>(guiManager.FindVisibleWindow("skills"));
    if (!window) {
        ADD_FAILURE() << "the skill button opened no skill window";
        return nullptr;
    }
    for (const auto& group : window->groups)
        for (const auto& shown : group)
            if (Skill* skill = shown.Get(); skill && skill->ident == ident && skill->shownIcon) {
                const auto [x, y] = CentreOf(*skill->shownIcon);
                run.Click(x, y, 1, 1, 5);
                return skill;
            }
    ADD_FAILURE() << "the skill window shows no picture of " << ident;
    return nullptr;
}

// Whether a running effect of the file (its lower-case path, as the effect library names it) rides
// on the object; with a name, only one started under that name.
inline bool Carries(const DynamicObject* object, const std::string& fx, const char* name = nullptr) {
    if (!object) return false;
    for (const auto* records : {&object->ownedFx, &object->levelFx})
        for (const AttachedFx* record : *records) {
            const EffectInstance* instance = record ? record->instance.Get() : nullptr;
            if (instance && instance->libraryEntry && instance->libraryEntry->name == fx && (!name || record->name == name))
                return true;
        }
    return false;
}

// The running effects of the file in the location's effect list.
inline std::vector<EffectInstance*> RunningHere(const std::string& fx) {
    std::vector<EffectInstance*> found;
    if (Here() && Here()->effects)
        for (const auto& instance : Here()->effects->instances)
            if (instance && instance->libraryEntry && instance->libraryEntry->name == fx) found.push_back(instance.get());
    return found;
}

// How a draw with the picture ends in the Null backend's trace ("texture0=" and the backend's
// texture); empty when the picture is not loaded.
inline std::string DrawnWith(const char* picture) {
    Texture* texture = textureManager.GetTexture(0, picture);
    if (!texture) return "";
    LoadPendingTextures();
    const int32_t handle = texture->handle;
    const std::string drawn = handle ? "texture0=" + std::to_string(renderDevice->BackendTexture(handle)) : "";
    textureManager.ReleaseTexture(texture);
    return drawn;
}

// The backend's texture of a picture of data/, as a frame's draws bind it; 0 when it does not load.
inline uint32_t DrawnAs(const char* name) {
    Texture* texture = textureManager.GetTexture(0, name);
    if (!texture) return 0;
    LoadPendingTextures();
    const uint32_t drawnAs = texture->handle != 0 ? renderDevice->BackendTexture(texture->handle) : 0;
    textureManager.ReleaseTexture(texture);
    return drawnAs;
}

// The draws of a frame's trace made with the picture (as DrawnWith gives it).
inline int DrawsWith(const std::vector<std::string>& trace, const std::string& drawn) {
    if (drawn.empty()) return 0;
    return static_cast<int>(std::count_if(trace.begin(), trace.end(), [&](const std::string& line) {
        return line.rfind("draw ", 0) == 0 && line.size() >= drawn.size() &&
               line.compare(line.size() - drawn.size(), drawn.size(), drawn) == 0;
    }));
}

// --- Casting as a player does it (shared so that a fix to the clicks is made once) ---

// The title left on Enter, then the quick hero choice: H, the hero's key, Enter; the intro watched.
inline void BeginAs(DemoRun& run, const char* heroKey) {
    run.Frames(5);
    for (const char* key : {"enter", "h", heroKey, "enter"}) run.Strike(key);
    ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice " << heroKey;
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
}

// The point a little above a creature, where a click finds it.
inline Vec3 Over(const Actor* actor) { return {actor->position.x, actor->position.y + 10.0f, actor->position.z}; }

// The mouse buttons are bits: 1 the left, 2 the right.
inline constexpr int kRightButton = 2;

inline bool RightClick(DemoRun& run, const Vec3& world) {
    const auto point = run.ScreenPointOf(world);
    if (!point) return false;
    run.Click(point->first, point->second, kRightButton, 1, 3);
    return true;
}

// Waits until the hero can pay for the spell again, then right clicks at the point that where()
// gives, again while the hero is not casting, until done() answers true.
inline bool CastUntil(DemoRun& run, Spell* spell, const std::function<Vec3()>& where,
                      const std::function<bool()>& done, int frames = 450) {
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

}  // namespace demo_run
