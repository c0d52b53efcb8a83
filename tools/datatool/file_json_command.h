#pragma once
// The frame of the commands that read one game file and print it as a line of JSON.

#include <functional>
#include <string>

#include "datatool.h"

// Takes the command's one argument as a game path (slashes become backslashes), applies the data
// roots and prints what read returns. A usage error without exactly one argument; exit 2, with the
// loader's problems, when read raises.
int PrintFileJson(DatatoolContext& context, const char* command,
                  const std::function<std::string(const std::string& path)>& read);
