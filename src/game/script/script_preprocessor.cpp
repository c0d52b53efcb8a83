/*
 * Expands macros in script text before Lua compiles it. BuildScriptMacrosFromText turns blocks of
 * the form "function name(params) ... endf" into a linked list, and LoadLuaText then replaces each
 * script line that begins with a macro's name by that macro's body. The arguments of a use are
 * written into the list's own parameter entries and read from there by ExpandScriptMacros, so a
 * list serves one expansion at a time. An expansion takes exactly one line, which keeps Lua's line
 * numbers equal to those of the script.
 */
#include "game/script/script_preprocessor.h"

#include <cstring>

#include "foundation/logging/debug_log.h"
#include "foundation/files/pak_stream.h"
#include "foundation/files/stream.h"
#include "foundation/text/utf8_text.h"
#include "game/script/script_host.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Without the cast, bytes above 127 would be negative where char is signed and would pass for
// blanks in the "<= 32" tests.
unsigned char UnsignedByte(char c) { return static_cast<unsigned char>(c); }
// strchr also finds the terminating zero, hence the extra test.
bool IsSeparator(char c) { return std::strchr("(),.{}", c) != nullptr && c != 0; }
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The rest of a stream, whole.
std::string ReadRest(Stream& stream) {
    std::string data;
    int32_t left = stream.Size() - stream.Tell();
    if (left <= 0) return data;
    data.resize(static_cast<size_t>(left));
    stream.Read(data.data(), left);
    // A read that failed gives empty text rather than a part of it.
    if (stream.status != 0) data.clear();
    return data;
}

// Splits text into lines that keep their "\n" ("\r\n" becomes "\n"); the last line may lack it.
class LineReader {
public:
    // Keeps only a reference, so the text must outlive the reader.
    explicit LineReader(const std::string& text) : text(text) {}
    bool Next(std::string& line) {
        if (at >= text.size()) return false;
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            line.assign(text, at, std::string::npos);
            at = text.size();
        } else {
            line.assign(text, at, end - at);
            // Only a "\r" directly before the "\n" goes: "a\r\n" becomes "a\n", while one at the
            // end of an unfinished last line stays.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line += '\n';
            at = end + 1;
        }
        ++number;
        return true;
    }
    // Line number of the line last returned, counted from 1, for the reports.
    int number = 0;

private:
    const std::string& text;
    size_t at = 0;
};

void Report(const char* path, int line, const std::string& what) {
    std::string text = std::string(path ? path : "(string)") + ", line " + std::to_string(line) + ": " + what + "\n";
    ReportScriptProblem(text);
}

// The newest macro is at the head of the list, so of two with the same name the later definition
// wins.
const ScriptMacro* FindMacro(const ScriptMacro* list, const std::string& name) {
    for (; list; list = list->next) {
        if (list->name == name) return list;
    }
    return nullptr;
}

}  // namespace

// Returns the place after the token, or null with an empty token when the text has run out. A
// token is a quoted string with its quotes, a single separator, or a run of other characters:
// Foo(a,b) gives Foo, (, a, the comma, b and ).
const char* NextMacroToken(std::string& token, const char* text) {
    token.clear();
    for (;;) {
        while (*text && UnsignedByte(*text) <= 32) ++text;
        if (text[0] == '/' && text[1] == '/') {
            while (*text && *text != '\n') ++text;
            // Goes round again, because blanks or another comment may follow.
            continue;
        }
        break;
    }
    if (!*text) return nullptr;
    if (*text == '"') {
        token += *text++;
        while (*text) {
            if (*text == '"') {
                // A doubled quote inside a string stands for one quote and does not end the
                // string.
                if (text[1] == '"') {
                    token += '"';
                    text += 2;
                    continue;
                }
                token += *text++;
                return text;
            }
            token += *text++;
        }
        return text;
    }
    if (IsSeparator(*text)) {
        token += *text++;
        return text;
    }
    while (*text && UnsignedByte(*text) > 32 && !IsSeparator(*text)) token += *text++;
    return text;
}

