#pragma once
// The text of the fatal error (the program's Exception) that a call raises, and kNoFatalError when
// the call returns, so that a case expecting an error fails when none comes.
//
//   EXPECT_EQ(FatalText([&] { parcon.Load("data\\bad.txt", true); }), "...");

#include <string>
#include <utility>

#include "foundation/logging/exception.h"

inline constexpr const char* kNoFatalError = "(no error)";

// code, when given, receives the exception's code (unchanged when nothing is thrown).
template <class Call>
std::string FatalText(Call&& call, int* code = nullptr) {
    try {
        std::forward<Call>(call)();
    } catch (const Exception& e) {
        if (code) *code = e.code;
        return e.text;
    }
    return kNoFatalError;
}
