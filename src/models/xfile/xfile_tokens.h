#pragma once
// The two token streams of .x files. The text form is read character by character; the binary form
// is a stream of 16-bit token codes, where lists of integers and of floats are handed out one value
// at a time so that the parser sees the same tokens for both forms.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct XGuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const XGuid&) const = default;
};

enum class XTokenKind : uint8_t {
    End,          // no more input
    Name,         // identifier
    String,       // quoted text, without its quotes
    Integer,      // whole number (also usable where a float is expected)
    Float,        // number with a fraction or exponent
    Guid,         // <xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx>
    OpenBrace,    // {
    CloseBrace,   // }
    Separator,    // , or ;
    Template,     // the keyword that declares a template
    Punctuation,  // ( ) [ ] . and the type keywords of the binary form: only used inside templates
    Error,        // malformed input; the stream's error says why
};

struct XToken {
    XTokenKind kind = XTokenKind::End;
    std::string_view text;  // Name and String; the raw characters of a text-form number
    uint32_t integer = 0;   // Integer (negative values wrap)
    float number = 0.0f;    // Integer and Float
    XGuid guid;             // Guid
};

// Token codes of the binary form (16-bit, little-endian).
enum XBinaryToken : uint16_t {
    kXTokenName = 1,         // DWORD count, that many characters
    kXTokenString = 2,       // DWORD count, that many characters, DWORD terminator (a separator's code)
    kXTokenInteger = 3,      // DWORD
    kXTokenGuid = 5,         // DWORD, WORD, WORD, 8 bytes
    kXTokenIntegerList = 6,  // DWORD count, that many DWORDs
    kXTokenFloatList = 7,    // DWORD count, that many floats of the header's width
    kXTokenOpenBrace = 10,
    kXTokenCloseBrace = 11,
    kXTokenOpenParen = 12,  // 12 .. 18: ( ) [ ] < > .
    kXTokenDot = 18,
    kXTokenComma = 19,
    kXTokenSemicolon = 20,
    kXTokenTemplate = 31,
    kXTokenFirstTypeWord = 40,  // WORD, DWORD, FLOAT ... ARRAY: member types of templates
    kXTokenLastTypeWord = 52,
};

// Tokens of the text form, from just after the 16-byte header.
class XTextTokens {
public:
    XTextTokens(const char* begin, const char* end) : at_(begin), end_(end) {}

    void Next(XToken& token);
    // Where the last token started, for messages: "line N".
    std::string Where() const;
    const std::string& Error() const { return error_; }

private:
    bool SkipBlanks();
    void Fail(XToken& token, std::string message);

    const char* at_;
    const char* end_;
    uint32_t line_ = 1;
    uint32_t tokenLine_ = 1;
    std::string error_;
};

// Tokens of the binary form, from just after the header. floatBytes is 4 or 8.
class XBinaryTokens {
public:
    XBinaryTokens(const uint8_t* begin, const uint8_t* end, int floatBytes)
        : begin_(begin), at_(begin), end_(end), floatBytes_(floatBytes) {}

    void Next(XToken& token);
    // Where the last token started, for messages: "byte N" counted from the start of the file.
    std::string Where() const;
    const std::string& Error() const { return error_; }

private:
    bool Take(size_t bytes, const uint8_t*& where);
    void Fail(XToken& token, std::string message);

    const uint8_t* begin_;
    const uint8_t* at_;
    const uint8_t* end_;
    const uint8_t* tokenStart_ = nullptr;
    int floatBytes_;
    uint32_t listLeft_ = 0;  // values still to hand out from the current list
    bool floatList_ = false;
    std::string error_;
};
