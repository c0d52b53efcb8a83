/*
 * Splits the data of a .x file into tokens, with one stream class for the text form and one for
 * the binary form. Each call of Next fills the caller's token and moves on; only the fields that
 * belong to the token's kind are set, and the others may keep values from an earlier token. Token
 * text is a view into the input buffer, which must therefore outlive the tokens. Malformed input
 * yields an Error token, with the reason in Error() and the place in Where(). In the binary form a
 * list stays pending between calls until its last value is handed out.
 */
#include "models/xfile/xfile_tokens.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace {

// Bytes from 0x80 up count as letters, so names with non-ASCII characters stay in one piece.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Names may carry the characters exporters put in them ("Cube.001", "arm-left"); numbers run over
// the same set, so "1.5e-3" and "01_Root" are each one word, told apart by whether they parse.
bool IsWordChar(unsigned char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '+' || c == '.'; }

// Answers -1 for anything that is not a hex digit, which ReadHex relies on to stop.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text; false when one is not a hex digit.
bool ReadHex(const char*& text, int digits, uint64_t& value) {
    // The text pointer moves along with the digits and there is no end check, so the caller must
    // make sure that many characters exist. The digits "1A" give 1, then 1 * 16 + 10 = 26.
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int h = HexValue(*text++);
        if (h < 0) return false;
        value = value << 4 | static_cast<uint64_t>(h);
    }
    return true;
}

// The 36-character form xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx.
bool ParseGuid(std::string_view text, XGuid& guid) {
    // The length test also covers the unchecked reads below: 8 + 4 + 4 + 4 + 12 digits and 4
    // dashes make exactly 36 characters.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
    const char* p = text.data();
    uint64_t a, b, c, d, e;
    // The order of the operands matters, because each one moves p on. The dashes were compared
    // above; testing them again is how p steps over them.
    if (!ReadHex(p, 8, a) || *p++ != '-' || !ReadHex(p, 4, b) || *p++ != '-' || !ReadHex(p, 4, c) || *p++ != '-' ||
        !ReadHex(p, 4, d) || *p++ != '-' || !ReadHex(p, 12, e)) {
        return false;
    }
    guid.data1 = static_cast<uint32_t>(a);
    guid.data2 = static_cast<uint16_t>(b);
    guid.data3 = static_cast<uint16_t>(c);
    // The last two groups are stored as bytes in the order they are written: "0123" gives 0x01 and
    // then 0x23.
    guid.data4[0] = static_cast<uint8_t>(d >> 8);
    guid.data4[1] = static_cast<uint8_t>(d);
    // The 12 digits fill 6 bytes from the most significant down, with shifts of 40, 32, 24, 16, 8
    // and 0.
    for (int i = 0; i < 6; ++i) guid.data4[2 + i] = static_cast<uint8_t>(e >> (8 * (5 - i)));
    return true;
}

enum class NumberParse { Integer, Float, NotANumber, OutOfRange };

