#pragma once
// Writing a location text piece through the real file writer and reading it back through Parcon, in
// a temporary data root.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/data_folder.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"

class WorldTextFile {
public:
    // Writes data\<name> with the writer; its text with "\r\n" as "\n".
    std::string Write(const std::string& name, const std::function<void(Stream&)>& writer) {
        const std::string host = (data.dir / "data" / name).string();
        std::filesystem::create_directories(data.dir / "data");
        EXPECT_TRUE(ReplaceFile(host, [&](Stream& out) {
            writer(out);
            return out.status == Stream::kUsable;
        }));
        std::ifstream in(host, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string result = text.str();
        for (size_t at; (at = result.find('\r')) != std::string::npos;) result.erase(at, 1);
        return result;
    }
    // Parses data\<name> (written by Write or by Put); the first list of the file.
    ParconList* Load(const std::string& name) {
        parcon = std::make_unique<Parcon>();
        if (!parcon->Load(("data\\" + name).c_str(), true) || !parcon->root || parcon->root->count < 2) return nullptr;
        return (*parcon->root)[1].AsList();
    }
    void Put(const std::string& name, const std::string& text) { data.Write("data\\" + name, text); }

    DataFolder data;
    std::unique_ptr<Parcon> parcon;
};
