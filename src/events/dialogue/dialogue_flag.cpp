/*
 * Upper-cases only a to z, so "door_2a" gives "__DIAL_DOOR_2A"; null gives the bare prefix.
 */
#include "events/dialogue/dialogue_flag.h"

void DialogFlagName(const char* name, std::string& out) {
    out = "__DIAL_";
    for (const char* c = name ? name : ""; *c; ++c)
        out += (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 'a' + 'A') : *c;
}
