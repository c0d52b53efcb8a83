/*
 * Saves and loads the small record that describes a saved game and builds its line for the save
 * list. Load looks for the record beside the save through Read, then fills a missing time or name
 * from the save file itself; TimeLabel joins the date with what DisplayName resolves. The path is
 * not stored in the record, so it has to be set by Load or the caller.
 */
#include "game/saves/save_info.h"

#include <cstring>
#include <ctime>

#include "foundation/files/directories.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/text/localisation.h"

namespace {

// A 'C' element's text, never read past the element's end.
std::optional<std::string> ElementText(const ChunkReader& reader) {
    const char* text = reader.CharData();
    if (!text) return std::nullopt;
    return std::string(text, strnlen(text, reader.valueCount));
}

}  // namespace

std::string SaveBaseName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // Only the last extension goes: "a.b.sav" gives "a.b".
    if (dot != std::string::npos) base.resize(dot);
    return base;
}

bool SaveInfo::Write(const char* hostPath) const {
    ChunkWriter writer;
    writer.BeginList("gi01", 0);
    writer.AddInt("time", time);
    writer.AddInt("flag", flags);
    if (name) writer.AddString("name", name->c_str());
    writer.EndList();
    const bool written = writer.SaveBin(hostPath);
    writer.Destroy();
    return written;
}

bool SaveInfo::Read(const char* hostPath) {
    Chunk root;
    const bool loaded = hostPath && BinFile::Load(&root, hostPath) && root.type == 'L' && root.tag == MakeTag("gi01");
    if (loaded) {
        // Filled apart and moved in whole, so a tag the file lacks gets its default instead of the
        // old record's value; the path, which the file does not hold, is carried over.
        SaveInfo read;
        read.path = path;
        for (ChunkReader reader(&root); !reader.AtEnd(); reader.Next()) {
            if (reader.tag == MakeTag("time")) read.time = reader.GetInt(0, false);
            else if (reader.tag == MakeTag("flag")) read.flags = reader.GetInt(0, false);
            else if (reader.tag == MakeTag("name")) read.name = ElementText(reader);
        }
        *this = std::move(read);
    }
    root.Free();
    return loaded;
}

bool SaveInfo::Load(const std::string& savePath, const std::string& hostSavePath) {
    path = savePath;
    std::string infPath = hostSavePath;
    const size_t dot = infPath.rfind('.');
    // A dot inside a folder name is no extension: "saves.d/game" becomes "saves.d/game.inf", while
    // "saves/a.sav" becomes "saves/a.inf".
    if (dot != std::string::npos && infPath.find('/', dot) == std::string::npos) infPath.resize(dot);
    infPath += ".inf";
    if (!Read(infPath.c_str())) {
        // Read leaves the fields alone on failure, so values of an earlier save must be cleared
        // here.
        name.reset();
        flags = 0;
        time = 0;
    }
    if (time == 0) {
        // A name the wildcards of the search could read otherwise keeps its time only from itself.
        FileFindData found;
        const size_t slash = hostSavePath.find_last_of('/');
        if (FileAttributeTest(hostSavePath.c_str(), ~0u, &found) != 0 &&
            found.name == hostSavePath.substr(slash == std::string::npos ? 0 : slash + 1))
            time = static_cast<int32_t>(found.timeWrite);
    }
    if (!name) {
        name = SaveBaseName(savePath);
        // A file name is no localisation key; with the bit left set, DisplayName would look it up
        // in the table.
        flags &= ~kNameIsKey;
    }
    return true;
}

std::optional<std::string> SaveInfo::DisplayName() const {
    if (!name) return std::nullopt;
    if (!IsAuto()) return name;
    const char* text = localStrings.Get(name->c_str(), true);
    if (!text) return std::nullopt;
    return std::string(text);
}

std::string SaveInfo::TimeLabel() const {
    std::string label;
    if (time != 0) {
        const time_t when = time;
        struct tm local {};
        if (localtime_r(&when, &local)) {
            char date[128];
            const size_t length = std::strftime(date, sizeof date, "%x", &local);
            label.append(date, length);
            char clock[32];
            // Two digits each: five past nine gives " [09:05] ".
            std::snprintf(clock, sizeof clock, " [%.2d:%.2d] ", local.tm_hour, local.tm_min);
            label += clock;
        }
    }
    const std::optional<std::string> shown = DisplayName();
    label += shown ? *shown : SaveBaseName(path);
    if (label.size() > kMaxLabel) label.resize(kMaxLabel);
    return label;
}
