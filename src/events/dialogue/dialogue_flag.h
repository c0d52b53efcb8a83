#pragma once
// The flag a dialogue line sets when it closes and on which events and behaviour scripts wait.

#include <string>

// "__DIAL_" followed by the whole name upper-cased.
void DialogFlagName(const char* name, std::string& out);
