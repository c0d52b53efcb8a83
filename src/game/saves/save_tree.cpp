// Saved games: the save tree that the session keeps between saves, its writing to a ".sav" file
// with the ".inf" record and the ".tga" thumbnail beside it, and its reading and applying.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/draw/screen_capture.h"
#include "app/shell/developer_mode.h"
#include "app/shell/frame_loop.h"
#include "characters/objects/dynamic_object.h"
#include "characters/companions/hero_tag.h"
#include "characters/ai/level_scaling.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "events/dialogue/quest_log.h"
#include "foundation/files/file_set.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "foundation/logging/debug_log.h"
#include "foundation/text/checked_format.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "game/saves/save_info.h"
#include "game/saves/saved_object_files.h"
#include "game/session/stored_states.h"
#include "gui/manager/gui_manager.h"
#include "items/item_generator.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"
#include "world/location/shortcut_keys.h"
#include "world/sky/time_environment_table.h"

namespace {

// A 'C' element's text, never read past the element's end; none for another type.
std::optional<std::string> TreeText(const ChunkReader& reader) {
    const char* text = reader.CharData();
    if (!text) return std::nullopt;
    return std::string(text, strnlen(text, reader.valueCount));
}

// Three floats, or none when the element is not 'F' or holds fewer.
std::optional<Vec3> TreeVec3(const ChunkReader& reader) {
    if (reader.valueType != 'F' || reader.valueCount < 3) return std::nullopt;
    return Vec3{reader.FloatAt(0, 0.0f), reader.FloatAt(1, 0.0f), reader.FloatAt(2, 0.0f)};
}

std::string WithExtension(const std::string& path, const char* extension) {
    std::string result = path;
    const size_t dot = result.rfind('.');
    if (dot != std::string::npos && result.find_first_of("\\/", dot) == std::string::npos) result.resize(dot);
    return result + extension;
}

void WriteLocationState(ChunkWriter& writer, Location* location, uint32_t searched) {
    if (!location || !location->filePath) return;
    writer.OpenChildListBy(location->filePath, CompareNameToList, searched, true, true, 0);
    writer.RenameList("trn");
    location->WriteSaveState(writer);
    writer.EndList();
}

}  // namespace

void GameSession::BuildSaveTree(int mode) {
    Chunk* old = saveTree;
    Chunk kept;
    if (!(mode & 2)) {
        if (Chunk* states = StoredStates(old)) {
            kept = *states;
            *states = Chunk();
        }
    }
    saveTree = new Chunk();
    ChunkWriter writer;
    writer.Attach(saveTree);

    writer.BeginList("cfg", 0);
    writer.AddInt("hero", static_cast<int32_t>(currentHeroTag));
    writer.AddFloat("moti", static_cast<float>(gameSpeed));
    int32_t fractionBits;
    std::memcpy(&fractionBits, &dayClock.phaseFraction, 4);
    writer.AddInts(2, "dayT", static_cast<int32_t>(dayClock.phase), fractionBits);
    writer.AddFloat("time", static_cast<float>(playTime));
    if (aiOff) writer.AddChar("aiOf", aiOff);
    writer.BeginList("port", 0);
    if (!backLinkName.empty()) writer.AddString("bTrn", backLinkName.c_str());
    if (backLinkPosition) writer.AddVec3("bPos", &backLinkPosition->x);
    if (backLinkDirection) writer.AddVec3("bDir", &backLinkDirection->x);
    if (!destination.empty()) writer.AddString("dest", destination.c_str());
    if (!to.empty()) writer.AddString("to", to.c_str());
    if (!from.empty()) writer.AddString("from", from.c_str());
    if (portalBlocked) writer.AddChar("blok", portalBlocked);
    writer.EndList();
    writer.BeginList("gui", 0);
    guiManager.SaveState(writer);
    writer.EndList();
    writer.AddIntArray(kShortcutSlots, "msc", shortcutAssignments);
    writer.EndList();

    writer.BeginList("flag", 0);
    globalFlags.WriteSave(writer);
    writer.EndList();
    writer.BeginList("dial", 0);
    notesManager.WriteDialogueSave(writer);
    writer.EndList();
    writer.BeginList("ques", 0);
    questLog.WriteSave(writer);
    writer.EndList();
    writer.BeginList("acto", 0);
    levelScaling.Write(writer);
    writer.EndList();
    ItemGenerator::WriteSave(writer);  // the whole "item" list

    // The stored states move in as they are; only the lists that were there are searched.
    uint32_t searched = 0;
    if (kept.type == 'L') {
        searched = kept.Count();
        writer.Attach(&kept);
    } else {
        writer.BeginList("trns", 0);
    }
    if (mode & 1) {
        for (Location* location : visited) WriteLocationState(writer, location, searched);
    } else {
        WriteLocationState(writer, GetLocation(), searched);
    }
    Chunk* states = writer.EndList();
    if (states) states->SortChildren(CompareLists, states->Count());

    writer.BeginList("trnL", 0);
    for (Location* location : visited)
        if (location->filePath) writer.AddString("trn", location->filePath);
    writer.EndList();
    Location* active = GetLocation();
    if (active && active->filePath) writer.AddString("aTrn", active->filePath);
    writer.EndList();
    writer.Detach();

    kept.Free();
    if (old) {
        old->Free();
        delete old;
    }
}

