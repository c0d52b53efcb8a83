// The location file set: the .trn text with its .col companion of baked colours, read and written in
// step, and the companions that other parts of the location own (.area, .dyn, .events, the time
// snapshots), loaded and saved in the order their dependencies need.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "app/shell/loading_screen.h"
#include "app/draw/screen_capture.h"
#include "app/shell/console.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/files/directories.h"
#include "foundation/files/file_set.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/parcon.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/text/text_helpers.h"
#include "foundation/draw/texture_ref.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "world/sky/sky_dome.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_vertex.h"
#include "world/terrain/tile_instance.h"
#include "world/sky/time_environment_table.h"
#include "world/sky/time_of_day.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a location file.
constexpr auto kLocationKeys = MakeKeyTable("location", "*.trn",
    "size",
    "cam",
    "light",
    "ambient",
    "bkg",
    "portal",
    "vil",
    "remove",
    "balance",
    "updDayTime",
    "dayTime",
    "dayTimes",
    "rain",
    "water",
    "skyDome",
    "skyTxr",
    "reflTxr",
    "music",
    "flags",
    "onVisit",
    "onActive",
    "north",
    "times",
    "enviro",
    "verts",
    "rMdlTxr",
    "rects",
    "objects",
    "randomTextures");
const KeyTableRegistration kLocationKeysRegistered(kLocationKeys);

}  // namespace

namespace {

// The path without its extension: the base every companion file name is built on.
std::string BasePath(const char* path) {
    const std::string text = path ? path : "";
    const size_t dot = text.find_last_of('.');
    const size_t slash = text.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return text;
    return text.substr(0, dot);
}

bool NameIs(const ParconList* list, const char* name) {
    const char* listName = list ? list->Name() : nullptr;
    return listName && std::strcmp(listName, name) == 0;
}

TerrainModelLibrary& ModelLibraryOf(Location& location) {
    return location.terrainModelLibrary ? *location.terrainModelLibrary : terrainModelLibrary;
}

float ByteOf(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; }

// A Stream that collects what is written, so that the text and its colour companion can be built in
// step and each then written whole through a temporary file.
class TextBuffer : public Stream {
public:
    TextBuffer() { status = kUsable; }
    void Close() override {}
    void Read(void* buffer, int32_t count) override {
        if (count > 0) std::memset(buffer, 0, static_cast<size_t>(count));
        SetError(kReadError);
    }
    void Write(const void* buffer, int32_t count) override {
        if (count > 0) bytes.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    }
    void Flush() override {}
    void Seek(int32_t) override {}
    int32_t Tell() override { return static_cast<int32_t>(bytes.size()); }
    int32_t Size() override { return static_cast<int32_t>(bytes.size()); }

