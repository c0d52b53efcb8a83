#pragma once
// Stand-in for the game session until game flow lands: the current location, the pause state, the
// display-mode flag, the hero and the calls of start-up, the frame step and shutdown. Init reads the
// key binding defaults and the model layer list of config.txt; nothing else of the session exists
// yet, so there are no start actions, locations or saves.

#include <cstdint>

#include "foundation/vector.h"

class DynamicObject;
class Location;

class GameSession {
public:
    // Reads config.txt and points debug drawing at the current camera (cameraEyeSource).
    void Init();
    // The per-frame step: requests, saves, the current location's update.
    void Frame() {}
    // True while the game is paused.
    bool IsPaused() const { return paused != 0; }
    // Frees the locations, the session's lists and its configuration; debug drawing loses its eye.
    void Shutdown();
    // The eye of the current location's camera, as debug drawing asks for it; false without one.
    static bool CameraEye(Vec3* eye);
    // Sets the session's display-mode-changed flag.
    void NotifyDisplayModeChanged() { displayModeChanged = 1; }
    // Runs the start action that config.txt names.
    void StartNewGame() {}
    // The current location's hero when it is a dynamic object, else null.
    DynamicObject* GetHero() const;
    // The location the player acts in: the current one (the editor's, once the editor has one).
    Location* GetLocation() const { return currentLocation; }
    // Where dropped items land: the point of the current location's mouse-ray pick on the walk
    // network; (0, 0, 0) without a location.
    Vec3 GetNavigationPoint() const;

    Location* currentLocation = nullptr;  // null while no location is loaded
    uint8_t paused = 0;  // nothing pauses the game yet; tests set it
    uint8_t displayModeChanged = 0;
    uint8_t saveMaterialNames = 0;  // placed models write their materials by sub-mesh name
    float skarpHeight = 0.0f;  // config.txt's skarpHeight x 50; the escarpment step follows it when set
    int32_t useDynTemplates = 1;  // config.txt: dynamic objects of one definition are cloned from a prototype

    // Plays the portal effects at the point in the current location; there are no effects yet.
    void SpawnPortalEffects(const Vec3& point);
    // The length of a portal fade: portalTime, at least 1 ms, since a fade of 0 s never ends.
    float PortalFadeSeconds() const { return portalTime > 0.001f ? portalTime : 0.001f; }
    uint8_t masterMode = 0;   // the cheat box's "master " switch
    float portalTime = 1.0f;  // config.txt: seconds of the hero's fade at a portal

    // Frame update: the event action SetPortalBlock keeps the hero from leaving through a portal;
    // the play time grows while the player steers the hero.
    uint8_t portalBlocked = 0;
    double playTime = 0.0;  // seconds
};

extern GameSession gameSession;

// The way from one location to another that an object entered (a portal or a gateway). Stand-in
// until game flow lands: there are no links, so no location change happens.
class LocationLink {
public:
    // Changes the location through the link the object entered.
    static void Use(class GameObject* /*object*/) {}
};
