/*
 * Reads one number per call in fixed steps: take the item, check how it starts, convert it, check
 * its range and only then write the field. A check that fails ends in Refuse, whose false is
 * passed straight on.
 */
#include "gui/windows/gui_definition_value.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"

namespace {

// A sign, then a digit (or a point and a digit, when fractions are taken).
bool StartsANumber(const char* text, bool fraction) {
    // Only the start is judged: "12px" passes and reads as the int 12, while "nan", "-" and,
    // without fractions, ".5" fail.
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    return digit(p[0]) || (fraction && p[0] == '.' && digit(p[1]));
}

// Reports the cursor's current item, so it must run before the cursor moves on.
bool Refuse(const ParconCursor& c, const char* text, const char* why) {
    const ParconNode* item = c.Current();
    const char* key = c.list ? c.list->Name() : nullptr;
    debugLog->Printf("GUI: %s, line %d: \"%s\": the value %s%s%s %s; the field keeps its value\n",
                     item && item->sourceFile ? item->sourceFile : "(no file)", item ? item->line : 0,
                     key ? key : "", text ? "\"" : "", text ? text : "(a list)", text ? "\"" : "", why);
    return false;
}

}  // namespace

bool NextDefinitionFloat(ParconCursor& c, DefinitionValue kind, float* value) {
    const char* text = c.NextString(true, nullptr);
    if (!text || !StartsANumber(text, true)) return Refuse(c, text, "is no number");
    const float read = ParconAtof(text);
    if (!std::isfinite(read)) return Refuse(c, text, "is not finite");
    if (kind == DefinitionValue::kSize && read < 0.0f) return Refuse(c, text, "is below 0");
    *value = read;
    return true;
}

bool NextDefinitionInt(ParconCursor& c, DefinitionValue kind, int32_t* value) {
    const char* text = c.NextString(true, nullptr);
    if (!text || !StartsANumber(text, false)) return Refuse(c, text, "is no number");
    // A successful strtoll leaves errno alone, so a stale ERANGE would refuse a good value.
    errno = 0;
    // Read wider than the field: 3000000000 fits long long and is caught by the int limits; only
    // numbers beyond long long need ERANGE.
    const long long read = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || read < INT32_MIN || read > INT32_MAX) return Refuse(c, text, "lies outside the int range");
    if (kind == DefinitionValue::kSize && read < 0) return Refuse(c, text, "is below 0");
    *value = static_cast<int32_t>(read);
    return true;
}