    std::string bytes;
};

// What a FILE* writer produced, through a memory stream; empty when none could be made.
class MemoryFile {
public:
    MemoryFile() : file(open_memstream(&data, &size)) {}
    ~MemoryFile() {
        if (file) std::fclose(file);
        std::free(data);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    // Closes the stream and hands over its bytes.
    std::string Take() {
        if (file) std::fclose(file);
        file = nullptr;
        return data ? std::string(data, size) : std::string();
    }

    FILE* file;

private:
    char* data = nullptr;
    size_t size = 0;
};

// The object writers put plain line ends; the rest of the text has the file's "\r\n".
std::string WithCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// Writes bytes to the game path through a temporary file; false when the path cannot be resolved or
// the write fails.
bool ReplaceWith(const std::string& gamePath, const std::string& bytes) {
    std::string host;
    if (!ResolvePath(gamePath, host)) return false;
    return ReplaceFile(host, [&](Stream& out) {
        out.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        return out.status == Stream::kUsable;
    });
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// The behaviour manager's text, written through a temporary file.
bool WriteEventsFile(const BehaviourManager& behaviours, const std::string& path) {
    MemoryFile file;
    if (!file.file) return false;
    behaviours.Write(file.file);
    return ReplaceWith(path, WithCarriageReturns(file.Take()));
}

// The file a list of the location file was read from (an include's own), for messages.
const char* FileOf(const ParconList* list, const char* path) {
    return list && list->sourceFile ? list->sourceFile : path ? path : "";
}

// How the console names the place of a warning about the file's text.
std::string ListPlace(const char* file, int line) {
    return "warning: " + std::string(file) + ", line " + std::to_string(line) + ": ";
}

// A vertex or rect list whose count differs from the grid's is read as far as the grid goes, so that
// a location given another size by its caller still loads; the designer is told where the file and
// the grid disagree.
void WarnOfEntries(const ParconList* list, const char* path, size_t held, const char* what, const char* whats,
                   const Location& location) {
    size_t entries = 0;
    for (int32_t i = 1; i < list->Count(); ++i) entries += (*list)[i].IsList() ? 1 : 0;
    if (entries == held) return;
    const char* file = FileOf(list, path);
    if (held == 0) {
        WarnOnConsole(ListPlace(file, list->line).c_str(), file, list->line,
                      "Location::Load() : the %s list comes before any size line and is not read", what);
        return;
    }
    WarnOnConsole(ListPlace(file, list->line).c_str(), file, list->line,
                  "Location::Load() : the %s list holds %zu entries for the %zu %s of a %d x %d grid; %s", what,
                  entries, held, whats, location.cellsX, location.cellsZ,
                  entries > held ? "the rest are not read" : "the others are left as the grid made them");
}

// One count of a size line: the text as written, for messages, and its value; a count beyond what an
// int holds stands above every size allowed.
struct CellCount {
    std::string text;
    int64_t value = 0;
    bool whole = false;
};

CellCount ReadCellCount(ParconCursor& cursor) {
    CellCount count;
    const char* text = cursor.NextString(true, "");
    count.text = text ? text : "";
    const char* digit = count.text.c_str();
    const bool negative = *digit == '-';
    if (*digit == '-' || *digit == '+') ++digit;
    count.whole = *digit != 0;
    for (; *digit; ++digit) {
        if (*digit < '0' || *digit > '9') {
            count.whole = false;
            break;
        }
        count.value = std::min<int64_t>(count.value * 10 + (*digit - '0'), int64_t{1} << 40);
    }
    if (negative) count.value = -count.value;
    return count;
}

// The values a vertex's entry in the vertex list holds: a corner's six, any other vertex's height.
int32_t EntryValues(const TerrainVertex& vertex) { return (vertex.flags & TerrainVertex::kCorner) ? 6 : 1; }

// Clears the loading flag however the load ends, including a fatal error thrown by the reader.
struct LoadingScope {
    explicit LoadingScope(uint8_t& flag_) : flag(flag_) { flag = 1; }
    ~LoadingScope() { flag = 0; }
    uint8_t& flag;
};

}  // namespace

void Location::CreateGridFromSizeList(ParconCursor& cursor, const ParconList& list, const char* path,
                                      int32_t overrideX, int32_t overrideZ, const char* reader) {
    CellCount columns = ReadCellCount(cursor);
    CellCount rows = ReadCellCount(cursor);
    for (auto [count, given] : {std::pair{&columns, overrideX}, std::pair{&rows, overrideZ}}) {
        if (given == 0) continue;
        count->text = std::to_string(given);
        count->value = given;
        count->whole = true;
    }
    const char* file = FileOf(&list, path);
    for (const CellCount* count : {&columns, &rows})
        if (!count->whole)
            FatalErrorAt(file, list.line, "%s : the size \"%s\" is no whole number of cells\nfile \"%s\", line %d",
                         reader, count->text.c_str(), file, list.line);
    // A location without cells holds nothing, and one too large for memory is never done loading.
    const bool inRange = columns.value >= 1 && rows.value >= 1 && columns.value <= kMaxCells && rows.value <= kMaxCells;
    if (!inRange || !IsGridSizeAllowed(static_cast<int32_t>(columns.value), static_cast<int32_t>(rows.value)) ||
        !CreateTerrainGrid(static_cast<int32_t>(columns.value), static_cast<int32_t>(rows.value), path))
        FatalErrorAt(file, list.line,
                     "%s : a terrain of %s x %s cells cannot be loaded: each side takes 1 .. %d cells and the whole at "
                     "most %lld vertices\nfile \"%s\", line %d",
                     reader, columns.text.c_str(), rows.text.c_str(), kMaxCells,
                     static_cast<long long>(kMaxTerrainVertices), file, list.line);
}

bool Location::Load(const char* path, ChunkReader* saveState, int32_t cellsXOverride, int32_t cellsZOverride) {
    LoadingScope scope(loading);
    const std::string base = BasePath(path);
    if (!ShowLoadingScreen(LowerCaseAscii(base).c_str(), 2, nullptr, true))
        ShowLoadingScreen("data\\bitmap\\load_screen", 2, nullptr, false);

    ProgressBar bar;
    const float screenWidth = renderDevice ? static_cast<float>(renderDevice->width) : 0.0f;
    const float screenHeight = renderDevice ? static_cast<float>(renderDevice->height) : 0.0f;
    const float barHeight = std::round(10.0f * screenHeight / 768.0f) + 4.0f;
    // The 2D origin is the bottom-left corner: the bar hangs from the top edge.
    bar.Init(0.0f, screenHeight - barHeight, screenWidth, barHeight, 0xff497394u);
    bar.progress = 0.0f;
    DrawProgressBar(bar, nullptr);

    Clear();
    camera.ResetState();
    ChooseEditorSamples();

    // A kill while this location's files were being put in place left them a set to finish first.
    if (std::string hostText; path && ResolvePath(path, hostText)) FinishFileSet(hostText);
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;

    PakStream colourFile;
    Stream* colours = colourFile.Open((base + ".col").c_str(), 'r') == 0 && colourFile.status == Stream::kUsable
                          ? &colourFile
                          : nullptr;

    TerrainModelLibrary& models = ModelLibraryOf(*this);
    models.atlasNames.clear();
    bool vertsRead = false;
    bool keysRead = false;  // what a later size line drops
    std::string fileGrid;   // the grid of the last size line, as the file writes it
    int64_t fileColumns = 0;
    ParconCursor top(parcon.root);
    while (top.Next()) {
        ParconList* list = top.CurrentList();
        if (!list || !list->Name()) continue;
        ParconCursor c(list);
        const std::string_view key = list->Name();
        if (key == kLocationKeys("size")) {
            // The writer puts the size first; one after other keys makes the grid anew, and what was
            // read before it is lost: the designer is told, since a save would write the loss.
            if (keysRead) {
                const char* file = FileOf(list, path);
                WarnOnConsole(ListPlace(file, list->line).c_str(), file, list->line,
                              "Location::Load() : a size line after other keys makes the grid anew; what was read "
                              "before it is dropped");
            }
            CreateGridFromSizeList(c, *list, path, cellsXOverride, cellsZOverride, "Location::Load()");
            ParconCursor written(list);
            const CellCount columns = ReadCellCount(written);
            const CellCount rows = ReadCellCount(written);
            fileGrid = columns.text + " x " + rows.text;
            fileColumns = columns.value;
        } else if (key == kLocationKeys("cam")) {
            camera.ReadSettings(c);
        } else if (key == kLocationKeys("light")) {
            const uint32_t colour = c.NextColor(true, 0);
            SetLightColour(ByteOf(colour, 16), ByteOf(colour, 8), ByteOf(colour, 0), 0.0f);
            SetSunAngle(c.NextFloat(true, 0.0f));
            lightRampLow = c.NextFloat(true, 0.0f);
            lightRampHigh = c.NextFloat(true, 0.0f);
            if (c.Next()) shadowFactor = c.CurrentText() ? ParconAtof(c.CurrentText()) : 0.0f;
        } else if (key == kLocationKeys("ambient")) {
            const uint32_t colour = c.NextColor(true, 0);
            SetAmbientColour(ByteOf(colour, 16), ByteOf(colour, 8), ByteOf(colour, 0));
            ambientFromLight = c.NextInt(true, 0) != 0 ? 1 : 0;
            ambientFactor = c.NextFloat(true, 0.0f);
        } else if (key == kLocationKeys("bkg")) {
            SetBackgroundColour(c.NextColor(true, 0));
            const float start = c.NextFloat(true, 0.0f);
            SetFogRange(start, c.NextFloat(true, 0.0f));
        } else if (key == kLocationKeys("portal")) {
            portalsEnabled = c.NextInt(true, 0) != 0 ? 1 : 0;
        } else if (key == kLocationKeys("vil")) {
            SetVillage(c.NextInt(true, 0) != 0);
        } else if (key == kLocationKeys("remove")) {
            removeFlag = c.NextInt(true, 0) != 0 ? 1 : 0;
        } else if (key == kLocationKeys("balance")) {
            balance = c.NextInt(true, 0) != 0 ? 1 : 0;
        } else if (key == kLocationKeys("updDayTime")) {
            updateDayTime = c.NextInt(true, 0) != 0 ? 1 : 0;
        } else if (key == kLocationKeys("dayTime")) {
            dayTime = static_cast<uint8_t>(TimeOfDayFromName(c.NextString(true, "")));
        } else if (key == kLocationKeys("dayTimes")) {
            for (uint8_t& share : dayTimes) share = static_cast<uint8_t>(c.NextInt(true, 0));
        } else if (key == kLocationKeys("rain")) {
            const bool on = c.NextInt(true, 0) != 0;
            const float rate = c.NextFloat(true, 0.0f);
            const float speed = c.NextFloat(true, 0.0f);
            const float length = c.NextFloat(true, 0.0f);
            weather.SetRain(rate, speed, length, c.NextColor(true, 0));
            weather.ResetSounds(0);
            if (c.Next()) {
                weather.sounds[0].StoreName(c.CurrentText() ? c.CurrentText() : "");
                weather.sounds[0].SetVolume(c.NextFloat(true, 0.0f));
            }
            if (on) weather.Start(true);
            else weather.Stop();
        } else if (key == kLocationKeys("water")) {
            waterLevel = c.NextFloat(true, 0.0f);
        } else if (key == kLocationKeys("skyDome")) {
            if (!skyDome) skyDome = new SkyDome;
            skyDome->ReadText(c);
        } else if (key == kLocationKeys("skyTxr")) {
            SetSkyTexture(c.NextString(true, ""));
        } else if (key == kLocationKeys("reflTxr")) {
            SetReflectionTexture(c.NextString(true, ""));
        } else if (key == kLocationKeys("music")) {
            SetMusic(c.NextString(true, ""));
            if (c.Next()) {
                const float volume = c.CurrentText() ? ParconAtof(c.CurrentText()) : 0.0f;
                SetMusicVolume(std::clamp(volume, 0.0f, 1.0f));
            }
        } else if (key == kLocationKeys("flags")) {
            while (SkipToNextList(c)) {
                ParconList* entry = c.CurrentList();
                ParconCursor e(entry);
                if (NameIs(entry, kLocationKeys("onVisit"))) SetOnVisitFlag(e.NextString(true, ""));
                else if (NameIs(entry, kLocationKeys("onActive"))) SetOnActiveFlag(e.NextString(true, ""));
            }
        } else if (key == kLocationKeys("north")) {
            northAngle = c.NextFloat(true, 0.0f);
        } else if (key == kLocationKeys("times")) {
            if (timeEnvironments) timeEnvironments->ReadText(c);
        } else if (key == kLocationKeys("enviro")) {
            enviroPresets.ReadText(c);
        } else if (key == kLocationKeys("verts")) {
            const size_t count = vertexBlocks.size();
            const float start = bar.progress;
            size_t k = 0;
            while (k < count && SkipToNextList(c)) {
                ParconList* entry = c.CurrentList();
                // Read at another width, the entries fall on other vertices, and a corner meets an
                // entry too short for it: the list cannot be read, which is told as such.
                if (cellsX != fileColumns && entry->Count() - 1 < EntryValues(*vertexBlocks[k])) {
                    const char* file = FileOf(list, path);
                    FatalErrorAt(file, list->line,
                                 "Location::Load() : the file was written for a grid of %s cells and a grid of %d x "
                                 "%d is asked for; its vertex list cannot be read at another width\nfile \"%s\", "
                                 "line %d",
                                 fileGrid.c_str(), cellsX, cellsZ, file, list->line);
                }
                ParconCursor item(entry);
                vertexBlocks[k]->ReadText(item, colours);
                ++k;
                bar.progress = start + static_cast<float>(k) * 0.04f / static_cast<float>(count);
                DrawProgressBar(bar, nullptr);
            }
            // Told once the list is read: a list refused above is not "read as far as the grid goes".
            WarnOfEntries(list, path, vertexBlocks.size(), "vertex", "vertices", *this);
            for (TerrainVertex* vertex : vertexBlocks) vertex->UpdateNormal(colours == nullptr);
            vertsRead = true;
        } else if (key == kLocationKeys("rMdlTxr")) {
            while (c.Next())
                if (const char* name = c.CurrentText()) models.atlasNames.emplace_back(name);
        } else if (key == kLocationKeys("rects")) {
            WarnOfEntries(list, path, rects.size(), "rect", "rects", *this);
            const size_t count = rects.size();
            const float start = bar.progress;
            size_t k = 0;
            while (k < count && SkipToNextList(c)) {
                ParconCursor item(c.CurrentList());
                rects[k]->ReadText(item, colours);
                ++k;
                bar.progress = start + static_cast<float>(k) * 0.08f / static_cast<float>(count);
                DrawProgressBar(bar, nullptr);
            }
        } else if (key == kLocationKeys("objects")) {
            if (levelObjects) levelObjects->ReadObjects(c, colours, &bar, 0.52f);
        } else if (key == kLocationKeys("randomTextures")) {
            int sample = -1;
            if (c.Next() && c.CurrentText()) {
                sample = ParconAtoi(c.CurrentText());
                SetPaintSample(sample);
            }
            SetAllTextures(sample, true);
        } else {
            continue;
        }
        keysRead = true;
    }

    models.atlasNames.clear();
    // Without a size line there is no terrain, and the objects would have nowhere to be.
    if (!HasTerrain()) FatalErrorAt(path, 0, "Location::Load() : the file has no size line\nfile \"%s\"", path);
    UpdateSunLight();
    if (!vertsRead) {
        lightingShadows = 0;
        for (TerrainVertex* vertex : vertexBlocks) vertex->ComputeColour();
    }
    SetNames(path);
    if (timeEnvironments) {
        timeEnvironments->ReadSnapshotFiles(path);
        if (timeEnvironments->current) timeEnvironments->current->ApplyTo(*this);
    }

    bar.progress = 0.6f;
    DrawProgressBar(bar, nullptr);
    terrainRoot.RefreshHeights(true);
    terrainRoot.UpdateFootprint();
    AssignWaterBodies();
    bar.progress = 0.61f;
    DrawProgressBar(bar, nullptr);

    if (navigationMap && !navigationMap->Read((base + ".area").c_str())) RebuildPaths();
    RefreshPathControls(true);
    bar.progress = 0.64f;
    DrawProgressBar(bar, nullptr);

    LoadEvents((base + ".events").c_str());
    if (!saveState && dynamicObjects) dynamicObjects->ReadListFile((base + ".dyn").c_str(), &bar, 0.99f);
    LoadFogMap((base + "_map").c_str());
    if (saveState) ReadSaveState(*saveState);

    bar.progress = 1.0f;
    DrawProgressBar(bar, nullptr);
    colourFile.Close();
    return true;
}

bool Location::Write(const char* path, bool rename) {
    // Without a grid the text would be a file the loader refuses, put in place of a whole one.
    if (!path || !HasTerrain()) return false;
    if (rename) SetNames(path);
    if (timeEnvironments && timeEnvironments->current) timeEnvironments->current->CaptureFrom(*this);

    const std::string base = BasePath(path);
    bool written = true;
    const size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0) CreateDirectoryTree(base.substr(0, slash).c_str(), true);