// Converts the word between begin and end. NotANumber means the word as a whole is no number and
// may be a name; OutOfRange means it is one that does not fit. The token is changed only on
// success.
NumberParse ParseNumber(const char* begin, const char* end, XToken& token) {
    // std::from_chars takes a minus sign but no plus, so a leading plus is skipped here.
    const char* start = begin < end && *begin == '+' ? begin + 1 : begin;
    bool isFloat = false;
    for (const char* p = start; p < end; ++p) isFloat |= *p == '.' || *p == 'e' || *p == 'E';
    if (isFloat) {
        float value = 0.0f;
        auto [ptr, ec] = std::from_chars(start, end, value);
        // Conversion has to use up the whole word: "1.5e-3" does, while "1.5m" stops at the m and
        // is treated as a name. This comes before the range test so that a name with a huge number
        // in front is not reported as out of range.
        if (ptr != end) return NumberParse::NotANumber;
        if (ec == std::errc::result_out_of_range) {
            // Beyond float range: take the nearest float of the double value (an infinity or 0).
            double wide = 0.0;
            auto [widePtr, wideEc] = std::from_chars(start, end, wide);
            // 1e-50 is too small for a float but fits a double and becomes 0, whereas 1e400 fits
            // neither type and is refused.
            if (widePtr != end || wideEc != std::errc()) return NumberParse::OutOfRange;
            value = static_cast<float>(wide);
        } else if (ec != std::errc()) {
            return NumberParse::NotANumber;
        }
        token.number = value;
        return NumberParse::Float;
    }
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(start, end, value);
    // A lone "+" leaves nothing to convert. There ptr equals end, so only the second test catches
    // it.
    if (ptr != end || start == end) return NumberParse::NotANumber;
    // Signed and unsigned 32-bit values are both accepted, from -2147483648 to 4294967295.
    if (ec != std::errc() || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<uint32_t>::max()) {
        return NumberParse::OutOfRange;
    }
    // -1 is stored as 0xFFFFFFFF here, while the float next to it keeps -1.
    token.integer = static_cast<uint32_t>(value);
    token.number = static_cast<float>(value);
    return NumberParse::Integer;
}

// Putting the value together byte by byte gives little-endian order on any machine and works at
// unaligned addresses.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// ---- text form ----

bool XTextTokens::SkipBlanks() {
    // Answers true with at_ on the first character of a token, and false when only blanks and
    // comments were left. A comment ends before its newline, so the next round counts that line.
    while (at_ < end_) {
        const unsigned char c = static_cast<unsigned char>(*at_);
        if (c == '\n') {
            ++line_;
            ++at_;
        } else if (c <= ' ') {
            // Covers tabs, carriage returns and other control bytes as well as spaces; only '\n'
            // advances the line number.
            ++at_;
        } else if (c == '#' || (c == '/' && end_ - at_ > 1 && at_[1] == '/')) {
            while (at_ < end_ && *at_ != '\n') ++at_;
        } else {
            return true;
        }
    }
    return false;
}

// Returns nothing, so that Next can report an error and leave in one statement. Some errors leave
// at_ on the offending character, in which case another call would report the same error again.
void XTextTokens::Fail(XToken& token, std::string message) {
    token.kind = XTokenKind::Error;
    error_ = std::move(message);
}

