#pragma once
// The debug log's lines while a capture lives, for tests of what loaders report.

#include <string>

#include "foundation/logging/debug_log.h"
#include "support/scoped_value.h"

// A log object of its own to put in debugLog's place: keeps every line written to it.
struct CaptureLog : Log {
    void Write(const char* text) override { lines += text; }
    std::string lines;
};

// The debug log's own output, redirected while the capture lives.
class LogCapture {
public:
    LogCapture() {
        Text().clear();
        FileLog::debuggerOutput = [](const char* text) { Text() += text; };
        debugLog->Open(nullptr, 'w', false);
    }
    ~LogCapture() {
        debugLog->Close();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static std::string& Text() {
        static std::string text;
        return text;
    }
    // The last line written, without its line break; empty when nothing was.
    static std::string LastLine() {
        std::string text = Text();
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const std::size_t start = text.rfind('\n');
        return start == std::string::npos ? text : text.substr(start + 1);
    }

private:
    ScopedValue<void (*)(const char*)> output_{FileLog::debuggerOutput};
};
