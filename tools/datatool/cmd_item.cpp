// datatool [--root DIR] item [--config PATH] [--lang LANG] [--seed N] [--generate] [--describe MASK] PATH:
// an item definition as the game creates it (outside any location, on the Null render device), as
// one line of JSON:
//   {"type","name","typeMask","hand","value":[low,high],"durability":[current,max],"basePrice",
//    "propertyValue","requirements":[4],"properties":[[index,value]...],"baseRecord":S|null,
//    "unidentified":B,"lines":[["AARRGGBB",S]...]}
// and for a weapon, after "lines":
//   "weapon":{"attackFlags","attackDistance","reach","secondRange","hitRange","rangeMin","multiDamage",
//    "dispersion","distFactor","attackSpeedFactor","bullets","animCode":S,"missile":S|null,
//    "spell":S|null,"spellLevel","bonuses":[N...]}
// ("animCode" up to its first zero byte, "missile" the prototype's definition path, "spell" the
// spell's file name, "bonuses" the non-zero packed entries).
// With --generate the item rolls its properties (GenerateProperties 3, -1, 0, 0, 0, 100) and its
// values. "properties" lists the non-zero ones in index order; "lines" are the tooltip texts of the
// parts of MASK (default 31) with no hero and no trade window, before wrapping. The models load as
// in the game, so a file they name that is missing fails the run as it fails the game's start. Exit 64
// for a usage error, 2 when PATH or the config cannot be read or PATH gives no item.

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "game_options.h"
#include "gui/widgets/gui_memo.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/weapon.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "magic/spells/spell.h"
#include "model_scope.h"
#include "null_render_scope.h"