void XTextTokens::Next(XToken& token) {
    if (!SkipBlanks()) {
        // At the end of input the last line reached is the one reported.
        tokenLine_ = line_;
        token.kind = XTokenKind::End;
        return;
    }
    tokenLine_ = line_;
    const char* start = at_;
    const char c = *at_;
    switch (c) {
        case '{': ++at_; token.kind = XTokenKind::OpenBrace; return;
        case '}': ++at_; token.kind = XTokenKind::CloseBrace; return;
        case ',':
        case ';': ++at_; token.kind = XTokenKind::Separator; return;
        case '(':
        case ')':
        case '[':
        case ']': ++at_; token.kind = XTokenKind::Punctuation; return;
        case '"': {
            // The string runs to the next quote. There are no escapes, so a backslash is an
            // ordinary character.
            const char* close = static_cast<const char*>(std::memchr(at_ + 1, '"', static_cast<size_t>(end_ - at_ - 1)));
            if (!close) return Fail(token, "a string is not closed");
            for (const char* p = at_ + 1; p < close; ++p) line_ += *p == '\n';
            token.kind = XTokenKind::String;
            token.text = std::string_view(at_ + 1, static_cast<size_t>(close - at_ - 1));
            at_ = close + 1;
            return;
        }
        case '<': {
            const char* close = static_cast<const char*>(std::memchr(at_ + 1, '>', static_cast<size_t>(end_ - at_ - 1)));
            if (!close) return Fail(token, "a GUID is not closed with '>'");
            // Blanks just inside the brackets are trimmed, since ParseGuid wants exactly 36
            // characters.
            std::string_view body(at_ + 1, static_cast<size_t>(close - at_ - 1));
            while (!body.empty() && static_cast<unsigned char>(body.front()) <= ' ') body.remove_prefix(1);
            while (!body.empty() && static_cast<unsigned char>(body.back()) <= ' ') body.remove_suffix(1);
            if (!ParseGuid(body, token.guid)) return Fail(token, "malformed GUID <" + std::string(body) + ">");
            for (const char* p = at_ + 1; p < close; ++p) line_ += *p == '\n';
            token.kind = XTokenKind::Guid;
            at_ = close + 1;
            return;
        }
        default: break;
    }
    // A word may begin with a digit, sign or dot as well as a letter; whatever cannot begin one is
    // an error at this point.
    if (!IsWordChar(static_cast<unsigned char>(c))) {
        return Fail(token, "unexpected character '" + std::string(1, c) + "'");
    }
    while (at_ < end_ && IsWordChar(static_cast<unsigned char>(*at_))) ++at_;
    // Set before the number test, so numbers keep their characters and the range message can quote
    // them.
    token.text = std::string_view(start, static_cast<size_t>(at_ - start));
    // A word that begins with a letter is never tried as a number, so "e5" is a name.
    if (!IsNameStart(static_cast<unsigned char>(c))) {
        switch (ParseNumber(start, at_, token)) {
            case NumberParse::Integer: token.kind = XTokenKind::Integer; return;
            case NumberParse::Float: token.kind = XTokenKind::Float; return;
            case NumberParse::OutOfRange: return Fail(token, "number out of range: " + std::string(token.text));
            case NumberParse::NotANumber: break;  // a name that starts with a digit or sign
        }
    }
    // The keyword is matched exactly, in lower case.
    token.kind = token.text == "template" ? XTokenKind::Template : XTokenKind::Name;
}

std::string XTextTokens::Where() const { return "line " + std::to_string(tokenLine_); }

// ---- binary form ----


bool XBinaryTokens::Take(size_t bytes, const uint8_t*& where) {
    // Compares sizes before moving, so a huge count from the file cannot carry the pointer past
    // the end. On failure neither at_ nor where changes.
    if (static_cast<size_t>(end_ - at_) < bytes) return false;
    where = at_;
    at_ += bytes;
    return true;
}

void XBinaryTokens::Fail(XToken& token, std::string message) {
    token.kind = XTokenKind::Error;
    error_ = std::move(message);
}

