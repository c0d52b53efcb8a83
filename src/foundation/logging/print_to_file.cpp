/*
 * Formats a note into a fixed buffer and appends it to a file opened and closed within the call,
 * so no handle stays behind.
 */
#include "foundation/logging/print_to_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/files/file_stream.h"
#include "platform/user_folder.h"

void PrintToFile(const char* fileName, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0 || !fileName || !EnsureUserDataFolder()) return;
    const int fd = OpenRegularFile(UserDataFolder() + "/" + fileName, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return;
    const char* text = line;
    // length counts the uncut text: a note of 600 characters leaves only 511 in the buffer.
    size_t left = std::strlen(line);
    while (left > 0) {
        // write may take only part of the text; the loop goes on from the first unwritten byte.
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) break;
        text += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}
