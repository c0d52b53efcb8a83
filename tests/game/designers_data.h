#pragma once
// A designer's data root for a run of the program (demo_run.h): the repository's data/ seen through
// links, with the files the designer changed or added written in place. Each folder on the way to a
// written file becomes a folder of its own whose other entries still link to the repository's, so a
// run reads the demo as it is except where the designer wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/demo_run.h"

namespace designers_data {

namespace fs = std::filesystem;

class DesignersData {
public:
    // root: an empty folder of the test's; the program is given it as its data root while this lives.
    explicit DesignersData(fs::path root) : root_(std::move(root)) {
        fs::create_directories(root_ / "data");
        LinkEntries(Source(), root_ / "data");
        demo_run::dataRootOverride = root_;
    }
    ~DesignersData() { demo_run::dataRootOverride.clear(); }
    DesignersData(const DesignersData&) = delete;
    DesignersData& operator=(const DesignersData&) = delete;

    // The repository's text of a file below data/ ("levels/demo/demo.events").
    static std::string Read(const std::string& relative) {
        std::ifstream in(Source() / relative, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    }

    // Writes the file below data/ in place of the repository's (or as a new one).
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(Place(relative), std::ios::binary) << text;
    }

    // Makes a file below data/ that is the repository's file `existing` (a copy by link).
    void Link(const std::string& relative, const std::string& existing) {
        fs::create_symlink(Source() / existing, Place(relative));
    }

    // Writes the file as the designer has it (the repository's, or as written before) with the first
    // `from` replaced by `to` (their line breaks taken as the file's own); fails the test when the
    // file no longer holds `from`.
    void Replace(const std::string& relative, const std::string& from, const std::string& to) {
        std::ifstream in(root_ / "data" / relative, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        in.close();
        const bool crlf = text.find("\r\n") != std::string::npos;
        const std::string wanted = crlf ? WithCrlf(from) : from;
        const size_t at = text.find(wanted);
        ASSERT_NE(at, std::string::npos) << relative << " no longer holds \"" << from << "\"";
        text.replace(at, wanted.size(), crlf ? WithCrlf(to) : to);
        Write(relative, text);
    }

private:
    // Where the file below data/ goes, each folder on the way made a folder of its own; a link that
    // stood there is removed.
    fs::path Place(const std::string& relative) {
        fs::path source = Source(), target = root_ / "data";
        const fs::path parts(relative);
        for (auto part = parts.begin(); std::next(part) != parts.end(); ++part) {
            source /= *part;
            target /= *part;
            if (fs::is_symlink(target)) {
                fs::remove(target);
                fs::create_directory(target);
                LinkEntries(source, target);
            } else {
                fs::create_directories(target);
            }
        }
        target /= parts.filename();
        if (fs::is_symlink(target)) fs::remove(target);
        return target;
    }
    static std::string WithCrlf(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }
    static fs::path Source() { return demo_run::Repository() / "data"; }
    static void LinkEntries(const fs::path& from, const fs::path& to) {
        for (const auto& entry : fs::directory_iterator(from))
            fs::create_symlink(entry.path(), to / entry.path().filename());
    }

    fs::path root_;
};

}  // namespace designers_data
