// The game's configuration file, config.txt: a sequence of lists, each a key word and its values.
// Keys are matched byte for byte; a later list of a key replaces what an earlier one set, while the
// keys that load a file or add to a list load or add again. Numbers go through the Parcon cursor,
// which reads them in the "C" locale whatever the process's numeric locale is.

#include "game/session/game_config.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/draw/light_manager.h"
#include "app/shell/key_bindings.h"
#include "app/shell/startup.h"
#include "app/textures/texture_library.h"
#include "app/textures/texture_manager.h"
#include "characters/objects/attribute_rule.h"
#include "characters/ai/balance.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_profile_table.h"
#include "events/dialogue/notes_manager.h"
#include "events/dialogue/quest_log.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "fx/core/effect_library.h"
#include "game/session/game_session.h"
#include "items/ground_materials.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/item_prices.h"
#include "models/effects/model_effect_library.h"
#include "platform/path_resolver.h"
#include "world/sky/time_environment_table.h"
#include "world/sky/time_of_day.h"
#include "world/terrain/terrain_vertex.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the game's configuration and the words of its start and quit actions.
constexpr auto kConfigKeys = MakeKeyTable("configuration", "config/config.txt local/config.txt local/*/config.txt",
    "GUI",
    "SLIDESHOW",
    "TRN",
    "MENU",
    "BEGIN_NOW",
    "maxLights",
    "shortCutKeys",
    "steps",
    "base",
    "portalTime",
    "portalFx",
    "hpAlert",
    "manaAlert",
    "manaAlertShort",
    "dynModelLayers",
    "dialogs",
    "quests",
    "useDynTemplates",
    "faces",
    "balloons",
    "headSpeaksDir",
    "txrLib",
    "skarpHeight",
    "balance",
    "items",
    "spells",
    "actors",
    "combParams",
    "start",
    "beginGame",
    "beginTrn",
    "quit",
    "lowCaseAfterPrefix",
    "gameProgress",
    "stunFx",
    "stunTime",
    "local",
    "scaleLength",
    "saveDir",
    "readMin",
    "readSpeed",
    "version",
    "dayTime");
const KeyTableRegistration kConfigKeysRegistered(kConfigKeys);

}  // namespace

namespace {

// The keys of the game's balance.
constexpr auto kConfigBalanceKeys = MakeKeyTable("configuration balance", "config/*",
    "experience",
    "correctEnemy",
    "expMod",
    "levelMod");
const KeyTableRegistration kConfigBalanceKeysRegistered(kConfigBalanceKeys);

}  // namespace

