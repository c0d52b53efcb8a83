/*
 * Keeps one line of UTF-16 text that the user edits in place, and measures it again after each
 * edit so that text and caret can be drawn. HandleInput turns keys and typed characters into
 * Insert, Backspace, Delete and MoveCaret; a change of the text ends in AfterEdit, which picks a
 * full Layout or just PlaceCaret. Layout needs the widget's pixel rectangle and a font, so
 * SetScreenSize runs it after the rectangle is set. Focus is held by the owner window, and both
 * typing and the blinking caret depend on it.
 */
#include "screens/widgets/gui_edit.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "app/shell/frame_loop.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/utf8_text.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/windows/gui_window.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of an edit field and the words of its alignment.
constexpr auto kEditKeys = MakeKeyTable("GUI EDIT", "gui/*",
    "text",
    "fontOffset",
    "fontSize",
    "fontColor",
    "fontColorActive",
    "fontShadow",
    "align",
    "right",
    "center");
const KeyTableRegistration kEditKeysRegistered(kEditKeys);

}  // namespace

namespace {

// Keypad keys that type a character instead of editing while Num Lock is on.
constexpr int kKeypadDel = 70, kKeypadHome = 71, kKeypadEnd = 72, kKeypadLeft = 77, kKeypadRight = 78;

bool NumLockOn() { return (SDL_GetModState() & KMOD_NUM) != 0; }

}  // namespace

void GUIEdit::Load(ParconCursor& cursor) {
    // The window's font settings are taken before the definition is read, so the field's own font
    // keys can still override them.
    if (ownerWindow) {
        fontColor = ownerWindow->fontColor;
        fontSize = ownerWindow->fontSize;
        fontOffset = ownerWindow->fontOffset;
    }
    GUIObject::Load(cursor);
}

bool GUIEdit::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return GUIObject::LoadKeyword(c);
    if (std::strcmp(key, kEditKeys("text")) == 0) {
        SetText(c.NextString(true, ""));
    } else if (std::strcmp(key, kEditKeys("fontOffset")) == 0) {
        fontOffset = c.NextFloat(true, 0);
    } else if (std::strcmp(key, kEditKeys("fontSize")) == 0) {
        fontSize = c.NextFloat(true, 1);
    } else if (std::strcmp(key, kEditKeys("fontColor")) == 0) {
        fontColor = ReadGuiColour(c);
    } else if (std::strcmp(key, kEditKeys("fontColorActive")) == 0) {
        fontColorActive = ReadGuiColour(c);
    } else if (std::strcmp(key, kEditKeys("fontShadow")) == 0) {
        fontShadow = c.NextInt(true, 0) != 0;
    } else if (std::strcmp(key, kEditKeys("align")) == 0) {
        const char* word = c.NextString(true, "");
        // Letter case is ignored, and a word other than "right" or "center" aligns to the left.
        align = strcasecmp(word, kEditKeys("right")) == 0    ? kAlignRight
                : strcasecmp(word, kEditKeys("center")) == 0 ? kAlignCentre
                                                             : kAlignLeft;
    } else {
        return GUIObject::LoadKeyword(c);
    }
    return true;
}

std::unique_ptr<GUIObject> GUIEdit::Clone() const {
    auto copy = std::make_unique<GUIEdit>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIEdit::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUIObject::CopyFrom(source);
    const auto* edit = (source.kindBits & kGuiEditKind) ? dynamic_cast<const GUIEdit*>(&source) : nullptr;
    if (!edit) return;
    text = edit->text;
    // The caret goes to the end of the copied text, not to the source's caret. Focus is not copied
    // either, as it is the window's pointer to one widget.
    caret = static_cast<int32_t>(text.size());
    textX = edit->textX;
    textY = edit->textY;
    caretX = edit->caretX;
    caretY = edit->caretY;
    font = edit->font;
    fontSize = edit->fontSize;
    fontOffset = edit->fontOffset;
    fontColor = edit->fontColor;
    fontColorActive = edit->fontColorActive;
    linearFilter = edit->linearFilter;
    caretTime = edit->caretTime;
    fitWidth = edit->fitWidth;
    caretWidth = edit->caretWidth;
    fontShadow = edit->fontShadow;
    align = edit->align;
    maxWidthFactor = edit->maxWidthFactor;
    scrolls = edit->scrolls;
    firstShown = edit->firstShown;
    shownCount = edit->shownCount;
}