namespace {

std::string WeaponJson(Weapon& weapon) {
    std::string json = "{\"attackFlags\":" + std::to_string(weapon.attackFlags);
    const std::pair<const char*, float> numbers[] = {
        {"attackDistance", weapon.attackDistance}, {"reach", weapon.reach},
        {"secondRange", weapon.secondRange},       {"hitRange", weapon.hitRange},
        {"rangeMin", weapon.rangeMin},             {"multiDamage", weapon.multiDamage},
        {"dispersion", weapon.dispersion},         {"distFactor", weapon.distFactor},
        {"attackSpeedFactor", weapon.attackSpeedFactor}};
    for (const auto& [name, value] : numbers) {
        json += ",\"" + std::string(name) + "\":";
        AppendJsonFloat(json, value);
    }
    json += ",\"bullets\":" + std::to_string(weapon.bullets);
    std::string code;
    for (int i = 0; i < 4 && ((weapon.animCode >> (8 * i)) & 0xFF) != 0; ++i)
        code += static_cast<char>((weapon.animCode >> (8 * i)) & 0xFF);
    json += ",\"animCode\":" + JsonQuoted(code);
    json += ",\"missile\":" + (weapon.missile ? JsonQuoted(weapon.missile->definitionPath) : std::string("null"));
    json += ",\"spell\":" + (weapon.magic ? JsonQuoted(weapon.magic->fileName) : std::string("null"));
    json += ",\"spellLevel\":" + std::to_string(weapon.spellLevel);
    json += ",\"bonuses\":[";
    bool first = true;
    for (uint32_t bonus : weapon.bonuses) {
        if (bonus == 0) continue;
        json += (first ? "" : ",") + std::to_string(bonus);
        first = false;
    }
    return json + "]}";
}

std::string ItemJson(Item& item, uint32_t describeMask) {
    char buffer[16];
    std::string json = "{\"type\":" + JsonQuoted(item.GetTypeName(buffer));
    const char* name = item.GetName();
    json += ",\"name\":" + (name ? JsonQuoted(name) : std::string("null"));
    json += ",\"typeMask\":" + std::to_string(item.typeMask);
    json += ",\"hand\":" + std::to_string(item.hand);
    json += ",\"value\":";
    AppendJsonFloats(json, {item.valueRange.low, item.valueRange.high});
    json += ",\"durability\":";
    AppendJsonFloats(json, {item.durability.low, item.durability.high});
    json += ",\"basePrice\":" + std::to_string(item.basePrice);
    json += ",\"propertyValue\":" + std::to_string(item.propertyValue);
    json += ",\"requirements\":[";
    for (int i = 0; i < kRequirementCount; ++i) json += (i ? "," : "") + std::to_string(item.requirements[i]);
    json += "],\"properties\":[";
    bool first = true;
    for (int i = 0; i < kItemPropertyCount; ++i) {
        if (item.properties[i] == 0) continue;
        json += (first ? "[" : ",[") + std::to_string(i) + "," + std::to_string(item.properties[i]) + "]";
        first = false;
    }
    json += "],\"baseRecord\":" + (item.baseRecord ? JsonQuoted(item.baseRecord->name) : std::string("null"));
    json += std::string(",\"unidentified\":") + (item.unidentified ? "true" : "false");
    json += ",\"lines\":[";
    GUIMemo memo;
    item.DescribeAllProperties(&memo, describeMask);
    for (size_t i = 0; i < memo.keptTexts.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%08X", memo.keptTexts[i].colour);
        json += (i ? ",[\"" : "[\"") + std::string(buffer) + "\"," + JsonQuoted(memo.keptTexts[i].text) + "]";
    }
    json += "]";
    if (auto* weapon = AsWeapon(&item)) json += ",\"weapon\":" + WeaponJson(*weapon);
    return json + "}";
}

int ItemCommand(DatatoolContext& context) {
    std::vector<std::string> args = context.args;
    GameOptions options;
    std::string error;
    if (!TakeGameOptions(args, options, error)) {
        context.err << "datatool item: " << error << "\n";
        return kDatatoolUsageError;
    }
    bool generate = false;
    uint32_t mask = 31;
    std::string path;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--generate") {
            generate = true;
        } else if (args[i] == "--describe") {
            if (i + 1 >= args.size() || !ParseOptionNumber(args[++i], mask)) {
                context.err << "datatool item: --describe needs a number\n";
                return kDatatoolUsageError;
            }
        } else if (args[i].rfind("--", 0) == 0 || !path.empty()) {
            context.err << "usage: datatool item [--config PATH] [--lang LANG] [--seed N] [--generate] "
                           "[--describe MASK] PATH\n";
            return kDatatoolUsageError;
        } else {
            path = args[i];
        }
    }
    if (path.empty()) {
        context.err << "usage: datatool item [--config PATH] [--lang LANG] [--seed N] [--generate] "
                       "[--describe MASK] PATH\n";
        return kDatatoolUsageError;
    }
    for (char& c : path)
        if (c == '/') c = '\\';
    ApplyDataRoots(context);
    InitMathTables();
    RegisterItemKinds();
    RegisterMagicKinds();  // a weapon's missile
    NullRenderScope render;
    ModelScope models;  // the item's model loads as in the game: a missing file ends the run
    int code = 0;
    std::string notes;
    const bool applied = ApplyGameOptions(options, error, &notes);
    WriteGameOptionNotes(context.err, "datatool item: ", notes);
    if (!applied) {
        context.err << error << "\n";
        code = kDatatoolUnreadable;
    } else {
        Location* savedLocation = gameSession.currentLocation;
        const int32_t savedTemplates = gameSession.useDynTemplates;
        gameSession.currentLocation = nullptr;  // no hero, no location
        gameSession.useDynTemplates = 0;        // the item is made from its file, not a kept prototype
        std::unique_ptr<DynamicObject> object;
        try {
            object.reset(DynamicObjectManager::CreateByName(path.c_str(), 1, nullptr));
        } catch (const Exception& e) {
            context.err << e.text << "\n";
            code = kDatatoolUnreadable;
        }
        auto* item = dynamic_cast<Item*>(object.get());
        if (!code && !item) {
            context.err << "\"" << path << "\": cannot be read or is no item\n";
            code = kDatatoolUnreadable;
        }
        if (!code) {
            if (generate) {
                item->GenerateProperties(3, -1, 0, 0, 0.0f, 100.0f);
                item->ComputeValues();
            }
            context.out << ItemJson(*item, mask) << "\n";
        }
        object.reset();
        gameSession.useDynTemplates = savedTemplates;
        gameSession.currentLocation = savedLocation;
    }
    ResetGameOptions();
    return code;
}

}  // namespace

DATATOOL_COMMAND("item", "[--config PATH] [--lang LANG] [--seed N] [--generate] [--describe MASK] PATH", ItemCommand);
