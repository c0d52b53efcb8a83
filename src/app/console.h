#pragma once
// The console, reduced to what its callers need until the overlay itself is built: output lines
// kept in order, and the state that a script error sets to stopped.

#include <string>
#include <vector>

class Console {
public:
    enum { Closed = 0, Open = 1, Stopped = 2 };

    // Splits text at each '\n' and adds every line, the one after the last break included.
    void Print(const char* text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ClearOutput();

    int state = Closed;
    std::vector<std::string> output;  // oldest first
};

extern Console console;