// The window holds a single focus pointer, so focusing one field takes the focus from another in
// the same window.
bool GUIEdit::HasFocus() const { return ownerWindow && ownerWindow->focusWidget == this; }

void GUIEdit::Focus() {
    if (ownerWindow) ownerWindow->focusWidget = this;
}

std::string GUIEdit::GetText() const {
    std::string out;
    for (char16_t code : text) {
        if (keyboard.multiByteInput) {
            AppendUtf8(out, code);
        } else if (code <= 0xFF) {
            // Without multi-byte input each character becomes one byte, and codes above 0xFF,
            // which do not fit, are left out of the result.
            out += static_cast<char>(code);
        }
    }
    return out;
}

std::string GUIEdit::GetText(size_t maxBytes) const {
    std::string out = GetText();
    // Past this test out[cut] is a valid byte, as the text is longer than maxBytes.
    if (out.size() <= maxBytes) return out;
    size_t cut = maxBytes;
    // Only UTF-8 has sequences to keep whole: back off continuation bytes to the lead byte.
    if (keyboard.multiByteInput)
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    return out;
}

// The width is for font size 1; callers multiply it by fontSize. Without a font each text measures
// 0.
float GUIEdit::Measure(const std::u16string& part) const {
    return font ? font->GetWideTextWidth(fontOffset, part.c_str()) : 0.0f;
}

void GUIEdit::SetText(const char* value, bool fit) {
    if (font) caretWidth = font->GetTextWidth(fontOffset, "_") * fontSize;
    text.clear();
    if (value) {
        if (utf8Text) {
            text = Utf8ToUtf16(value, static_cast<int>(kMaxText));
        } else {
            // The cast to unsigned char keeps bytes above 127 from turning negative and widening
            // to codes such as 0xFFE9 instead of 0xE9.
            for (const char* p = value; *p && text.size() < kMaxText; ++p)
                text += static_cast<char16_t>(static_cast<unsigned char>(*p));
        }
    }
    if (fit) {
        // Characters are dropped from the end until the rest and the caret after it fit the
        // allowed part of the widget's width.
        const float room = static_cast<float>(right - left) * maxWidthFactor;
        while (!text.empty() && room < Measure(text) * fontSize + caretWidth) text.pop_back();
    }
    caret = static_cast<int32_t>(text.size());
    AfterEdit();
}

void GUIEdit::Layout() {
    if (!font) font = guiFont;
    if (!font) return;
    const float L = static_cast<float>(left), R = static_cast<float>(right);
    const float T = static_cast<float>(top), B = static_cast<float>(bottom);
    const float w = Measure(text) * fontSize;
    if (scrolls && w + caretWidth > Room()) {
        textX = L;  // a text longer than the widget starts at its left edge, whatever the alignment
    } else if (align == kAlignRight) {
        textX = R - w;
    } else if (align == kAlignCentre) {
        textX = L + ((R - L) - w) / 2;
    } else {
        textX = L;
    }
    const float H = renderDevice ? static_cast<float>(renderDevice->height) : 0.0f;
    const float h = font->GetHeight() * fontSize;
    // The rectangle counts down from the top of the screen, while textY counts up from the bottom.
    // With screen height 600, top 100, bottom 140 and text height 20, the margin is 10 and textY
    // is 600 - 130 = 470.
    textY = H - (B - (B - T - h) * 0.5f);
    // Comes after textX and textY are set, because the caret's position is derived from both.
    PlaceCaret();
    caretWidth = font->GetTextWidth(fontOffset, "_") * fontSize;
}

float GUIEdit::Room() const { return static_cast<float>(right - left) * maxWidthFactor; }

