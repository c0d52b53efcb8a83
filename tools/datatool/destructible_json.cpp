/*
 * Appends one destructible object's state to a JSON object the caller has already opened, which is
 * why every key starts with a comma.
 */
#include "destructible_json.h"

#include "characters/objects/attribute_rule.h"
#include "characters/objects/destructible_object.h"
#include "datatool.h"
#include "items/item.h"

void DescribeDestructibleJson(DestructibleObject& object, std::string& out) {
    out += ",\"hp\":";
    AppendJsonFloats(out, {object.hitPoints, object.maxHitPoints});
    out += ",\"character\":" + std::to_string(object.GetSide());
    out += ",\"removeTime\":";
    // Null needs both times at zero: fade 0 with delay 5 still gives [0,5].
    if (object.fadeTime == 0.0f && object.removeDelay == 0.0f) {
        out += "null";
    } else {
        AppendJsonFloats(out, {object.fadeTime, object.removeDelay});
    }
    out += ",\"drops\":[";
    bool first = true;
    for (const AttributeRule* rule : object.attributeRules) {
        if (!rule->item) continue;
        // Rules without an item are skipped before this, so they leave no stray comma.
        if (!first) out += ",";
        first = false;
        out += JsonQuoted(rule->item->definitionPath);
    }
    out += "]";
}
