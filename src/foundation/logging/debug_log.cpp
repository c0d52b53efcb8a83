/*
 * Formats diagnostic lines and sends them to the terminal output and to an attached file. Printf,
 * Warning and Error expand their arguments into bounded buffers and end in Write or WriteAt, which
 * FileLog carries out under its mutex. FileLog drops text until Open has enabled it. Open then
 * leaves either a descriptor that stays open or a path that is reopened for each write.
 */
#include "foundation/logging/debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {
void WriteToStderr(const char* text) { std::fputs(text, stderr); }

void WriteAll(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        // write may accept just part of the text, so the loop goes on from the first byte not yet
        // taken.
        ssize_t n = ::write(fd, text, left);
        // A result of 0 ends the loop too, as it would otherwise spin without progress.
        if (n <= 0) return;  // write errors are ignored by design
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

FileLog& TheLog() {
    // Constructed on first use so that any static constructor may log.
    static FileLog log;
    return log;
}
}  // namespace

void (*FileLog::debuggerOutput)(const char*) = WriteToStderr;
LogLevel FileLog::terminalLevel = LogLevel::Info;

LogLevel LogLevelFromEnvironment(LogLevel fallback) {
    const char* value = std::getenv("VELTOR_LOG_LEVEL");
    if (!value) return fallback;
    static const struct {
        const char* name;
        LogLevel level;
    } kNames[] = {{"info", LogLevel::Info}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error},
                  {"none", LogLevel::None}};
    // Compares whole names: "WARNING" matches, while "warn" matches nothing and yields the
    // fallback.
    for (const auto& entry : kNames)
        if (strcasecmp(value, entry.name) == 0) return entry.level;
    return fallback;
}

Log* debugLog = &TheLog();

void Log::Printf(const char* format, ...) {
    char buffer[kMaxLine + 1];
    buffer[0] = 0;
    va_list args;
    va_start(args, format);
    // Longer text is cut to kMaxLine characters; a null format leaves an empty string, which is
    // still passed on.
    if (format) std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    buffer[kMaxLine] = 0;
    Write(buffer);
}

// The caller starts args before this call and ends it afterwards.
void Log::Report(LogLevel level, const char* file, int line, const char* format, va_list args) {
    std::string text = level == LogLevel::Error ? "error: " : "warning: ";
    if (file) {
        char place[64];
        text += file;
        if (line > 0) {
            std::snprintf(place, sizeof place, ", line %d", line);
            text += place;
        }
        text += ": ";
    }
    char message[kMaxLine + 1];
    message[0] = 0;
    if (format) std::vsnprintf(message, sizeof message, format, args);
    text += message;
    if (text.empty() || text.back() != '\n') text += '\n';
    // Prefix and place can push a full message over the limit. A 9-character "warning: " with 1020
    // characters of message and a line break makes 1030; it is cut to 1023 and the last character
    // kept is overwritten with the break.
    if (text.size() > kMaxLine) {
        text.resize(kMaxLine);
        text.back() = '\n';
    }
    WriteAt(level, text.c_str());
}

void Log::Warning(const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Report(LogLevel::Warning, file, line, format, args);
    va_end(args);
}

void Log::Error(const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Report(LogLevel::Error, file, line, format, args);
    va_end(args);
}

FileLog::~FileLog() { Close(); }

void FileLog::Open(const char* path_, char mode, bool keepOpen) {
    // Comes before the guard because Close takes the same non-recursive mutex and would deadlock
    // under it.
    Close();
    std::lock_guard<std::mutex> guard(lock);
    if (path_) {
        if (mode == 'a' || mode == 'A')
            file = ::open(path_, O_WRONLY | O_APPEND | O_CLOEXEC);
        else
            file = ::open(path_, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Without keepOpen, the open above merely creates or empties the file (append mode does
        // neither), and the stored path tells WriteAt to reopen it.
        if (!keepOpen) {
            if (file >= 0) {
                ::fsync(file);
                ::close(file);
                file = -1;
            }
            path.assign(path_, std::min(std::strlen(path_), kMaxPath));
        }
    }
    // Set even with a null path or after a failed open, so terminal output works without a file.
    enabled = true;
}

// Expects the caller to hold the lock.
void FileLog::CloseLocked() {
    if (file >= 0) {
        ::fsync(file);
        ::close(file);
    }
    // Resetting the descriptor makes a second Close harmless: the number may by then belong to
    // another open file.
    file = -1;
    path.clear();
    enabled = false;
}

void FileLog::Close() {
    std::lock_guard<std::mutex> guard(lock);
    CloseLocked();
}

void FileLog::Write(const char* text) { WriteAt(LogLevel::Info, text); }

void FileLog::WriteAt(LogLevel level, const char* text) {
    // Held across both outputs, so lines from different threads do not mix and the descriptor
    // cannot be closed midway. A debuggerOutput function must therefore not log through this same
    // object.
    std::lock_guard<std::mutex> guard(lock);
    if (!enabled || !text) return;
    // LogLevel::None ranks above Error, so as the terminal level it silences all three ordinary
    // levels there. The file below receives text of any level.
    if (level >= terminalLevel) debuggerOutput(text);
    if (file >= 0) {
        WriteAll(file, text);
    } else if (!path.empty()) {
        // Append mode does not create: a file deleted between writes stays gone.
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0) {
            WriteAll(fd, text);
            ::fsync(fd);
            ::close(fd);
        }
    }
}