// Counts the characters from first that fit into Room; first must lie within the text. The result
// is 0 when not even one fits.
int32_t GUIEdit::FittingCount(int32_t first) const {
    // The widths grow with the count: the largest count that fits, by halving.
    int32_t low = 0, high = static_cast<int32_t>(text.size()) - first;
    while (low < high) {
        // Rounding up is what ends the loop: with low 0 and high 1 the middle is 1, while rounding
        // down would give 0 and set low to 0 forever.
        const int32_t middle = low + (high - low + 1) / 2;
        if (Measure(text.substr(static_cast<size_t>(first), static_cast<size_t>(middle))) * fontSize <= Room())
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

void GUIEdit::PlaceCaret() {
    // Restarting the blink makes the caret visible right after each edit or move.
    caretTime = 0;
    caret = std::clamp(caret, 0, static_cast<int32_t>(text.size()));
    if (scrolls) {
        // The caret stays in view: the shown part starts no later than the caret and early enough
        // that the caret fits after it, and no text stays hidden on the left while there is room.
        auto width = [&](int32_t from, int32_t to) {
            return Measure(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))) * fontSize;
        };
        // With room 100, a caret 10 wide and characters 10 wide, a caret after 15 characters moves
        // firstShown to 6, as 90 + 10 just fits. When the text shrinks to 12, the second loop
        // brings it back to 3, so the start of the text comes into view again.
        firstShown = std::clamp(firstShown, 0, caret);
        while (firstShown < caret && width(firstShown, caret) + caretWidth > Room()) ++firstShown;
        const auto length = static_cast<int32_t>(text.size());
        while (firstShown > 0 && width(firstShown - 1, length) + caretWidth <= Room()) --firstShown;
        shownCount = FittingCount(firstShown);
    } else {
        firstShown = 0;
    }
    // Only the text between the first shown character and the caret counts, since the part
    // scrolled out on the left takes no room.
    const float before =
        Measure(text.substr(static_cast<size_t>(firstShown), static_cast<size_t>(caret - firstShown))) * fontSize;
    caretX = textX + before;
    caretY = textY;
    const size_t after = static_cast<size_t>(caret) + 1;
    fitWidth = before + (after < text.size() ? Measure(text.substr(after)) * fontSize : 0.0f);
}

void GUIEdit::AfterEdit() {
    // Centred and right-aligned text starts elsewhere when its width changes, so it is laid out
    // again. Left-aligned text keeps its textX, and placing the caret is enough.
    if (align == kAlignCentre || align == kAlignRight) {
        Layout();
    } else {
        PlaceCaret();
    }
}

float GUIEdit::SetMaxWidthFactor(float factor) {
    // Written so that a negative factor and NaN both give 0; values above 1 are cut to 1.
    maxWidthFactor = factor >= 0.0f ? std::min(factor, 1.0f) : 0.0f;
    return maxWidthFactor;
}

float GUIEdit::SetMaxWidth(float referenceUnits) {
    // Reference units are turned into a share of the widget's width: 150 of 200 gives 0.75. Zero
    // or a negative value changes nothing, and the call just returns the present limit.
    if (referenceUnits > 0) maxWidthFactor = referenceUnits >= width ? 1.0f : referenceUnits / width;
    return width * maxWidthFactor;
}

void GUIEdit::Insert(char16_t code) {
    const auto length = static_cast<int32_t>(text.size());
    // A character that cannot be taken is dropped without a message, and text and caret stay as
    // they were.
    if (length >= static_cast<int32_t>(kMaxText) || caret >= static_cast<int32_t>(kMaxText) || !font) return;
    if (!TakesChar(code)) return;
    if (!scrolls && Room() < font->GetCharWidth(code) + fitWidth + caretWidth) return;
    text.insert(text.begin() + caret, code);
    ++caret;
    AfterEdit();
}

// A character of width 0 in this font is refused, as it would sit in the text without being seen.
bool GUIEdit::TakesChar(char16_t code) { return font && font->GetCharWidth(code) != 0; }

void GUIEdit::Backspace() {
    if (caret > 0) {
        text.erase(text.begin() + caret - 1);
        --caret;
    }
    AfterEdit();
}

void GUIEdit::Delete() {
    // At the end of the text there is nothing after the caret, so the key removes the character
    // before it: "abc" becomes "ab".
    if (caret >= static_cast<int32_t>(text.size())) {
        Backspace();
        return;
    }
    text.erase(text.begin() + caret);
    AfterEdit();
}

void GUIEdit::MoveCaret(int32_t to) {
    // A target outside the text is ignored, so callers may pass caret - 1 at the start or caret +
    // 1 at the end without testing first.
    if (to >= 0 && to <= static_cast<int32_t>(text.size())) caret = to;
    PlaceCaret();
}

