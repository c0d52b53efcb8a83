#include "screens/widgets/gui_edit.h"

#include <algorithm>

#include "app/draw/font.h"
#include "foundation/keyboard.h"
#include "foundation/utf8_text.h"

namespace {

void AppendUtf8(std::string& out, char16_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string GUIEdit::GetText() const {
    std::string out;
    for (char16_t code : text) {
        if (keyboard.multiByteInput) {
            AppendUtf8(out, code);
        } else if (code <= 0xFF) {
            out += static_cast<char>(code);
        }
    }
    return out;
}

void GUIEdit::SetText(const char* value) {
    text.clear();
    if (!value) return;
    if (utf8Text) {
        text = Utf8ToUtf16(value, static_cast<int>(kMaxText));
    } else {
        for (const char* p = value; *p && text.size() < kMaxText; ++p)
            text += static_cast<char16_t>(static_cast<unsigned char>(*p));
    }
}

void GUIEdit::Layout() {
    if (!font) font = guiFont;
}

float GUIEdit::SetMaxWidthFactor(float factor) {
    maxWidthFactor = factor >= 0.0f ? std::min(factor, 1.0f) : 0.0f;
    return maxWidthFactor;
}