namespace {

// Whether the tree's "trnL" list names the location (names compared without regard to case).
bool TreeListsLocation(Chunk* tree, const char* name) {
    Chunk* list = tree && tree->type == 'L' ? tree->FindChildByTag("trnL", Chunk::kMaxCount) : nullptr;
    if (!list || list->type != 'L' || !name) return false;
    // Listed in the order of the visited list, which is sorted by lower-cased name.
    int64_t low = 0, high = static_cast<int64_t>(list->Count()) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const Chunk* child = list->Child(static_cast<uint32_t>(middle));
        std::string_view text;
        if (child->type == 'C') {
            const auto* chars = static_cast<const char*>(child->Data(nullptr, nullptr));
            if (chars) text = std::string_view(chars, strnlen(chars, child->Count()));
        }
        const int order = CompareNoCase(name, text);
        if (order == 0) return true;
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    return false;
}

// The hero tag the tree's "cfg" names; none without one.
std::optional<uint32_t> TreeHeroTag(Chunk* tree) {
    Chunk* session = tree->FindChildByTag("cfg", Chunk::kMaxCount);
    if (!session || session->type != 'L') return std::nullopt;
    for (ChunkReader reader(session); !reader.AtEnd(); reader.Next())
        if (reader.tag == MakeTag("hero")) return static_cast<uint32_t>(reader.GetInt(0, false));
    return std::nullopt;
}

}  // namespace

bool GameSession::IsLocationListed(const char* name) const { return TreeListsLocation(saveTree, name); }

std::vector<std::string> GameSession::LocationsKeptBy(Chunk* tree) const {
    // As the tree is applied: another hero's locations are released first, and of the others those
    // the save lists and holds a state of are restored, the rest removed.
    std::vector<std::string> kept;
    const std::optional<uint32_t> hero = TreeHeroTag(tree);
    if (hero && *hero != currentHeroTag) return kept;
    Chunk* states = StoredStates(tree);
    for (Location* location : visited) {
        if (!location->filePath || !TreeListsLocation(tree, location->filePath)) continue;
        if (states && states->SearchChild(location->filePath, CompareNameToList, states->Count()))
            kept.emplace_back(location->filePath);
    }
    return kept;
}

namespace {

// A save that failed is told to the player on the screen, and to the terminal and the log with the
// file: the game goes on, and the progress since the last save is not yet kept.
void ReportSaveFailure(const std::string& path, const char* why) {
    debugLog->Warning(path.c_str(), 0, "the game could not be saved: %s", why);
    const char* text = localStrings.Get("msg.saveFailed", true);
    guiManager.MessageBox(text ? text : "The game could not be saved.", GUIManager::kBoxOk, "msg_save_failed", nullptr,
                          UnownedCloseObject());
}

// A save that cannot be loaded whole is told to the player on the screen, naming the save and what
// is wrong with it, and to the log; the running game goes on untouched.
void ReportSaveRefused(const std::string& path, const std::string& problem) {
    debugLog->Printf("The save \"%s\" is refused: %s\n", path.c_str(), problem.c_str());
    const char* pattern = localStrings.Get("msg.saveRefused", true);
    const std::string text = CheckedFormat(1023, pattern ? pattern : "The save %s is refused: %s", path.c_str(),
                                           problem.c_str());
    guiManager.MessageBox(text.c_str(), GUIManager::kBoxOk, "msg_save_refused", nullptr, UnownedCloseObject());
}

bool NoSavedGame(std::string* refusal) {
    if (refusal) *refusal = "it holds no saved game";
    return false;
}

}  // namespace

