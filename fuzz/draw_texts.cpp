// Texts that scripts and data hand to drawing: render-state and blend strings, and format texts
// given to the checked formatter with a number, a text and a fraction behind them. The first byte
// chooses the reader.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/draw/render_state_string.h"
#include "foundation/text/checked_format.h"

namespace fuzz_draw_texts {

int TestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:
            SetRenderStateString(text.c_str());
            break;
        case 1:
            SetBlendString(text.c_str());
            break;
        default: {
            std::string out = CheckedFormat(2047, text.c_str(), 42, "word", 2.5);
            if (out.size() > 2047) __builtin_trap();
            break;
        }
    }
    return 0;
}

}  // namespace fuzz_draw_texts