    TextBuffer text, colourFile;
    StreamPrintf(text, "(size %d %d)\n\n", cellsX, cellsZ);
    StreamPrintf(text, "(cam\n");
    camera.WriteSettings(text);
    StreamPrintf(text, ")\n\n");
    StreamPrintf(text, "(light %s %.3f %.3f %.3f %.3f)\n\n", Hex(lightColour.packed).c_str(), sunAngle, lightRampLow,
                 lightRampHigh, shadowFactor);
    StreamPrintf(text, "(ambient %s %d %.3f)\n\n", Hex(ambientColour.packed).c_str(), ambientFromLight, ambientFactor);
    StreamPrintf(text, "(bkg %s %.2f %.2f)\n\n", Hex(backgroundColour.packed).c_str(), baseFogStart, baseFogEnd);
    if (!portalsEnabled) StreamPrintf(text, "(portal 0)\n\n");
    if (IsVillage()) StreamPrintf(text, "(vil 1)\n\n");
    if (removeFlag) StreamPrintf(text, "(remove 1)\n\n");
    StreamPrintf(text, "(balance %d)\n\n", balance);
    StreamPrintf(text, "(updDayTime %d)\n\n", updateDayTime);
    StreamPrintf(text, "(dayTime %s)\n", TimeOfDayToName(dayTime).c_str());
    if (dayTimes[1] != 0)
        StreamPrintf(text, "(dayTimes %d %d %d %d)\n\n", dayTimes[0], dayTimes[1], dayTimes[2], dayTimes[3]);
    const WeatherSound& rainSound = weather.sounds[0];
    StreamPrintf(text, "(rain %d %.1f %.1f %.1f %s \"%s\" %.2f)\n\n", weather.on ? 1 : 0, weather.rate, weather.speed,
                 weather.length, Hex(weather.colour).c_str(),
                 ParconEscapeQuoted(rainSound.name ? rainSound.name.get() : "").c_str(), rainSound.volume);
    StreamPrintf(text, "(water %.2f %.1f %.1f)\n\n", waterLevel, waterTintOffset, waterTintDepth);
    if (skyDome && !skyDome->IsEmpty()) {
        StreamPrintf(text, "(skyDome\n");
        skyDome->WriteText(text);
        StreamPrintf(text, ")\n\n");
    }
    if (skyTexture) StreamPrintf(text, "(skyTxr \"%s\")\n\n", ParconEscapeQuoted(skyTexture->name).c_str());
    if (reflectionTexture)
        StreamPrintf(text, "(reflTxr \"%s\")\n\n", ParconEscapeQuoted(reflectionTexture->name).c_str());
    if (musicName && *musicName)
        StreamPrintf(text, "(music \"%s\" %.3f)\n\n", ParconEscapeQuoted(musicName).c_str(), musicVolume);
    StreamPrintf(text, "(flags\n");
    if (onVisitFlag) StreamPrintf(text, " (onVisit \"%s\")\n", ParconEscapeQuoted(onVisitFlag->name).c_str());
    if (onActiveFlag) StreamPrintf(text, " (onActive \"%s\")\n", ParconEscapeQuoted(onActiveFlag->name).c_str());
    StreamPrintf(text, ")\n\n");
    if (northAngle != 0.0f) StreamPrintf(text, "(north %ld)\n\n", std::lround(northAngle));
    if (timeEnvironments) timeEnvironments->WriteText(text);
    enviroPresets.WriteText(text);

