/*
 * Splits the shared options from a subcommand's arguments, applies them to the program's global
 * state and takes them back afterwards. TakeGameOptions fills a GameOptions, ApplyGameOptions
 * seeds the generator, loads the language and then walks the config, handing each named list to
 * ApplyConfigKey. Empty tables end up as lines in the notes, which WriteGameOptionNotes prints.
 * The language folder to restore sits in a single file-level slot, so each apply should be
 * followed by its reset before the next apply.
 */
#include "game_options.h"

#include <cstdlib>
#include <cstring>

#include "characters/ai/balance.h"
#include "foundation/logging/exception.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "items/ground_materials.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/item_prices.h"
#include "magic/spells/spell_description.h"

// The whole text must be consumed: "0x1F" skips two characters and gives 31, while a bare "0x" is
// read as decimal, stops at the x and is refused. Values past 64 bits saturate in strtoull and so
// fail the 32-bit check too. value is untouched on failure.
bool ParseOptionNumber(const std::string& text, uint32_t& value) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    if (!end || *end != 0 || end == text.c_str() + (hex ? 2 : 0) || parsed > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// The argument after an option is always its value, even if it looks like an option: "--lang
// --seed" sets lang to "--seed". A repeated option keeps its last value. On failure args stays as
// it was, though options may already hold earlier values.
bool TakeGameOptions(std::vector<std::string>& args, GameOptions& options, std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--config" && arg != "--lang" && arg != "--seed") {
            rest.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (arg == "--config") {
            options.config = value;
        } else if (arg == "--lang") {
            options.lang = value;
        } else if (!ParseOptionNumber(value, options.seed)) {
            error = "--seed \"" + value + "\" is not a number";
            return false;
        }
    }
    args = std::move(rest);
    return true;
}

namespace {

// The item and magic tables the config named that gave no entry: the game takes them without a
// word, the tool says so.
void NoteEmptyTable(std::string* notes, const char* file) {
    if (notes) *notes += std::string("\"") + file + "\": 0 entries\n";
}

// The table file of the "items" list's "properties" key; empty when there is none.
std::string ItemTablePath(ParconList* items) {
    ParconCursor cursor(items);
    std::string path;
    while (cursor.NextList()) {
        if (!IsKey(cursor.CurrentList()->Name(), "properties")) continue;
        ParconCursor key(cursor.CurrentList());
        std::string buffer;
        const char* file = key.NextPath(&buffer, false, nullptr);
        path = file ? file : "";
    }
    return path;
}

// The game-rule keys, through the calls the session's configuration reader makes.
void ApplyConfigKey(ParconList* list, const char* key, std::string* notes) {
    ParconCursor cursor(list);
    std::string buffer;
    if (IsKey(key, "items")) {
        ItemGenerator::ReadConfig(cursor);
        const std::string table = ItemTablePath(list);
        // An "items" list that names no table is no cause for a note; only a named table that left
        // the generator without records is.
        if (!table.empty() && ItemGenerator::Instance().baseRecords.empty()) NoteEmptyTable(notes, table.c_str());
    } else if (IsKey(key, "spells")) {
        if (const char* file = cursor.NextPath(&buffer, true, nullptr)) {
            ItemMagicTable::Load(file);
            if (ItemMagicTable::Entries().empty()) NoteEmptyTable(notes, file);
        }
    } else if (IsKey(key, "combParams")) {
        if (const char* file = cursor.NextPath(&buffer, true, nullptr)) LoadItemPriceRules(file);
    } else if (IsKey(key, "steps")) {
        LoadGroundMaterials(cursor);
    } else if (IsKey(key, "scaleLength")) {
        gameSession.scaleLength = cursor.NextFloat(true, 0.0f);
        // The generator keeps its own copy of the scale, so both must be set together.
        ItemGenerator::Instance().lengthScale = gameSession.scaleLength;
    } else if (IsKey(key, "lowCaseAfterPrefix")) {
        gameSession.lowCaseAfterPrefix = cursor.NextInt(true, 0) != 0 ? 1 : 0;
    } else if (IsKey(key, "fightDistFactor")) {
        gameBalance.fightDistFactor = cursor.NextFloat(true, gameBalance.fightDistFactor);
    } else if (IsKey(key, "fightDistFactor2")) {
        gameBalance.fightDistFactor2 = cursor.NextFloat(true, gameBalance.fightDistFactor2);
    } else if (IsKey(key, "fightSpellDistFactor2")) {
        gameBalance.fightSpellDistFactor2 = cursor.NextFloat(true, gameBalance.fightSpellDistFactor2);
    }
}

}  // namespace

namespace {
std::string savedLanguageFolder;
}  // namespace

bool ApplyGameOptions(const GameOptions& options, std::string& error, std::string* notes) {
    // Saved before any step that can fail, so ResetGameOptions restores the right folder after a
    // failed apply as well.
    savedLanguageFolder = languageFolder;
    // Seeded ahead of all loading, so random draws made while loading follow the seed too.
    CrtSeed(options.seed);
    try {
        if (!options.lang.empty()) {
            std::string folder = "data\\local\\" + options.lang + "\\";
            // Only A-Z are lowered: "EN" gives data\local\en\.
            for (char& c : folder)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            languageFolder = folder;
            localStrings.Clear();
            localStrings.LoadAll();
            // Must follow LoadAll, since the magic texts point into the string table.
            LoadMagicTexts();
        }
        if (!options.config.empty()) {
            Parcon parcon;
            if (!parcon.Load(options.config.c_str(), false) || !parcon.root) {
                error = "\"" + options.config + "\": cannot be read";
                return false;
            }
            // Starts at 1, passing over the root's entry 0; entries that are not lists or have no
            // name are skipped as well.
            for (int32_t i = 1; i < parcon.root->count; ++i) {
                ParconList* list = parcon.root->items[i].AsList();
                if (const char* key = list ? list->Name() : nullptr) ApplyConfigKey(list, key, notes);
            }
        }
    } catch (const Exception& e) {
        error = e.text;
        return false;
    }
    return true;
}

// A last line without a newline still counts: "a\nb" gives two prefixed lines, and empty notes
// print nothing.
void WriteGameOptionNotes(std::ostream& out, const char* prefix, const std::string& notes) {
    for (size_t start = 0; start < notes.size();) {
        size_t end = notes.find('\n', start);
        if (end == std::string::npos) end = notes.size();
        out << prefix << notes.substr(start, end - start) << "\n";
        start = end + 1;
    }
}

void ResetGameOptions() {
    // The "items" key built the generator's prototypes, whose item cells hold textures of this
    // run's render scope: they go now, before the scope frees the textures, and not at exit.
    ItemGenerator::Clear();
    localStrings.Clear();
    LoadMagicTexts();  // the words pointed into the dropped table
    languageFolder = savedLanguageFolder;
}
