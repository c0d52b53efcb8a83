// datatool [--root DIR] itemroll --config PATH [--lang LANG] [--seed N] [--count K] [--fine LOW HIGH]
// --record NAME: K items (default 1) of the base record NAME (its file name without folder, as in the
// base item table) made as the game makes them and rolled as a drop does (GenerateProperties 3, -1,
// 0, 0, LOW, HIGH; default 0 100), one line of JSON each:
//   {"name":S|null,"properties":[[index,value]...],"bonuses":[[code,points]...],"propertyValue":N}
// "properties" lists the non-zero values in index order; "bonuses" the spell bonuses of a weapon
// ([] for other items). Exit 64 for a usage error, 2 when the config cannot be read, NAME is no
// record or its file gives no item.

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "game_options.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "model_scope.h"
#include "null_render_scope.h"

namespace {

constexpr const char* kItemRollUsage =
    "usage: datatool itemroll --config PATH [--lang LANG] [--seed N] [--count K] [--fine LOW HIGH] --record NAME\n";

std::string ItemRollJson(Item& item) {
    const char* name = item.GetName();
    std::string json = "{\"name\":" + (name ? JsonQuoted(name) : std::string("null")) + ",\"properties\":[";
    bool first = true;
    for (int i = 0; i < kItemPropertyCount; ++i) {
        if (item.properties[i] == 0) continue;
        json += (first ? "[" : ",[") + std::to_string(i) + "," + std::to_string(item.properties[i]) + "]";
        first = false;
    }
    json += "],\"bonuses\":[";
    first = true;
    if (const int32_t* bonuses = item.Bonuses()) {
        for (int i = 0; i < 3; ++i) {
            if (bonuses[i] == 0) continue;
            const auto packed = static_cast<uint32_t>(bonuses[i]);
            std::string code;
            for (int shift = 0; shift < 24; shift += 8)
                if (const char c = static_cast<char>((packed >> shift) & 0xFF)) code += c;
            json += (first ? "[" : ",[") + JsonQuoted(code) + "," + std::to_string(packed >> 24) + "]";
            first = false;
        }
    }
    return json + "],\"propertyValue\":" + std::to_string(item.propertyValue) + "}";
}

int ItemRollCommand(DatatoolContext& context) {
    std::vector<std::string> args = context.args;
    GameOptions options;
    std::string error;
    if (!TakeGameOptions(args, options, error)) {
        context.err << "datatool itemroll: " << error << "\n";
        return kDatatoolUsageError;
    }
    std::string record;
    uint32_t count = 1;
    float fine[2] = {0.0f, 100.0f};
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--record" && hasValue) {
            record = args[++i];
        } else if (args[i] == "--count" && hasValue) {
            if (!ParseOptionNumber(args[++i], count)) {
                context.err << "datatool itemroll: --count needs a number\n";
                return kDatatoolUsageError;
            }
        } else if (args[i] == "--fine" && i + 2 < args.size()) {
            for (float& value : fine) {
                const std::string& text = args[++i];
                char* end = nullptr;
                value = std::strtof(text.c_str(), &end);
                if (text.empty() || *end != '\0') {
                    context.err << "datatool itemroll: --fine needs two numbers\n";
                    return kDatatoolUsageError;
                }
            }
        } else {
            context.err << kItemRollUsage;
            return kDatatoolUsageError;
        }
    }
    if (record.empty() || options.config.empty()) {
        context.err << kItemRollUsage;
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    InitMathTables();
    RegisterItemKinds();
    NullRenderScope render;
    ModelScope models;
    int code = 0;
    std::string notes;
    const bool applied = ApplyGameOptions(options, error, &notes);
    WriteGameOptionNotes(context.err, "datatool itemroll: ", notes);
    if (!applied) {
        context.err << error << "\n";
        code = kDatatoolUnreadable;
    }
    const ItemBaseRecord* base = code ? nullptr : ItemGenerator::FindBaseRecord(record.c_str());
    if (!code && !base) {
        context.err << "\"" << record << "\": no record of the base item table has that name\n";
        code = kDatatoolUnreadable;
    }
    if (!code) {
        Location* savedLocation = gameSession.currentLocation;
        const int32_t savedTemplates = gameSession.useDynTemplates;
        gameSession.currentLocation = nullptr;  // no hero, no location
        gameSession.useDynTemplates = 0;        // each item is made from its file
        for (uint32_t n = 0; n < count && !code; ++n) {
            std::unique_ptr<DynamicObject> object;
            try {
                object.reset(DynamicObjectManager::CreateByName(base->path.c_str(), 1, nullptr));
            } catch (const Exception& e) {
                context.err << e.text << "\n";
                code = kDatatoolUnreadable;
                break;
            }
            auto* item = dynamic_cast<Item*>(object.get());
            if (!item) {
                context.err << "\"" << base->path << "\": cannot be read or is no item\n";
                code = kDatatoolUnreadable;
                break;
            }
            item->GenerateProperties(3, -1, 0, 0, fine[0], fine[1]);
            context.out << ItemRollJson(*item) << "\n";
        }
        gameSession.useDynTemplates = savedTemplates;
        gameSession.currentLocation = savedLocation;
    }
    ItemGenerator::Clear();
    ItemMagicTable::Clear();
    ResetGameOptions();
    return code;
}

}  // namespace

DATATOOL_COMMAND("itemroll",
                 "--config PATH [--lang LANG] [--seed N] [--count K] [--fine LOW HIGH] --record NAME",
                 ItemRollCommand);