void GUIEdit::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUIObject::HandleInput(mouseAllowed, keyboardAllowed);
    if (mouseAllowed && over && mouse.WasPressed(MouseLeft)) Focus();
    if (!HasFocus()) return;
    // Counted before the keyboard test, so the caret goes on blinking while the keyboard is not
    // allowed.
    caretTime += static_cast<float>(frameTime);
    if (!keyboardAllowed) return;

    const int key = keyboard.FirstPressed(true);
    // Both keys only end the editing; Escape does not bring back the earlier text. The keyboard is
    // reset so that the same press is not seen again by code that runs later.
    if (key == KeyEscape || key == KeyEnter) {
        ownerWindow->focusWidget = nullptr;
        keyboard.Reset();
        return;
    }
    if (key == 15) {
        Backspace();
        // Leaving here skips the typed characters below, where code 8 erases too, so one press
        // cannot erase twice.
        return;
    }
    struct EditKey {
        int key, keypad;
    };
    static constexpr EditKey kEditKeys[] = {{KeyDel, kKeypadDel},
                                            {KeyHome, kKeypadHome},
                                            {KeyEnd, kKeypadEnd},
                                            {KeyLeft, kKeypadLeft},
                                            {KeyRight, kKeypadRight}};
    for (const EditKey& edit : kEditKeys) {
        if (key != edit.key) continue;
        // With Num Lock on, the keypad press is meant as a character. The break leaves the loop
        // over the editing keys, and the press goes on to the typed characters below.
        if (NumLockOn() && keyboard.WasPressed(edit.keypad)) break;
        switch (key) {
            case KeyDel: Delete(); break;
            case KeyHome: MoveCaret(0); break;
            case KeyEnd: MoveCaret(static_cast<int32_t>(text.size())); break;
            case KeyLeft: MoveCaret(caret - 1); break;
            default: MoveCaret(caret + 1); break;
        }
        return;
    }
    // Takes all characters typed since the last frame in their order, so fast typing loses none.
    // Control codes below 32, apart from 8, are ignored.
    for (int i = 0;; ++i) {
        const int typed = keyboard.TypedChar(i);
        if (typed <= 0) break;
        if (typed == 8) {
            Backspace();
        } else if (typed > 31) {
            Insert(static_cast<char16_t>(typed));
        }
    }
}

void GUIEdit::DrawLine(const char16_t* line, float x, float y, uint32_t colour) const {
    // The shadow is drawn first so that the text covers it. As y grows upwards, y - 2 puts it
    // lower; the offset stays 2 whatever the font size.
    if (fontShadow) DrawWideText(font, x + 2, y - 2, 0, fontSize, fontSize, fontOffset, kShadowColour, line);
    DrawWideText(font, x, y, 0, fontSize, fontSize, fontOffset, colour, line);
}

void GUIEdit::Render() {
    GUIObject::Render();
    if (!font) return;
    ApplyGuiFilter(linearFilter);
    const bool focused = HasFocus();
    const uint32_t colour = focused ? fontColorActive : fontColor;
    if (scrolls) {
        // The start is held within the text because substr throws when it lies beyond the end, and
        // a negative number would turn into a huge one.
        const size_t first = std::min(static_cast<size_t>(std::max(firstShown, 0)), text.size());
        const std::u16string shown = text.substr(first, static_cast<size_t>(std::max(shownCount, 0)));
        DrawLine(shown.c_str(), textX, textY, colour);
    } else {
        DrawLine(text.c_str(), textX, textY, colour);
    }
    // The caret shows while the whole part of caretTime * kBlinkRate is even: from 0 to 1 it is
    // visible, from 1 to 2 hidden, then visible again.
    if (focused && static_cast<int64_t>(caretTime * kBlinkRate) % 2 == 0) DrawLine(u"_", caretX, caretY, colour);
}

void GUIEdit::SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) {
    GUIObject::SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    // Layout reads the rectangle the base has just set and may take the default font, so the
    // filter choice below, which asks the font, has to come last.
    Layout();
    linearFilter = font && font->IsScaled(fontSize, fontSize);
}
