#pragma once
// The game session: the one object that carries a playing session. It owns the locations visited so
// far and knows the current one, holds what config.txt set up (game_config.cpp), keeps the flow
// requests that menus, dialogs and events make and carries them out in its frame step
// (game_session_frame.cpp), so that no caller changes the game under its own feet. Every subsystem
// reaches the current location and the hero through it. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/vector.h"
#include "game/location_link.h"

class Actor;
class DynamicObject;
class Location;
class ParconCursor;
struct Chunk;
struct EffectLibraryEntry;
struct ParconList;

// What the start, begin-game and quit actions do.
enum GameActionKind : uint8_t {
    kActionNone = 0,
    kActionGui = 1,        // show the named window
    kActionSlideShow = 2,  // start the named slide show
    kActionTrn = 3,        // load the named location
    kActionMenu = 4,       // open the menu at the named page
    kActionBeginNow = 5,   // begin the game at once at the begin location
};

struct GameAction {
    uint8_t kind = kActionNone;
    std::optional<std::string> argument;  // a path or a name; none when the key gave only a kind
};

// A player's profile in the save folder. Stand-in until user profiles land: its name and folder.
struct UserProfile {
    std::string name;
    std::string folder;
};

class GameSession {
public:
    GameSession() = default;
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Start-up: the lights, config.txt and the language folder's config.txt, the default terrain
    // libraries, the time of day, the user list.
    void Init();
    // Teardown: the locations, the configuration, the users, the terrain and picture libraries.
    // Safe to run again on what is already released.
    void Shutdown();
    // Leaves and forgets the current location and the travel state.
    void ReleaseCurrent();
    // ReleaseCurrent, then deletes every visited location: back to the state without a game.
    void ReleaseLocations();

    // The per-frame step: requests, keys, the current location's update, the autosave countdown.
    void Frame();

    // The menu's own scene while the GUI is in menu mode (possibly none), else the current location.
    Location* GetLocation() const;
    // The hero of GetLocation's location, or null.
    DynamicObject* GetHero() const;
    // False while the GUI is in menu mode, else whether the player paused the game.
    bool IsPaused() const;
    // The current location exists and its update is on.
    bool IsUpdateEnabled() const;
    // Asks the current location's dynamic objects; null without a location.
    DynamicObject* FindObjectById(int32_t id, uint32_t kindMask = 0) const;
    // Where dropped items land: the point of the current location's mouse-ray pick on the walk
    // network; (0, 0, 0) without a location.
    Vec3 GetNavigationPoint() const;
    // The current location is the base location.
    bool IsAtBase() const;
    // Around a change of display mode, every visited location keeps its map state (last first) and
    // takes it back afterwards.
    void StoreMapStates();
    void RestoreMapStates();
    // The display mode changed: the next frame step restarts the frame timer.
    void NotifyDisplayModeChanged() { frameTimerResetRequest = 1; }
    // The eye of the current location's camera, as debug drawing asks for it; false without one.
    static bool CameraEye(Vec3* eye);

    // --- Configuration (game_config.cpp) ---
    // Applies every key of the file; a file that cannot be opened is skipped without a message. A
    // missing required value is the Parcon error naming the file and line.
    void ReadConfig(const char* path);
    // Releases what the reader built.
    void FreeConfig();
    // Off: the keys that hand another file to its loader only store what they name (datatool).
    bool configLoadsFiles = true;

    // Plays the portal effects at the point in the current location.
    void SpawnPortalEffects(const Vec3& point);
    // The length of a portal fade: portalTime, at least 1 ms, since a fade of 0 s never ends.
    float PortalFadeSeconds() const { return portalTime > 0.001f ? portalTime : 0.001f; }

