#pragma once
// The byte stream every data reader and image writer works through. Failures never throw: they
// leave a status code for the caller to test once, and failed reads deliver zeros, never stale data.

#include <cstdint>

class Stream {
public:
    // The whole status vocabulary.
    enum : int32_t {
        kUsable = 0,
        kClosed = 20,
        kReadError = 23,   // read in write mode, read outside the data, short read
        kWriteError = 24,  // write in read mode, position outside the file, short write
        kCannotOpen = 25,
    };

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    virtual void Close() = 0;
    // Stores code as the status and returns it. detail (the path for kCannotOpen) is not kept.
    virtual int SetError(int code, const char* detail = nullptr);
    // Back to usable, except that a closed stream stays closed.
    virtual void ClearError();
    virtual void Read(void* buffer, int32_t count) = 0;
    virtual void Write(const void* buffer, int32_t count) = 0;
    virtual void Flush() = 0;
    virtual void Seek(int32_t position) = 0;
    virtual int32_t Tell() = 0;
    virtual int32_t Size() = 0;
    // The next line, ending in a single "\n" when it had a line end ("\r\n" becomes "\n"), at most
    // max - 1 characters plus the terminator; the rest of a longer line is skipped. Null when no data
    // is left or max < 2 (buffer[0] is then terminated when max > 0).
    virtual char* ReadLine(char* buffer, int32_t max);
    // Writes a terminated text with each "\n" written as "\r\n".
    virtual void WriteText(const char* text);

    int32_t status = kClosed;
};

// Formats text of any length (printf rules, "C" locale) and writes it with WriteText.
void StreamPrintf(Stream& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
