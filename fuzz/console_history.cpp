// The history file is the user's: any content must load, and browsing and printing it must stay
// within the console's lines.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/console.h"
#include "foundation/system/keyboard.h"

namespace fuzz_console_history {

int TestOneInput(const uint8_t* data, size_t size) {
    static std::string path = [] {
        char pattern[] = "/tmp/veltor_fuzz_history_XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        return std::string(pattern) + "/History.txt";
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Console con;
    con.Init(64, 512);
    con.LoadHistory(path.c_str());
    con.state = Console::Open;
    keyboard.Reset();
    for (int step = 0; step < 40; ++step) {
        keyboard.live.Type(static_cast<uint16_t>((step % 7 == 6 ? 40 : 38) << 8));  // mostly Up, some Down
        keyboard.live.Type(static_cast<uint16_t>('x'));
    }
    keyboard.Update();
    con.HandleInput(keyboard);
    if (con.inputLine.size() > Console::kMaxInput || con.cursor < 0 ||
        static_cast<size_t>(con.cursor) > con.inputLine.size())
        std::abort();
    std::string text(reinterpret_cast<const char*>(data), size);
    con.Print(text.c_str());
    for (int32_t i = 0; i < con.output.lineCount; ++i)
        if (!con.output.Get(i)) std::abort();
    con.Layout(0, 480, 16);  // rows of the overlay font at its smallest scale
    return 0;
}

}  // namespace fuzz_console_history