namespace {

// A problem of one list, said with the file and the line the list opened on.
__attribute__((format(printf, 2, 3))) void ListProblem(const ParconList* list, const char* format, ...) {
    // The message is cut to fit this fixed buffer: vsnprintf writes at most 512 bytes including
    // the terminator, so a long value quoted from the file loses its tail and cannot overrun it.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes out through %s, so a percent sign quoted from the configuration is
    // printed as it is and not taken for a format. A list without a source file is named
    // "(config)".
    debugLog->Printf("%s, line %d: %s\n", list->sourceFile ? list->sourceFile : "(config)", list->line, text);
}

// Folds only A to Z, so the result does not depend on the process's locale and other bytes pass
// unchanged: "Town_A" gives "town_a". Null gives an empty string.
std::string LowerCase(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The next value as a path that stays inside the data folders; null, said in the log, for one that
// would leave them.
const char* NextSafePath(ParconCursor& cursor, std::string& buffer, const ParconList* list) {
    const char* path = cursor.NextPath(&buffer, true, "");
    if (IsSafeGamePath(path)) return path;
    ListProblem(list, "%s \"%s\" refused: a path must stay inside the game's folders", list->Name(), path);
    return nullptr;
}

// The kind is the word's place in kWords plus one, so the order of the words must agree with the
// kAction constants: "TRN" at index 2 gives 3. The comparison is exact in letter case, and a word
// that matches none gives kActionNone. The word must not be null; ReadAction checks that the item
// is a string first.
uint8_t ActionKindFromWord(const char* word, bool isQuit) {
    static const char* const kWords[] = {kConfigKeys("GUI"), kConfigKeys("SLIDESHOW"), kConfigKeys("TRN"),
                                         kConfigKeys("MENU"), kConfigKeys("BEGIN_NOW")};
    for (uint8_t i = 0; i < 5; ++i) {
        if (std::strcmp(word, kWords[i]) != 0) continue;
        const uint8_t kind = static_cast<uint8_t>(i + 1);
        // The quit action can show a window, a slide show or the menu, nothing else.
        if (isQuit && (kind == kActionTrn || kind == kActionBeginNow)) return kActionNone;
        return kind;
    }
    return kActionNone;
}

// The balance sub-keys of one float each.
struct BalanceFloat {
    const char* key;
    // A pointer to member, so that one loop in ReadBalance can fill whichever field the matching
    // row names.
    float Balance::*value;
};
// A new plain number in the balance needs just a row here: ReadBalance searches these rows and the
// word list below is built from them. The order of the rows does not matter as long as no key
// appears twice.
constexpr BalanceFloat kBalanceFloats[] = {
    {"armour", &Balance::armour},
    {"levelForceFactor", &Balance::levelForceFactor},
    {"enemyForceAdd", &Balance::enemyForceAdd},
    {"enemyForcePow", &Balance::enemyForcePow},
    {"enemyHpProgress", &Balance::enemyHpProgress},
    {"enemyDamProgress", &Balance::enemyDamProgress},
    {"farFactor", &Balance::farFactor},
    {"fightDistFactor", &Balance::fightDistFactor},
    {"fightDistFactor2", &Balance::fightDistFactor2},
    {"fightSpellDistFactor2", &Balance::fightSpellDistFactor2},
    {"expLevelBonus", &Balance::expLevelBonus},
    {"expHpBonus", &Balance::expHpBonus},
    {"expHpFactor", &Balance::expHpFactor},
    {"expDamBonus", &Balance::expDamBonus},
    {"expDamFactor", &Balance::expDamFactor},
};

// The balance's number keys, as the demo's word check reads them: from the rows the reader tries.
const KeyTableRegistration kBalanceFloatWordsRegistered("configuration balance value", "config/*", [] {
    // The views point at the string literals of kBalanceFloats, which live as long as the program,
    // so they outlast this vector.
    std::vector<std::string_view> words;
    for (const BalanceFloat& row : kBalanceFloats) words.push_back(row.key);
    return words;
}());

}  // namespace

// Puts back the globals set here, so that a key absent from the next configuration leaves its
// default and not the value of an earlier read. The readMin and readSpeed defaults equal the
// fallbacks that ReadConfigKey uses for a missing value; change them together. The session's own
// strings and lists are emptied by FreeConfig instead.
void ResetConfigValues() {
    gameBalance = Balance{};
    readMin = 2.0f;
    readSpeed = 0.07f;
    dayClock = DayClock{};
    lightManager.hardwareLimit = lightManager.softwareLimit = 0;
}

// Walks the top-level lists in file order and hands each to ReadConfigKey, which is what lets a
// later list override an earlier one. When the file does not load or has no root, it returns with
// every setting as it was.
void GameSession::ReadConfig(const char* path) {
    Parcon parcon;
    if (!parcon.Load(path, false) || !parcon.root) return;
    // Items of the top level that are not lists are skipped and the lists after them still read; the
    // log says so once, since such items mostly mean a damaged or mistyped file.
    int skipped = 0;
    // Points into the parsed file, so it may be used only while parcon lives, which covers the log
    // line at the end of this function.
    const char* firstSkipped = nullptr;
    const ParconList* root = parcon.root;
    // Item 0 is the list's name, so the values start at 1.
    for (int32_t i = 1; i < root->count; ++i) {
        ParconList* list = root->items[i].AsList();
        if (!list) {
            if (skipped++ == 0) firstSkipped = root->items[i].Text();
            continue;
        }
        // A list without a name has no key to match and is passed over without a message.
        if (const char* key = list->Name()) ReadConfigKey(list, key);
    }
    if (skipped)
        debugLog->Printf("\"%s\": %d item(s) outside any list skipped, the first \"%s\"\n", path, skipped,
                         firstSkipped ? firstSkipped : "");
}

// Finds the one branch for the key and reads its values through a fresh cursor; a key that matches
// no branch does nothing. With configLoadsFiles off, the branches that test it still take their
// values from the list but leave the named files and effects unloaded, while plain numbers and
// names are stored either way. The branches share one path buffer, so a path should be used or
// copied before the next one is read.
void GameSession::ReadConfigKey(ParconList* list, const char* key) {
    ParconCursor cursor(list);
    std::string buffer;
    if (IsKey(key, kConfigKeys("maxLights"))) {
        // Read in a statement of its own because the order in which call arguments are evaluated
        // is not fixed, and the second number falls back to this one: "maxLights 8" sets both
        // limits from 8, "maxLights 8 4" passes 8 and 4.
        const int32_t hardware = cursor.NextInt(true, 0);
        lightManager.SetMaxLights(hardware, cursor.NextInt(false, hardware));
    } else if (IsKey(key, kConfigKeys("shortCutKeys"))) {
        // Two forms are accepted: the bindings written directly in the list, or a word that names
        // a file holding them.
        if (!cursor.IsNextString()) {
            keyBindings.Read(cursor);
        } else if (const char* file = NextSafePath(cursor, buffer, list); file && configLoadsFiles) {
            keyBindings.LoadFile(file);
        }
    } else if (IsKey(key, kConfigKeys("steps"))) {
        LoadGroundMaterials(cursor);
    } else if (IsKey(key, kConfigKeys("base"))) {
        // The list gives the location first and the entry second, so the reads must stay in this
        // order. Only the location is folded to lower case; the entry keeps the case it was
        // written in.
        const char* location = cursor.NextString(true, "");
        baseEntry = cursor.NextString(true, "");
        baseLocation = LowerCase(location);
    } else if (IsKey(key, kConfigKeys("portalTime"))) {
        portalTime = cursor.NextFloat(true, 1.0f);
    } else if (IsKey(key, kConfigKeys("portalFx"))) {
        for (int32_t i = 1; i < list->count; ++i) {
            const char* name = list->items[i].Text();
            if (!name || !configLoadsFiles) continue;
            // Each effect found here is owed one Release, which FreeConfig pays by walking
            // portalEffects. A name listed twice is therefore stored twice, and a second portalFx
            // list adds to the first. Names the library does not know are left out.
            if (EffectLibraryEntry* effect = effectLibrary.Get(name)) portalEffects.push_back(effect);
        }
    } else if (IsKey(key, kConfigKeys("hpAlert"))) {
        // A missing value leaves the name empty. The alert code then plays nothing and reports the
        // key, and the two mana names below work the same way.
        hpAlert = cursor.NextString(true, "");
    } else if (IsKey(key, kConfigKeys("manaAlert"))) {
        manaAlert = cursor.NextString(true, "");
    } else if (IsKey(key, kConfigKeys("manaAlertShort"))) {
        manaAlertShort = cursor.NextString(true, "");
    } else if (IsKey(key, kConfigKeys("dynModelLayers"))) {
        const char* file = cursor.NextString(true, "");
        if (configLoadsFiles) modelEffectLibrary.LoadList(file);
    } else if (IsKey(key, kConfigKeys("dialogs"))) {
        // The notes come first, either as a sub-list of files or as a single file, then optionally
        // one dialogue file.
        if (cursor.NextList()) {
            // A list of note files: every item, the first (the list's name) included, is a path.
            ParconList* files = cursor.CurrentList();
            for (int32_t i = 0; i < files->count; ++i) {
                // Items without text, such as nested lists, are no paths and are passed over; the
                // files after them still load.
                if (!files->items[i].Text()) continue;
                ParconCursor item(files, i);
                const char* file = item.AsPath(&buffer, nullptr);
                if (file && configLoadsFiles) notesManager.LoadNotes(file);
            }
        } else if (const char* file = NextSafePath(cursor, buffer, list); file && configLoadsFiles) {
            notesManager.LoadNotes(file);
        }
        // The dialogue file may be left out; without this test a missing one would go through the
        // path check as an empty value.
        if (cursor.IsNextString()) {
            if (const char* file = NextSafePath(cursor, buffer, list); file && configLoadsFiles)
                notesManager.LoadDialogues(file);
        }
        // Comes after both loads, so that the indexes are built from the notes and the dialogues
        // together.
        if (configLoadsFiles) notesManager.BuildIndexes();
    } else if (IsKey(key, kConfigKeys("quests"))) {
        if (const char* file = NextSafePath(cursor, buffer, list); file && configLoadsFiles) questLog.LoadFile(file);
    } else if (IsKey(key, kConfigKeys("useDynTemplates"))) {
        // The key alone, without a number, switches the setting on; only an explicit 0 switches it
        // off.
        useDynTemplates = cursor.NextInt(true, 1) != 0 ? 1 : 0;
    } else if (IsKey(key, kConfigKeys("faces")) || IsKey(key, kConfigKeys("balloons"))) {
        // Both keys load the same kind of file and differ only in the library they fill: faces go
        // to textureLibrary, balloons to textureLibrary2.
        TextureLibrary& library = IsKey(key, kConfigKeys("faces")) ? textureLibrary : textureLibrary2;
        if (const char* file = NextSafePath(cursor, buffer, list); file && configLoadsFiles) library.Load(file);
    } else if (IsKey(key, kConfigKeys("headSpeaksDir"))) {
        // Only a folder name is stored, so this does not depend on configLoadsFiles. The name is
        // kept in two places, the session and whatever SetHeadSpeaksDir sets, and FreeConfig has
        // to clear both.
        if (const char* folder = NextSafePath(cursor, buffer, list)) {
            headSpeaksDir = folder;
            SetHeadSpeaksDir(folder);
        }
    } else if (IsKey(key, kConfigKeys("txrLib"))) {
        if (const char* file = NextSafePath(cursor, buffer, list); file && configLoadsFiles)
            textureManager.LoadPathList(file);
    } else if (IsKey(key, kConfigKeys("skarpHeight"))) {
        // The file gives the height in terrain cells and it is kept multiplied by the cell size,
        // so 1.5 becomes one and a half cell sizes. SetEscarpmentStep gets the scaled value, not
        // the one from the file.
        skarpHeight = cursor.NextFloat(true, 0.0f) * kTerrainCellSize;
        SetEscarpmentStep(skarpHeight);
    } else if (IsKey(key, kConfigKeys("balance"))) {
        ReadBalance(list);
    } else if (IsKey(key, kConfigKeys("items"))) {
        ItemGenerator::ReadConfig(cursor);
    } else if (IsKey(key, kConfigKeys("spells"))) {
        if (const char* file = NextSafePath(cursor, buffer, list); file && configLoadsFiles) ItemMagicTable::Load(file);
    } else if (IsKey(key, kConfigKeys("actors"))) {
        if (const char* file = NextSafePath(cursor, buffer, list); file && configLoadsFiles) aiProfileTable.Load(file);
    } else if (IsKey(key, kConfigKeys("combParams"))) {
        if (const char* file = NextSafePath(cursor, buffer, list); file && configLoadsFiles) LoadItemPriceRules(file);
    } else if (IsKey(key, kConfigKeys("start"))) {
        ReadAction(list, startAction, false);
    } else if (IsKey(key, kConfigKeys("beginGame"))) {
        ReadAction(list, beginGameAction, false);
    } else if (IsKey(key, kConfigKeys("beginTrn"))) {
        beginLocation = cursor.NextPath(&buffer, true, "");
    } else if (IsKey(key, kConfigKeys("quit"))) {
        ReadAction(list, quitAction, true);
    } else if (IsKey(key, kConfigKeys("lowCaseAfterPrefix"))) {
        lowCaseAfterPrefix = cursor.NextInt(true, 0) != 0 ? 1 : 0;
    } else if (IsKey(key, kConfigKeys("gameProgress"))) {
        // Each sub-list is a name and its number, a missing number counting as 0. Sub-lists
        // without a name are skipped.
        while (SkipToNextList(cursor)) {
            ParconCursor entry(cursor.CurrentList());
            const char* name = cursor.CurrentList()->Name();
            if (!name) continue;
            const float value = entry.NextFloat(true, 0.0f);
            // Finds the place behind the last name that is not greater, which keeps gameProgress
            // sorted by strcmp order. Names b, a, b end up as a, b, b, with the two b rows in the
            // order they were read. The search relies on the rows already being sorted, so
            // anything else that adds rows must keep that order.
            auto at = std::upper_bound(gameProgress.begin(), gameProgress.end(), name,
                                       [](const char* n, const auto& row) { return std::strcmp(n, row.first.c_str()) < 0; });
            gameProgress.emplace(at, name, value);
        }
    } else if (IsKey(key, kConfigKeys("stunFx"))) {
        LoadStunEffects(cursor);
    } else if (IsKey(key, kConfigKeys("stunTime"))) {
        stunTime = cursor.NextFloat(true, 5.0f);
    } else if (IsKey(key, kConfigKeys("local"))) {
        const char* name = cursor.NextString(true, "");
        // Only the time category changes, so number formatting and parsing stay as they were. A
        // failed setlocale leaves the current locale in place, which could be one that an earlier
        // list chose; hence the explicit return to "C" below.
        if (!std::setlocale(LC_TIME, name)) {
            ListProblem(list, "local \"%s\": this system has no such locale; dates keep the \"C\" form", name);
            std::setlocale(LC_TIME, "C");
        }
    } else if (IsKey(key, kConfigKeys("scaleLength"))) {
        scaleLength = cursor.NextFloat(true, 0.0f);
        // The generator holds its own copy of the scale, so the two must be set together.
        ItemGenerator::Instance().lengthScale = scaleLength;
    } else if (IsKey(key, kConfigKeys("saveDir"))) {
        const char* folder = cursor.NextString(true, "");
        // Saves are written there, under the user's folder: it may not name a place outside it.
        if (*folder && IsSafeGamePath(folder)) SetSaveDir(folder);
        else ListProblem(list, "saveDir \"%s\" refused: it must be a folder inside the user's folder", folder);
    } else if (IsKey(key, kConfigKeys("readMin"))) {
        const float value = cursor.NextFloat(true, 2.0f);
        // Negative values become 0, and so does a NaN, because it fails the comparison.
        readMin = value > 0.0f ? value : 0.0f;
    } else if (IsKey(key, kConfigKeys("readSpeed"))) {
        const float value = cursor.NextFloat(true, 0.07f);
        // Held at 0.01 or more, so the speed can be neither zero nor negative: 0 and a NaN both
        // give 0.01.
        readSpeed = value > 0.01f ? value : 0.01f;
    } else if (IsKey(key, kConfigKeys("version"))) {
        uint32_t packed = 0;
        // The first number ends up in the highest byte: 1 2 3 4 packs to 0x01020304. Each number
        // keeps only its low 8 bits, and missing ones count as 0, so "version 2" packs to
        // 0x02000000.
        for (int i = 0; i < 4; ++i) packed = (packed << 8) | (static_cast<uint32_t>(cursor.NextInt(true, 0)) & 0xFFu);
        // programVersion is stored the other way round, with the most significant number at index
        // 3, so it is packed from the end to be comparable.
        const uint32_t current = static_cast<uint32_t>(programVersion[3]) << 24 | static_cast<uint32_t>(programVersion[2]) << 16 |
                                 static_cast<uint32_t>(programVersion[1]) << 8 | programVersion[0];
        // The version can only be raised; an equal or lower one in the file changes nothing.
        // Writing back starts at the low byte, so 1 2 3 4 is stored as 4, 3, 2, 1.
        if (static_cast<int32_t>(packed) > static_cast<int32_t>(current))
            for (int i = 0; i < 4; ++i) programVersion[i] = static_cast<uint8_t>(packed >> (8 * i));
    } else if (IsKey(key, kConfigKeys("dayTime"))) {
        ReadDayTime(list);
    }
}

// Reads the kind from item 1 and an optional argument from item 2. A first item that is no word
// leaves the whole action as it was, whereas an unknown word, or no value at all, sets
// kActionNone. With isQuit, the kinds a quit action cannot have also become kActionNone.
void GameSession::ReadAction(ParconList* list, GameAction& action, bool isQuit) {
    if (list->count > 1 && !list->items[1].IsString()) {
        ListProblem(list, "%s: the action kind must be a word; the action stays", list->Name());
        return;
    }
    action.kind = list->count > 1 ? ActionKindFromWord(list->items[1].Text(), isQuit) : uint8_t{kActionNone};
    // Cleared before item 2 is looked at, so that an argument from an earlier list cannot stay
    // behind with the new kind.
    action.argument.reset();
    if (list->count > 2) {
        std::string buffer;
        ParconCursor argument(list, 2);
        if (const char* text = argument.AsPath(&buffer, nullptr)) action.argument = text;
    }
}

// Sets the phase and the point within it at which the day clock starts. Both are stored only after
// the name has been accepted, so a refused list changes neither.
void GameSession::ReadDayTime(ParconList* list) {
    ParconCursor cursor(list);
    const char* name = cursor.NextString(true, "");
    const int mask = TimeOfDayFromName(name);
    // The name must stand for exactly one of the four phases, since DayPhaseFromMask below turns
    // the mask into a single phase.
    if (mask != kSunrise && mask != kDay && mask != kSunset && mask != kNight) {
        ListProblem(list, "dayTime \"%s\" is not SUNRISE, DAY, SUNSET or NIGHT; the start time stays", name);
        return;
    }
    float fraction = cursor.NextFloat(false, 0.0f);
    // Written as a negation so that a NaN, which fails every comparison, is caught too and becomes
    // 1. With the next line the fraction always lies in 0 to 1: 1.5 gives 1, -0.2 gives 0, and a
    // missing value gives 0.
    if (!(fraction <= 1.0f)) fraction = 1.0f;
    if (fraction < 0.0f) fraction = 0.0f;
    dayClock.startPhase = static_cast<int8_t>(DayPhaseFromMask(mask));
    dayClock.startFraction = fraction;
    // Has to come last, after both start values are in place, so that the reset works from the new
    // ones.
    ResetDayClock();
}

// Reads the sub-lists of "balance" one by one. Three kinds have a shape of their own: the
// experience pair, the correctEnemy row and the per-class tables. Any other key is looked up in
// kBalanceFloats, and one that is not there is ignored without a message.
void GameSession::ReadBalance(ParconList* list) {
    ParconCursor cursor(list);
    while (cursor.Next()) {
        const ParconNode& item = list->items[cursor.index];
        if (!item.IsList()) {
            // A stray word must not cut the sub-lists after it off.
            debugLog->Printf("%s, line %d: balance \"%s\" skipped: only sub-lists are read here\n",
                             item.sourceFile ? item.sourceFile : (list->sourceFile ? list->sourceFile : "(config)"),
                             item.line ? item.line : list->line, item.Text() ? item.Text() : "");
            continue;
        }
        ParconList* sub = item.AsList();
        const char* key = sub->Name();
        if (!key) continue;
        ParconCursor values(sub);
        if (IsKey(key, kConfigBalanceKeys("experience"))) {
            // Missing numbers read as 0 and so fail the test below; base and ratio are then
            // refused together, and the earlier pair stays in force.
            const float base = values.NextFloat(true, 0.0f);
            const float ratio = values.NextFloat(true, 0.0f);
            // The level curve divides by the ratio's logarithm and by the base.
            if (base > 0.0f && ratio > 1.0f && std::isfinite(base) && std::isfinite(ratio)) {
                gameBalance.experienceBase = base;
                gameBalance.experienceRatio = ratio;
            } else {
                ListProblem(sub, "balance experience %g %g refused: the base must be above 0 and the ratio above 1, "
                            "both finite",
                            static_cast<double>(base), static_cast<double>(ratio));
            }
        } else if (IsKey(key, kConfigBalanceKeys("correctEnemy"))) {
            // Every entry is overwritten, so a list shorter than the array sets the remaining
            // entries to 0 and does not keep their earlier values.
            for (float& value : gameBalance.correctEnemy) value = values.NextFloat(true, 0.0f);
        } else if (IsKey(key, kConfigBalanceKeys("expMod")) || IsKey(key, kConfigBalanceKeys("levelMod"))) {
            const bool isExp = IsKey(key, kConfigBalanceKeys("expMod"));
            while (SkipToNextList(values)) {
                ParconCursor row(values.CurrentList());
                const int dropClass = DropClassFromName(values.CurrentList()->Name());
                // Class 0 means here that the name gave no class to fill, so the row is skipped
                // and entry 0 of both tables is not touched by this loop.
                if (dropClass == 0) continue;
                // Only the classes named in the list change; the others keep what they had. A row
                // without a number sets its class to 0.
                if (isExp) gameBalance.expMod[dropClass] = row.NextFloat(true, 0.0f);
                else gameBalance.levelMod[dropClass] = static_cast<int16_t>(row.NextInt(true, 0));
            }
        } else {
            for (const BalanceFloat& entry : kBalanceFloats) {
                if (!IsKey(key, entry.key)) continue;
                // A value that is no finite number leaves the balance value as it was.
                gameBalance.*entry.value = values.NextFloat(true, gameBalance.*entry.value);
                break;
            }
        }
    }
}

// Lets go of what the configuration loaded or named, along with the user's names and folders.
// Plain numbers such as portalTime and stunTime are not touched here.
void GameSession::FreeConfig() {
    // Pays back the one Get per stored entry made for "portalFx". The list must be emptied right
    // after, or a second call would release the same effects again.
    for (EffectLibraryEntry* effect : portalEffects) effectLibrary.Release(effect);
    portalEffects.clear();
    gameProgress.clear();
    baseLocation.reset();
    baseEntry.clear();
    saveFolder.reset();
    userName.clear();
    userFolder.clear();
    userFolderName.clear();
    hpAlert.clear();
    manaAlert.clear();
    manaAlertShort.clear();
    // Only the arguments of the three actions are dropped; their kinds stay until another list
    // sets them.
    startAction.argument.reset();
    beginGameAction.argument.reset();
    quitAction.argument.reset();
    beginLocation.reset();
    headSpeaksDir.clear();
    SetHeadSpeaksDir(nullptr);
    FreeItemPriceRules();
    // The "items" list built the generator's tree and its gold and kit prototypes, whose item cells
    // hold GUI pictures: they go with the configuration, before the textures can, and the next read
    // starts from an empty generator.
    ItemGenerator::Clear();
}
