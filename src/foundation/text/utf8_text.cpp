/*
 * Converts text between UTF-8, 16-bit units and Windows-1250, and shows message boxes in the text
 * mode in force. With utf8Text at 1, box texts are read as UTF-8 and pass through 16-bit units and
 * back; otherwise they are converted from Windows-1250. Both ways end in ShowMessageBox with
 * UTF-8. Decoding is done by the Utf8ToUtf16 that fills a caller's buffer, on which the string
 * version and Utf8ToCp1250 build, and encoding is done by AppendUtf8.
 */
#include "foundation/text/utf8_text.h"

#include "platform/message_box.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

int utf8Text = 0;

namespace {
// Leading one bits of a lead byte, looking at bits 7 down to 3 only (0 .. 5).
int LeadingOnes(unsigned char c) {
    // 0x41 gives 0, 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4. For a lead byte this is the
    // length of its sequence.
    int n = 0;
    while (n < 5 && (c & (0x80u >> n))) ++n;
    return n;
}

// 16-bit units back to UTF-8 for the platform's box. A high and a low surrogate in a row are
// one character, as a wide-character box reads them; a lone surrogate shows as U+FFFD.
std::string Utf16ToUtf8(const std::u16string& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        // 0xD83D and 0xDE00 join as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Utf8ToUtf16 writes
        // one unit per sequence, so a pair gets here only when each half was encoded on its own.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// Windows-1250 bytes 0x80 .. 0xFF; 0xFFFD marks the unassigned ones.
const uint16_t kCp1250High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};
}  // namespace

void AppendUtf8(std::string& out, uint32_t code) {
    // The lead byte holds the length and the top bits, each following byte six more bits: 0x20AC
    // becomes E2 82 AC.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

int Utf8ToUtf16(const char* text, char16_t* out, size_t outUnits, int max) {
    if (outUnits == 0) return 0;
    // One unit is held back for the closing 0, so even a full buffer ends properly.
    size_t limit = outUnits - 1;
    if (max >= 0 && static_cast<size_t>(max) < limit) limit = static_cast<size_t>(max);
    size_t written = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p && written < limit) {
        int n = LeadingOnes(*p);
        if (n == 0) {
            out[written++] = *p++;
            continue;
        }
        // The walk stops at the first byte without the top bit. The closing 0 is such a byte, so a
        // character cut off by the end of the text is not read past it.
        int follow = 1;
        while (follow < n && (p[follow] & 0x80)) ++follow;
        if (follow < n) {  // broken: skip what was read, resume at the offending byte
            p += follow;
            continue;
        }
        // The mask removes the length bits of the lead byte: 0xE2 leaves 2, then 0x82 makes it
        // 0x82 and 0xAC makes it 0x20AC.
        uint32_t cp = *p & ((1u << (7 - n)) - 1);
        for (int i = 1; i < n; ++i) cp = (cp << 6) | (p[i] & 0x3Fu);
        out[written++] = static_cast<char16_t>(cp & 0xFFFF);
        p += n;
    }
    out[written] = 0;
    return static_cast<int>(written);
}

std::u16string Utf8ToUtf16(const char* text, int max) {
    // A character takes at least one byte, so the byte length bounds the result.
    size_t bytes = 0;
    if (text)
        while (text[bytes]) ++bytes;
    // The extra unit takes the closing 0 that the conversion writes; the resize below drops it
    // along with the unused rest.
    std::u16string out(bytes + 1, u'\0');
    int n = Utf8ToUtf16(text, out.data(), out.size(), max);
    out.resize(static_cast<size_t>(n));
    return out;
}

int Utf8CharLength(const char* text) {
    if (!text || !*text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    if (*p < 0x80) return 1;
    int n = LeadingOnes(*p);
    // Counting from 1 lets a caller that steps by this length always move on, even at a damaged
    // character. E2 82 at the end of a text gives 2, not the 3 announced.
    int length = 1;
    while (length < n && (p[length] & 0x80)) ++length;
    return length;
}

std::string Cp1250ToUtf8(const char* text) {
    std::string out;
    if (!text) return out;
    // The table begins at byte 0x80, hence the subtraction: 0x80 itself becomes U+20AC.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        AppendUtf8(out, *p < 0x80 ? *p : kCp1250High[*p - 0x80]);
    return out;
}

std::string Utf8ToCp1250(const char* text) {
    std::string out;
    for (const char16_t code : Utf8ToUtf16(text)) {
        if (code < 0x80) {
            out += static_cast<char>(code);
            continue;
        }
        const uint16_t* const found = std::find(std::begin(kCp1250High), std::end(kCp1250High), code);
        // The position in the table is the byte less 0x80: U+0160 stands at 10 and gives 0x8A.
        // 0xFFFD has to be ruled out, since it would match the mark of an unassigned byte and come
        // out as 0x81.
        out += found != std::end(kCp1250High) && code != 0xFFFD ? static_cast<char>(0x80 + (found - kCp1250High)) : '?';
    }
    return out;
}

bool ownTextsInTextMode = false;

std::string OwnText(const char* utf8) {
    if (!utf8) return {};
    // With utf8Text at 1 the text is already in the encoding the boxes read, so converting it
    // would garble it.
    return ownTextsInTextMode && utf8Text != 1 ? Utf8ToCp1250(utf8) : std::string(utf8);
}

int MessageBoxUtf8(void* window, const char* text, const char* caption, unsigned type) {
    // Going through 16-bit units makes the limit count characters instead of bytes, so the cut
    // cannot split one UTF-8 sequence, and broken sequences drop out on the way.
    std::u16string wideText = Utf8ToUtf16(text, 2047);
    std::string shownCaption;
    if (caption) shownCaption = Utf16ToUtf8(Utf8ToUtf16(caption, 127));
    // A null caption is passed on as null, not as an empty text.
    return ShowMessageBox(window, Utf16ToUtf8(wideText).c_str(), caption ? shownCaption.c_str() : nullptr, type);
}

int ShowMessage(void* window, const char* text, const char* caption, unsigned type) {
    if (utf8Text == 1) return MessageBoxUtf8(window, text, caption, type);
    // Nothing is cut on this path. A null text becomes an empty one, while a null caption stays
    // null.
    std::string shownText = Cp1250ToUtf8(text);
    std::string shownCaption = Cp1250ToUtf8(caption);
    return ShowMessageBox(window, shownText.c_str(), caption ? shownCaption.c_str() : nullptr, type);
}
