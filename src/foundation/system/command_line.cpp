/*
 * Splits a command-line text, keeps a copy of the process arguments for switch look-ups, shows a
 * closing message and pumps window events. InitCommandLine builds the block that FindSwitch
 * searches and registers ShowExitMessage, which frees it at exit. ParseCommandLine stands apart
 * and touches none of that state.
 */
#include "foundation/system/command_line.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "foundation/system/clock.h"
#include "foundation/logging/exception.h"
#include "foundation/text/utf8_text.h"
#include "platform/message_box.h"
#include "platform/platform_event.h"

int cmdArgc = 0;
char** cmdArgv = nullptr;
char exitMessage[1024] = {};
bool appInactive = false;

// Call it once without output areas to measure, then again with areas of those sizes. The text a
// "b c" gives 2 arguments and 6 bytes, zeros included.
void ParseCommandLine(const char* text, char** pointers, int* count, char* characters, std::size_t* characterCount) {
    int args = 0;
    std::size_t bytes = 0;
    const bool fill = pointers && characters;
    auto put = [&](char c) {
        if (fill) characters[bytes] = c;
        ++bytes;
    };
    // Unsigned, so that bytes above 0x7F do not compare below '!' and split an argument.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;;) {
        while (*p && *p < '!') ++p;  // every character below '!' separates
        if (!*p) break;
        if (fill) pointers[args] = characters + bytes;
        ++args;
        // A quote counts as such only at the start of an argument; inside a plain one it is an
        // ordinary character. An unclosed quote runs to the end of the text.
        if (*p == '"') {
            ++p;
            while (*p && *p != '"') {
                if (*p == '\\' && p[1] == '"') {
                    put('"');
                    p += 2;
                } else {
                    put(static_cast<char>(*p++));
                }
            }
            if (*p == '"') ++p;  // the argument ends at the closing quote
        } else {
            while (*p >= '!') put(static_cast<char>(*p++));
        }
        put(0);
    }
    if (count) *count = args;
    if (characterCount) *characterCount = bytes;
}

void InitCommandLine(int argc, const char* const* argv) {
    std::free(cmdArgv);
    cmdArgv = nullptr;
    cmdArgc = 0;
    if (argc > 0 && argv) {
        std::size_t bytes = 0;
        for (int i = 0; i < argc; ++i) bytes += std::strlen(argv[i]) + 1;
        // The pointer table, with its null entry, comes first and the texts follow, so one free
        // releases both. If the allocation fails, cmdArgc stays 0 and FindSwitch finds nothing.
        std::size_t table = sizeof(char*) * static_cast<std::size_t>(argc + 1);
        char** block = static_cast<char**>(std::malloc(table + bytes));
        if (block) {
            char* text = reinterpret_cast<char*>(block) + table;
            for (int i = 0; i < argc; ++i) {
                std::size_t n = std::strlen(argv[i]) + 1;
                std::memcpy(text, argv[i], n);
                block[i] = text;
                text += n;
            }
            block[argc] = nullptr;
            cmdArgv = block;
            cmdArgc = argc;
        }
    }
    GetTimeSeconds();
    // Repeated calls must not register the handler twice, or the message would show twice.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(ShowExitMessage);
    }
}

int FindSwitch(const char* name) {
    if (!name) return 0;
    for (int i = 1; i < cmdArgc; ++i)
        if (cmdArgv[i] && strcasecmp(cmdArgv[i], name) == 0) return i;
    return 0;
}

void ShowExitMessage() {
    std::free(cmdArgv);
    cmdArgv = nullptr;
    cmdArgc = 0;
    // In the text mode in force: the message holds the data's texts, and the program's own as the game
    // shows them (OwnText).
    if (exitMessage[0]) ShowMessage(nullptr, exitMessage, "Message", MB_ICONINFORMATION | MB_TASKMODAL);
}

int PumpMessages() {
    PlatformEvent event;
    for (;;) {
        while (PlatformPollEvent(event)) DispatchPlatformEvent(event);
        // Checked again after each waited event, since dispatching it may have reactivated the
        // window or started a quit.
        if (quitState != 0 || !appInactive) return 0;
        if (!PlatformWaitEvent(event)) return 0;  // nothing can ever wake us: do not hang
        DispatchPlatformEvent(event);
    }
}
