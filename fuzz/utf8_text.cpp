// Localisation texts in UTF-8 through the 16-bit conversion and the character length.
#include "foundation/text/utf8_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz_utf8_text {

int TestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::u16string units = Utf8ToUtf16(text.c_str(), -1);
    // No character gives more units than it has bytes: even a four-byte one becomes just two, a
    // surrogate pair. Both sides stop at the first 0.
    if (units.size() > std::char_traits<char>::length(text.c_str())) std::abort();
    char16_t fixed[8];
    int n = Utf8ToUtf16(text.c_str(), fixed, 8, 100);
    // One of the 8 slots holds the terminator, leaving 7 for text. n > 7 is tested first, so
    // fixed[n] is not read past the end.
    if (n > 7 || fixed[n] != 0) std::abort();
    for (const char* p = text.c_str(); *p;) {
        int length = Utf8CharLength(p);
        if (length < 1 || length > 5) std::abort();
        p += length;
    }
    Cp1250ToUtf8(text.c_str());
    return 0;
}

}  // namespace fuzz_utf8_text
