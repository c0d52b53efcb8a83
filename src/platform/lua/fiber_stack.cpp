#include "platform/lua/fiber_stack.h"

#if !VELTOR_FIBER_X86_64
#include <ucontext.h>
#endif

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if VELTOR_FIBER_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

size_t PageBytes() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

// The live stacks, searched by the fault handler. Changed only on the main thread, outside it.
FiberStack* liveStacks = nullptr;

struct sigaction previousSegv;
struct sigaction previousBus;
bool handlerInstalled = false;

void WriteText(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void PassOn(int signal, siginfo_t* info, void* context, const struct sigaction& previous) {
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // Default action: put it back and return; the faulting instruction runs again and meets it.
    sigaction(signal, &previous, nullptr);
}

void GuardFaultHandler(int signal, siginfo_t* info, void* context) {
    if (const char* owner = FiberStack::GuardOwner(info->si_addr)) {
        WriteText("Script task \"");
        WriteText(owner);
        WriteText("\": native stack overflow (guard page hit)\n");
    }
    PassOn(signal, info, context, signal == SIGBUS ? previousBus : previousSegv);
}

// The handler runs on an alternate stack, since the faulting one has no room left. An alternate
// stack set up by someone else (the sanitizer) is kept.
void InstallGuardFaultHandler() {
    if (handlerInstalled) return;
    handlerInstalled = true;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        constexpr size_t kAltBytes = 64 * 1024;
        stack_t alternate{};
        alternate.ss_sp = std::malloc(kAltBytes);  // lives for the rest of the process
        alternate.ss_size = kAltBytes;
        if (alternate.ss_sp) sigaltstack(&alternate, nullptr);
    }
    struct sigaction action{};
    action.sa_sigaction = GuardFaultHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previousSegv);
    sigaction(SIGBUS, &action, &previousBus);
}

#if VELTOR_FIBER_ASAN
void StartSwitch(void** fakeStack, const void* bottom, size_t size) {
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
}
void FinishSwitch(void* fakeStack, const void** bottom, size_t* size) {
    __sanitizer_finish_switch_fiber(fakeStack, bottom, size);
}
#else
// Without the sanitizer there is nothing to tell; the assembly switch does not start one at all.
#if !VELTOR_FIBER_X86_64
void StartSwitch(void**, const void*, size_t) {}
#endif
void FinishSwitch(void*, const void**, size_t*) {}
#endif

}  // namespace

size_t FiberStack::UsableBytes(size_t requested) {
    size_t page = PageBytes();
    size_t bytes = (requested + 3) & ~size_t{3};
    bytes = (bytes + page - 1) / page * page;
    return bytes < kMinimumBytes ? kMinimumBytes : bytes;
}

