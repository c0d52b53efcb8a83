/*
 * Collects printed text for display over the game and turns typed keys into an edited line that is
 * run as Lua. Printed text goes into the output ring, while keys change inputLine and cursor;
 * Return hands the line to EnterLine, which closes the console before RunLine executes it. Layout
 * works out positioned rows from the output, the scroll position and the input line, and Draw only
 * writes those rows. The cursor has to stay between 0 and the length of inputLine, because the
 * editing code uses it as a string position.
 */
#include "app/shell/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "app/shell/startup.h"
#include "foundation/files/file_stream.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"

namespace {
Console consoleObject;

// Key numbers as Keyboard's state queries take them, a different numbering from the virtual-key
// codes below.
constexpr int kTabKey = 16;
constexpr int kLeftCtrlKey = 20;
constexpr int kRightCtrlKey = 21;
constexpr int kCtrlKey = 132;  // either Ctrl key

// Windows virtual-key codes of the editing keys, as the typed codes carry them (times 256).
enum : int { VkPageUp = 33, VkPageDown = 34, VkEnd = 35, VkHome = 36, VkLeft = 37, VkUp = 38, VkRight = 39,
             VkDown = 40, VkDelete = 46 };
}  // namespace

Console* console = &consoleObject;

void Console::Init(int32_t outputSlots, int32_t outputBytes) {
    output.Init(outputSlots, outputBytes);
    history.Init(kHistorySlots, kHistoryBytes);
}

void Console::ClearOutput() { output.Clear(); }

void Console::Print(const char* text) {
    if (!text) return;
    std::string line;
    // The terminator is treated like a line break, so the last piece is added before the loop
    // ends: "a\nb" gives "a" and then "b".
    for (const char* p = text;; ++p) {
        if (*p == '\n' || *p == '\0') {
            output.Add(line.c_str());
            line.clear();
            if (*p == '\0') break;
        } else if (line.size() < kMaxPrint) {
            // Characters past the limit are dropped up to the next break, not wrapped onto a
            // further line.
            line += *p;
        }
    }
}