const char* GameSession::WhyNoGameToSave() const {
    // A save that enters no location is written: its load goes on in the first location it keeps
    // that is in memory then (and is refused when there is none).
    if (GetLocation() && !GetHero()) return "the location entered has no hero";
    return nullptr;
}

bool GameSession::WriteSave(const std::string& path, const char* name, bool nameIsKey) {
    // Written, it would be a save that every load refuses: the tree and the files stay as they were.
    if (const char* why = WhyNoGameToSave()) {
        ReportSaveFailure(path, why);
        return false;
    }
    BuildSaveTree(1);
    lastSavePath.clear();
    std::string host;
    if (!ResolveSavePath(path, host)) {
        ReportSaveFailure(path, "it is no path in the save folder");
        return false;
    }
    SaveInfo info;
    info.path = path;
    if (name) info.name = name;
    info.flags = nameIsKey ? SaveInfo::kNameIsKey : 0;
    info.time = static_cast<int32_t>(std::time(nullptr));
    // The save, its record and its picture replace the old ones as one set: a failed write keeps
    // the old three, and a kill between them cannot list the new game under the old name and time.
    FileSet set(host);
    if (!SaveBinFile(saveTree, host.c_str()) || !info.Write(WithExtension(host, ".inf").c_str())) {
        set.Discard();
        ReportSaveFailure(path, "its files could not be written");
        return false;
    }
    WriteSaveThumbnail(WithExtension(host, ".tga").c_str());
    if (!set.Commit()) {
        ReportSaveFailure(path, "its files could not be put in place");
        return false;
    }
    lastSavePath = path;
    return true;
}

bool GameSession::SaveGame(const char* fileName, const char* name, bool nameIsKey) {
    if (!fileName) return false;
    return WriteSave(WithExtension(UserFolder(true) + fileName, ".sav"), name, nameIsKey);
}

bool GameSession::SaveToNextSlot(const char* name, bool nameIsKey) {
    const std::optional<std::string> path = NextSaveName();
    if (!path) {
        ReportSaveFailure(UserFolder(true), "every save name of the folder is taken");
        return false;
    }
    return WriteSave(*path, name, nameIsKey);
}

Chunk* GameSession::ReadSave(const std::string& path, std::string* refusal) const {
    // Read into a tree of its own: a bad file must not cost the stored states in memory.
    std::string host, error, outside;
    auto* fresh = new Chunk();
    const bool resolved = ResolveSavePath(path, host, &outside);
    const bool loaded = resolved && BinFile::Load(fresh, host.c_str(), &error);
    if (!loaded) {
        if (!error.empty()) debugLog->Printf("%s\n", error.c_str());
        if (refusal) *refusal = resolved ? error : outside;
        fresh->Free();
        delete fresh;
        return nullptr;
    }
    // Checked before anything is released: a save that would load without its hero or with an
    // object of another kind in its place is refused whole.
    if (const std::string problem = SavedObjectFileProblem(*fresh, LocationsKeptBy(fresh)); !problem.empty()) {
        ReportSaveRefused(path, problem);
        if (refusal) *refusal = problem;
        fresh->Free();
        delete fresh;
        return nullptr;
    }
    return fresh;
}

