#pragma once
// datatool: the program's readers on the command line.
//   datatool [--root DIR] [--cd DIR] SUBCOMMAND ARGS
// Each subcommand lives in its own cmd_<name>.cpp and registers itself with DATATOOL_COMMAND.
// Messages go to standard error; a usage error exits 64; JSON is one UTF-8 line ending in "\n".

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

constexpr int kDatatoolUsageError = 64;
// A file that cannot be read, or is not of the kind the subcommand reads.
constexpr int kDatatoolUnreadable = 2;

struct DatatoolContext {
    std::string root = ".";  // working folder that holds data\ and the archives
    std::string cd;          // second data root, empty when not given
    std::vector<std::string> args;  // the subcommand's own arguments
    std::ostream& out;
    std::ostream& err;
};

using DatatoolFunction = int (*)(DatatoolContext& context);

struct DatatoolCommandInfo {
    const char* name;
    const char* usage;  // argument synopsis shown by --help, e.g. "PATH"
    DatatoolFunction function;
};

// Called by the registration macro; returns true so it can initialise a static.
bool RegisterDatatoolCommand(const DatatoolCommandInfo& info);
const std::vector<DatatoolCommandInfo>& DatatoolCommands();

#define DATATOOL_COMMAND(name, usage, function) \
    [[maybe_unused]] static const bool datatoolRegistered_##function = RegisterDatatoolCommand({name, usage, function})

// Runs the tool on args (without the program name); returns the exit code.
int RunDatatool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Escapes bytes for a JSON string body: " and \ escaped, bytes below 0x20 and 0x7F as \u00XX; other
// bytes are copied (callers map or validate non-ASCII bytes as their format requires).
std::string JsonEscape(std::string_view text);
// Maps each byte 0x80-0xFF to U+0080..U+00FF and escapes as JsonEscape.
std::string JsonEscapeLatin1(std::string_view text);
// Appends a number as "%.9g" in the C locale; NaN and infinities as the strings "nan", "inf", "-inf".
// Every subcommand writes floats through this, so the forms match across the tool.
void AppendJsonFloat(std::string& out, double value);
// Appends the floats as a JSON array through AppendJsonFloat.
void AppendJsonFloats(std::string& out, const float* values, size_t count);
inline void AppendJsonFloats(std::string& out, std::initializer_list<float> values) {
    AppendJsonFloats(out, values.begin(), values.size());
}
// Text as a JSON string, through JsonEscapeLatin1.
inline std::string JsonQuoted(std::string_view text) { return "\"" + JsonEscapeLatin1(text) + "\""; }
// A 32-bit value as the JSON string "0xXXXXXXXX".
std::string JsonHex(uint32_t value);
// A name as a JSON string (as JsonEscapeLatin1), or null for an empty one.
std::string JsonNameOrNull(const std::string& name);

// Larger screens would only make the Null device's planes huge.
constexpr int kMaxScreenSide = 8192;
// "WxH" with both sides 1 .. kMaxScreenSide (the --screen argument).
bool ParseScreenSize(std::string_view text, int& width, int& height);
// The arguments PATH and --screen WxH, in any order, each at most once; the path's "/" become "\".
// False for anything else or a malformed size. path stays empty when none is given.
bool ParsePathAndScreen(const std::vector<std::string>& args, std::string& path, int& width, int& height);