    StreamPrintf(text, "(verts\n");
    for (const TerrainVertex* vertex : vertexBlocks) vertex->WriteText(text, &colourFile);
    StreamPrintf(text, ")\n\n");

    // Only the atlases the tiles use are listed; the rects refer to them by their place in the list.
    TerrainModelLibrary& models = ModelLibraryOf(*this);
    for (const auto& atlas : models.atlases) atlas->exportIndex = 0;
    for (auto it = rects.rbegin(); it != rects.rend(); ++it)
        if ((*it)->tile && (*it)->tile->atlas) (*it)->tile->atlas->exportIndex = -1;
    StreamPrintf(text, "(rMdlTxr\n");
    int32_t number = 0;
    for (const auto& atlas : models.atlases) {
        if (atlas->exportIndex != -1) continue;
        atlas->exportIndex = ++number;
        const std::string name = atlas->texture ? atlas->texture->name : atlas->key;
        StreamPrintf(text, " \"%s\"\n", ParconEscapeQuoted(name).c_str());
    }
    StreamPrintf(text, ")\n\n");

    StreamPrintf(text, "(rects\n");
    for (const TerrainRect* rect : rects) rect->WriteText(text, &colourFile);
    StreamPrintf(text, ")\n\n");

    StreamPrintf(text, "(objects\n");
    if (levelObjects) {
        MemoryFile objectText, objectColours;
        if (objectText.file && objectColours.file) {
            levelObjects->WriteObjects(objectText.file, objectColours.file);
            const std::string objects = WithCarriageReturns(objectText.Take());
            text.Write(objects.data(), static_cast<int32_t>(objects.size()));
            const std::string blocks = objectColours.Take();
            colourFile.Write(blocks.data(), static_cast<int32_t>(blocks.size()));
        } else {
            written = false;
        }
    }
    StreamPrintf(text, ")\n\n");

