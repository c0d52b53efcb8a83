// The actor's lines in the editor's information box: hit points, damage, level and fight values
// after the dynamic object's id and definition lines.
#include <cstdio>
#include <string>

#include "characters/actor/actor.h"
#include "items/item.h"
#include "world/location/location.h"

const char* Actor::DebugText(int line, char* buffer, GameObject* context) {
    // The day-time factor shows while it is in force at the location's time of day.
    const Location* where = GetLocation();
    const int timeOfDay = where ? where->dayTime : 0;
    const float factor = (dayTimeMask & timeOfDay) ? DayTimeFactor(timeOfDay) : 0.0f;
    switch (line) {
    case 2:
        if (factor != 0.0f)
            std::snprintf(buffer, kDebugTextSize, "hp (*%.2f): %.1f/%.1f", factor, hitPoints, maxHitPoints);
        else
            std::snprintf(buffer, kDebugTextSize, "hp: %.1f/%.1f", hitPoints, maxHitPoints);
        return buffer;
    case 3: {
        char part[64];
        std::string text = "damage:";
        if (factor != 0.0f) {
            std::snprintf(part, sizeof part, "damage (*%.2f):", factor);
            text = part;
        }
        for (int32_t i = 0; i < naturalWeapons.count; ++i) {
            const float mean = naturalWeapons[i]->valueRange.Mid();
            if (damageBonus != 0.0f)
                std::snprintf(part, sizeof part, " %.1f (+%.1f)", mean, damageBonus);
            else
                std::snprintf(part, sizeof part, " %.1f", mean);
            text += part;
        }
        std::snprintf(buffer, kDebugTextSize, "%s", text.c_str());
        return buffer;
    }
    case 4:
        std::snprintf(buffer, kDebugTextSize, "level: %d,  points: %d", level, points);
        return buffer;
    case 5:
        std::snprintf(buffer, kDebugTextSize, "fight DEF: %.1f, OFF: %.1f, SPELL: %.1f", fightDef, fightOff,
                      fightSpell);
        return buffer;
    default:
        return DestructibleObject::DebugText(line, buffer, context);
    }
}