// Reads one whole argument, blanks inside included, or a lone "," or ")". From "f(1,2), 3)"
// successive calls give "f(1,2)", the comma, "3" and ")". Round brackets are what keeps a comma
// from ending the argument.
const char* NextMacroArgument(std::string& token, const char* text) {
    token.clear();
    while (*text && UnsignedByte(*text) <= 32) ++text;
    if (!*text) return nullptr;
    if (*text == ')' || *text == ',') {
        token += *text++;
        return text;
    }
    int depth = 0;
    while (*text) {
        char c = *text;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // The bracket that closes the macro call is left in the text, so the next call returns
            // it as a token of its own.
            if (depth == 0) break;
            --depth;
        } else if (c == ',' && depth == 0) {
            break;
        }
        token += c;
        ++text;
    }
    return text;
}

// Appends the body to out with each "!name" replaced by that parameter's argument: with x given as
// 5, "y = !x + 1" becomes "y = 5 + 1". "!!" gives "!", and "!=" stays. Arguments are inserted as
// they are and not searched for further "!".
void ExpandScriptMacros(const ScriptMacro& macro, std::string& out) {
    const std::string& body = macro.body;
    for (size_t i = 0; i < body.size();) {
        char c = body[i];
        if (c != '!') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= body.size()) {  // a lone "!" at the end is dropped
            ++i;
            continue;
        }
        char next = body[i + 1];
        if (next == '!') {
            out += '!';
            i += 2;
        } else if (next == '=') {
            out += "!=";
            i += 2;
        } else if (IsNameChar(next)) {
            size_t end = i + 1;
            while (end < body.size() && IsNameChar(body[end])) ++end;
            std::string name = body.substr(i + 1, end - i - 1);
            // The name was read to its full length, so "!ab" never matches a parameter "a". A name
            // that is no parameter adds nothing.
            for (const ScriptMacroParam& param : macro.params) {
                if (param.name == name) {
                    out += param.argument;
                    break;
                }
            }
            i = end;
        } else {
            out += next;
            i += 2;
        }
    }
}

ScriptMacro* BuildScriptMacros(const char* path) {
    PakStream stream;
    if (stream.Open(path, 'r') != 0) return nullptr;
    std::string data = ReadRest(stream);
    stream.Close();
    return BuildScriptMacrosFromText(data, path);
}

// Works in two states: with no block open a line must be a macro header, and inside a block lines
// are gathered until "endf". A header it cannot use ends the reading, and the macros found so far
// are still returned.
ScriptMacro* BuildScriptMacrosFromText(const std::string& data, const char* path) {
    ScriptMacro* list = nullptr;
    ScriptMacro* open = nullptr;  // the macro whose block is open
    LineReader reader(data);
    std::string line, token;
    while (reader.Next(line)) {
        const char* p = line.c_str();
        while (IsBlank(*p)) ++p;
        // Whole comment lines are left out. The body becomes a single line, where a "--" would
        // turn everything after it into a comment.
        if ((p[0] == '-' && p[1] == '-') || (p[0] == '/' && p[1] == '/')) continue;
        if (open) {
            NextMacroToken(token, p);
            if (token == "function") {
                Report(path, reader.number, "\"function\" inside the block of macro " + open->name +
                                                "; the rest of the macro file is ignored");
                break;
            }
            if (token == "endf") {
                // Closes the "do " the body began with, so locals of a macro stay within it.
                open->body += " end";
                open = nullptr;
                continue;
            }
            // The break becomes a blank, which keeps the body on one line and its words apart.
            if (!line.empty() && line.back() == '\n') line.back() = ' ';
            open->body += line;
            continue;
        }
        const char* q = NextMacroToken(token, p);
        if (token.empty()) continue;
        if (token != "function") {
            Report(path, reader.number, "not a macro header; the rest of the macro file is ignored");
            break;
        }
        q = NextMacroToken(token, q);
        if (token.empty()) {
            Report(path, reader.number, "macro without a name; the rest of the macro file is ignored");
            break;
        }
        auto* macro = new ScriptMacro;
        macro->name = token;
        macro->body = "do ";
        // Linked in before the parameters are read, so FreeScriptMacros also frees a macro whose
        // header turns out bad.
        macro->next = list;
        list = macro;
        open = macro;
        // q is null once the line has run out. The token is cleared then, so the tests below see
        // an empty one and not the previous.
        q = q ? NextMacroToken(token, q) : (token.clear(), nullptr);
        if (token != "(") {
            Report(path, reader.number, "macro " + macro->name + " without \"(\"; the rest of the macro file is ignored");
            break;
        }
        bool good = false;
        bool wantName = true;  // a name or ")"
        for (;;) {
            q = q ? NextMacroToken(token, q) : (token.clear(), nullptr);
            if (token.empty()) break;
            if (wantName) {
                if (token == ")") {
                    good = true;
                    break;
                }
                if (token == ",") break;
                macro->params.push_back({token, std::string()});
                wantName = false;
            } else {
                if (token == ")") {
                    good = true;
                    break;
                }
                if (token != ",") break;
                // A name or ")" may follow a comma, so "(a,)" is accepted like "(a)", while "(,a)"
                // is refused.
                wantName = true;
            }
        }
        if (!good) {
            Report(path, reader.number, "bad parameter list of macro " + macro->name +
                                            "; the rest of the macro file is ignored");
            break;
        }
    }
    return list;
}

