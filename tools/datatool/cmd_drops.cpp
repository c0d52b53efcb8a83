// datatool [--root DIR] drops --config PATH [--lang LANG] [--seed N] --class WORD --level L --draws N:
// prepares the pool of the drop class WORD (CHEST .. SUPER_BOSS or a short form) for level L, with
// level windows and unique records, then draws from it N times, and prints one line of JSON:
//   {"class":index,"level":L,"candidates":n,"totalWeight":w,"draws":N,"gold":[count,total amount],
//    "medKits":n,"manaKits":n,"items":[[record name,count],...]}
// items in name order. Exit 64 for a usage error (a class word that names no drop class among them),
// 2 when the config cannot be read.

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "characters/objects/attribute_rule.h"
#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "game_options.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/item_types.h"
#include "level/dynamic_object_factory.h"
#include "model_scope.h"
#include "null_render_scope.h"

namespace {

// Runs many random draws against one drop class and sums up what came out, so that the odds of a
// class and level can be seen as counts. The shared game options are taken out of the arguments
// first, then the command's own options are parsed and checked before any game data is loaded. One
// pool is prepared and serves every draw; each item made is counted in a DropTally and deleted at
// once. The session's location and template setting are replaced for the draws and put back
// afterwards, and the loaded tables are cleared on success and failure alike.
constexpr const char* kDropsUsage =
    "usage: datatool drops --config PATH [--lang LANG] [--seed N] --class WORD --level L --draws N\n";

struct DropTally {
    int32_t goldCount = 0;
    int64_t goldTotal = 0;
    int32_t medKits = 0, manaKits = 0;
    std::map<std::string, int32_t> items;

    void Add(const Item& item) {
        // The first matching bit decides, so an item is counted in one place only, and gold and
        // kits do not appear in the item list.
        if (item.typeMask & kItemGold) {
            ++goldCount;
            // Summed in 64 bits, since many draws of large piles could pass the 32-bit range; the
            // amount is the low end of the item's value range.
            goldTotal += static_cast<int64_t>(item.valueRange.low);
        } else if (item.typeMask & kItemMedKit) {
            ++medKits;
        } else if (item.typeMask & kItemManaKit) {
            ++manaKits;
        } else {
            // An item without a base record is counted under its file name. The map keeps its keys
            // sorted, which gives the output its name order.
            ++items[item.baseRecord ? item.baseRecord->name : item.fileName];
        }
    }
};

int DropsCommand(DatatoolContext& context) {
    // A copy, because TakeGameOptions removes the options it handles and the loop below refuses
    // whatever it does not know.
    std::vector<std::string> args = context.args;
    GameOptions options;
    std::string error;
    if (!TakeGameOptions(args, options, error)) {
        context.err << "datatool drops: " << error << "\n";
        return kDatatoolUsageError;
    }
    std::string word;
    uint32_t level = 0, draws = 0;
    bool hasLevel = false, hasDraws = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option standing last has no value, so it matches no branch and ends in the usage
        // message.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--class" && hasValue) {
            word = args[++i];
        } else if (args[i] == "--level" && hasValue) {
            hasLevel = ParseOptionNumber(args[++i], level);
            if (!hasLevel) {
                context.err << "datatool drops: --level needs a number\n";
                return kDatatoolUsageError;
            }
        } else if (args[i] == "--draws" && hasValue) {
            hasDraws = ParseOptionNumber(args[++i], draws);
            if (!hasDraws) {
                context.err << "datatool drops: --draws needs a number\n";
                return kDatatoolUsageError;
            }
        } else {
            context.err << kDropsUsage;
            return kDatatoolUsageError;
        }
    }
    // Flags tell whether the two numbers were given, so a level or draw count of 0 is not mistaken
    // for a missing option.
    if (options.config.empty() || word.empty() || !hasLevel || !hasDraws) {
        context.err << kDropsUsage;
        return kDatatoolUsageError;
    }
    const int dropClass = DropClassFromName(word.c_str());
    // Index 0 is refused as well as negative ones, so the table lookup below stays within 1 to
    // kDropClassCount - 1.
    if (dropClass <= 0 || dropClass >= kDropClassCount) {
        context.err << "datatool drops: \"" << word << "\" names no drop class (CHEST .. SUPER_BOSS)\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    InitMathTables();
    RegisterItemKinds();
    // Declared before the options are applied and destroyed at the return, models first and then
    // render, so both outlive the clean-up calls at the end.
    NullRenderScope render;
    ModelScope models;
    int code = 0;
    std::string notes;
    const bool applied = ApplyGameOptions(options, error, &notes);
    // Written before the result is looked at, so the notes also appear when applying the options
    // failed.
    WriteGameOptionNotes(context.err, "datatool drops: ", notes);
    if (!applied) {
        context.err << error << "\n";
        code = kDatatoolUnreadable;
    }
    if (!code) {
        Location* savedLocation = gameSession.currentLocation;
        const int32_t savedTemplates = gameSession.useDynTemplates;
        gameSession.currentLocation = nullptr;
        gameSession.useDynTemplates = 0;
        DropPool pool;
        ItemGenerator::PreparePool(&pool, ItemGenerator::DropClassTable()[dropClass], static_cast<float>(level), true,
                                   true);
        DropTally tally;
        try {
            for (uint32_t n = 0; n < draws; ++n) {
                std::vector<Item*> made;
                // The caller owns the items put into the vector, hence the delete after each is
                // tallied.
                ItemGenerator::GenerateDrop(&made, &pool, 1, -1);
                for (Item* item : made) {
                    tally.Add(*item);
                    delete item;
                }
            }
        } catch (const Exception& e) {
            // Caught here and turned into a code, so that the session values are still restored
            // and the tables cleared below.
            context.err << e.text << "\n";
            code = kDatatoolUnreadable;
        }
        // Nothing goes to the output unless all draws succeeded; a failed run leaves only its
        // error text.
        if (!code) {
            std::string json = "{\"class\":" + std::to_string(dropClass) + ",\"level\":" + std::to_string(level) +
                               ",\"candidates\":" + std::to_string(pool.candidates.size()) +
                               ",\"totalWeight\":" + std::to_string(pool.totalWeight) +
                               ",\"draws\":" + std::to_string(draws) + ",\"gold\":[" +
                               std::to_string(tally.goldCount) + "," + std::to_string(tally.goldTotal) +
                               "],\"medKits\":" + std::to_string(tally.medKits) +
                               ",\"manaKits\":" + std::to_string(tally.manaKits) + ",\"items\":[";
            bool first = true;
            for (const auto& [name, count] : tally.items) {
                json += std::string(first ? "" : ",") + "[" + JsonQuoted(name) + "," + std::to_string(count) + "]";
                first = false;
            }
            context.out << json << "]}\n";
        }
        gameSession.useDynTemplates = savedTemplates;
        gameSession.currentLocation = savedLocation;
    }
    ItemGenerator::Clear();
    ItemMagicTable::Clear();
    PrototypeCache::ClearAll();
    ResetGameOptions();
    return code;
}

}  // namespace

DATATOOL_COMMAND("drops", "--config PATH [--lang LANG] [--seed N] --class WORD --level L --draws N", DropsCommand);
