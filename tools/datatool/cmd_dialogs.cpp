// datatool dialogs PATH: the key "dialogs" of the configuration file PATH read as start-up reads it
// (the text files, the optional definition file, then the indexes), with no active hero and fresh
// named flags. One JSON line:
//   {"general":[D...],"books":[D...],"groups":[{"owner":S,"dialogues":[D...]}...]}
// D = {"name":S,"id":N,"prop":N,"owner":S,"actor":S,"quest":S,
//      "flags":{"START":[S...],"REQUIRE":[S...],"EXCLUDE":[S...],"SET":[S...]},
//      "gifts":[{"tag":T,"item":S}...],
//      "entries":[{"number":N,"note":B,"actor":S,"lines":[S...],"variants":[{"tag":T,"lines":[S...]}...]}...]}
// A missing text is null; T is the tag's characters up to its first zero byte. A text file that
// cannot be opened is reported and skipped; one that gives no entry is reported. Exit 2 when PATH
// cannot be read or has no "dialogs" key.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "platform/path_resolver.h"
#include "problem_capture.h"

namespace {

std::string OptionalText(const std::string& text) { return text.empty() ? "null" : JsonQuoted(text); }

std::string TagText(uint32_t tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        if (c == '\0') break;
        text += c;
    }
    return JsonQuoted(text);
}

std::string LinesJson(const DialogueLines& lines) {
    std::string out = "[";
    for (const std::string& line : lines) out += (out.size() > 1 ? "," : "") + JsonQuoted(line);
    return out + "]";
}

std::string DialogueJson(const Dialogue& d) {
    std::string out = "{\"name\":" + JsonQuoted(d.name) + ",\"id\":" + std::to_string(d.id) +
                      ",\"prop\":" + std::to_string(d.propFlags) + ",\"owner\":" + OptionalText(d.owner) +
                      ",\"actor\":" + OptionalText(d.actor) + ",\"quest\":" + OptionalText(d.quest) + ",\"flags\":{";
    static const char* const kKinds[] = {"START", "REQUIRE", "EXCLUDE", "SET"};
    for (int kind = 0; kind < Dialogue::kFlagKinds; ++kind) {
        out += std::string(kind ? "," : "") + "\"" + kKinds[kind] + "\":[";
        for (int32_t i = 0; i < d.flagLists[kind].count; ++i)
            out += (i ? "," : "") + JsonQuoted(d.flagLists[kind][i]->name);
        out += "]";
    }
    out += "},\"gifts\":[";
    for (size_t i = 0; i < d.gifts.size(); ++i)
        out += std::string(i ? "," : "") + "{\"tag\":" + TagText(d.gifts[i].tag) + ",\"item\":" + JsonQuoted(d.gifts[i].item) + "}";
    out += "],\"entries\":[";
    for (size_t i = 0; i < d.entries.size(); ++i) {
        const DialogueEntry& e = *d.entries[i];
        out += std::string(i ? "," : "") + "{\"number\":" + std::to_string(e.number) +
               ",\"note\":" + (e.note ? "true" : "false") + ",\"actor\":" + OptionalText(e.actor) +
               ",\"lines\":" + LinesJson(e.lines) + ",\"variants\":[";
        for (size_t v = 0; v < e.variants.size(); ++v)
            out += std::string(v ? "," : "") + "{\"tag\":" + TagText(e.variants[v]->tag) +
                   ",\"lines\":" + LinesJson(e.variants[v]->lines) + "}";
        out += "]}";
    }
    return out + "]}";
}

std::string ListJson(const std::vector<Dialogue*>& list) {
    std::string out = "[";
    for (const Dialogue* d : list) out += (out.size() > 1 ? "," : "") + DialogueJson(*d);
    return out + "]";
}

// The entries of the dialogues read so far (the texts land in the general list until the indexes are built).
size_t EntryCount(const NotesManager& notes) {
    size_t count = 0;
    for (const Dialogue* dialogue : notes.general) count += dialogue->entries.size();
    return count;
}

// Loads one text file, reporting one that cannot be opened, and one that gave no entry (the game
// takes such a file without a word).
void LoadText(DatatoolContext& context, NotesManager& notes, const char* file) {
    const size_t before = EntryCount(notes);
    if (!notes.LoadNotes(file)) context.err << "datatool dialogs: cannot open \"" << file << "\"; skipped\n";
    else if (EntryCount(notes) == before) context.err << "datatool dialogs: \"" << file << "\": 0 entries\n";
}

// The key as start-up reads it: one text file or a list of them (its name included), then the
// optional definition file.
void ReadDialogsKey(DatatoolContext& context, NotesManager& notes, ParconList* key) {
    ParconCursor cursor(key);
    std::string buffer;
    if (cursor.NextList()) {
        ParconList* files = cursor.CurrentList();
        for (int32_t i = 0; i < files->count; ++i) {
            if (!files->items[i].Text()) continue;
            ParconCursor item(files, i);
            if (const char* file = item.AsPath(&buffer, nullptr)) LoadText(context, notes, file);
        }
    } else if (const char* file = cursor.NextPath(&buffer, true, ""); IsSafeGamePath(file)) {
        LoadText(context, notes, file);
    }
    if (cursor.IsNextString()) {
        const char* file = cursor.NextPath(&buffer, true, "");
        if (IsSafeGamePath(file) && !notes.LoadDialogues(file))
            context.err << "datatool dialogs: cannot open \"" << file << "\"; skipped\n";
    }
    notes.BuildIndexes();
}

int DialogsCommand(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] dialogs PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    std::string path = context.args[0];
    for (char& c : path)
        if (c == '/') c = '\\';
    activeHeroTag = 0;
    globalFlags.Destroy();
    NotesManager notes;
    std::string problems;
    try {
        ProblemCapture capture(problems);
        Parcon config;
        if (!config.Load(path.c_str(), false) || !config.root) {
            context.err << "datatool dialogs: cannot open \"" << path << "\"\n";
            return kDatatoolUnreadable;
        }
        ParconList* key = nullptr;
        for (int32_t i = 1; i < config.root->count && !key; ++i) {
            ParconList* list = config.root->items[i].AsList();
            if (list && IsKey(list->Name(), "dialogs")) key = list;
        }
        if (!key) {
            context.err << problems << "datatool dialogs: \"" << path << "\" has no dialogs key\n";
            return kDatatoolUnreadable;
        }
        ReadDialogsKey(context, notes, key);
    } catch (const Exception& e) {
        context.err << problems << "datatool dialogs: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    context.err << problems;
    std::string out = "{\"general\":" + ListJson(notes.general) + ",\"books\":" + ListJson(notes.books) + ",\"groups\":[";
    for (size_t i = 0; i < notes.groups.size(); ++i)
        out += std::string(i ? "," : "") + "{\"owner\":" + JsonQuoted(notes.groups[i]->owner) +
               ",\"dialogues\":" + ListJson(notes.groups[i]->dialogues) + "}";
    context.out << out << "]}\n";
    globalFlags.Destroy();
    return 0;
}

}  // namespace

DATATOOL_COMMAND("dialogs", "PATH", DialogsCommand);
