#include "foundation/formats/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> Tokens(const char* text) {
    std::vector<std::string> tokens;
    std::string token;
    const char* p = text;
    while ((p = TokenizeConfig(token, p)) != nullptr) tokens.push_back(token);
    EXPECT_EQ(token, "");  // the call that returns null leaves the empty text
    return tokens;
}
using V = std::vector<std::string>;
}  // namespace

TEST(TokenizeConfig, SplitsBlanksCommentsQuotesAndBraces) {
    struct Case {
        const char* text;
        V tokens;
    } cases[] = {
        {"", {}},
        {" \t\r\n\x01\x1f ", {}},
        {"// one\n  // two", {}},
        {"{a}", {"{", "a", "}"}},
        {"a\tb\rc\nd", {"a", "b", "c", "d"}},
        {"key{ value }", {"key", "{", "value", "}"}},
        {"\"\"", {""}},
        {"\"say \"\"hi\"\" {x} // y\" z", {"say \"hi\" {x} // y", "z"}},
        {"name \"unclosed text", {"name", "unclosed text"}},
        {"a//b c\"d", {"a//b", "c\"d"}},  // inside a word, slashes and quotes are plain
        {"x // rest of line\ny", {"x", "y"}},
        {"last // comment without line feed", {"last"}},
        {"k\xE9y \xA0v", {"k\xE9y", "\xA0v"}},  // bytes above 127 are not blanks
        {"\"a\"b", {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    std::string out = "stale";
    EXPECT_EQ(TokenizeConfig(out, nullptr), nullptr);
    EXPECT_EQ(out, "");
}

TEST(TokenizeConfig, ReturnedPositions) {
    std::string token;
    const char* text = "word";
    const char* next = TokenizeConfig(token, text);
    EXPECT_EQ(next, text + 4);  // at the terminating 0: the next call ends the scan
    EXPECT_EQ(TokenizeConfig(token, next), nullptr);

    const char* quoted = "\"open";
    EXPECT_EQ(TokenizeConfig(token, quoted), quoted + 5);
    EXPECT_EQ(token, "open");

    const char* brace = "ab{";
    EXPECT_EQ(TokenizeConfig(token, brace), brace + 2);
}

TEST(TokenizeConfig, LongTokensNeverOverflow) {
    // Strings lines reach 8191 characters; a token of that size comes back whole.
    std::string text = "\"" + std::string(9000, 'q') + "\" tail";
    std::string token;
    const char* next = TokenizeConfig(token, text.c_str());
    EXPECT_EQ(token.size(), 9000u);
    next = TokenizeConfig(token, next);
    EXPECT_EQ(token, "tail");
    EXPECT_EQ(TokenizeConfig(token, next), nullptr);
}
