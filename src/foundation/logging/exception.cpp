/*
 * Builds and throws the program's Exception, and holds the allocation wrappers, the emulated
 * control word and the quit check. The variadic throwers pass their arguments to ThrowFormatted,
 * which expands them into a bounded buffer and attaches a file and line if a file is given. Quit
 * state, idle hook and control word are plain globals without locking.
 */
#include "foundation/logging/exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

int quitState = 0;
void (*idleHook)() = nullptr;

// Text goes into a fixed array inside the object, cut at kMaxText, so building one for exhausted
// memory needs no string allocation. Null text gives an empty string.
Exception::Exception(int code_, const char* text_) : code(code_), line(0), placeLength(0) {
    file[0] = 0;
    text[0] = 0;
    if (text_) {
        std::size_t n = strnlen(text_, kMaxText);
        std::memcpy(text, text_, n);
        text[n] = 0;
    }
}

namespace {
[[noreturn]] void ThrowFormatted(int code, const char* file, int32_t line, const char* format, va_list args) {
    char buffer[Exception::kMaxText + 1];
    buffer[0] = 0;
    if (format) std::vsnprintf(buffer, sizeof buffer, format, args);
    buffer[sizeof buffer - 1] = 0;
    Exception e(code, buffer);
    // The line is stored only along with a file; otherwise it stays 0.
    if (file) {
        std::snprintf(e.file, sizeof e.file, "%s", file);
        e.line = line;
    }
    throw e;
}

[[noreturn]] void ThrowOutOfMemory() { throw OutOfMemoryException(); }
}  // namespace

Exception OutOfMemoryException() { return Exception(Exception::OutOfMemory, "Not enough memory!"); }

void ThrowException(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ThrowFormatted(code, nullptr, 0, format, args);
}

void FatalError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ThrowFormatted(Exception::Error, nullptr, 0, format, args);
}

void FatalErrorAt(const char* file, int32_t line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ThrowFormatted(Exception::Error, file, line, format, args);
}

void AssertFailed(const char* expression, const char* file, int line) {
    // Null strings are replaced because passing null to %s is undefined.
    ThrowException(Exception::Assertion, "Assertion failed!\n%s(%d) : %s", file ? file : "", line,
                   expression ? expression : "");
}

void* MemAlloc(std::size_t size) {
    void* p = std::malloc(size);
    if (!p) ThrowOutOfMemory();
    return p;
}

void* MemNew(std::size_t size) {
    // The nothrow form reports failure as null, which lets this throw Exception instead of
    // std::bad_alloc.
    void* p = ::operator new(size, std::nothrow);
    if (!p) ThrowOutOfMemory();
    return p;
}

void* MemRealloc(void* pointer, std::size_t size) {
    // Size 0 frees the block and returns null, so null here does not mean failure.
    if (size == 0) {
        std::free(pointer);
        return nullptr;
    }
    void* p = std::realloc(pointer, size);
    // When realloc fails the old block is still allocated and still belongs to the caller.
    if (!p) ThrowOutOfMemory();
    return p;
}

void MemFree(void* pointer) { std::free(pointer); }

namespace {
// Power-on default of the x87 unit: all exceptions masked, 64-bit precision, round to nearest.
uint16_t emulatedControlWord = 0x037F;
}

uint16_t FpuGetControlWord() { return emulatedControlWord; }

void FpuLoadControlWord(uint16_t word) { emulatedControlWord = word; }

// Returns the word as it was, for a later FpuLoadControlWord. Starting from 0x037F, extended gives
// 0x037F again and otherwise 0x007F.
uint16_t FpuSetPrecision(bool extended) {
    uint16_t previous = emulatedControlWord;
    uint16_t word = previous;
    word &= static_cast<uint16_t>(~0x0F00);  // precision (8-9) and rounding (10-11) cleared
    if (extended) word |= 0x0300;
    word |= 0x003F;  // every exception masked
    emulatedControlWord = word;
    return previous;
}

void CheckQuit() {
    // Runs first, so a quit the hook requests by setting quitState to 1 is carried out in this
    // same call.
    if (idleHook) idleHook();
    if (quitState == 1) {
        // Advanced before the throw, so a CheckQuit reached during cleanup does not throw a second
        // time.
        quitState = 2;
        throw Exception(Exception::Error, "");  // silent: no text, no box
    }
}
