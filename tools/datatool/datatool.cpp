/*
 * Holds the table of subcommands and runs one of them per call, and gives the commands shared
 * helpers for JSON text and for path and screen arguments. Commands enter the table through
 * RegisterDatatoolCommand. RunDatatool reads the global options into a context, looks up the name
 * that follows and hands the remaining arguments to that command's function, whose result becomes
 * its own. The options only fill the context here; a command applies the roots itself.
 */
#include "datatool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "foundation/files/file_set.h"

namespace {
// The static is built on the first call, so a command registered during static initialization
// finds a live vector whatever order the source files are initialized in.
std::vector<DatatoolCommandInfo>& Registry() {
    static std::vector<DatatoolCommandInfo> commands;
    return commands;
}

void PrintHelp(std::ostream& out) {
    out << "usage: datatool [--root DIR] [--cd DIR] SUBCOMMAND ARGS\n"
           "  --root DIR  working folder that holds data\\ and the archives (default: current folder)\n"
           "  --cd DIR    second data root\n"
           "subcommands:\n";
    // Sorting works on a copy, which leaves the table in registration order for lookup and for
    // DatatoolCommands.
    auto commands = Registry();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return std::string_view(a.name) < b.name; });
    for (const auto& c : commands) out << "  " << c.name << (c.usage[0] ? " " : "") << c.usage << "\n";
}
}  // namespace

// Duplicate names are not rejected; the lookup in RunDatatool takes the one registered first. The
// constant result lets a variable's initializer make the call.
bool RegisterDatatoolCommand(const DatatoolCommandInfo& info) {
    Registry().push_back(info);
    return true;
}

const std::vector<DatatoolCommandInfo>& DatatoolCommands() { return Registry(); }

// Global options count only before the subcommand: the loop stops at the first argument without a
// leading dash. With "--root", "x", "trn", "check", "a.trn" it stops at index 2, and the command
// gets "check" and "a.trn".
int RunDatatool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A reader of the data finishes no write of the program's that a kill interrupted: it tells of it
    // and leaves the files as they are.
    const InterruptedWritesLeft leave;
    DatatoolContext context{".", "", {}, out, err};
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            PrintHelp(out);
            return 0;
        }
        if (a == "--root" || a == "--cd") {
            // The next argument is taken as the folder whatever it looks like, even with a leading
            // dash. A repeated option overwrites the earlier value.
            if (i + 1 >= args.size()) {
                err << "datatool: " << a << " needs a folder\n";
                return kDatatoolUsageError;
            }
            (a == "--root" ? context.root : context.cd) = args[++i];
            continue;
        }
        if (!a.empty() && a[0] == '-') {
            err << "datatool: unknown option " << a << "\n";
            return kDatatoolUsageError;
        }
        break;
    }
    if (i >= args.size()) {
        PrintHelp(err);
        return kDatatoolUsageError;
    }
    const std::string& name = args[i];
    for (const auto& c : Registry()) {
        if (name == c.name) {
            context.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            return c.function(context);
        }
    }
    err << "datatool: unknown subcommand " << name << "\n";
    return kDatatoolUsageError;
}

// Bytes from 0x80 up pass through unchanged, so UTF-8 input stays UTF-8. The loop variable is
// unsigned because a negative char would pass the test for control characters.
std::string JsonEscape(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
            result += buffer;
        } else {
            result += static_cast<char>(c);
        }
    }
    return result;
}

// Escaping first is harmless, as it adds only ASCII. Each high byte then becomes two: 0xE9 gives
// 0xC3 0xA9. Text already in UTF-8 would be encoded twice.
std::string JsonEscapeLatin1(std::string_view text) {
    std::string escaped = JsonEscape(text);
    std::string result;
    result.reserve(escaped.size());
    for (unsigned char c : escaped) {
        if (c < 0x80) {
            result += static_cast<char>(c);
        } else {
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

// JSON has no number for NaN or infinity, so these become strings. Nine significant digits are
// enough to restore any float exactly: 0.1f prints as 0.100000001.
void AppendJsonFloat(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value < 0 ? "\"-inf\"" : "\"inf\"";
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", value);
        out += text;
    }
}

void AppendJsonFloats(std::string& out, const float* values, size_t count) {
    out += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ',';
        AppendJsonFloat(out, values[i]);
    }
    out += ']';
}

std::string JsonHex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "\"0x%08X\"", static_cast<unsigned>(value));
    return text;
}

std::string JsonNameOrNull(const std::string& name) {
    return name.empty() ? std::string("null") : "\"" + JsonEscapeLatin1(name) + "\"";
}

// Both sides must be plain digits to their end, so "1024x768x2" fails on "768x2". The outputs can
// change even on failure: "800x0" sets width to 800 and then returns false.
bool ParseScreenSize(std::string_view text, int& width, int& height) {
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos) return false;
    const auto side = [](std::string_view digits, int& value) {
        if (digits.empty() || digits.front() == '+' || digits.front() == '-') return false;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size() && value >= 1 && value <= kMaxScreenSide;
    };
    return side(text.substr(0, cross), width) && side(text.substr(cross + 1), height);
}

// The caller passes path empty and sets the default size beforehand. A second path is refused, but
// a missing one still returns true, so the caller has to test for an empty path.
bool ParsePathAndScreen(const std::vector<std::string>& args, std::string& path, int& width, int& height) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--screen") {
            if (i + 1 >= args.size() || !ParseScreenSize(args[++i], width, height)) return false;
        } else if (path.empty() && !args[i].empty() && args[i][0] != '-') {
            // Game paths separate folders with "\".
            path = args[i];
            std::replace(path.begin(), path.end(), '/', '\\');
        } else {
            return false;
        }
    }
    return true;
}
