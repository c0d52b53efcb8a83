#pragma once
// The game session: the one object that carries a playing session. It owns the locations visited so
// far and knows the current one, holds what config.txt set up (game_config.cpp), keeps the flow
// requests that menus, dialogs and events make and carries them out in its frame step
// (game_session_frame.cpp), so that no caller changes the game under its own feet. Every subsystem
// reaches the current location and the hero through it. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/containers/weak_ref.h"
#include "foundation/math/vector.h"
#include "game/session/location_link.h"
#include "game/saves/save_info.h"
#include "game/saves/user_profile.h"

class Actor;
class DynamicObject;
class Location;
class ChunkReader;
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
    // Makes a script call at this frame step, after the location's update, in the order asked: the
    // editor's hooks are asked for inside that update, and a hook may free the locations
    // (TrnMngrFree), the one still updating among them.
    void CallScriptAtStep(std::function<void()> call);
    // A script function's freeing of locations, actors or windows: at once, or inside a held script
    // call (InHeldScriptCall, platform/lua/script_compat.h) or a frame its caller knows holds (held:
    // an open scene) at this frame step, with the calls above in the order asked; one asked for
    // during the step waits for the next. True when done at once.
    bool CallNowOrAtStep(std::function<void()> call, bool held = false);
    // A held script call has left a call for the step that has not run yet: the script functions
    // that change the game, called inside held calls until then, wait behind it (script_bindings.cpp).
    bool HeldCallsWait() const;

    // The menu's own scene while the GUI is in menu mode (possibly none), else the current location.
    Location* GetLocation() const;
    // The hero of GetLocation's location, or null.
    DynamicObject* GetHero() const;
    // False while the GUI is in menu mode, else whether the player paused the game.
    bool IsPaused() const;
    // The current location exists and its update is on.
    bool IsUpdateEnabled() const;
    // A game runs: the game-mode byte is set (a game was begun or a saved game loaded) and a current
    // location exists.
    bool GameRuns() const;
    // The game's flow acts on the current location (its events run, move and take its objects): always
    // without developer mode, in developer mode only while a game runs. Otherwise the location is a
    // designer's, edited.
    bool GameFlowActs() const;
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

    // --- Game start and end (game_start.cpp) ---
    // After start-up and from the script StartGame: a fresh session state, then the start action.
    void StartNewGame();
    // From the frame step's pending request and the slide shows: no game, then the begin-game action.
    void BeginGame();
    // At once at the begin location, with the game's progress reset; nothing without one.
    void BeginNow();
    // A new game's location, loaded with the hero its definition made: the hero starts on the level
    // of the experience the definition gives (Location::SetStartExperience). Nothing without a hero.
    void StartHero(Location* location);
    // Back to the menu page "main", the game's progress reset.
    void EndGame();
    // The quit question ("msg_quit"), unless a modal window other than the menu is shown.
    void AskQuit();
    // The quit action; kinds other than GUI and SLIDESHOW end the program.
    void RunQuitAction();
    // The close screen, then the program ends at its next quit check.
    void CloseProgram();
    // Silences every sound; no intro movie is configured.
    void PlayIntro();
    // One start, begin-game or quit action by its kind.
    void RunAction(const GameAction& action);

    // --- Cheat box (cheat_box.cpp) ---
    // One command line; unknown commands and commands that need a missing hero do nothing.
    void RunCheat(const char* text);
    void ResetCheatValues();
    // Lines are cut to this many bytes.
    static constexpr size_t kMaxCheatLine = 127;

    // --- Alert sounds (alert_sounds.cpp) ---
    // The low hit-point alert; not restarted while it still plays.
    void PlayHpAlert();
    void StopHpAlert();
    // The low-mana alert; the short one always restarts and takes the mana alert's place.
    void PlayManaAlert();
    void PlayManaAlertShort();
    void StopManaAlert();

    // Around a change of display mode every visited location releases its device objects (its fog
    // layer, whose state StoreMapStates keeps), then rebuilds them (RestoreMapStates).
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();

    // --- Location changes (game_session_locations.cpp) ---
    // Names longer than this, or that leave the data folders, are refused before any look-up.
    static constexpr size_t kMaxLocationName = 255;
    // A new location read from the file with the session's terrain libraries, not among the visited
    // ones; null (logged) when the name is refused or the file cannot be read. With useStored set, a
    // stored state of that name is applied; the flag is cleared when there was none.
    Location* CreateLocation(const char* name, int32_t cellsX = 0, int32_t cellsZ = 0, bool* useStored = nullptr);
    // Creates, adds and changes to a location not in memory, then enters it (mode 1) or activates it
    // (mode 2) when its slide show ends, or at once without one. Null when it cannot be created: the
    // current location stays.
    Location* LoadNewLocation(const char* name, int32_t cellsX, int32_t cellsZ, int mode, bool useStored);
    // LoadNewLocation (mode 1, no stored state) for a load a person or a script asks for (the
    // console, a script, the editor's reload): a file that cannot be read or is damaged is refused
    // with its message on the console and in the log, and the current location stays as it is, with
    // its unsaved changes. asker names the function in the message. A load that succeeds while a game
    // runs ends that game first (ReleaseLocations): the loaded location is a designer's, edited and
    // not played. Null when nothing was loaded.
    Location* LoadAskedLocation(const char* asker, const char* name, int32_t cellsX, int32_t cellsZ);
    // Location::Write of the location asked for by a person or a script; a failure is reported on the
    // console and in the log, as is a location that is played (GameFlowActs), which is not written:
    // its events have moved and taken objects that its file places. Whether the files were written.
    bool WriteLocation(const char* asker, Location& location, const char* path, bool rename);
    // A visited location is restored from its stored state and changed to; another is loaded with
    // the stored state it may have. Null when nothing changed.
    Location* LoadLocation(const char* name, int mode);
    // A change that cannot be made: its travellers are shown again where they stand, and they and
    // the link are forgotten.
    void AbandonLocationChange();
    // The steps of LoadNewLocation after the location was read: add it, change to it, and enter it by
    // the mode when its slide show ends or at once.
    Location* ChangeToNewLocation(Location* location, int mode);
    // Makes the indexed visited location current: mode 0 only changes, 1 enters, 2 activates. The
    // travellers move along and arrive at the link's entry or position. Outside the list: nothing.
    void ChangeLocation(int32_t index, int mode);
    // Inserts at the sorted place; the index. A location of the same name already in the list is the
    // earlier copy of this one: it is removed first (RemoveLocationAt), so each name is in memory once.
    int32_t AddLocation(Location* location);
    void AddAndChange(Location* location, int mode);
    // Binary search by the lower-cased name; null (index at the insertion point) when absent.
    Location* FindLocation(const char* name, int32_t* index = nullptr) const;
    void RemoveLocation(Location* location);
    void RemoveLocationAt(int32_t index);
    // Menu scenes: makes a location current without the visited list, entered on its first visit.
    void SetCurrent(Location* location);
    // Loaded with mode 1 at the next frame step.
    void SetPendingLocation(const char* name);
    // A new empty location with the session's libraries, current outside the visited list.
    Location* CreateEmptyLocation();
    // Takes a location made by CreateEmptyLocation into the list and enters it.
    void AdoptLocation(Location* location);
    // A new location that an editor tool (the terrain import or copy) builds for a person or a script:
    // CreateEmptyLocation, the tool, then AdoptLocation. A tool that cannot read its file, stops on a
    // damaged one or leaves no terrain grid is refused with its message on the console and in the log:
    // the empty location goes and the current one stays, as with LoadAskedLocation, which it also
    // follows in ending a game that ran. Null when refused.
    Location* BuildAskedLocation(const char* asker, const char* path, const std::function<bool(Location&)>& build);
    // Keeps only the current location (and the menu's scene) and drops every stored state.
    void FreeOtherLocations();
    // The link to the base location's entry through a portal; false without a base or a current
    // location, or where portals are off.
    bool LinkToBase();
    // The link back to where the last portal was entered; false without a back link or location.
    bool LinkBack();
    void SetBackLink(const char* name, const Vec3* position, const Vec3* direction);

    // --- Stored location states (game_session_stored_states.cpp) ---
    // Writes the location's state into the save tree under its name, replacing an older one.
    void StoreLocationState(Location* location);
    // The stored list of that name, or null.
    Chunk* FindStoredLocation(const char* name) const;
    // The reader on the stored list's first element after "file"; null when none is stored.
    ChunkReader* OpenStoredLocation(const char* name, ChunkReader& reader) const;
    void FreeSaveTree();

    // --- Saved games (save_tree.cpp) ---
    // Rebuilds the save tree: mode bit 1 stores every visited location (else only GetLocation's),
    // bit 2 drops the stored states of the locations left.
    void BuildSaveTree(int mode);
    // Binary search of the save tree's "trnL" list (names compared without regard to case).
    bool IsLocationListed(const char* name) const;
    // Paths are game paths inside the save folder; others are refused with a log line. A save that
    // cannot be written leaves the old files as they were and answers false; so does one without a
    // game to save (WhyNoGameToSave), told as a save that failed.
    bool WriteSave(const std::string& path, const char* name, bool nameIsKey);
    // Why a save now would hold no game, which no load could go on with: the location entered
    // (GetLocation) has no hero. Null when a game can be saved, with no location entered too.
    const char* WhyNoGameToSave() const;
    // The names of the locations in memory that applying the tree would keep, in the order of the
    // visited list: a save that enters none goes on in the first.
    std::vector<std::string> LocationsKeptBy(Chunk* tree) const;
    // The current user folder plus the file name with ".sav".
    bool SaveGame(const char* fileName, const char* name, bool nameIsKey);
    // To NextSaveName; false (logged) when no name is free.
    bool SaveToNextSlot(const char* name, bool nameIsKey);
    // Reads the file unless it is the one the tree in memory came from (or force); a file that
    // cannot be read leaves the tree and the game as they were. refusal, when given, says why a save
    // was not loaded (naming the file where the reader does), for the one who asked to hear it.
    bool LoadGame(const std::string& path, bool force, std::string* refusal = nullptr);
    // The newest save of the current user folder, without force; false when there is none.
    bool LoadLastGame(std::string* refusal = nullptr);
    // LoadLastGame for a person who asked (a key, a box's answer): a refusal is told on the console
    // and in the log, "ASKER: why", as the typed LoadGame's is.
    void LoadLastGameAsked(const std::string& asker);
    // LoadGame's halves, for a load asked for now and made at the frame step: the file read into a
    // tree of its own and checked before anything is released (null, refusal set and the refusal
    // shown, when it would be refused), and such a tree taken in place of the one in memory and
    // applied (false when it holds no saved game).
    Chunk* ReadSave(const std::string& path, std::string* refusal) const;
    bool ApplyReadSave(Chunk* fresh, const std::string& path);
    // The tree in memory came from that file: LoadGame without force applies it without reading.
    bool IsSaveInMemory(const std::string& path) const;
    // The path of the current user folder's newest save; none (refusal set) when there is none.
    std::optional<std::string> NewestSave(std::string* refusal);
    bool ApplySaveTree();
    // auto_save.sav / quick_save.sav of the current user folder, skipped without a living hero.
    bool AutoSave();
    bool QuickSave();
    // The countdown becomes n + 1 frames; a negative n saves at once.
    void SetAutosaveCountdown(int32_t n);

    // --- Users and save folders (user_folders.cpp) ---
    // Longer names and paths are refused.
    static constexpr size_t kMaxUserPath = 255;
    // A lower-cased copy; none (or empty) unsets it.
    void SetSaveDir(const char* folder);
    // The current user's folder (with current set and a user selected), else the save folder plus
    // the subfolder; created when missing; ends with a backslash. Empty without a save folder.
    std::string UserFolder(bool current, const char* subfolder = nullptr);
    // Game path inside the save folder (absolute paths, drive letters and ".." that leave it are
    // refused with a log line, as are paths over kMaxUserPath bytes) to an absolute host path. why,
    // when given, says why a path is refused.
    bool ResolveSavePath(std::string_view path, std::string& hostPath, std::string* why = nullptr) const;
    int32_t ListSaves(std::vector<SaveInfo>& list, const char* subfolder, bool sort);
    int32_t ListUsers(std::vector<std::unique_ptr<UserProfile>>& list, bool sort);
    // Lists the users again; with no user selected, the only profile is selected.
    void RefreshUsers();
    UserProfile* FindUser(const char* name) const;
    UserProfile* FindUserByFolder(const char* folderName) const;
    bool IsCurrentUser(const UserProfile* profile) const;
    void SelectUser(const char* name, const char* folderName, uint32_t hero);
    void SelectProfile(const UserProfile* profile);
    // The first free "user_N" folder; none when there is no save folder, no free number, the name
    // is too long, or the folder cannot be made.
    std::optional<std::string> CreateUser(const char* name, uint32_t hero, bool select);
    bool DeleteUserFolder(const UserProfile* profile);
    // Asks first ("msg_replace_user") when a profile of that name exists.
    void AddUser(uint32_t hero, const char* name);
    bool ReplaceUser(uint32_t hero, const char* name);
    std::string DefaultUserName() const;
    // The first free save_NNNN.sav of the current user folder; none when all are taken.
    std::optional<std::string> NextSaveName();

    int32_t autosaveCountdown = 0;  // frames left until an automatic save; 0 or less: none
    GameAction startAction;
    GameAction beginGameAction;
    std::optional<std::string> beginLocation;
    GameAction quitAction;
    std::vector<Location*> visited;  // owned; sorted by lower-cased name
    Location* currentLocation = nullptr;
    int32_t currentIndex = -1;  // of currentLocation in visited
    WeakRef<Location> menuLocation;  // the menu window's own scene; not owned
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
    std::string userName, userFolder;  // userFolder: the selected user's folder as a game path
    std::string userFolderName;         // its last component
    std::string hpAlert, manaAlert, manaAlertShort;  // sample names
    int32_t alertSoundIds[2] = {0, 0};  // the hit-point alert's, the mana alerts' (0: none)
    std::string pendingLocation;  // lower-cased; empty: none
    uint8_t pendingRequest = 0;   // 1: begin a game at the next frame step
    uint8_t loadLastRequest = 0;
    std::vector<std::function<void()>> pendingScriptCalls;  // in the order asked
    bool heldCallLeftForStep = false;  // CallNowOrAtStep left a call in the list above
    Chunk* saveTree = nullptr;  // owned; the stored location states (and later the saved game)
    std::string lastSavePath;
    int32_t slideShowEntryMode = 1;  // how the location a slide show leads into is entered at its end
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

    // The cheat box's values (the speed factor is Actor::heroSpeedMultiplier); all 0 between games.
    uint8_t cheatNoDamage = 0;         // the hero and what it owns take no damage
    uint8_t cheatSpellLevelBonus = 0;  // added to spell levels
    float cheatDamageFactor = 0.0f;    // not 0: multiplies the hero's damage

private:
    // Frame steps (game_session_frame.cpp).
    void TopUpExperience();
    void OpenCheatBoxOnKey();
    void HandleInGameKeys();
    void HandleEditKeys();
    void HandleEscape(Location* location);
    void RunPendingScriptCalls();
    // One key list of the configuration (game_config.cpp).
    void ReadConfigKey(ParconList* list, const char* key);
    void ReadBalance(ParconList* list);
    void ReadAction(ParconList* list, GameAction& action, bool isQuit);
    void ReadDayTime(ParconList* list);
    // Where the travellers arrive in the new location (game_session_locations.cpp).
    struct Arrival;
    void FindArrival(Location* previous, Location* next, Arrival& arrival) const;
    void PlaceTravellers(const std::vector<DynamicObject*>& movers, Location* next, const Arrival& arrival);
};

extern GameSession gameSession;
