#pragma once
// Results of sound calls, as callers test and print them: 0 is success, failures are negative
// (printed in hexadecimal, they read as the familiar 0x8... codes).

#include <cstdint>

constexpr int32_t kSoundOk = 0;
constexpr int32_t kSoundFail = static_cast<int32_t>(0x80004005u);          // E_FAIL
constexpr int32_t kSoundInvalidParam = static_cast<int32_t>(0x80070057u);  // an argument out of range
constexpr int32_t kSoundInvalidCall = static_cast<int32_t>(0x88780032u);   // not allowed in this state
