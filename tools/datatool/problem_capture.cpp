/*
 * Redirects the log's debugger output into a string for the object's lifetime.
 */
#include "problem_capture.h"

#include "foundation/logging/debug_log.h"

namespace {
// The hook is a plain function pointer and cannot capture, hence this global; only one capture may
// be alive.
std::string* problemSink = nullptr;
}

ProblemCapture::ProblemCapture(std::string& sink) {
    problemSink = &sink;
    previous = FileLog::debuggerOutput;
    FileLog::debuggerOutput = [](const char* text) { *problemSink += text; };
    auto* log = dynamic_cast<FileLog*>(debugLog);
    opened = log && !log->IsEnabled();
    if (opened) log->Open(nullptr, 'w', false);
}

ProblemCapture::~ProblemCapture() {
    if (opened) debugLog->Close();
    FileLog::debuggerOutput = previous;
    problemSink = nullptr;
}
