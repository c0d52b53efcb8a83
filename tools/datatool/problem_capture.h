#pragma once
// Loader problems go to the debug log; while a subcommand runs they are collected for its report.

#include <string>

class ProblemCapture {
public:
    // Collects into sink until the capture ends.
    explicit ProblemCapture(std::string& sink);
    ~ProblemCapture();
    ProblemCapture(const ProblemCapture&) = delete;
    ProblemCapture& operator=(const ProblemCapture&) = delete;

private:
    void (*previous)(const char*);
    bool opened;
};