void Console::Printf(const char* format, ...) {
    char buffer[kMaxPrint + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    buffer[kMaxPrint] = '\0';
    Print(buffer);
}

void WarnOnConsole(const char* prefix, const char* file, int32_t line, const char* format, ...) {
    char text[Console::kMaxPrint + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed through "%s", so that a percent sign in it is not taken for a
    // format again.
    debugLog->Warning(file, line, "%s", text);
    if (console) console->Printf("%s%s", prefix, text);
}

bool RefusedAsDamaged(const Exception& e, const char* asker, const char* name, const char* whatStays) {
    // False leaves the exception with the caller: it is no plain error, it has no text to show, or
    // quitting has already begun.
    if (e.code != Exception::Error || !e.text[0] || quitState != 0) return false;
    WarnOnConsole("", e.file[0] ? e.file : name, e.line, "%s: \"%s\" is not loaded, %s:\n%s", asker, name, whatStays,
                  e.text);
    return true;
}

void Console::HandleInput(Keyboard& keys) {
    // In the ScriptError state the press matches neither branch and is simply used up.
    if (keys.WasPressed(kTabKey) && !keys.IsDown(kLeftCtrlKey) && !keys.IsDown(kRightCtrlKey) && cheatEnabled) {
        if (state == Closed) {
            state = Open;
        } else if (state == Open) {
            state = Closed;
            ResetFrameTimer();
        }
        // The frame's typed characters are left unread, so the Tab that opens the console does not
        // end up in the line.
        return;
    }
    if (state != Open) return;

    for (int i = 0;; ++i) {
        const int code = keys.TypedChar(i);
        if (code < 0) break;
        if (code < 256) {
            if (code == '\t') Insert(' ');
            else if (code == '\b') {
                // The cursor moves first, so the character before it goes: "abc" with the cursor
                // at 2 becomes "ac" with the cursor at 1.
                if (cursor > 0) inputLine.erase(static_cast<size_t>(--cursor), 1);
            } else if (code == '\r') {
                EnterLine();
                // Whatever was typed after Return in the same frame is dropped, since the console
                // is closed by now.
                return;
            } else if (code >= 32) {
                Insert(static_cast<char>(code));
            }
            continue;
        }
        if (code & 0xFF) continue;  // a 16-bit character: the line holds bytes only
        // Editing keys carry their code in the high byte: Page Up arrives as 33 * 256 = 8448, and
        // the shift gives back 33.
        switch (code >> 8) {
        case VkPageUp:
            scrollBack += kScrollStep;
            break;
        case VkPageDown:
            // With Ctrl the view jumps to the newest line. Otherwise it moves only when a full
            // step is left, which keeps scrollBack from going negative.
            if (keys.IsDown(kCtrlKey)) scrollBack = 0;
            else if (scrollBack >= kScrollStep) scrollBack -= kScrollStep;
            break;
        case VkEnd:
            cursor = static_cast<int32_t>(inputLine.size());
            break;
        case VkHome:
            cursor = 0;
            break;
        case VkLeft:
            if (cursor > 0) --cursor;
            break;
        case VkUp:
            HistoryBack();
            break;
        case VkRight:
            if (static_cast<size_t>(cursor) < inputLine.size()) ++cursor;
            break;
        case VkDown:
            HistoryForward();
            break;
        case VkDelete:
            if (static_cast<size_t>(cursor) < inputLine.size()) inputLine.erase(static_cast<size_t>(cursor), 1);
            break;
        default:
            break;
        }
    }
}

void Console::Insert(char c) {
    if (inputLine.size() >= kMaxInput) return;  // the line is full: further characters are dropped
    // The cursor must not lie past the end here, as std::string::insert throws for such a
    // position.
    inputLine.insert(static_cast<size_t>(cursor), 1, c);
    ++cursor;
}

void Console::SetInputFromHistory(const char* line) {
    // A history line read from a file can be longer than the input line allows, so it is cut to
    // keep the kMaxInput limit.
    inputLine.assign(line, std::min(std::strlen(line), kMaxInput));
    cursor = static_cast<int32_t>(inputLine.size());
}

void Console::HistoryBack() {
    // After a step back the index is one past the entry shown; after a step forward it is the
    // entry shown itself. This extra step makes up the difference when the direction changes.
    if (historyIndex != 0 && !browsingBack) ++historyIndex;
    browsingBack = 1;
    if (const char* line = history.Get(historyIndex)) {
        ++historyIndex;
        SetInputFromHistory(line);
    }
}

void Console::HistoryForward() {
    // After Up has shown entries 0, 1 and 2 the index is 3. Down takes it to 2, the entry on show,
    // and then to 1, whose line is put in. Down from entry 0 finds the index at 0 and empties the
    // line.
    if (historyIndex != 0 && browsingBack) --historyIndex;
    browsingBack = 0;
    if (historyIndex != 0) {
        --historyIndex;
        if (const char* line = history.Get(historyIndex)) SetInputFromHistory(line);
    } else {
        inputLine.clear();
        cursor = 0;
    }
}

void Console::EnterLine() {
    // The copy is needed because inputLine is cleared before the line is run.
    const std::string line = inputLine;
    history.Add(inputLine.c_str());
    output.Clear();
    state = Closed;
    ResetFrameTimer();
    keyboard.Reset();
    mouse.Reset();
    inputLine.clear();
    cursor = 0;
    // browsingBack can keep its value, as both history steps look at it only while the index is
    // not 0.
    historyIndex = 0;
    // Under "-cheat" the console is where a designer runs script lines. It runs once the console has
    // closed and cleared its output, so what the line prints (a result, a refusal, a script error)
    // is what the console shows over the game.
    RunLine(line);
}

void Console::RunLine(const std::string& line) {
    // An empty line or one of spaces alone has been added to the history by now, but nothing is
    // run for it.
    if (line.find_first_not_of(' ') == std::string::npos) return;
    lua_State* L = scriptState;
    if (!L) return;
    // A failing line reports through _ALERT, into this output, like any script chunk; the game goes on.
    const int top = lua_gettop(L);
    DoBuffer40(L, line.data(), line.size(), "=console");
    // Drops whatever the chunk left on the Lua stack, so that entered lines do not make it grow.
    lua_settop(L, top);
}

std::vector<Console::Row> Console::Layout(int y, int height, int lineHeight) const {
    std::vector<Row> rows;
    if (lineHeight < 1 || height < 1) return rows;
    // The row count is rounded up and the rows are aligned to the bottom edge. A height of 100
    // with lines of 16 gives 7 rows, and the first starts 12 above y.
    const int count = (height + lineHeight - 1) / lineHeight;
    const int top = y + height - count * lineHeight;
    // Output rows from the top: row r shows line scrollBack + (count - 2 - r).
    for (int r = 0; r + 1 < count; ++r) {
        // The line offset falls as the rows go down: with 7 rows, k runs from 5 at the top to 0
        // just above the input row.
        const int k = count - 2 - r;
        const int rowY = top + r * lineHeight;
        if (k == 0 && scrollBack != 0) {
            // While scrolled back, the lowest output row shows this mark in place of its line.
            rows.push_back({rowY, ". . ."});
        } else if (const char* line = output.Get(scrollBack + k)) {
            // A row whose line the ring does not have is left out, so a short output sits at the
            // bottom.
            rows.push_back({rowY, line});
        }
    }
    const int inputY = top + (count - 1) * lineHeight;
    if (state == Open) {
        rows.push_back({inputY, inputLine});
        // Repeating the text before the cursor puts the "_" in the right place without measuring
        // any characters.
        rows.push_back({inputY, inputLine.substr(0, static_cast<size_t>(cursor)) + "_"});
    }
    return rows;
}

void Console::Draw(BackBufferDC* context, int x, int y, int width, int height) {
    (void)width;  // lines are not wrapped: what does not fit runs off the right edge
    if (!context) return;
    // White without a background, each row from the left edge.
    context->textColour = 0xFFFFFFFF;
    for (const Row& row : Layout(y, height, context->lineHeight)) context->TextOut(x, row.y, row.text);
}

void Console::LoadHistory(const char* path) {
    FileStream stream;
    if (stream.Open(path, 'r') != 0) return;
    char line[1024];
    while (stream.ReadLine(line, sizeof line)) {
        // The line break goes; a last line without one keeps all its characters.
        size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
        history.Add(line);
    }
}

void Console::StopForScriptError() { state = ScriptError; }
