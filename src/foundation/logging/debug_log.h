#pragma once
// The diagnostic channel: formatted lines to a text file when one is attached, and to the debugger
// output (the terminal) when they are at least as grave as the terminal's level. Warnings and errors
// name the file, and the line when there is one, of the data at fault. Writes are serialised by a
// lock, so any thread may log.

#include <cstdarg>
#include <mutex>
#include <string>

enum class LogLevel { Info = 0, Warning = 1, Error = 2, None = 3 };

// The level named by the environment variable VELTOR_LOG_LEVEL ("info", "warning", "error" or
// "none", any letter case); fallback when it is unset or names none of them.
LogLevel LogLevelFromEnvironment(LogLevel fallback);

class Log {
public:
    static constexpr std::size_t kMaxLine = 1023;

    virtual ~Log() = default;
    virtual void Open(const char* path, char mode, bool keepOpen) { (void)path, (void)mode, (void)keepOpen; }
    virtual void Close() {}
    virtual void Write(const char* text) { (void)text; }
    // Writes text at a level; a log without levels writes every line alike.
    virtual void WriteAt(LogLevel level, const char* text) {
        (void)level;
        Write(text);
    }
    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // One line "warning: FILE, line LINE: text" (", line LINE" only when line > 0; "FILE: " only
    // when file is given), ending in a line break. At most kMaxLine characters.
    void Warning(const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void Error(const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));

private:
    void Report(LogLevel level, const char* file, int line, const char* format, va_list args);
};

class FileLog : public Log {
public:
    static constexpr std::size_t kMaxPath = 259;

    FileLog() = default;
    ~FileLog() override;
    void Open(const char* path, char mode, bool keepOpen) override;
    void Close() override;
    void Write(const char* text) override;
    void WriteAt(LogLevel level, const char* text) override;

    bool IsEnabled() const { return enabled; }

    // Where "the debugger output" goes; stderr unless the program or a test redirects it.
    static void (*debuggerOutput)(const char* text);
    // Lines below this level go to the file only. Info (everything) until the program sets it.
    static LogLevel terminalLevel;

private:
    void CloseLocked();

    std::string path;
    bool enabled = false;
    int file = -1;
    std::mutex lock;
};

extern Log* debugLog;
