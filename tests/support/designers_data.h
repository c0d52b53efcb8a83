#pragma once
// A designer's own GUI and main script over the repository's data, for the tests that play a designer
// whose callbacks free the world. The HUD and the game menu's in-game page get a button whose onClick,
// onCheckOn (every window's showing or hiding while its window shows) and onChangeOver (its window's
// own showing and hiding, and the pointer over it) run DesignerCheck; the main script defines
// DesignerCheck to run, once, the function a console line puts in the global designerFrees. The HUD's
// book buttons get keys of their own too: B the magic book's, K the skill window's. The other files
// of gui/ and lua_scripts/ are links to the repository's.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace designers_data {

// Links every entry of the folder but the named ones into a new folder.
inline void LinkAllBut(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::vector<std::string>& except) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (std::find(except.begin(), except.end(), entry.path().filename().string()) == except.end())
            std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
}

inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// Writes gui/ and lua_scripts/ of the data folder at root (the data folder itself) from the
// repository's data folder.
inline void WriteDesignersGui(const std::filesystem::path& data, const std::filesystem::path& root) {
    LinkAllBut(data / "gui", root / "gui", {"hud.txt", "menu.txt"});
    LinkAllBut(data / "lua_scripts", root / "lua_scripts", {"_main.lua"});
    std::ofstream(root / "gui/hud.txt", std::ios::binary)
        << ReadAll(data / "gui/hud.txt")
        << "(field BUTTON_EX (name designer) (switch 1) (controlGUI map) (pos 1000 24) (size 16 16)"
           " (onClick DesignerCheck) (onCheckOn DesignerCheck) (onChangeOver DesignerCheck))\n"
           "(field BUTTON_GAME MAGIC (name designerMagic) (pos 1016 4) (size 2 2) (shortcutKey m))\n"
           "(field BUTTON_GAME SKILL (name designerSkill) (pos 1012 4) (size 2 2) (shortcutKey k))\n";
    std::string menu = ReadAll(data / "gui/menu.txt");
    const std::string page = "(screen (name mainInGame)";
    const size_t at = menu.find('\n', menu.find(page));
    if (at != std::string::npos)
        menu.insert(at + 1, "    (field BUTTON_EX (name designer) (pos 290 330) (size 24 24) (onClick DesignerCheck)"
                            " (onChangeOver DesignerCheck))\n");
    std::ofstream(root / "gui/menu.txt", std::ios::binary) << menu;
    std::ofstream(root / "lua_scripts/_main.lua", std::ios::binary)
        << ReadAll(data / "lua_scripts/_main.lua")
        << "\nfunction DesignerCheck() local f = designerFrees designerFrees = nil if f then f() end end\n";
}

}  // namespace designers_data
