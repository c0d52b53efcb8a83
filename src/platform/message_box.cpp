#include "platform/message_box.h"

#include <SDL.h>

#include <string>

#include "foundation/logging/debug_log.h"

int (*messageBoxOverride)(const char* text, const char* caption, unsigned flags) = nullptr;

int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned flags) {
    if (!text) text = "";
    if (!caption) caption = "Message";
    if (messageBoxOverride) return messageBoxOverride(text, caption, flags);

    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    unsigned icon = flags & 0xF0;
    if (icon == MB_ICONERROR) kind = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING) kind = SDL_MESSAGEBOX_WARNING;

    SDL_MessageBoxButtonData buttons[2];
    int buttonCount = 0;
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
        buttonCount = 2;
        break;
    case MB_YESNO:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        buttonCount = 2;
        break;
    default:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        buttonCount = 1;
        break;
    }
    SDL_MessageBoxData data{};
    data.flags = kind;
    data.window = static_cast<SDL_Window*>(owner);
    data.title = caption;
    data.message = text;
    data.numbuttons = buttonCount;
    data.buttons = buttons;

    // Headless runs (tests, CI, a console session) have no display to show a box on.
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    bool headless = driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
    int answer = 0;
    if (!headless && SDL_ShowMessageBox(&data, &answer) == 0) return answer;

    // The terminal even when standard error has become the log file.
    const std::string line = std::string(caption) + ": " + text + "\n";
    FileLog::debuggerOutput(line.c_str());
    return 0;
}
