#include "platform/settings_store.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "foundation/logging/debug_log.h"
#include "foundation/files/file_stream.h"

// File format, one line each:
//   [Key\Path]
//   name=dword:0000001E
//   name=string:text with \\ \n \xHH escapes
//   name=binary:0A0B0C
// Names are escaped like strings ('=' as \x3D), so any name survives a round trip.

namespace {
std::string Escape(const std::string& text, bool escapeEquals) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F || (escapeEquals && (c == '=' || c == '[' || c == ']'))) {
            char buffer[5];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

bool ParseHex(const std::string& text, std::vector<uint8_t>& out) {
    if (text.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

bool MakeFolders(const std::string& path) {
    std::string partial;
    std::stringstream parts(path);
    std::string part;
    if (!path.empty() && path[0] == '/') partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        partial += part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        partial += '/';
    }
    return true;
}

// The file a path names once every link on the way is followed; a link to a missing file names that
// file. False, with errno ELOOP, when the links lead round in a circle.
bool FileBehindLinks(const std::string& path, std::string& file) {
    file = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        // Anything but a link (nothing at all too) is for the write to judge.
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(file.c_str(), target, sizeof target);
        if (length < 0) return false;
        if (static_cast<size_t>(length) >= sizeof target) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string named(target, static_cast<size_t>(length));
        const size_t slash = file.find_last_of('/');
        file = named[0] == '/' || slash == std::string::npos ? named : file.substr(0, slash + 1) + named;
    }
    errno = ELOOP;
    return false;
}

constexpr int kNoFile = -1;

// The whole of a regular file into out: 0, kNoFile when there is no regular file to open, or the
// errno of a read that failed part way.
int ReadRegularFile(const std::string& path, std::string& out) {
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return kNoFile;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

}  // namespace

bool SettingsStore::NoCase::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string SettingsStore::DefaultFolder() {
    if (const char* dir = std::getenv("VELTOR_CONFIG_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/veltor";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/veltor";
}

SettingsStore::SettingsStore(std::string folder_) : folder(std::move(folder_)) { Reload(); }

void SettingsStore::Reload() {
    keys.clear();
    unread = false;
    std::string content;
    const int status = ReadRegularFile(Path(), content);
    if (status == kNoFile) return;
    if (status != 0) {
        // Half a file would read as other settings than the file holds.
        debugLog->Printf("Settings file \"%s\" cannot be read: %s; the stored settings are ignored\n",
                         Path().c_str(), std::strerror(status));
        unread = true;
        return;
    }
    std::istringstream in(content);
    Values* current = nullptr;
    bool inBadKey = false;  // the values under a key line that could not be read are skipped with it
    std::string line;
    int lineNumber = 0;
    // Says what the line should have looked like: a hand edit is the usual cause. The line is left
    // out and the rest of the file is read.
    auto skip = [&](const char* why, const char* skipped = "the line is skipped") {
        const std::string shown = line.size() > 80 ? line.substr(0, 80) + "..." : line;
        debugLog->Printf("Settings file \"%s\", line %d: \"%s\": %s; %s\n", Path().c_str(), lineNumber, shown.c_str(),
                         why, skipped);
        unread = true;
    };
    static const char kKeyForm[] =
        "expected a key line such as [Software\\\\Tallowick\\\\Veltor]: each backslash written twice, and bytes "
        "below 0x20, '=', '[' and ']' as \\xHH";
    static const char kTextForm[] = "each backslash written twice, and bytes below 0x20 as \\xHH";
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            std::string key;
            inBadKey = line.back() != ']' || !Unescape(line.substr(1, line.size() - 2), key);
            if (inBadKey) {
                current = nullptr;
                skip(kKeyForm, "the key and its values are skipped");
                continue;
            }
            current = &keys[key];
            continue;
        }
        if (inBadKey) {
            unread = true;
            continue;
        }
        std::size_t eq = line.find('=');
        std::size_t colon = eq == std::string::npos ? eq : line.find(':', eq);
        if (!current) {
            skip("expected a key line in [...] before the first value");
            continue;
        }
        if (eq == std::string::npos || colon == std::string::npos) {
            skip("expected a value line: name=dword:0000001E, name=string:text or name=binary:0A0B");
            continue;
        }
        std::string name;
        if (!Unescape(line.substr(0, eq), name)) {
            skip((std::string("expected a value name with ") + kTextForm).c_str());
            continue;
        }
        std::string type = line.substr(eq + 1, colon - eq - 1);
        std::string data = line.substr(colon + 1);
        SettingValue value;
        if (type == "dword") {
            std::vector<uint8_t> be;
            if (data.size() != 8 || !ParseHex(data, be)) {
                skip("expected eight hexadecimal digits after dword:, as in dword:0000001E");
                continue;
            }
            value.type = SettingType::Dword;
            value.bytes = {be[3], be[2], be[1], be[0]};
        } else if (type == "string") {
            std::string text;
            if (!Unescape(data, text)) {
                skip((std::string("expected a string with ") + kTextForm).c_str());
                continue;
            }
            value.type = SettingType::String;
            value.bytes.assign(text.begin(), text.end());
        } else if (type == "binary") {
            value.type = SettingType::Binary;
            if (!ParseHex(data, value.bytes)) {
                skip("expected pairs of hexadecimal digits after binary:, as in binary:0A0B0C");
                continue;
            }
        } else {
            skip("expected the type dword, string or binary after '='");
            continue;
        }
        (*current)[name] = std::move(value);
    }
}

bool SettingsStore::KeepUnreadFile(const std::string& file) const {
    const std::string kept = Path() + ".bad";
    // A second name for the file as it is on disk keeps every byte, however much of it could be read.
    if (::unlink(kept.c_str()) != 0 && errno != ENOENT) {
        debugLog->Printf("Settings file \"%s\" is not replaced: \"%s\" cannot be removed (%s)\n", file.c_str(),
                         kept.c_str(), std::strerror(errno));
        return false;
    }
    if (::link(file.c_str(), kept.c_str()) == 0) {
        debugLog->Printf("Settings file \"%s\" is kept as \"%s\"\n", file.c_str(), kept.c_str());
        return true;
    }
    if (errno == ENOENT) return true;  // gone meanwhile: nothing is left to keep
    // Where the file system has no second names, a copy of it.
    std::string bytes;
    const int status = ReadRegularFile(file, bytes);
    if (status == kNoFile) {
        debugLog->Printf("Settings file \"%s\" is not replaced: it is no regular file to keep as \"%s\"\n",
                         file.c_str(), kept.c_str());
        return false;
    }
    if (status != 0) {
        debugLog->Printf("Settings file \"%s\" is not replaced: it cannot be read to keep it as \"%s\"\n",
                         file.c_str(), kept.c_str());
        return false;
    }
    const bool copied = ReplaceFile(kept, [&](Stream& stream) {
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        return true;
    });
    debugLog->Printf(copied ? "Settings file \"%s\" is kept as \"%s\"\n"
                            : "Settings file \"%s\" is not replaced: it cannot be kept as \"%s\"\n",
                     file.c_str(), kept.c_str());
    return copied;
}

bool SettingsStore::Save() const {
    std::ostringstream out;
    out << "# Veltor settings. Written by the program; edits are kept when well formed.\n";
    for (const auto& [key, values] : keys) {
        out << '[' << Escape(key, true) << "]\n";
        for (const auto& [name, value] : values) {
            out << Escape(name, true) << '=';
            char hex[3];
            switch (value.type) {
            case SettingType::Dword: {
                uint32_t v = 0;
                for (std::size_t i = 0; i < 4 && i < value.bytes.size(); ++i) v |= uint32_t(value.bytes[i]) << (8 * i);
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "%08X", v);
                out << "dword:" << buffer;
                break;
            }
            case SettingType::String:
                out << "string:" << Escape(std::string(value.bytes.begin(), value.bytes.end()), false);
                break;
            case SettingType::Binary:
                out << "binary:";
                for (uint8_t b : value.bytes) {
                    std::snprintf(hex, sizeof hex, "%02X", b);
                    out << hex;
                }
                break;
            }
            out << '\n';
        }
    }
    const std::string path = Path();
    // Every refusal is logged, naming the file: the caller only tells that the settings were not saved.
    auto refuse = [&](const std::string& why) {
        debugLog->Printf("Settings file \"%s\" cannot be written: %s\n", path.c_str(), why.c_str());
        return false;
    };
    if (!MakeFolders(folder)) return refuse(std::string("its folder cannot be made (") + std::strerror(errno) + ")");
    // A settings file kept elsewhere through a link (the user's own, in the user's own folder) stays
    // linked: the file the link names is written, and made when it is missing.
    std::string file;
    if (!FileBehindLinks(path, file))
        return refuse(errno == ELOOP ? "its links lead round in a circle" : std::strerror(errno));
    // What could not be read is kept before the file is written anew, and once only: afterwards
    // the file on disk is the store's own.
    if (unread) {
        if (!KeepUnreadFile(file)) return false;
        unread = false;
    }
    const std::string text = out.str();
    const bool written = ReplaceFile(file, [&](Stream& stream) {
        stream.Write(text.data(), static_cast<int32_t>(text.size()));
        return true;
    });
    return written || refuse(std::strerror(errno));
}