void FreeScriptMacros(ScriptMacro* list) {
    while (list) {
        // Read before the delete, since the link lies in the element being freed.
        ScriptMacro* next = list->next;
        delete list;
        list = next;
    }
}

std::string LoadLuaText(const std::string& source, ScriptMacro* macros, const char* path) {
    size_t start = 0;
    // A UTF-8 byte order mark is cut off, as it would otherwise be part of the first token. It
    // also switches utf8Text on for the whole program; the notice appears only when the flag was
    // not yet 1.
    if (source.size() > 2 && source.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        start = 3;
        if (utf8Text != 1) {
            if (path) {
                debugLog->Printf("UTF8 (LoadLuaFile on loading file \"%s\")\n", path);
            } else {
                debugLog->Printf("UTF8 (LoadLuaFile)\n");
            }
            utf8Text = 1;
        }
    }
    std::string body = start ? source.substr(start) : std::string();
    const std::string& text = start ? body : source;

    std::string result;
    result.reserve(text.size() + text.size() / 8);
    LineReader reader(text);
    std::string line, token;
    while (reader.Next(line)) {
        // Without macros the lines pass through, though their "\r\n" still becomes "\n".
        if (!macros) {
            result += line;
            continue;
        }
        const char* p = line.c_str();
        while (IsBlank(*p)) ++p;
        const char* q = NextMacroToken(token, p);
        ScriptMacro* macro = const_cast<ScriptMacro*>(FindMacro(macros, token));
        // Only the first token of a line is looked up, so a macro name further along in a line
        // stays as it is.
        if (!q || !macro) {
            result += line;
            continue;
        }
        q = NextMacroToken(token, q);
        if (token != "(") {
            // Scripts may rely on this cut; it is reported, not changed.
            Report(path, reader.number, "macro " + macro->name + " used without \"(\"; the rest of the script is not loaded");
            break;
        }
        // Clears what the previous use of this macro left in the shared list.
        for (ScriptMacroParam& param : macro->params) param.argument.clear();
        std::vector<bool> given(macro->params.size(), false);
        size_t nextParam = 0;
        bool good = false;
        bool wantArgument = true;
        for (;;) {
            q = q ? NextMacroArgument(token, q) : (token.clear(), nullptr);
            if (token.empty()) break;
            if (wantArgument) {
                if (token == ")") {
                    good = true;
                    break;
                }
                if (token == ",") break;
                // Surplus arguments are read, so that the closing bracket is found, but not
                // stored.
                if (nextParam < macro->params.size()) {
                    macro->params[nextParam].argument = token;
                    given[nextParam] = true;
                }
                ++nextParam;
                wantArgument = false;
            } else {
                if (token == ")") {
                    good = true;
                    break;
                }
                if (token != ",") break;
                wantArgument = true;
            }
        }
        if (!good) {
            // A call that does not parse, such as one whose ")" is on a later line, is passed to
            // Lua unchanged and without a report.
            result += line;
            continue;
        }
        for (size_t i = 0; i < macro->params.size(); ++i) {
            // Left-out arguments become nil, as in a Lua call: a macro with parameters a and b
            // used as M(1) gets 1 and nil.
            if (!given[i]) macro->params[i].argument = "nil";
        }
        ExpandScriptMacros(*macro, result);
        result += '\n';
    }
    return result;
}

std::string LoadLuaFile(Stream& stream, ScriptMacro* macros, const char* path) {
    return LoadLuaText(ReadRest(stream), macros, path);
}

// False means the file could not be opened, and text is then untouched. A file that opens but
// cannot be read gives true with empty text.
bool LoadScriptFile(const char* path, ScriptMacro* macros, std::string& text) {
    PakStream stream;
    if (stream.Open(path, 'r') != 0) return false;
    text = LoadLuaFile(stream, macros, path);
    return true;
}