bool GameSession::LoadGame(const std::string& path, bool force, std::string* refusal) {
    if (force || !IsSaveInMemory(path)) {
        Chunk* fresh = ReadSave(path, refusal);
        if (!fresh) {
            lastSavePath.clear();
            return false;
        }
        return ApplyReadSave(fresh, path) || NoSavedGame(refusal);
    }
    // The tree in memory as a file read: the locations in memory now decide where a save that enters
    // none goes on (the game's locations freed since the save, it keeps none).
    if (saveTree->type == 'L') {
        if (const std::string problem = SavedObjectFileProblem(*saveTree, LocationsKeptBy(saveTree)); !problem.empty()) {
            ReportSaveRefused(path, problem);
            if (refusal) *refusal = problem;
            return false;
        }
    }
    if (!ApplySaveTree()) return NoSavedGame(refusal);
    ResetFrameTimer();
    return true;
}

bool GameSession::LoadLastGame(std::string* refusal) {
    const std::optional<std::string> newest = NewestSave(refusal);
    if (!newest) return false;
    if (LoadGame(*newest, false, refusal)) return true;
    if (refusal) *refusal = "the newest save \"" + *newest + "\" is not loaded: " + *refusal;
    return false;
}

std::optional<std::string> GameSession::NewestSave(std::string* refusal) {
    std::vector<SaveInfo> saves;
    if (ListSaves(saves, nullptr, true) == 0) {
        if (refusal) *refusal = "there is no saved game to load";
        return std::nullopt;
    }
    return saves.front().path;
}

bool GameSession::IsSaveInMemory(const std::string& path) const {
    return saveTree && !lastSavePath.empty() && CompareNoCase(path, lastSavePath) == 0;
}

bool GameSession::ApplyReadSave(Chunk* fresh, const std::string& path) {
    FreeSaveTree();
    saveTree = fresh;
    lastSavePath = path;
    if (!ApplySaveTree()) return false;
    ResetFrameTimer();
    return true;
}

namespace {

void ApplyTravelState(GameSession& session, Chunk* list) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        const uint32_t tag = reader.tag;
        if (tag == MakeTag("bDir")) {
            if (auto value = TreeVec3(reader)) session.backLinkDirection = value;
        } else if (tag == MakeTag("bPos")) {
            if (auto value = TreeVec3(reader)) session.backLinkPosition = value;
        } else if (tag == MakeTag("dest")) {
            if (auto text = TreeText(reader)) session.destination = *text;
        } else if (tag == MakeTag("bTrn")) {
            if (auto text = TreeText(reader)) session.backLinkName = *text;
        } else if (tag == MakeTag("to")) {
            if (auto text = TreeText(reader)) session.to = *text;
        } else if (tag == MakeTag("from")) {
            if (auto text = TreeText(reader)) session.from = *text;
        } else if (tag == MakeTag("blok")) {
            session.portalBlocked = reader.GetInt(0, false) != 0 ? 1 : 0;
        }
    }
}

void ApplySessionState(GameSession& session, Chunk* list) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        const uint32_t tag = reader.tag;
        if (tag == MakeTag("moti")) {
            gameSpeed = SavedFloatAt(reader, 0, 1.0f, 0.0f, kFastestSavedSpeed);
        } else if (tag == MakeTag("hero")) {
            const auto hero = static_cast<uint32_t>(reader.GetInt(0, false));
            // The locations in memory belong to the other hero.
            if (hero != currentHeroTag) session.ReleaseLocations();
            SetHeroTag(hero);
        } else if (tag == MakeTag("port")) {
            if (reader.valueType == 'L') ApplyTravelState(session, reader.Current());
        } else if (tag == MakeTag("aiOf")) {
            session.aiOff = reader.GetInt(0, false) != 0 ? 1 : 0;
        } else if (tag == MakeTag("dayT")) {
            if (reader.valueCount < 2) continue;
            const int32_t phase = reader.IntAt(0, 3);
            const int32_t bits = reader.IntAt(1, 0);
            float fraction;
            std::memcpy(&fraction, &bits, 4);
            // The phase indexes the day's tables: one outside them, or a fraction that is no
            // number, is not applied; the part of the phase passed is held to 0 .. 1.
            if (phase < -1 || phase > 3 || !std::isfinite(fraction)) {
                WarnSavedChunk(reader, "phase %d and part %g are no time of day; the day clock keeps its time", phase,
                               static_cast<double>(fraction));
                continue;
            }
            if (fraction < 0.0f || fraction > 1.0f) {
                WarnSavedChunk(reader, "part %g of the phase lies outside 0 .. 1; it is held there",
                               static_cast<double>(fraction));
                fraction = std::clamp(fraction, 0.0f, 1.0f);
            }
            dayClock.phase = static_cast<int8_t>(phase);
            dayClock.phaseFraction = fraction;
        } else if (tag == MakeTag("msc")) {
            if (reader.valueType != 'I') continue;
            const uint32_t n = reader.valueCount < kShortcutSlots ? reader.valueCount : kShortcutSlots;
            for (uint32_t i = 0; i < n; ++i) shortcutAssignments[i] = reader.IntAt(i, 0);
        } else if (tag == MakeTag("gui")) {
            if (reader.valueType != 'L') continue;
            ChunkReader gui(reader.Current());
            guiManager.LoadState(gui);
        } else if (tag == MakeTag("time")) {
            session.playTime = SavedFloatAt(reader, 0, static_cast<float>(session.playTime), 0.0f, kLongestSavedTime);
        }
    }
}

}  // namespace

