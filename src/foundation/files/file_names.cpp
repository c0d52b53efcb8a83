/*
 * Cuts Windows-style path texts into name, extension, folder and components by searching backwards
 * for separators and dots. Nothing here touches the disk or keeps state. StripExtension,
 * SetExtension and FindExtension share ExtensionDot, which ignores dots in folder names, while
 * GetExtension and ReplaceExtension search for the dot themselves. GetPathComponent walks the path
 * from its end with FindLastChar.
 */
#include "foundation/files/file_names.h"

#include <algorithm>
#include <cstring>

namespace {

// Index of the extension's dot when it comes after the last "\" or "/", else npos.
size_t ExtensionDot(std::string_view path) {
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return dot;
    size_t separator = path.find_last_of("\\/");
    // In "data.v2\readme" the dot is at 4 and the separator at 7, so the dot belongs to the
    // folder.
    if (separator != std::string_view::npos && separator > dot) return std::string_view::npos;
    return dot;
}

}  // namespace

std::string FileNameOfPath(std::string_view path, bool keepExtension) {
    size_t slash = path.rfind('\\');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!keepExtension) {
        size_t dot = name.rfind('.');
        if (dot != std::string_view::npos) name = name.substr(0, dot);
    }
    return std::string(name);
}

const char* SkipFolder(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

std::string StripExtension(std::string_view path) {
    // Without an extension the length is npos, which substr clamps to the whole path.
    return std::string(path.substr(0, ExtensionDot(path)));
}

std::string& SetExtension(std::string& path, std::string_view extension) {
    size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) {
        path += '.';
    } else {
        // Keeps the dot, so both branches leave the path ending in "." for the append.
        path.resize(dot + 1);
    }
    path += extension;
    return path;
}

const char* FindExtension(const char* path) {
    size_t dot = ExtensionDot(path);
    // For "name." this points at the terminating NUL, an empty extension rather than null.
    return dot == std::string_view::npos ? nullptr : path + dot + 1;
}

std::string GetExtension(std::string_view path) {
    size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string ReplaceExtension(std::string_view path, const char* extension) {
    std::string out(path.substr(0, path.rfind('.')));
    if (extension) {
        out += '.';
        out += extension;
    }
    return out;
}

bool RemoveSubstring(std::string& output, std::string_view text, std::string_view part) {
    size_t at = text.find(part);
    if (at == std::string_view::npos) return false;
    // Built apart from output, since text may be a view of output's own characters.
    std::string result(text.substr(0, at));
    result += text.substr(at + part.size());
    output = std::move(result);
    return true;
}

std::string GetFolder(std::string_view path, bool withSeparator) {
    size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, withSeparator ? slash + 1 : slash));
}

const char* FindLastChar(const char* text, char c, std::size_t n) {
    // i stays one past the byte examined, so the unsigned counter stops at 0 without wrapping.
    for (std::size_t i = n; i > 0; --i)
        if (text[i - 1] == c) return text + i - 1;
    return nullptr;
}

bool GetPathComponent(std::string_view path, std::string& out, int n) {
    size_t end = path.size();
    for (;;) {
        // The later of the last "\" and the last "/" before end; the search covers exactly those bytes.
        const char* back = FindLastChar(path.data(), '\\', end);
        const char* forward = FindLastChar(path.data(), '/', end);
        const char* separator = !back ? forward : !forward ? back : std::max(back, forward);
        size_t start = separator ? static_cast<size_t>(separator - path.data()) + 1 : 0;
        if (n == 0) {
            out.assign(path.substr(start, end - start));
            return true;
        }
        --n;
        if (!separator) return false;
        // Drops the separator too: "a\b/c" with n = 1 goes from end 5 to 3, then yields "b".
        end = start - 1;
    }
}
