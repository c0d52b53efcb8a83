#pragma once
// HUD windows on the Null device with a stub hero in a small location (4 x 4 cells, x and z from
// -100 to 100) made the session's current location. The location's map picture is data\gui\big
// (128 x 64), so the 32 x 32 map fills u 0..0.25 and v 0..0.5 of it.

#include <memory>
#include <optional>
#include <string>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "gui/gui_window_fixture.h"
#include "screens/screen_classes.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

// A hero whose answers the tests choose.
class StubHero : public Actor {
public:
    bool HasDemonSpell() override { return knowsDemon; }
    bool DrinkHealthPotion() override {
        ++potionsUsed;
        return true;
    }
    float MinAttackDamage() override { return minDamage; }
    float MaxAttackDamage() override { return maxDamage; }
    bool knowsDemon = false;
    int potionsUsed = 0;
    float minDamage = 0.0f, maxDamage = 0.0f;
};

class HudTest : public GuiWindowTest {
protected:
    void SetUp() override {
        GuiWindowTest::SetUp();
        RegisterGameScreenClasses();
        location = std::make_unique<Location>();
        ASSERT_TRUE(location->CreateTerrainGrid(4, 4, "hud.trn"));
        location->hero = &hero;
        locationInUse.emplace(gameSession.currentLocation, location.get());
    }
    void TearDown() override {
        locationInUse.reset();
        if (location) {
            location->hero = nullptr;
            if (location->fogMapTexture) textureManager.ReleaseTexture(location->fogMapTexture);
            location->fogMapTexture = nullptr;
        }
        location.reset();
        GuiWindowTest::TearDown();
    }

    void GiveMapPicture() {
        location->fogMapTexture = textureManager.GetTexture(0, "data\\gui\\big");
        LoadPendingTextures();
    }

    // A window of the name with the fields, shown.
    GUIWindow& Shown(const std::string& windowName, const std::string& fields) {
        GUIWindow& w = LoadWindow("(name " + windowName + ") (screenSize 800 600) (size 800 600)" + fields,
                                  windowName + ".win");
        guiManager.ShowWindow(&w, true, 0, true);
        return w;
    }

    // A picture of the name covering an 8-pixel column of data\gui\btn.
    static std::string Picture(const char* key, const char* pictureName, int column = 0, int alpha = 255) {
        return std::string(" (") + key + " (name " + pictureName + ") (alpha " + std::to_string(alpha) +
               ") (def (screenSize 800 600) (coords " + std::to_string(column) + " 0 " + std::to_string(column + 8) +
               " 8) (fileName data\\gui\\btn)))";
    }

    StubHero hero;
    std::unique_ptr<Location> location;
    std::optional<ScopedValue<Location*>> locationInUse;
};
