/*
 * Keeps a player's profile as a small chunk file in the profile's own folder. Save builds the path
 * from folder and hands it to Write; Load goes the other way through Read and falls back on the
 * folder's name when no name came out. Both have gameSession turn the game path into a host path
 * first, and SetName keeps key in step with name.
 */
#include "game/saves/user_profile.h"

#include <cstring>
#include <optional>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "game/session/game_session.h"
#include "platform/path_resolver.h"

namespace {

constexpr const char* kProfileFile = "user.inf";

std::string LastComponent(const std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
    const size_t slash = trimmed.find_last_of("\\/");
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

void UserProfile::SetName(const std::string& text) {
    name = text;
    key = LowerCaseAscii(text);
}

bool UserProfile::Write(const char* hostPath) const {
    ChunkWriter writer;
    writer.BeginList("ui01", 0);
    writer.AddInt("hero", static_cast<int32_t>(hero));
    if (!name.empty()) writer.AddString("name", name.c_str());
    writer.EndList();
    // The result is kept in a variable so that Destroy runs after a failed save too.
    const bool written = writer.SaveBin(hostPath);
    writer.Destroy();
    return written;
}

bool UserProfile::Read(const char* hostPath) {
    Chunk root;
    const bool loaded = hostPath && BinFile::Load(&root, hostPath) && root.type == 'L' && root.tag == MakeTag("ui01");
    if (loaded) {
        for (ChunkReader reader(&root); !reader.AtEnd(); reader.Next()) {
            if (reader.tag == MakeTag("hero")) {
                hero = static_cast<uint32_t>(reader.GetInt(0, false));
            } else if (reader.tag == MakeTag("name")) {
                // The name ends at the first zero or after valueCount characters, whichever comes
                // first, so text without a closing zero is not overrun.
                if (const char* text = reader.CharData()) SetName(std::string(text, strnlen(text, reader.valueCount)));
            }
        }
    }
    root.Free();
    return loaded;
}

bool UserProfile::Save() const {
    if (folder.empty()) return false;
    std::string host;
    if (!gameSession.ResolveSavePath(folder + "\\" + kProfileFile, host)) return false;
    return Write(host.c_str());
}

bool UserProfile::Load(const std::string& folderPath) {
    // Read sets only the tags it finds, so an object loaded a second time would otherwise keep the
    // previous profile's name.
    name.clear();
    key.clear();
    hero = 0;
    std::string host;
    if (!gameSession.ResolveSavePath(folderPath + "\\" + kProfileFile, host) || !Read(host.c_str())) hero = 0;
    folder = LowerCaseAscii(LastComponent(folderPath));
    // A profile without a name could not take its place in the sorted list.
    if (name.empty()) SetName(LastComponent(folderPath));
    return true;
}
