// datatool [--root DIR] itemtable --config PATH [--lang LANG] [--seed N]: the item generator's tree
// after the config's "items" sections, from the root, as one line of JSON. A group:
//   {"type","prob","fine":[lo,hi],"distFact","minProp","minPrice","priceSlope","minRequirement",
//    "requirementSlope","children":[...]}
// a base record:
//   {"name","type","prob","fine":[lo,hi],"prop":[lo,hi],"price","dur","req":[str,dex,kn],"reqLevel",
//    "when":[lo,hi],"unique","attrCount":[min,max],"bonusCount":[min,max]}
// "type" is the type mask as "0xXXXXXXXX"; children are in table order. Exit 64 for a usage error, 2
// when the config cannot be read.

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/math/fast_math.h"
#include "game_options.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_prices.h"
#include "items/item_types.h"
#include "level/dynamic_object_factory.h"
#include "model_scope.h"
#include "null_render_scope.h"

namespace {

// Prints the item generator's tree as one line of JSON after a config's rules have been applied.
// The command parses its options, sets up the tables and null renderer the generator runs under,
// applies the config and then walks the tree depth first from the generator, which is itself the
// root node. Applying options changes process-wide state: the generator, the prototype cache, the
// requirement minimums and the durability warning. That state is therefore saved before the config
// is applied and cleared or put back on success and failure alike.
void AppendNode(std::string& json, const ItemTableNode& node) {
    // Writes the comma before the key, so number and pair work only once the object has its first
    // field: number("prob", x) appends ,"prob": and then the value.
    auto number = [&json](const char* key, double value) {
        json += std::string(",\"") + key + "\":";
        AppendJsonFloat(json, value);
    };
    auto pair = [&json](const char* key, float low, float high) {
        json += std::string(",\"") + key + "\":";
        AppendJsonFloats(json, {low, high});
    };
    // A base record is a leaf with its own set of keys; a node for which this gives null is
    // written as a group.
    if (const ItemBaseRecord* record = node.AsBaseRecord()) {
        json += "{\"name\":" + JsonQuoted(record->name) + ",\"type\":" + JsonHex(record->typeMask);
        number("prob", record->probability);
        pair("fine", record->fineLow, record->fineHigh);
        pair("prop", record->propLow, record->propHigh);
        number("price", record->price);
        number("dur", record->durability);
        json += ",\"req\":[" + std::to_string(record->reqStrength) + "," + std::to_string(record->reqDexterity) + "," +
                std::to_string(record->reqKnowledge) + "]";
        number("reqLevel", record->requirementLevel);
        pair("when", record->whenLow, record->whenHigh);
        json += std::string(",\"unique\":") + (record->unique ? "true" : "false");
        json += ",\"attrCount\":[" + std::to_string(record->attrCountMin) + "," + std::to_string(record->attrCountMax) +
                "],\"bonusCount\":[" + std::to_string(record->bonusCountMin) + "," +
                std::to_string(record->bonusCountMax) + "]}";
        // Leaves before the group part, since the record's object is already closed and has no
        // children array.
        return;
    }
    json += "{\"type\":" + JsonHex(node.typeMask);
    number("prob", node.probability);
    pair("fine", node.fineLow, node.fineHigh);
    number("distFact", node.distanceFactor);
    number("minProp", node.minProp);
    number("minPrice", node.minPrice);
    number("priceSlope", node.priceSlope);
    number("minRequirement", node.minRequirement);
    number("requirementSlope", node.requirementSlope);
    json += ",\"children\":[";
    for (size_t i = 0; i < node.children.size(); ++i) {
        if (i) json += ",";
        // Recurses into the same string, so a child's whole subtree is finished before its next
        // sibling starts.
        AppendNode(json, *node.children[i]);
    }
    json += "]}";
}

int ItemTableCommand(DatatoolContext& context) {
    // A copy, because TakeGameOptions takes the options it knows out of the list and context.args
    // should stay as given.
    std::vector<std::string> args = context.args;
    GameOptions options;
    std::string error;
    if (!TakeGameOptions(args, options, error)) {
        context.err << "datatool itemtable: " << error << "\n";
        return kDatatoolUsageError;
    }
    // Whatever is left after the options were taken is unknown here, and without a config there is
    // nothing to list.
    if (!args.empty() || options.config.empty()) {
        context.err << "usage: datatool itemtable --config PATH [--lang LANG] [--seed N]\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    InitMathTables();
    RegisterItemKinds();
    // Declared before the model scope, so it is destroyed after it and the null renderer outlasts
    // the models.
    NullRenderScope render;
    ModelScope models;
    // The config's rules are put back afterwards, so later subcommands in the same process see none.
    int16_t minimums[kRequirementCount];
    std::copy(std::begin(itemRequirementMinimum), std::end(itemRequirementMinimum), minimums);
    const float warning = itemDurabilityWarning;
    int code = 0;
    std::string notes;
    const bool applied = ApplyGameOptions(options, error, &notes);
    // Notes are written before the result is looked at, so they also appear when the config fails,
    // and on the error stream, which keeps the output a single JSON line.
    WriteGameOptionNotes(context.err, "datatool itemtable: ", notes);
    if (!applied) {
        context.err << error << "\n";
        // Sets the code instead of returning, so that the clean-up below still runs.
        code = kDatatoolUnreadable;
    } else {
        std::string json;
        AppendNode(json, ItemGenerator::Instance());
        context.out << json << "\n";
    }
    // Runs while the render and model scopes are still alive, as they end only when the function
    // returns.
    ItemGenerator::Clear();
    PrototypeCache::ClearAll();
    std::copy(std::begin(minimums), std::end(minimums), itemRequirementMinimum);
    itemDurabilityWarning = warning;
    ResetGameOptions();
    return code;
}

}  // namespace

DATATOOL_COMMAND("itemtable", "--config PATH [--lang LANG] [--seed N]", ItemTableCommand);
