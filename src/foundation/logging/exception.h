#pragma once
// The one failure road of the program: everything that cannot go on throws Exception, and only the
// program entry catches it. The allocation wrappers throw instead of returning null.

#include <cstddef>
#include <cstdint>

class Exception {
public:
    enum { Error = 0, Assertion = 1, OutOfMemory = 3 };
    static constexpr std::size_t kMaxText = 1023;
    static constexpr std::size_t kMaxFile = 259;

    Exception(int code, const char* text);

    int code;
    char text[kMaxText + 1];
    // The data file and line the text is about, when the raiser knows them (an empty file and 0
    // otherwise). A reader that opened the file for a key of its own puts the places in front of the
    // text, and its own file becomes this one.
    char file[kMaxFile + 1];
    int32_t line;
    // How many leading characters of text name the places ("FILE, line N, named by FILE, line M"),
    // before the ": " that ends them; 0 while none are there.
    uint32_t placeLength;
};

[[noreturn]] void ThrowException(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// FatalError about the given data file and line (Exception::file and line).
[[noreturn]] void FatalErrorAt(const char* file, int32_t line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void AssertFailed(const char* expression, const char* file, int line);

// The exception of an exhausted allocator (code 3, "Not enough memory!"). operator new and the
// standard containers report one as std::bad_alloc; the program's guards take that for this.
Exception OutOfMemoryException();

#define VELTOR_ASSERT(expr) ((expr) ? (void)0 : AssertFailed(#expr, __FILE__, __LINE__))

void* MemAlloc(std::size_t size);
void* MemNew(std::size_t size);  // release with ::operator delete
void* MemRealloc(void* pointer, std::size_t size);
void MemFree(void* pointer);

// x87 control-word helpers. x86-64 does its float work in SSE, so the word is emulated: stored and
// returned, with no effect, which keeps callers that save and restore it behaving the same.
uint16_t FpuGetControlWord();
void FpuLoadControlWord(uint16_t word);
uint16_t FpuSetPrecision(bool extended);

// Quit handling: 0 none, 1 requested, 2 being carried out.
extern int quitState;
extern void (*idleHook)();
void CheckQuit();
