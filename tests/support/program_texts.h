#pragma once
// The program's own fixed texts, read from its sources: every string literal of src/ and apps/
// (the program's code; the tools are programs of their own), with its characters as the source
// writes them (UTF-8). Escapes that stand for a quote, a backslash or a Unicode character count as
// that character; escapes of bytes and control characters are left out, as they are no letters a
// font draws. A new text in the code is checked without a list to keep.
//
// Glyphs checks (GlyphsMissing) take a font's query for one character and name every character of
// the texts the font cannot draw, with a text that uses it.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text/utf8_text.h"

struct ProgramText {
    std::string place;  // "src/world/editor/location_editor_tool_textures.cpp:48"
    std::u32string text;
};

namespace program_texts_detail {

inline bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One UTF-8 character at s[i]; i moves past it. A broken sequence gives U+FFFD for its first byte.
inline char32_t NextUtf8(const std::string& s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + static_cast<size_t>(length) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) {
        const auto follow = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((follow & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (follow & 0x3F);
    }
    i += static_cast<size_t>(length);
    return code;
}

// The literals of one source file.
inline void ScanSource(const std::string& name, const std::string& s, std::vector<ProgramText>& out) {
    size_t i = 0;
    int line = 1;
    const size_t n = s.size();
    auto at = [&](size_t k) { return k < n ? s[k] : '\0'; };
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && at(i + 1) == '/') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && at(i + 1) == '*') {
            i += 2;
            while (i < n && !(s[i] == '*' && at(i + 1) == '/')) line += s[i++] == '\n';
            i += 2;
        } else if (c >= '0' && c <= '9') {
            // A number, digit separators and exponent signs included: its quotes open no literal.
            ++i;
            while (i < n && (IsWordChar(s[i]) || s[i] == '.' || s[i] == '\'' ||
                             ((s[i] == '+' || s[i] == '-') && std::string("eEpP").find(s[i - 1]) != std::string::npos)))
                ++i;
        } else if (IsWordChar(c)) {
            const size_t start = i;
            while (i < n && IsWordChar(s[i])) ++i;
            const std::string word = s.substr(start, i - start);
            if (at(i) == '"' && (word == "R" || word == "u8R" || word == "LR" || word == "uR" || word == "UR")) {
                // A raw literal: R"delimiter( ... )delimiter".
                const size_t open = s.find('(', i);
                if (open == std::string::npos) return;
                const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
                const size_t end = s.find(close, open);
                if (end == std::string::npos) return;
                ProgramText text{name + ":" + std::to_string(line), {}};
                const std::string body = s.substr(open + 1, end - open - 1);
                for (size_t k = 0; k < body.size();) {
                    if (body[k] == '\n') ++line;
                    text.text += NextUtf8(body, k);
                }
                out.push_back(std::move(text));
                i = end + close.size();
            }
            // Other prefixes (u8, L, u, U) leave the quote that follows to the next step.
        } else if (c == '"' || c == '\'') {
            ProgramText text{name + ":" + std::to_string(line), {}};
            ++i;
            while (i < n && s[i] != c && s[i] != '\n') {
                if (s[i] != '\\') {
                    text.text += NextUtf8(s, i);
                    continue;
                }
                const char e = at(i + 1);
                i += 2;
                if (e == '"' || e == '\\' || e == '\'' || e == '?') {
                    text.text += static_cast<char32_t>(e);
                } else if (e == 'u' || e == 'U') {
                    char32_t code = 0;
                    for (int k = 0; k < (e == 'u' ? 4 : 8) && HexValue(at(i)) >= 0; ++k) code = code * 16 + HexValue(s[i++]);
                    text.text += code;
                } else if (e == 'x') {
                    while (HexValue(at(i)) >= 0) ++i;
                } else if (e >= '0' && e <= '7') {
                    for (int k = 1; k < 3 && at(i) >= '0' && at(i) <= '7'; ++k) ++i;
                } else if (e == '\n') {
                    ++line;
                }
            }
            ++i;  // the closing quote
            if (c == '"') out.push_back(std::move(text));
        } else {
            ++i;
        }
    }
}

}  // namespace program_texts_detail

// Every literal of the program's sources, files in name order; repository is the source tree's root.
inline std::vector<ProgramText> ProgramFixedTexts(const std::filesystem::path& repository) {
    namespace fs = std::filesystem;
    std::vector<ProgramText> texts;
    for (const char* folder : {"src", "apps"}) {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(repository / folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            program_texts_detail::ScanSource(fs::relative(file, repository).string(), content.str(), texts);
        }
    }
    return texts;
}

// The characters of the texts (control characters apart: they are no glyphs) for which hasGlyph
// answers false, each as "U+0119 'ę' (src/...:48)" naming the first text that uses it; empty when
// the font draws them all.
inline std::vector<std::string> GlyphsMissing(const std::vector<ProgramText>& texts,
                                              const std::function<bool(char32_t)>& hasGlyph) {
    std::map<char32_t, std::string> missing;
    for (const ProgramText& text : texts)
        for (const char32_t c : text.text)
            if (c >= 0x20 && c != 0x7F && !missing.count(c) && !hasGlyph(c)) missing[c] = text.place;
    std::vector<std::string> named;
    for (const auto& [c, place] : missing) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        std::string utf8;
        AppendUtf8(utf8, static_cast<uint32_t>(c));
        named.push_back(std::string(code) + " '" + utf8 + "' (" + place + ")");
    }
    return named;
}
