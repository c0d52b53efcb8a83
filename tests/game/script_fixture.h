#pragma once
// A script host over a temporary data root and user folder, with the console, the error log and
// the debug log readable by the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/cutscene_state.h"
#include "support/data_folder.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/utf8_text.h"
#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"
#include "support/log_capture.h"

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        userDir = data.dir / "user";
        if (const char* previous = std::getenv("VELTOR_DATA_DIR")) previousDataDir = previous;
        setenv("VELTOR_DATA_DIR", userDir.c_str(), 1);
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        console->state = Console::Closed;
        utf8Text = 0;
        cutsceneActive = choiceOpen = 0;
        quitState = 0;
        debugOutput.emplace();
    }
    void TearDown() override {
        CloseScripting();
        debugOutput.reset();
        if (previousDataDir.empty()) {
            unsetenv("VELTOR_DATA_DIR");
        } else {
            setenv("VELTOR_DATA_DIR", previousDataDir.c_str(), 1);
        }
        quitState = 0;
    }
    void Start() {
        InitScripting();
        L = scriptState;
    }
    // Runs code as a file chunk would run; the stack is left as it was.
    int Run(const std::string& code, const char* chunk = "@test.lua") {
        int top = lua_gettop(L);
        int status = DoBuffer40(L, code.data(), code.size(), chunk);
        lua_settop(L, top);
        return status;
    }
    std::string Global(const char* name) {
        lua_getglobal(L, name);
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : lua_isnil(L, -1) ? "nil" : "?";
        lua_pop(L, 1);
        return value;
    }
    // A line typed into the open console and entered with Return, as a person does: through the
    // keyboard's frames (at most 32 characters a frame, fewer than a frame holds) and the console's
    // input step. What the line runs is run on the console's own path.
    static void EnterOnConsole(const std::string& line) {
        console->state = Console::Open;
        const std::string typed = line + '\r';
        for (size_t at = 0; at < typed.size(); at += 32) {
            for (unsigned char c : typed.substr(at, 32)) keyboard.live.Type(c);
            keyboard.Update();
            console->HandleInput(keyboard);
        }
    }
    // The console's output lines, oldest first.
    static std::vector<std::string> ConsoleLines() {
        std::vector<std::string> lines;
        for (int32_t i = console->output.lineCount - 1; i >= 0; --i) lines.emplace_back(console->output.Get(i));
        return lines;
    }
    static std::string ConsoleText() {
        std::string text;
        for (const std::string& line : ConsoleLines()) text += line + "\n";
        return text;
    }
    // Types the line on the console and expects the text told there and in the log.
    static void ExpectToldOnConsoleAndInLog(const std::string& line, const std::string& told) {
        SCOPED_TRACE(line);
        LogCapture::Text().clear();
        EnterOnConsole(line);
        EXPECT_NE(ConsoleText().find(told), std::string::npos) << ConsoleText();
        EXPECT_NE(LogCapture::Text().find(told), std::string::npos) << LogCapture::Text();
    }
    std::string ErrorLog() const {
        std::ifstream in(userDir / "script_error.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    DataFolder data;
    std::filesystem::path userDir;
    lua_State* L = nullptr;
    std::optional<LogCapture> debugOutput;  // the debug log, readable as LogCapture::Text()
    std::string previousDataDir;
};
