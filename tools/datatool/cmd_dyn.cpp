// datatool dyn PATH: a location's dynamic-object list as the game reads it, creating no object, as
// one line of JSON:
//   {"objects":[{"file":S,"id":N|null,"pos":[F,F,F]|null,"ang":F|null,"scale":[F,F,F]|null,"off":B,
//                "name":S|null}...],"active":N|null,"groups":[{"leader":N,"members":[N...]}...]}
// Objects and groups in file order; keys other than the common instance keys are ignored, the last
// of a repeated key wins; "off" is true when an "off" key holds a non-zero value. Exit 2 when the
// file cannot be read or an entry lacks its required value.

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "datatool.h"
#include "file_json_command.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"

namespace {

// Turns a list of placed objects, an active id and groups into JSON without creating any object.
// ListJson walks the top-level lists in file order; for an object it has ReadEntry fill an Entry,
// which EntryJson then prints. The optional members keep a key that was absent, printed as null,
// apart from one that was given as zero or empty. DynCommand supplies the loading step and leaves
// the argument handling and printing to PrintFileJson.
struct Entry {
    std::string file;
    std::optional<int32_t> id;
    std::optional<std::vector<float>> pos, scale;
    std::optional<float> ang;
    bool off = false;
    std::optional<std::string> name;
};

// The result holds exactly count values whatever the list's length, so pos and scale print as
// three numbers or as null.
std::vector<float> Floats(ParconCursor& cursor, int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(cursor.NextFloat(false, 0.0f));
    return values;
}

// The cursor must stand on the definition name, which the caller checks first; the key lists are
// expected after it.
Entry ReadEntry(ParconCursor& cursor) {
    Entry entry;
    entry.file = cursor.NextString(true, "");
    while (cursor.NextList()) {
        ParconList* keyList = cursor.CurrentList();
        const char* key = keyList->Name();
        // A list without a name cannot be compared with the keys and is passed over.
        if (!key) continue;
        ParconCursor values(keyList);
        if (std::strcmp(key, "id") == 0) {
            entry.id = values.NextInt(false, 0);
        } else if (std::strcmp(key, "pos") == 0) {
            entry.pos = Floats(values, 3);
        } else if (std::strcmp(key, "ang") == 0) {
            entry.ang = values.NextFloat(false, 0.0f);
        } else if (std::strcmp(key, "scale") == 0) {
            entry.scale = Floats(values, 3);
        } else if (std::strcmp(key, "off") == 0) {
            entry.off = values.NextInt(false, 0) != 0;
        } else if (std::strcmp(key, "name") == 0) {
            const char* text = values.NextString(false, "");
            // A name key without text becomes an empty string, so it prints as "" and not as null.
            entry.name = text ? text : "";
        }
    }
    return entry;
}

std::string EntryJson(const Entry& entry) {
    std::string out = "{\"file\":" + JsonQuoted(entry.file) + ",\"id\":";
    out += entry.id ? std::to_string(*entry.id) : "null";
    out += ",\"pos\":";
    if (entry.pos)
        AppendJsonFloats(out, entry.pos->data(), entry.pos->size());
    else
        out += "null";
    out += ",\"ang\":";
    if (entry.ang)
        AppendJsonFloat(out, *entry.ang);
    else
        out += "null";
    out += ",\"scale\":";
    if (entry.scale)
        AppendJsonFloats(out, entry.scale->data(), entry.scale->size());
    else
        out += "null";
    out += std::string(",\"off\":") + (entry.off ? "true" : "false") + ",\"name\":";
    out += entry.name ? JsonQuoted(entry.name->c_str()) : "null";
    return out + "}";
}

// The file's JSON; raises the program's error for an entry without its required value.
std::string ListJson(ParconList* root) {
    std::string objects, groups;
    std::optional<int32_t> active;
    // Starts at 1, so the root's first item is not taken as an entry. Items that are not lists, or
    // have no name, are skipped.
    for (int32_t i = 1; i < root->count; ++i) {
        ParconList* list = root->items[i].AsList();
        const char* name = list ? list->Name() : nullptr;
        if (!name) continue;
        ParconCursor cursor(list);
        // Used only in the error messages; a null pointer must not reach their %s.
        const char* file = list->sourceFile ? list->sourceFile : "";
        if (std::strcmp(name, "obj") == 0) {
            if (!cursor.IsNextString())
                FatalError("\"%s\", line %d: an \"obj\" entry without its definition name", file, list->line);
            objects += (objects.empty() ? "" : ",") + EntryJson(ReadEntry(cursor));
        } else if (std::strcmp(name, "active") == 0) {
            if (!cursor.IsNextString())
                FatalError("\"%s\", line %d: an \"active\" entry without the hero's id", file, list->line);
            // A later "active" entry overwrites an earlier one, while objects and groups add up.
            active = cursor.NextInt(true, 0);
        } else if (std::strcmp(name, "gr") == 0 && cursor.IsNextString()) {
            std::string group = "{\"leader\":" + std::to_string(cursor.NextInt(false, 0)) + ",\"members\":[";
            bool first = true;
            while (cursor.IsNextString()) {
                group += (first ? "" : ",") + std::to_string(cursor.NextInt(false, 0));
                first = false;
            }
            groups += (groups.empty() ? "" : ",") + group + "]}";
        }
    }
    return "{\"objects\":[" + objects + "],\"active\":" + (active ? std::to_string(*active) : "null") +
           ",\"groups\":[" + groups + "]}";
}

int DynCommand(DatatoolContext& context) {
    return PrintFileJson(context, "dyn", [](const std::string& path) {
        Parcon parcon;
        parcon.Load(path.c_str(), true);
        // A null root is what counts as a failed read here; the check must come before ListJson,
        // which uses the root at once.
        if (!parcon.root) FatalError("\"%s\": cannot be read", path.c_str());
        return ListJson(parcon.root);
    });
}

}  // namespace

DATATOOL_COMMAND("dyn", "PATH", DynCommand);