    // --- Flow (stand-ins until location changes, saved games, users and game start land) ---
    void StartNewGame();  // the start action of config.txt
    void BeginGame();
    void EndGame();
    void RunCheat(const char* text);
    bool LoadLocation(const char* name, int mode);
    bool LoadNewLocation(const char* name, int mode);
    bool LoadLastGame();
    bool QuickSave();
    bool AutoSave();
    void RefreshUsers();
    void SetSaveDir(const char* folder);
    // Stand-ins until location changes land: the current location leaves and the given one (or
    // none) becomes current, entered on its first visit.
    void SetCurrent(Location* location);
    // Stand-in: a new location read from the file, not among the visited ones; null (logged) when
    // it cannot be read.
    Location* CreateLocation(const char* path);
    // Stand-in until the quit dialog lands: ends the program at its next quit check.
    void AskQuit();
    // Stand-ins until the device objects of the locations are rebuilt around a change of device.
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();

    int32_t autosaveCountdown = 0;  // frames left until an automatic save; 0 or less: none
    GameAction startAction;
    GameAction beginGameAction;
    std::optional<std::string> beginLocation;
    GameAction quitAction;
    std::vector<Location*> visited;  // owned; sorted by lower-cased name
    Location* currentLocation = nullptr;
    int32_t currentIndex = -1;  // of currentLocation in visited
    Location* menuLocation = nullptr;  // the menu window's own scene; not owned
    std::optional<std::string> baseLocation;  // lower-cased
    std::string baseEntry;
    float portalTime = 1.0f;  // seconds of the hero's fade at a portal
    std::string backLinkName;
    std::optional<Vec3> backLinkPosition;
    std::optional<Vec3> backLinkDirection;
    std::vector<EffectLibraryEntry*> portalEffects;  // one library reference each
    LocationLink locationLink;
    std::vector<int32_t> travellers;  // object ids that move with the next change of location
    std::string destination, to, from;  // kept only as a saved game had them
    uint8_t frameTimerResetRequest = 1;
    uint8_t endGameRequest = 0;
    std::optional<std::string> saveFolder;  // lower-cased; inside the user's folder
    std::string userName, userFolder;
    std::string hpAlert, manaAlert, manaAlertShort;  // sample names
    int32_t alertSoundIds[2] = {0, 0};
    std::string pendingLocation;  // lower-cased; empty: none
    uint8_t pendingRequest = 0;   // 1: begin a game at the next frame step
    uint8_t loadLastRequest = 0;
    Chunk* saveTree = nullptr;  // not built until saved games land
    std::string lastSavePath;
    std::vector<std::unique_ptr<UserProfile>> users;
    uint8_t paused = 0;
    // Set by an event action (saved as "blok"): the hero may not go home nor leave through a portal.
    uint8_t portalBlocked = 0;
    uint8_t aiOff = 0;       // saved as "aiOf"
    double playTime = 0.0;   // seconds; the location update advances it while the player steers

    // Values of config.txt that other subsystems read.
    uint8_t masterMode = 0;  // the cheat box's keep-experience value
    uint8_t saveMaterialNames = 0;  // placed models write their materials by sub-mesh name
    float skarpHeight = 0.0f;  // skarpHeight x 50; the escarpment step follows it when set
    int32_t useDynTemplates = 1;  // dynamic objects of one definition are cloned from a prototype
    uint8_t lowCaseAfterPrefix = 0;  // the random item generator lower-cases names after a prefix
    float stunTime = 5.0f;     // seconds
    float scaleLength = 0.0f;  // the spells' and skills' level scale
    std::vector<std::pair<std::string, float>> gameProgress;  // sorted by name
    std::string headSpeaksDir;  // as handed to SetHeadSpeaksDir; empty: none

    // Stand-ins until the alert sounds land: the hero's low-mana alert starts and stops.
    void PlayManaAlert() { manaAlertPlaying = true; }
    void StopManaAlert() { manaAlertPlaying = false; }
    bool manaAlertPlaying = false;

private:
    // Frame steps (game_session_frame.cpp).
    void TopUpExperience();
    void OpenCheatBoxOnKey();
    void HandleInGameKeys();
    void HandleEditKeys();
    void HandleEscape(Location* location);
    // One key list of the configuration (game_config.cpp).
    void ReadConfigKey(ParconList* list, const char* key);
    void ReadBalance(ParconList* list);
    void ReadAction(ParconList* list, GameAction& action, bool isQuit);
    void ReadDayTime(ParconList* list);
};

extern GameSession gameSession;
