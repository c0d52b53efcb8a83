/*
 * Implements the parts of Stream that do not depend on where the bytes live, on top of the virtual
 * Read, Write, Seek, Tell and Size. ReadLine and WriteText do not test status, so the caller does
 * that afterwards. StreamPrintf formats into a string and hands it to WriteText.
 */
#include "foundation/files/stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

int Stream::SetError(int code, const char* /*detail*/) {
    status = code;
    return code;
}

void Stream::ClearError() {
    if (status != kClosed) status = kUsable;
}

char* Stream::ReadLine(char* buffer, int32_t max) {
    int32_t pieceStart = Tell();
    int64_t remaining = static_cast<int64_t>(Size()) - pieceStart;
    if (max < 2 || remaining <= 0) {
        if (max > 0 && buffer) buffer[0] = '\0';
        return nullptr;
    }
    constexpr int32_t kPiece = 60;
    char scratch[64];
    int32_t length = 0;      // characters in buffer
    bool copying = true;
    while (remaining > 0) {
        int32_t piece = remaining < kPiece ? static_cast<int32_t>(remaining) : kPiece;
        Read(scratch, piece);
        remaining -= piece;
        const char* newline = static_cast<const char*>(std::memchr(scratch, '\n', piece));
        int32_t used = newline ? static_cast<int32_t>(newline - scratch) + 1 : piece;
        if (copying) {
            // One byte stays reserved for the terminator: with max 10 and 8 characters stored,
            // room is 1.
            int32_t room = max - 1 - length;
            int32_t take = used < room ? used : room;
            std::memcpy(buffer + length, scratch, take);
            length += take;
            if (take < used) copying = false;  // the line is cut; the rest of it is read and dropped
        }
        if (newline) {
            buffer[length] = '\0';
            // "ab\r\n" has length 4 and becomes "ab\n" with length 3. When the cut fell before the
            // "\n", a trailing "\r" stays.
            if (length >= 2 && buffer[length - 1] == '\n' && buffer[length - 2] == '\r') {
                buffer[length - 2] = '\n';
                buffer[--length] = '\0';
            }
            // The piece may reach past the newline, so the position goes back to the byte after
            // it, where the next call starts.
            Seek(pieceStart + used);
            return buffer;
        }
        pieceStart += piece;
    }
    buffer[length] = '\0';
    return buffer;
}

void Stream::WriteText(const char* text) {
    const char* start = text;
    for (const char* p = text; *p; ++p) {
        if (*p != '\n') continue;
        // Text between newlines goes out in one Write; an empty line has none to send.
        if (p > start) Write(start, static_cast<int32_t>(p - start));
        Write("\r\n", 2);
        start = p + 1;
    }
    size_t rest = std::strlen(start);
    if (rest) Write(start, static_cast<int32_t>(rest));
}

void StreamPrintf(Stream& out, const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    // The first pass only measures, and it uses up args, hence the copy for the second. A negative
    // result leaves line empty, and nothing is written.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, again);
    va_end(again);
    out.WriteText(line.c_str());
}
