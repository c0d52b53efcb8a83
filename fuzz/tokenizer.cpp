// Outside text through the tokenizer and the number reader that follows it in the data readers.
#include "foundation/text/text_helpers.h"
#include "foundation/formats/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz_tokenizer {

int TestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);  // stops at an embedded 0 like a C text
    std::string token;
    char small[16];
    const char* p = text.c_str();
    const char* q = p;
    while (p) {
        const char* next = TokenizeConfig(token, p);
        const char* bounded = TokenizeConfig(small, sizeof small, q);
        if (next != bounded) std::abort();  // both forms must walk the same way
        if (next && next <= p) std::abort();  // every token moves on
        if (next) {
            ParseIntBase(token.c_str(), 16);
            ParseIntBase(token.c_str(), 36);
        }
        p = q = next;
    }
    return 0;
}

}  // namespace fuzz_tokenizer
