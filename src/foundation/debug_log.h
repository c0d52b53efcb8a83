#pragma once
// The diagnostic channel: formatted lines to the debugger output (stderr here) and, when a file is
// attached, to a text file. Writes are serialised by a lock, so any thread may log.

#include <mutex>
#include <string>

class Log {
public:
    static constexpr std::size_t kMaxLine = 1023;

    virtual ~Log() = default;
    virtual void Open(const char* path, char mode, bool keepOpen) { (void)path, (void)mode, (void)keepOpen; }
    virtual void Close() {}
    virtual void Flush() {}
    virtual void Write(const char* text) { (void)text; }
    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

class FileLog : public Log {
public:
    static constexpr std::size_t kMaxPath = 259;

    FileLog() = default;
    ~FileLog() override;
    void Open(const char* path, char mode, bool keepOpen) override;
    void Close() override;
    void Flush() override;
    void Write(const char* text) override;

    bool IsEnabled() const { return enabled; }

    // Where "the debugger output" goes; stderr unless a test redirects it.
    static void (*debuggerOutput)(const char* text);

private:
    void CloseLocked();

    std::string path;
    bool enabled = false;
    int file = -1;
    std::mutex lock;
};

extern Log* debugLog;
