// Splitting a command-line text: counting and filling must agree and stay inside the counted sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/system/command_line.h"

namespace fuzz_command_line {

int TestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int count = 0;
    std::size_t bytes = 0;
    ParseCommandLine(text.c_str(), nullptr, &count, nullptr, &bytes);
    std::vector<char*> pointers(static_cast<std::size_t>(count) + 1);
    std::vector<char> characters(bytes + 1);
    int count2 = 0;
    std::size_t bytes2 = 0;
    ParseCommandLine(text.c_str(), pointers.data(), &count2, characters.data(), &bytes2);
    if (count != count2 || bytes != bytes2) std::abort();
    return 0;
}

}  // namespace fuzz_command_line