    // The files replace the old ones as one set: a failed file, or a kill while they are put in
    // place, must not leave the new text beside the old companions or the other way round.
    std::string hostText;
    if (!ResolvePath(base + ".trn", hostText)) return false;
    FileSet set(hostText);
    written = written && ReplaceWith(base + ".trn", text.bytes);
    if (written) {
        WriteSaveThumbnail((base + "_image.tga").c_str());
        written = ReplaceWith(base + ".col", colourFile.bytes);
        std::string hostPath;
        if (written && timeEnvironments && ResolvePath(path, hostPath))
            written = timeEnvironments->WriteSnapshotFiles(hostPath.c_str());
        UnlockPathControls(false);
        if (written && navigationMap) written = navigationMap->Write((base + ".area").c_str());
        RefreshPathControls(false);
    }
    if (written && dynamicObjects) {
        const bool any = !dynamicObjects->objects.empty();
        // With no objects the list file is deleted, which is not a failure.
        if (!dynamicObjects->WriteListFile((base + ".dyn").c_str()) && any) written = false;
    }
    if (written) written = WriteEvents((base + ".events").c_str());
    if (!written) {
        set.Discard();
        return false;
    }
    return set.Commit();
}

bool Location::WriteEvents(const char* path) {
    if (!behaviours || !path) return true;  // nothing to write is not a failure
    return WriteEventsFile(*behaviours, path);
}

bool Location::LoadEvents(const char* path) {
    if (!behaviours || !path) return false;
    Parcon parcon;
    if (!parcon.Load(path, false) || !parcon.root) return false;
    ParconCursor root(parcon.root);
    behaviours->Load(root);
    return true;
}
