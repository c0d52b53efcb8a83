#pragma once
// A small flat location with a walk network, a hero that writes down every order it is given, and
// mouse and keyboard input fed the way the window delivers it: SDL events through the input layer
// into the live state, then the frame's snapshot.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "magic/spells/spell.h"
#include "platform/sdl_input.h"
#include "world/location/location.h"

namespace hero_test {

// Every order and every frame step of the hero, in the order given.
class RecordingHero : public Actor {
public:
    RecordingHero() { kindMask |= 0x20; }
    using Actor::Update;
    bool Attack(DynamicObject* target, bool keepDistance, bool, bool*) override {
        Note(std::string("attack ") + Name(target) + (keepDistance ? " hold" : ""));
        return true;
    }
    bool Accost(DynamicObject* partner) override {
        Note("approach " + Name(partner));
        return true;
    }
    void PickUp(DynamicObject* object) override { Note("use " + Name(object)); }
    bool CastSelectedSpell(GameObject* target, const Vec3* ground, const Vec3* navigation,
                           const SpellPath* route) override {
        std::string line = "cast " + Name(target);
        if (ground) line += " ground";
        if (navigation) line += " nav";
        if (route) line += " route " + std::to_string(route->count);
        Note(line);
        return true;
    }
    void WalkToPoint(const Vec3& point, Area* area, NavQuad* cell, int32_t speed, int32_t) override {
        char text[96];
        std::snprintf(text, sizeof text, "walk %.0f %.0f %s %d", point.x, point.z, cell ? "cell" : (area ? "area" : "-"),
                      speed);
        Note(text);
    }
    // The reload key's request; the frame's own empty-weapon test goes on as usual.
    bool Reload(bool whenNotFull) override {
        if (!whenNotFull) return Actor::Reload(false);
        Note("reload");
        return true;
    }
    void UseShortcutItem(int32_t kind, int32_t id) override { Note("shortcut " + std::to_string(kind) + " " + std::to_string(id)); }
    void PlayIdle(float, bool) override { Note("idle"); }
    void SetRunMode(bool on) override { runMode = on; }
    void RecomputeStats() override { Note("stats"); }
    void RecomputeLevelStats() override { Note("maxima"); }
    float AttackDistance() override { return reach; }
    uint32_t WeaponFlags() override { return weaponFlags; }
    void Update() override {
        Note("update");
        Actor::Update();
    }
    void UpdatePaused() override { Note("paused"); }
    // Seen wherever it stands: these scenes test the hero's frame, not the view test.
    bool CheckVisible() override {
        SetVisibleInPass(true);
        return true;
    }

    void Note(const std::string& line) { log->push_back(line); }
    static std::string Name(GameObject* object) {
        if (!object) return "-";
        auto* dynamic = dynamic_cast<DynamicObject*>(object);
        return dynamic && !dynamic->ownName.empty() ? dynamic->ownName : "?";
    }

    std::vector<std::string>* log = &ownLog;
    std::vector<std::string> ownLog;
    bool runMode = false;
    float reach = 100.0f;
    uint32_t weaponFlags = 0;
};

// A dynamic object hit by every pick ray; an actor when asked.
class Target : public Actor {
public:
    Target(const char* name, bool actor, uint32_t flags) {
        ownName = name;
        // The hero control reads the kind mask. Actors are found by the interaction pick (kind 0x10),
        // other objects by the hostile pick (items and destructibles).
        if (actor) kindMask |= flags;
        else kindMask = (kindMask & ~0xFFFFu) | (flags ? flags : 8u);
    }
    int RayPick(Vec3& hit, const Vec3&, const Vec3&, float* squaredDistance, bool, int) override {
        hit = position;
        if (squaredDistance) *squaredDistance = 0.0f;
        return 1;
    }
    bool CanTalk(bool) override { return talks; }
    bool talks = false;
};

class PathSpell : public Spell {
public:
    // As loaded with (pathLen length) and aimed along a path; 0: a spell cast at once.
    explicit PathSpell(int32_t length) {
        if (length == 0) return;
        targetKind = kTargetPath;
        pathLen = LevelScaledValue::Constant(static_cast<float>(length));
    }
};

// Input as the window delivers it, one frame at a time.
inline void Feed(const SDL_Event& event) {
    std::vector<PlatformEvent> records;
    ConvertSdlInputEvent(event, records);
    for (const PlatformEvent& record : records) {
        mouse.OnMessage(record);
        keyboard.OnMessage(record);
    }
}
inline void Button(bool down, uint8_t button, int x = 400, int y = 300) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    Feed(event);
}
inline void Key(bool down, SDL_Scancode code) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = code;
    Feed(event);
}
inline void NextInputFrame() {
    mouse.Update();
    keyboard.Update();
}
inline void ResetInput() {
    mouse.Reset();
    mouse.liveButtons = mouse.buttons = 0;
    keyboard.Reset();
}

// A flat 4 x 4 location (200 x 200 units) with its walk network and a registered hero at
// (-50, 0, -50); the process-wide input, GUI and session state it touches is reset on both ends.
class HeroScene {
public:
    HeroScene() {
        ResetShared();
        EXPECT_TRUE(location.CreateTerrainGrid(4, 4, "hero.trn"));
        location.navigationMap->Rebuild(nullptr);
        EXPECT_GT(location.navigationMap->QuadCount(), 0);
        hero = new RecordingHero;
        hero->ownName = "hero";
        hero->position = {-50.0f, 0.0f, -50.0f};
        location.dynamicObjects->Add(hero, true);
        location.SetHero(hero);
        location.hero = hero;  // as the previous frame looked it up
        hero->currentCell = QuadAt(hero->position);
        location.camera.eye = {0.0f, 400.0f, 300.0f};
    }
    ~HeroScene() { ResetShared(); }
    HeroScene(const HeroScene&) = delete;
    HeroScene& operator=(const HeroScene&) = delete;

    static void ResetShared() {
        ResetInput();
        frameTime = realFrameTime = 0.05;
        gameSession.paused = 0;
        gameSession.portalBlocked = 0;
        guiManager.mouseFree = true;
        guiManager.cursor.clear();
    }
    NavQuad* QuadAt(const Vec3& point) {
        NavigationMap& map = *location.navigationMap;
        return map.NearestQuad(point, 1, nullptr, 0) ? map.lastQuad : nullptr;
    }
    // What the cursor pick leaves for the hero control: the ground and the walk network under the
    // cursor at the point.
    void CursorAt(const Vec3& point) {
        NavigationMap& map = *location.navigationMap;
        EXPECT_TRUE(map.NearestQuad(point, 2, nullptr, 0));
        location.cursorPatch = location.RectAt(0, 0);
        location.cursorGroundPoint = point;
        location.cursorFarPoint = {point.x, -100000.0f, point.z};
    }
    void CursorOffMap() {
        location.navigationMap->lastTriangle = nullptr;
        location.navigationMap->lastQuad = nullptr;
        location.cursorPatch = nullptr;
    }
    // Puts the object into this frame's visible list, where the ray picks look.
    Target* AddTarget(const char* name, bool actor, uint32_t flags) {
        auto* target = new Target(name, actor, flags);
        target->position = {50.0f, 0.0f, 50.0f};
        location.dynamicObjects->Add(target, true);
        location.dynamicObjects->passLists[0].push_back(target);
        return target;
    }
    std::string Orders() const {
        std::string joined;
        for (const std::string& line : hero->ownLog) joined += (joined.empty() ? "" : "; ") + line;
        return joined;
    }

    Location location;
    RecordingHero* hero = nullptr;  // owned by the location's registry
};

}  // namespace hero_test
