#pragma once
// A thread of the program's own, started as std::thread starts one, except that a thread the system
// cannot make (no memory for its stack: "Resource temporarily unavailable") is the lack of memory it
// is: the program's out-of-memory exception, which ends it with "Not enough memory!" as a failed
// allocation does, instead of a std::system_error that nothing catches.
//
//   watchThread = StartThread(WatchScripts);

#include <system_error>
#include <thread>
#include <utility>

#include "foundation/logging/exception.h"

template <typename... Args>
std::thread StartThread(Args&&... args) {
    try {
        return std::thread(std::forward<Args>(args)...);
    } catch (const std::system_error&) {
        throw OutOfMemoryException();
    }
}