bool GameSession::ApplySaveTree() {
    if (!saveTree || saveTree->type != 'L') return false;
    SetSaveSource(lastSavePath);
    guiManager.ResetState();
    gameSpeed = 1.0;
    ReleaseCurrent();
    globalFlags.ResetAll();
    notesManager.ResetForLoad();
    questLog.ClearForLoad();
    levelScaling.Reset();
    // The counts are the save's own: a unique item made after the save was written may drop again.
    ItemGenerator::ResetCounts();
    for (int32_t& slot : shortcutAssignments) slot = 0;

    std::optional<std::string> active;
    for (ChunkReader reader(saveTree); !reader.AtEnd(); reader.Next()) {
        const uint32_t tag = reader.tag;
        Chunk* child = reader.Current();
        if (tag == MakeTag("aTrn")) {
            active = TreeText(reader);
            continue;
        }
        if (reader.valueType != 'L') continue;
        if (tag == MakeTag("acto")) levelScaling.Read(child);
        else if (tag == MakeTag("ques")) questLog.ReadSave(child);
        else if (tag == MakeTag("item")) ItemGenerator::ReadSave(child);
        else if (tag == MakeTag("flag")) globalFlags.ReadSave(child);
        else if (tag == MakeTag("dial")) notesManager.ReadSave(child);
        else if (tag == MakeTag("cfg")) ApplySessionState(*this, child);
    }

    for (int32_t i = static_cast<int32_t>(visited.size()) - 1; i >= 0; --i) {
        Location* location = visited[static_cast<size_t>(i)];
        ChunkReader reader;
        ChunkReader* stored = nullptr;
        if (location->filePath && IsLocationListed(location->filePath))
            stored = OpenStoredLocation(location->filePath, reader);
        if (stored) {
            location->frameNumber = 0;
            location->ReadSaveState(*stored);
        } else {
            RemoveLocationAt(i);
        }
    }

    // A saved game loaded is a game running.
    gameMode = 1;
    if (active) LoadLocation(active->c_str(), 2);
    else ChangeLocation(0, 1);
    return true;
}

void GameSession::SetAutosaveCountdown(int32_t n) {
    autosaveCountdown = n + 1;
    if (n < 0) AutoSave();
}

namespace {

bool SaveByItself(GameSession& session, const char* file, const char* name, const char* message) {
    Location* location = session.GetLocation();
    if (!location) return false;
    DynamicObject* hero = session.GetHero();
    if (!hero || hero->IsDead()) return false;
    CaptureSaveThumbnail(true);
    if (!session.WriteSave(session.UserFolder(true) + file, name, true)) return false;
    location->ShowTimedText(message, true, true, 0.0f);
    return true;
}

}  // namespace

bool GameSession::AutoSave() { return SaveByItself(*this, "auto_save.sav", "auto_save", "msg.autoSave"); }

bool GameSession::QuickSave() { return SaveByItself(*this, "quick_save.sav", "quick_save", "msg.gameSaved"); }
