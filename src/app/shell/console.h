#pragma once
// The console: diagnostic lines printed over the game, and with "-cheat" an input line opened with
// Tab, with line editing, scroll-back and a history of entered lines read from "History.txt" at
// start-up (never written). Entering a line closes the console and clears its output; the line is
// then run as a script chunk, and what it prints is what the output holds. Its state gates each
// frame: 0 the game runs, 1 open for input (no game update), 2 stopped by a script error (no update
// for the rest of the run; Tab cannot leave it).

#include <cstdint>
#include <string>
#include <vector>

#include "app/draw/text_ring.h"

class Keyboard;
struct BackBufferDC;

class Console {
public:
    enum : int32_t { Closed = 0, Open = 1, ScriptError = 2 };

    static constexpr int32_t kOutputSlots = 2048;
    static constexpr int32_t kOutputBytes = 16384;
    static constexpr int32_t kHistorySlots = 128;
    static constexpr int32_t kHistoryBytes = 2048;
    static constexpr size_t kMaxInput = 255;     // characters of the input line
    static constexpr size_t kMaxPrint = 1023;    // characters of one printed line, and of one Printf
    static constexpr int32_t kScrollStep = 30;   // output lines per Page Up / Page Down

    // One row of the drawn console: its top and its text. The input row has the cursor row after it.
    struct Row {
        int y;
        std::string text;
    };

    // Sizes the output ring (start-up passes 2048 slots and 16384 bytes) and the history ring.
    void Init(int32_t outputSlots, int32_t outputBytes);
    void ClearOutput();
    // Adds each line of the text (split at line breaks) to the output, the text after the last break
    // too (a text ending in "\n" adds an empty line last). Lines are cut to 1023 characters.
    void Print(const char* text);
    // Formats at most 1023 characters and prints them.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The "script error, halt" state: no game update for the rest of the run. Every place that
    // finds a failed script call sets it through here.
    void StopForScriptError();
    // Called first by the frame update with the frame's keyboard snapshot.
    void HandleInput(Keyboard& keys);
    // Draws the console on the back buffer's text overlay in rows of the context's line height, the
    // last row touching the bottom edge, in white from the left edge.
    void Draw(BackBufferDC* context, int x, int y, int width, int height);
    // What Draw writes, in drawing order: output rows from the top, the input row, then in state 1
    // the cursor row (the text before the cursor and "_", drawn over the input row).
    std::vector<Row> Layout(int y, int height, int lineHeight) const;
    // Adds the lines of a plain file, oldest first, to the history; a missing file is ignored.
    void LoadHistory(const char* path);

    TextRing output;
    TextRing history;
    int32_t state = Closed;
    std::string inputLine;  // at most kMaxInput characters
    int32_t cursor = 0;
    int32_t historyIndex = 0;  // browse position; 0 when not browsing
    uint8_t browsingBack = 0;  // the last history step went back (Up)
    int32_t scrollBack = 0;    // output lines scrolled back from the newest

private:
    void HistoryBack();
    void HistoryForward();
    void SetInputFromHistory(const char* line);
    void EnterLine();
    void RunLine(const std::string& line);
    void Insert(char c);
};

extern Console* console;
class Exception;

// A warning about a file that a person or a script asked for: in the log, naming the file and the
// line, and on the console (when there is one), which shows over the game, after the prefix.
void WarnOnConsole(const char* prefix, const char* file, int32_t line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Only a damaged file is refused for a person or a script: told on the console and in the log,
// naming the file and the line, with what stays as it was. The request to quit and the lack of
// memory go on. True when the failure was told.
bool RefusedAsDamaged(const Exception& e, const char* asker, const char* name, const char* whatStays);
