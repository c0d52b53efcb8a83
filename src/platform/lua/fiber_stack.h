#pragma once
// Native stacks for cooperative fibers (the script tasks), and the switch between a fiber and the
// stack that resumes it.
//
// A stack is one anonymous mapping: a PROT_NONE guard page at the bottom, then at least 1 MiB of
// usable space that the kernel commits only when touched. Code reached from a script binding (the
// GL driver compiling a shader on a first draw, sanitizer redzones) needs far more than the 64 KiB
// scripts ask for by default, and untouched pages cost nothing. A fault in a guard page is reported
// on stderr naming the stack's owner, then handed to whatever SIGSEGV handler was there before.
//
// Under AddressSanitizer every switch is announced to it, so that it checks and unwinds the right
// stack.

#include <cstddef>

class FiberStack {
public:
    static constexpr size_t kMinimumBytes = size_t{1} << 20;
    static constexpr size_t kOwnerBytes = 32;

    FiberStack() = default;
    FiberStack(const FiberStack&) = delete;
    FiberStack& operator=(const FiberStack&) = delete;
    ~FiberStack() { Free(); }

    // The usable size for a request: rounded up to 4 bytes and to whole pages, at least 1 MiB.
    static size_t UsableBytes(size_t requested);
    // Maps the stack and its guard page (freeing an earlier one first). False when the mapping
    // fails. owner names the stack in a guard-page report (cut to 31 characters).
    bool Allocate(size_t requested, const char* owner);
    void Free();

    bool Allocated() const { return base != nullptr; }
    char* Bottom() const { return base; }  // lowest usable byte
    size_t Size() const { return size; }
    char* Top() const { return base + size; }
    const char* Owner() const { return owner; }

    // The owner of the stack whose guard page holds address, or null. Safe in a signal handler.
    static const char* GuardOwner(const void* address);

private:
    char* mapping = nullptr;  // guard page first
    size_t mappingBytes = 0;
    char* base = nullptr;
    size_t size = 0;
    char owner[kOwnerBytes] = {};
    FiberStack* previous = nullptr;  // the list of live stacks the fault handler searches
    FiberStack* next = nullptr;
};

// A fiber on a FiberStack and the stack that resumes it. Entry runs on the fiber's stack at the
// first Resume and must never return (a fiber that has finished its work suspends for good; its
// owner frees the stack without resuming it). Frames left on a stack that is freed that way are
// abandoned, not unwound.
#if defined(__SANITIZE_ADDRESS__)
#define VELTOR_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTOR_FIBER_ASAN 1
#endif
#endif

// The x86-64 switch. A suspended side's stack holds its frame pointer and the address it resumes
// at; the switch pushes those two, exchanges the stack pointer and pops the other side's. The
// floating-point control words are the thread's, left as they are: nothing in the program changes
// them, and saving and loading them cost more than the rest of the switch.
//
// The switch is inline and declares every other register clobbered, so the compiler keeps nothing
// in them across it. It calls nothing: a called switch leaves its return address on the
// processor's return predictor, and every return the other side then makes is predicted from the
// wrong side's entries.
#if defined(__x86_64__)
#define VELTOR_FIBER_X86_64 1

inline void VeltorFiberSwitch(void** saveStack, void* loadStack) {
    asm volatile(
        "leaq -128(%%rsp), %%rsp\n\t"  // past the red zone the enclosing function may use
        "leaq 1f(%%rip), %%rax\n\t"
        "pushq %%rax\n\t"
        "pushq %%rbp\n\t"
        "movq %%rsp, (%%rdi)\n\t"
        "movq %%rsi, %%rsp\n\t"
        "popq %%rbp\n\t"
        "popq %%rax\n\t"
        "jmpq *%%rax\n"
        "1:\n\t"
        "leaq 128(%%rsp), %%rsp"
        : "+D"(saveStack), "+S"(loadStack)
        :
        : "rax", "rbx", "rcx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "xmm0", "xmm1",
          "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13",
          "xmm14", "xmm15", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "memory", "cc");
}
#endif

class FiberContext {
public:
    using Entry = void (*)(void* argument);

    FiberContext();
    ~FiberContext();
    FiberContext(const FiberContext&) = delete;
    FiberContext& operator=(const FiberContext&) = delete;

    // Sets the fiber up to start entry(argument) on stack, which must outlive every switch.
    void Prepare(FiberStack& stack, Entry entry, void* argument);
    // From outside the fiber: runs it until it suspends.
    void Resume();
    // From inside the fiber: back to where Resume was called; returns at the next Resume.
    void Suspend();
    bool Running() const { return running; }

private:
    static void Start(void* context);

    // What every switch uses first, together.
    void* fiberStack = nullptr;   // the fiber's saved stack pointer while it is suspended
    void* callerStack = nullptr;  // the resumer's, while the fiber runs
    bool running = false;
    struct Machine;  // the switch's own state where it is not the x86-64 one
    Machine* machine = nullptr;
    FiberStack* stack = nullptr;
    Entry entry = nullptr;
    void* argument = nullptr;
    // The resuming stack's bounds and the fiber's fake-stack handle, for the sanitizer.
    const void* callerBottom = nullptr;
    size_t callerSize = 0;
    void* fiberFakeStack = nullptr;
};

#if VELTOR_FIBER_X86_64 && !VELTOR_FIBER_ASAN
inline void FiberContext::Resume() {
    running = true;
    VeltorFiberSwitch(&callerStack, fiberStack);
    running = false;
}

inline void FiberContext::Suspend() { VeltorFiberSwitch(&fiberStack, callerStack); }
#endif
