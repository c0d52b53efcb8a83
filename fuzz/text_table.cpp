// Text table descriptions and the text files they name come with the game's content: any bytes
// must load or fail with the parser's error, and every line kept must be a converted line within
// the reader's bound. The input is a description, then a line "----", then the text file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/draw/font.h"
#include "app/draw/text_table.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_memo.h"
#include "platform/path_resolver.h"

namespace fuzz_text_table {

namespace {
void WriteFile(const std::string& path, const std::string& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static std::string folder = [] {
        char pattern[] = "/tmp/veltor_fuzz_text_table_XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        SetDataRoot(pattern);
        return std::string(pattern);
    }();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find("\n----\n");
    std::string description = input.substr(0, split);
    std::string body = split == std::string::npos ? input : input.substr(split + 6);
    WriteFile(folder + "/table.txt", description);
    WriteFile(folder + "/body.txt", body);
    ClearPathCache();

    TextTable table;
    table.LoadText("body.txt");
    try {
        Parcon parcon;
        if (parcon.Load("table.txt", false) && parcon.root) {
            ParconCursor top(parcon.root);
            while (top.NextList()) {
                ParconCursor cursor(top.CurrentList());
                table.Read(cursor);
            }
        }
    } catch (const Exception&) {
        // A missing required value is the parser's fatal error.
    }
    for (const auto& cell : table.cells)
        for (const TextLine& line : cell)
            if (line.text.size() > TextFileReader::kMaxConverted || line.text.find('\n') != std::string::npos)
                std::abort();
    Font font;
    GUIMemo memo;
    memo.font = &font;
    for (int i = 0; i <= static_cast<int>(table.cells.size()); ++i) table.FillMemo(memo, i);
    return 0;
}

}  // namespace fuzz_text_table