bool FiberStack::Allocate(size_t requested, const char* newOwner) {
    Free();
    size_t page = PageBytes();
    if (requested > SIZE_MAX / 2) return false;
    size_t usable = UsableBytes(requested);
    void* memory = mmap(nullptr, usable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (memory == MAP_FAILED) return false;
    char* bytes = static_cast<char*>(memory);
    if (mprotect(bytes, page, PROT_NONE) != 0) {
        munmap(memory, usable + page);
        return false;
    }
    mapping = bytes;
    mappingBytes = usable + page;
    base = bytes + page;
    size = usable;
    std::strncpy(owner, newOwner ? newOwner : "", kOwnerBytes - 1);
    owner[kOwnerBytes - 1] = '\0';
    InstallGuardFaultHandler();
    next = liveStacks;
    if (next) next->previous = this;
    liveStacks = this;
    return true;
}

void FiberStack::Free() {
    if (!mapping) return;
    if (previous) previous->next = next;
    else liveStacks = next;
    if (next) next->previous = previous;
    previous = next = nullptr;
#if VELTOR_FIBER_ASAN
    // Frames abandoned on the stack leave poisoned redzones behind; a later mapping at this address
    // must not inherit them.
    __asan_unpoison_memory_region(base, size);
#endif
    munmap(mapping, mappingBytes);
    mapping = base = nullptr;
    mappingBytes = size = 0;
}

const char* FiberStack::GuardOwner(const void* address) {
    const char* at = static_cast<const char*>(address);
    for (const FiberStack* stack = liveStacks; stack; stack = stack->next) {
        if (at >= stack->mapping && at < stack->base) return stack->owner;
    }
    return nullptr;
}

#if VELTOR_FIBER_X86_64

// The first switch into a fiber lands here (Prepare's frame). swapcontext, the portable switch,
// would also save and restore the signal mask with a system call on every switch.
extern "C" void VeltorFiberStart();

asm(R"(
    .text
    .p2align 4
    .globl VeltorFiberStart
    .hidden VeltorFiberStart
    .type VeltorFiberStart, @function
VeltorFiberStart:
    .cfi_startproc
    .cfi_undefined rip
    movq (%rsp), %rdi
    callq *8(%rsp)
    ud2
    .cfi_endproc
    .size VeltorFiberStart, .-VeltorFiberStart
)");

void FiberContext::Prepare(FiberStack& newStack, Entry newEntry, void* newArgument) {
    stack = &newStack;
    entry = newEntry;
    argument = newArgument;
    running = false;
    // The first switch pops this frame and jumps to VeltorFiberStart, which calls Start(this) with
    // the stack 16-byte aligned.
    auto top = reinterpret_cast<uintptr_t>(newStack.Top()) & ~uintptr_t{15};
    auto* frame = reinterpret_cast<uint64_t*>(top - 48);
    frame[0] = 0;                                           // rbp
    frame[1] = reinterpret_cast<uint64_t>(&VeltorFiberStart);  // where the switch goes
    frame[2] = reinterpret_cast<uint64_t>(this);            // Start's argument, at a 16-byte boundary
    frame[3] = reinterpret_cast<uint64_t>(&Start);          // what VeltorFiberStart calls
    frame[4] = 0;
    frame[5] = 0;
    fiberStack = frame;
}

#if VELTOR_FIBER_ASAN
void FiberContext::Resume() {
    running = true;
    void* fakeStack = nullptr;
    StartSwitch(&fakeStack, stack->Bottom(), stack->Size());
    VeltorFiberSwitch(&callerStack, fiberStack);
    FinishSwitch(fakeStack, nullptr, nullptr);
    running = false;
}

void FiberContext::Suspend() {
    StartSwitch(&fiberFakeStack, callerBottom, callerSize);
    VeltorFiberSwitch(&fiberStack, callerStack);
    FinishSwitch(fiberFakeStack, &callerBottom, &callerSize);
}
#endif

#else

// Elsewhere the switch is ucontext's.
struct FiberContext::Machine {
    ucontext_t fiber;
    ucontext_t caller;
};

void FiberContext::Prepare(FiberStack& newStack, Entry newEntry, void* newArgument) {
    stack = &newStack;
    entry = newEntry;
    argument = newArgument;
    running = false;
    getcontext(&machine->fiber);
    machine->fiber.uc_stack.ss_sp = newStack.Bottom();
    machine->fiber.uc_stack.ss_size = newStack.Size();
    machine->fiber.uc_link = nullptr;
    // makecontext passes int arguments: the pointer goes in two halves.
    auto address = reinterpret_cast<uintptr_t>(this);
    makecontext(&machine->fiber, reinterpret_cast<void (*)()>(+[](unsigned high, unsigned low) {
                    Start(reinterpret_cast<void*>((static_cast<uintptr_t>(high) << 32) | low));
                }),
                2, static_cast<unsigned>(address >> 32), static_cast<unsigned>(address & 0xFFFFFFFFu));
}

void FiberContext::Resume() {
    running = true;
    void* fakeStack = nullptr;
    StartSwitch(&fakeStack, stack->Bottom(), stack->Size());
    swapcontext(&machine->caller, &machine->fiber);
    FinishSwitch(fakeStack, nullptr, nullptr);
    running = false;
}

void FiberContext::Suspend() {
    StartSwitch(&fiberFakeStack, callerBottom, callerSize);
    swapcontext(&machine->fiber, &machine->caller);
    FinishSwitch(fiberFakeStack, &callerBottom, &callerSize);
}

#endif

#if VELTOR_FIBER_X86_64
FiberContext::FiberContext() = default;
FiberContext::~FiberContext() = default;
#else
FiberContext::FiberContext() : machine(new Machine{}) {}
FiberContext::~FiberContext() { delete machine; }
#endif

void FiberContext::Start(void* self) {
    auto* context = static_cast<FiberContext*>(self);
    FinishSwitch(nullptr, &context->callerBottom, &context->callerSize);
    context->entry(context->argument);
    std::abort();  // an entry never returns
}
