#include "app/shell/program_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "foundation/logging/debug_log.h"
#include "platform/user_folder.h"

namespace {

// The terminal as it was at start; standard error is the log file once the log is open.
int terminalOutput = STDERR_FILENO;
LogLevel previousLevel = LogLevel::Info;
void (*previousOutput)(const char*) = nullptr;

void WriteToTerminal(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(terminalOutput, text, left);
        if (n <= 0) return;  // a closed terminal loses the line, nothing more
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string ProgramLogPath() { return UserDataFolder() + "/veltor.log"; }

void OpenProgramLog() {
    previousLevel = FileLog::terminalLevel;
    previousOutput = FileLog::debuggerOutput;
    FileLog::terminalLevel = LogLevelFromEnvironment(LogLevel::Error);
    const std::string path = ProgramLogPath();
    // Both the log and standard error append, so neither writes over the other's lines.
    const int file = EnsureUserDataFolder()
                         ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644)
                         : -1;
    if (file < 0) {
        debugLog->Open(nullptr, 'c', true);
        debugLog->Error(path.c_str(), 0, "the log file cannot be created; the log goes to the terminal only");
        return;
    }
    const int terminal = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (terminal >= 0 && ::dup2(file, STDERR_FILENO) >= 0) {
        terminalOutput = terminal;
        FileLog::debuggerOutput = WriteToTerminal;
    } else if (terminal >= 0) {
        ::close(terminal);
    }
    ::close(file);
    debugLog->Open(path.c_str(), 'a', true);
    WriteToTerminal(("Log: " + path + "\n").c_str());
}

void CloseProgramLog() {
    if (terminalOutput != STDERR_FILENO) {
        ::dup2(terminalOutput, STDERR_FILENO);
        ::close(terminalOutput);
        terminalOutput = STDERR_FILENO;
    }
    if (previousOutput) FileLog::debuggerOutput = previousOutput;
    previousOutput = nullptr;
    FileLog::terminalLevel = previousLevel;
}