void XBinaryTokens::Next(XToken& token) {
    const uint8_t* p = nullptr;
    // Runs only while no list is pending. Every case returns except a list header, which sets
    // listLeft_; the loop then ends, or goes round again if the list is empty.
    while (listLeft_ == 0) {
        // Values of a list do not update this, so Where() names the start of the list for all of
        // them.
        tokenStart_ = at_;
        // Ending exactly between two tokens is a normal end; a single leftover byte fails in Take
        // below.
        if (at_ == end_) {
            token.kind = XTokenKind::End;
            return;
        }
        if (!Take(2, p)) return Fail(token, "the data ends inside a token code");
        const uint16_t code = ReadU16(p);
        switch (code) {
            case kXTokenName:
            case kXTokenString: {
                const uint8_t* countAt = nullptr;
                if (!Take(4, countAt)) return Fail(token, "the data ends inside a name or string");
                const uint32_t count = ReadU32(countAt);
                const uint8_t* text = nullptr;
                if (!Take(count, text)) return Fail(token, "a name or string runs past the end of the data");
                token.text = std::string_view(reinterpret_cast<const char*>(text), count);
                if (code == kXTokenString) {
                    const uint8_t* terminator = nullptr;
                    // The terminator's four bytes are skipped without a look at their value, and
                    // no Separator token is produced for them.
                    if (!Take(4, terminator)) return Fail(token, "a string has no terminator");
                    token.kind = XTokenKind::String;
                } else {
                    token.kind = XTokenKind::Name;
                }
                return;
            }
            case kXTokenInteger:
                if (!Take(4, p)) return Fail(token, "the data ends inside an integer");
                token.kind = XTokenKind::Integer;
                token.text = {};  // numbers of the binary form have no characters
                token.integer = ReadU32(p);
                // Binary integers are taken as unsigned, so 0xFFFFFFFF becomes about 4.29e9 here
                // and not -1.
                token.number = static_cast<float>(token.integer);
                return;
            case kXTokenGuid:
                if (!Take(16, p)) return Fail(token, "the data ends inside a GUID");
                token.kind = XTokenKind::Guid;
                token.guid.data1 = ReadU32(p);
                token.guid.data2 = ReadU16(p + 4);
                token.guid.data3 = ReadU16(p + 6);
                // These eight are single bytes and need no reordering, unlike the three fields
                // before them.
                std::memcpy(token.guid.data4, p + 8, 8);
                return;
            case kXTokenIntegerList:
            case kXTokenFloatList: {
                if (!Take(4, p)) return Fail(token, "the data ends inside a list count");
                const uint32_t count = ReadU32(p);
                const size_t each = code == kXTokenIntegerList ? 4 : static_cast<size_t>(floatBytes_);
                // Dividing avoids an overflow in count * each. With 20 bytes left and 8-byte
                // floats, 20 / 8 allows 2 values, so a count of 3 is refused.
                if (count > static_cast<size_t>(end_ - at_) / each) {
                    return Fail(token, "a list of " + std::to_string(count) + " values runs past the end of the data");
                }
                listLeft_ = count;
                floatList_ = code == kXTokenFloatList;
                break;  // an empty list hands out nothing: read the next token
            }
            case kXTokenOpenBrace: token.kind = XTokenKind::OpenBrace; return;
            case kXTokenCloseBrace: token.kind = XTokenKind::CloseBrace; return;
            case kXTokenComma:
            case kXTokenSemicolon: token.kind = XTokenKind::Separator; return;
            case kXTokenTemplate: token.kind = XTokenKind::Template; return;
            default:
                // Brackets, the dot and type words carry no data after their code, so one kind
                // serves for all of them.
                if ((code >= kXTokenOpenParen && code <= kXTokenDot) ||
                    (code >= kXTokenFirstTypeWord && code <= kXTokenLastTypeWord)) {
                    token.kind = XTokenKind::Punctuation;
                    return;
                }
                return Fail(token, "unknown token code " + std::to_string(code));
        }
    }
    // One value of the current list; its bytes were checked when the list began.
    --listLeft_;
    // Clears characters left over from an earlier name or string, which would otherwise look like
    // this number's text.
    token.text = {};
    if (!floatList_) {
        // The result can be ignored, because the list header was accepted only with room for all
        // its values.
        Take(4, p);
        token.kind = XTokenKind::Integer;
        token.integer = ReadU32(p);
        token.number = static_cast<float>(token.integer);
    } else if (floatBytes_ == 4) {
        Take(4, p);
        const uint32_t bits = ReadU32(p);
        token.kind = XTokenKind::Float;
        std::memcpy(&token.number, &bits, 4);
    } else {
        Take(8, p);
        // The low half comes first in the file. The bits are joined as an integer and then copied
        // into the double unchanged.
        const uint64_t bits = uint64_t{ReadU32(p)} | uint64_t{ReadU32(p + 4)} << 32;
        double wide;
        std::memcpy(&wide, &bits, 8);
        token.kind = XTokenKind::Float;
        // Tokens carry single precision, so the extra digits of 8-byte files are rounded away
        // here.
        token.number = static_cast<float>(wide);
    }
}

// Before the first Next there is no token start, and the current position stands in. The first
// token is reported as byte 16, and one that starts 6 bytes later as byte 22.
std::string XBinaryTokens::Where() const {
    // The header's 16 bytes come before the token data.
    return "byte " + std::to_string(16 + (tokenStart_ ? tokenStart_ : at_) - begin_);
}