void SettingsStore::CreateKey(const std::string& key) { keys[key]; }

bool SettingsStore::Get(const std::string& key, const std::string& name, SettingValue& value) const {
    auto k = keys.find(key);
    if (k == keys.end()) return false;
    auto v = k->second.find(name);
    if (v == k->second.end()) return false;
    value = v->second;
    return true;
}

bool SettingsStore::GetDword(const std::string& key, const std::string& name, uint32_t& value) const {
    SettingValue v;
    if (!Get(key, name, v)) return false;
    // Four bytes of a text or a binary value are no number: "string:1280" would read as 0x30383231.
    if (v.type != SettingType::Dword) {
        debugLog->Printf("Settings file \"%s\": the value %s is a %s, not a number; its default is used\n",
                         Path().c_str(), name.c_str(), v.type == SettingType::String ? "text" : "binary value");
        return false;
    }
    if (v.bytes.size() < 4) return false;
    value = uint32_t(v.bytes[0]) | uint32_t(v.bytes[1]) << 8 | uint32_t(v.bytes[2]) << 16 | uint32_t(v.bytes[3]) << 24;
    return true;
}

bool SettingsStore::GetString(const std::string& key, const std::string& name, std::string& value) const {
    SettingValue v;
    if (!Get(key, name, v) || v.type != SettingType::String) return false;
    value.assign(v.bytes.begin(), v.bytes.end());
    return true;
}

void SettingsStore::Put(const std::string& key, const std::string& name, const SettingValue& value) {
    keys[key][name] = value;
}

void SettingsStore::PutDword(const std::string& key, const std::string& name, uint32_t value) {
    SettingValue v;
    v.type = SettingType::Dword;
    v.bytes = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    Put(key, name, v);
}

SettingsStore& settingsStore() {
    static SettingsStore store;
    return store;
}
